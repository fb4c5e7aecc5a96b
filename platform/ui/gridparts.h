#pragma once

// The inner parts of TDBGridEh: its model, cell painter, and title and indicator
// headers. Only dbgrideh.cpp uses them.

#include <ymplatform_export.h>

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace ym::ui {
class TDBGridEh;
}

namespace ym::ui::detail {

// The grid's model: rows are the data set's current view, columns the grid's
// columns. It holds no data; the row count is the one of the last reset, so that a
// data set changing behind disabled controls is read within its live bounds only.
class YMPLATFORM_EXPORT GridModel final : public QAbstractTableModel
{
public:
    explicit GridModel(TDBGridEh *grid);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void reload();            // one reset: new view, new columns
    void rowChanged(int row); // one dataChanged for the row

private:
    TDBGridEh *m_grid;
    int m_rows = 0;
};

// Paints every data cell through the grid (the grid owns the cell rules).
class YMPLATFORM_EXPORT GridDelegate final : public QAbstractItemDelegate
{
public:
    explicit GridDelegate(TDBGridEh *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TDBGridEh *m_grid;
};

// Column titles: caption, title alignment, a sort marker on the right, drawn raised
// while titles are buttons.
class YMPLATFORM_EXPORT TitleHeader final : public QHeaderView
{
public:
    explicit TitleHeader(TDBGridEh *grid, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TDBGridEh *m_grid;
    int m_pressed = -1;
};

// A table view selects the column of a pressed title, and extends that selection while
// the mouse moves over further titles; either moves its current index to the top
// visible row. The grid's current index is the data set's record, so titles never
// select: this cuts those two links between the view and its title header.
void detachTitleSelection(QTableView &view);

// The row indicator: a narrow fixed column with a marker on the current row. Every
// row has the same height; nothing is measured.
class YMPLATFORM_EXPORT IndicatorHeader final : public QHeaderView
{
public:
    explicit IndicatorHeader(TDBGridEh *grid, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TDBGridEh *m_grid;
};

} // namespace ym::ui::detail
