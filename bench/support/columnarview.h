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

// The model in a table view laid out like the grid: the same size, column widths and
// row height.
struct ColumnarView
{
    ColumnarModel model;
    QTableView view;

    ColumnarView(ado::RecordSetPtr rows, std::vector<int> fields, const std::vector<int> &widths,
                 QSize size, int rowHeight)
        : model(std::move(rows), std::move(fields))
    {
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
    void repaint() { view.viewport()->repaint(); }
};

} // namespace ym::bench
