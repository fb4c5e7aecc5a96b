#pragma once

// The yardstick of the list benchmarks: the fastest plain way to show a record set's
// rows in a Qt view. A QAbstractTableModel reads the columns where they live (no copy
// per cell) through a list of row numbers the benchmark fills itself, in a QTableView
// of the grid's size with the grid's columns and row height.

#include "platform/ado/recordset.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

#include <utility>
#include <vector>

namespace ym::bench {

class ColumnarModel final : public QAbstractTableModel
{
public:
    ColumnarModel(ado::RecordSetPtr rows, std::vector<int> fields)
        : m_rs(std::move(rows))
        , m_fields(std::move(fields))
    {}

    // The rows to show, in order: one model reset.
    void show(std::vector<ado::Bookmark> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    std::vector<ado::Bookmark> &rows() { return m_rows; }
    const ado::RecordSet &recordSet() const { return *m_rs; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const ado::Bookmark row = m_rows[std::size_t(index.row())];
        const int field = m_fields[std::size_t(index.column())];
        if (m_rs->isNull(row, field))
            return QString();
        if (m_rs->field(field).type == ado::FieldType::Text) {
            const std::string_view text = m_rs->textAt(row, field);
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        return QString::fromStdString(m_rs->valueAt(row, field).toString());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(m_rs->field(m_fields[std::size_t(section)]).name);
    }

private:
    ado::RecordSetPtr m_rs;
    std::vector<int> m_fields;
    std::vector<ado::Bookmark> m_rows;
};

// A header of a fixed thickness that never measures its sections' texts, as the
// grid's: Qt's own header measures a few hundred of them whenever the view lays out.
class FixedHeader final : public QHeaderView
{
public:
    FixedHeader(Qt::Orientation orientation, int thickness)
        : QHeaderView(orientation)
        , m_thickness(thickness)
    {}
    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), m_thickness)
                                               : QSize(m_thickness, length());
    }

private:
    int m_thickness;
};

// The model in a table view laid out like the grid: the same size, column widths, row
// height, title height and row header width.
struct ColumnarView
{
    ColumnarModel model;
    QTableView view;

    ColumnarView(ado::RecordSetPtr rows, std::vector<int> fields, const std::vector<int> &widths,
                 QSize size, int rowHeight)
        : model(std::move(rows), std::move(fields))
    {
        view.setHorizontalHeader(new FixedHeader(Qt::Horizontal, rowHeight + 2));
        view.setVerticalHeader(new FixedHeader(Qt::Vertical, 12));
        view.setModel(&model);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(rowHeight);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (std::size_t c = 0; c < widths.size(); ++c)
            view.setColumnWidth(int(c), widths[c]);
        view.setWordWrap(false);
        view.resize(size);
        view.show();
    }
    // What the list does after a new set of rows: the view lays out again (the scroll
    // bars' range, and the vertical one shown or hidden) before its viewport paints. A
    // table view would otherwise put the layout off to the event loop, which the
    // benchmarks never run for the yardstick, and paint under stale scroll bars.
    void repaint()
    {
        view.doItemsLayout();
        view.viewport()->repaint();
    }
};

} // namespace ym::bench
