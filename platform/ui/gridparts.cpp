/*
 * Supplies the model, delegate and headers that Qt's table view needs, while the grid keeps the
 * columns, the cell painting and the current row. A reload fixes the model's row count, and later
 * reads fetch each cell from the data set as it is at that moment. The delegate passes painting on
 * to the grid, and the two headers draw their own sections from the grid's options and columns.
 * The objects hold a plain pointer to the grid and use it in nearly every call, so the grid has to
 * outlive their use.
 */
#include "platform/ui/gridparts.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/guard.h"

#include <QMouseEvent>
#include <QPainter>

namespace ym::ui::detail {

namespace {

void drawRaisedFrame(QPainter &painter, const QRect &rect, const QPalette &palette, bool sunken,
                     bool flat)
{
    // The flat form draws just the right and bottom edges, so neighbouring cells share single
    // separator lines instead of doubling them.
    if (flat) {
        painter.setPen(palette.color(QPalette::Mid));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        return;
    }
    // Light at the top left and dark at the bottom right reads as raised; swapping the two colours
    // makes the same lines look pressed in.
    const QColor light = sunken ? palette.color(QPalette::Dark) : palette.color(QPalette::Light);
    const QColor dark = sunken ? palette.color(QPalette::Light) : palette.color(QPalette::Dark);
    painter.setPen(light);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(dark);
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

} // namespace

// --- GridModel -------------------------------------------------------------------

GridModel::GridModel(TDBGridEh *grid)
    : QAbstractTableModel(grid)
    , m_grid(grid)
{}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent reports 0. The count comes from the last reload
    // and not from the data set, because a view must not see it change outside a model reset.
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->ColumnCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    TColumnEh *column = m_grid->Column(index.column());
    TADODataSet *dataSet = m_grid->DataSet();
    // The data set may have shrunk since the last reload, so m_rows can exceed the live count. A
    // row beyond it yields an empty value instead of a read past the end.
    if (!column || !dataSet || !dataSet->Active() || index.row() >= dataSet->RecordCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::CheckStateRole: {
        // The scope selects this row as the data set's active record while the column fills in its
        // parameters, since field getters without a row argument read the active record. It ends
        // with the block, so the parameters must be collected inside it.
        TADODataSet::ActiveRecordScope scope(*dataSet, std::size_t(index.row()));
        TCellParams params;
        // RecNo counts from 1, the model's rows from 0.
        params.RecNo = index.row() + 1;
        params.DataCol = index.column();
        column->GetColCellParams(params);
        // A checkbox column answers only the check state and other columns only the text, so a
        // cell does not show both.
        if (role == Qt::CheckStateRole)
            return column->Checkboxes() ? QVariant(int(params.CheckState)) : QVariant();
        return column->Checkboxes() ? QVariant() : QVariant(params.Text);
    }
    case Qt::TextAlignmentRole:
        return QVariant(int(column->Alignment() | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    TColumnEh *column = m_grid->Column(section);
    if (!column)
        return {};
    if (role == Qt::DisplayRole)
        return column->TitleCaption();
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(column->TitleAlignment() | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridModel::reload()
{
    // The row count has to change between the begin and end calls, so that views drop their old
    // indexes before they ask for the new size. A missing or inactive data set gives 0 rows.
    beginResetModel();
    TADODataSet *dataSet = m_grid->DataSet();
    m_rows = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
    endResetModel();
}

void GridModel::rowChanged(int row)
{
    // Rows outside the last reload's range are ignored. Without columns the right-hand index would
    // have column -1 and be invalid, so nothing is emitted then either.
    if (row >= 0 && row < m_rows && columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// --- GridDelegate ----------------------------------------------------------------

GridDelegate::GridDelegate(TDBGridEh *grid)
    : QAbstractItemDelegate(grid)
    , m_grid(grid)
{}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The frozen columns are painted at their fixed place after the scrolled ones.
    if (m_grid->paintedInFrozenStrip(index.column()))
        return;
    // Only the rectangle is taken from the option; its selection and focus state is not passed on,
    // which leaves the cell's look to the grid.
    m_grid->paintCell(*painter, option.rect, index.row(), index.column());
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const TColumnEh *column = m_grid->Column(index.column());
    // The width of 64 is a fallback for an index without a column.
    return QSize(column ? column->Width() : 64, m_grid->RowHeight());
}

// --- TitleHeader -----------------------------------------------------------------

TitleHeader::TitleHeader(TDBGridEh *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_grid(grid)
{
    // Clickable sections are needed for the header to report presses and clicks on titles.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    // Lifts the style's minimum width, which would otherwise keep narrow columns wider than the
    // grid asks for.
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TitleHeader::sizeHint() const
{
    // The grid fixes the titles' height; measuring every caption (what the base class
    // does whenever the views lay out again, on every reset) would find nothing new.
    return QSize(length(), minimumHeight());
}

void TitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const TColumnEh *column = m_grid->Column(logicalIndex);
    if (!column || !rect.isValid())
        return;
    const QPalette &pal = palette();
    painter->save();
    painter->fillRect(rect, pal.color(QPalette::Button));
    const bool button = m_grid->TitleButtons();
    const bool flat = m_grid->Flat() || !(m_grid->OptionsEh() & dghFixed3D);
    // Titles that act as buttons keep the raised frame even on a flat grid; the flat form is used
    // only when they are not buttons.
    drawRaisedFrame(*painter, rect, pal, button && m_pressed == logicalIndex, flat && !button);

    QRect text = rect.adjusted(3, 1, -3, -1);
    const TSortMarker marker = column->SortMarker();
    if (marker != TSortMarker::None) {
        // A small filled triangle at the right: pointing up for ascending.
        const int size = 7;
        // With a right edge of 99, x is 88: the triangle spans 88 to 95 and the caption ends at
        // 86, so the two do not overlap.
        const int x = rect.right() - size - 4;
        const int y = rect.center().y();
        QPolygon triangle;
        if (marker == TSortMarker::Ascending)
            triangle << QPoint(x, y + 2) << QPoint(x + size, y + 2) << QPoint(x + size / 2, y - 2);
        else
            triangle << QPoint(x, y - 2) << QPoint(x + size, y - 2) << QPoint(x + size / 2, y + 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pal.color(QPalette::Shadow));
        painter->drawPolygon(triangle);
        text.setRight(x - 2);
    }
    painter->setPen(pal.color(QPalette::ButtonText));
    painter->setFont(m_grid->font());
    painter->drawText(text, int(column->TitleAlignment() | Qt::AlignVCenter | Qt::TextSingleLine),
                      column->TitleCaption());
    painter->restore();
}

void TitleHeader::mousePressEvent(QMouseEvent *event)
{
    // Another mouse button, or a press outside the sections, gives -1, meaning that no title is
    // drawn sunken.
    m_pressed =
        event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    if (m_pressed >= 0)
        viewport()->update();
    QHeaderView::mousePressEvent(event);
}

void TitleHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed >= 0) {
        // Cleared before the base class handles the release, because that can emit the click
        // signal, and a repaint caused by its receivers should already show the title raised.
        m_pressed = -1;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(event);
}

// Call this after the view has its final header: setHorizontalHeader makes these connections, so a
// header set later would bring them back. The null slot cuts whatever links these two signals to
// the view, while other receivers stay connected.
void detachTitleSelection(QTableView &view)
{
    QHeaderView *titles = view.horizontalHeader();
    QObject::disconnect(titles, &QHeaderView::sectionPressed, &view, nullptr);
    QObject::disconnect(titles, &QHeaderView::sectionEntered, &view, nullptr);
}

// --- IndicatorHeader -------------------------------------------------------------

IndicatorHeader::IndicatorHeader(TDBGridEh *grid, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
    , m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    // Must agree with the 12 returned by sizeHint.
    setFixedWidth(12);
}

QSize IndicatorHeader::sizeHint() const
{
    // The indicator's width is fixed and its sections carry no text: the base class
    // would measure the contents of a couple of hundred rows on every reset.
    return QSize(12, defaultSectionSize());
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QPalette &pal = palette();
    painter->fillRect(rect, pal.color(QPalette::Button));
    const bool flat = m_grid->Flat() || !(m_grid->OptionsEh() & dghFixed3D);
    drawRaisedFrame(*painter, rect, pal, false, flat);
    // The marker depends on the grid's m_currentRow at paint time, so a move of the current row
    // shows only once both the old and the new section are repainted.
    if (logicalIndex != m_grid->m_currentRow)
        return;
    // The current row's marker: a small triangle pointing right.
    const QPoint c = rect.center();
    QPolygon triangle;
    triangle << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() - 2, c.y() + 4)
             << QPoint(c.x() + 2, c.y());
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.color(QPalette::ButtonText));
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace ym::ui::detail
