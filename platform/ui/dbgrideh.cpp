/*
 * Shows a data set's records as a table on top of QTableView, with column objects that hold width,
 * visibility and cell look, and a strip of frozen columns painted over the scrolled ones. Signals
 * of the data source reload the model, lay out the columns and move the current row; a cursor move
 * made in the view travels back through currentChanged to the data set's record number. Two flags
 * keep these paths from feeding themselves: m_syncing while the grid sets its own current cell,
 * m_applyingLayout while it resizes its own title sections. Changes to the column list go through
 * columnsChanged, and widths reach both title headers through applyColumnLayout, whose frozen
 * header also supplies the strip's geometry. Event handlers are called from a local copy, inside
 * guarded or guardedPaint.
 */
#include "platform/ui/dbgrideh.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/columnlayout.h"
#include "platform/ui/datasource.h"
#include "platform/ui/field.h"
#include "platform/ui/gridparts.h"
#include "platform/ui/guard.h"
#include "platform/ui/popupmenu.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace ym::ui {

using detail::GridDelegate;
using detail::GridModel;
using detail::IndicatorHeader;
using detail::TitleHeader;

// Builds the views first and connects the headers last. The frozen header has to exist before
// applyColumnLayout runs at the end, since that method writes to both title headers.
TDBGridEh::TDBGridEh(QWidget *parent, const QString &name)
    : QTableView(parent)
    , m_model(new GridModel(this))
    , m_delegate(new GridDelegate(this))
    , m_header(new TitleHeader(this, this))
    , m_indicator(new IndicatorHeader(this, this))
    , m_options(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                dgConfirmDelete | dgCancelOnExit)
    , m_optionsEh(dghFixed3D | dghHighlightFocus | dghClearSelection)
    , m_fitter(std::make_unique<ColumnFitter>(*this))
{
    setObjectName(name);
    setHorizontalHeader(m_header);
    detail::detachTitleSelection(*this);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // paintCell draws the lines itself, in the right and bottom pixel of each cell and according
    // to the options, so the view's own grid stays off.
    setShowGrid(false);
    // The selection model carries the current cell and nothing else; paintCell works out the
    // selected look from m_currentRow and the options. That is why current cells are set with
    // NoUpdate throughout.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by whole rows keeps a row's top edge at the viewport's top, which fits cellAt and
    // TopRecNo: they take the row at y = 0 as the first one shown.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab and Shift+Tab leave the grid for the window's other controls; the arrow
    // keys move within it, as in the spreadsheet-like grids of the desktop.
    setTabKeyNavigation(false);
    // Bringing the current cell into sight is the job of syncCurrentFromDataSet, which calls
    // scrollTo itself.
    setAutoScroll(false);
    m_indicator->setDefaultSectionSize(RowHeight());
    m_indicator->setMinimumSectionSize(1);

    // The frozen columns' titles: a header of its own over the model's columns (never
    // its rows), which never scrolls sideways and shows only the frozen columns.
    m_frozenTitles = new TitleHeader(this, this);
    m_frozenTitles->setModel(m_model);
    // Stays hidden until updateFrozen finds that frozen columns and titles are both there to show.
    m_frozenTitles->hide();
    // Mouse events over a header arrive at its viewport and not at the grid, so the filter has to
    // sit on the viewports; eventFilter passes them on as the grid's events.
    for (QHeaderView *header :
         {static_cast<QHeaderView *>(m_header), static_cast<QHeaderView *>(m_indicator),
          static_cast<QHeaderView *>(m_frozenTitles)})
        header->viewport()->installEventFilter(this);

    // Both title headers get the same connections, so a click or a divider drag means the same on
    // a frozen title as on a scrolled one.
    for (TitleHeader *header : {m_header, m_frozenTitles}) {
        connect(header, &QHeaderView::sectionClicked, this,
                [this](int logical) { guarded(this, [&] { titleClicked(logical); }); });
        // The signal comes for the user's drag and for the grid's own resizeSection calls alike;
        // m_applyingLayout tells them apart.
        connect(header, &QHeaderView::sectionResized, this,
                [this, header](int logical, int, int newSize) {
                    // Without this test each width the layout sets would be noted in the fitter as
                    // the user's choice and end the automatic fitting of that column.
                    if (m_applyingLayout)
                        return;
                    if (TColumnEh *column = Column(logical)) {
                        m_fitter->userResized(*column);
                        column->setWidth(newSize); // clamps and lays the views out again
                        // The header already shows the dragged width. If the column settled on
                        // another one, say 50 after a drag to 30, the layout has to push the
                        // column's width back into the headers.
                        if (column->Width() != newSize)
                            applyColumnLayout();
                        else {
                            TitleHeader *other = header == m_header ? m_frozenTitles : m_header;
                            // The other header answers the resize with the same signal; the flag
                            // stops it from coming back here as a second drag.
                            m_applyingLayout = true;
                            other->resizeSection(logical, newSize);
                            m_applyingLayout = false;
                            // A frozen column's new width changes the strip's width, and with it
                            // the area the frozen header covers.
                            updateFrozenGeometry();
                            viewport()->update();
                        }
                    }
                });
        // A double click on a title divider fits that column (instead of the
        // view's own measuring of the rows in sight).
        disconnect(header, &QHeaderView::sectionHandleDoubleClicked, nullptr, nullptr);
        connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
            guarded(this, [&] {
                if (TColumnEh *column = Column(logical))
                    m_fitter->fitColumn(*column);
            });
        });
    }
    EnableColumnMoving(*this);
    applyColumnLayout();
}

// Takes things apart in a fixed order: signals, frozen header, model, columns. Each step removes
// something that could still reach for what the next one destroys.
TDBGridEh::~TDBGridEh()
{
    // QObject would drop these connections in its own destructor, when the members their lambdas
    // use are already gone.
    for (auto &connection : m_sourceConnections)
        disconnect(connection);
    // QWidget's destructor still hides and lays out the headers, after the columns are
    // gone: take the views off the model first.
    delete std::exchange(m_frozenTitles, nullptr);
    // m_frozenTitles is null from here on, while Qt may still ask for layout or repainting.
    // Invalidate, frozenStripWidth, updateFrozenGeometry and eventFilter test the pointer for this
    // reason.
    setModel(nullptr);
    m_columns.clear();
}

// --- data ------------------------------------------------------------------------

void TDBGridEh::setDataSource(TDataSource *source)
{
    // Binding the same source again is no load: rows, cursor and widths stay as they are.
    if (m_dataSource == source)
        return;
    for (auto &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    m_dataSource = source;
    if (source) {
        // Used where the rows change without being a new load: the grid is rebuilt but the column
        // widths are left alone.
        auto reset = [this] { guarded(this, [this] { resetFromDataSet(); }); };
        // A load (new rows) also fits the columns to them.
        auto load = [this] {
            guarded(this, [this] {
                resetFromDataSet();
                m_fitter->scheduleFit();
            });
        };
        m_sourceConnections.push_back(connect(source, &TDataSource::dataSetExchanged, this, load));
        m_sourceConnections.push_back(connect(source, &TDataSource::activeChanged, this, load));
        m_sourceConnections.push_back(connect(source, &TDataSource::dataSetChanged, this, reset));
        m_sourceConnections.push_back(
            connect(source, &TDataSource::recordChanged, this,
                    [this](std::size_t pos) { guarded(this, [&] { recordChanged(pos); }); }));
        m_sourceConnections.push_back(connect(source, &TDataSource::scrolled, this, [this] {
            guarded(this, [this] { syncCurrentFromDataSet(); });
        }));
        m_sourceConnections.push_back(connect(source, &QObject::destroyed, this, reset));
    }
    // Runs for a null source as well, so that the former source's current row is dropped and
    // m_currentRow becomes -1.
    resetFromDataSet();
    m_fitter->scheduleFit();
}

TADODataSet *TDBGridEh::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

// Rebuilds the view from the data set while keeping the user's column. The layout comes before the
// cursor, because placing the cursor reads which columns are hidden and scrolls by the section
// positions.
void TDBGridEh::resetFromDataSet()
{
    // Read before the reload, which may leave the view without a current cell. With no current
    // cell this gives 0, the first column.
    const int column = std::max(currentIndex().column(), 0);
    m_model->reload();
    applyColumnLayout();
    // The old row number means nothing after a reload. With -1, syncCurrentFromDataSet takes the
    // data set's row as a new one and repaints it.
    m_currentRow = -1;
    syncCurrentFromDataSet();
    // If the reload lost the current cell, the cursor was put at the first column that can be
    // seen; a user who stood in column 3 is moved back there. When fewer columns remain, the
    // cursor stays where it was put.
    if (currentIndex().isValid() && currentIndex().column() != column && column < ColumnCount()) {
        m_syncing = true;
        selectionModel()->setCurrentIndex(m_model->index(currentIndex().row(), column),
                                          QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
    Invalidate();
}

// Makes the view follow the data set's cursor. RecNo counts from 1 and rows from 0, so record 1 is
// row 0; a closed, empty or disabled data set gives -1, which takes the current mark off without
// touching the view's current cell.
void TDBGridEh::syncCurrentFromDataSet()
{
    TADODataSet *dataSet = DataSet();
    int row = -1;
    if (dataSet && dataSet->Active() && !dataSet->ControlsDisabled() && dataSet->RecNo() > 0)
        row = dataSet->RecNo() - 1;
    // The data set can be ahead of the model until the next reload; a row the model does not have
    // counts as none.
    if (row >= m_model->rowCount())
        row = -1;
    // The mark moves by repainting two rows, the one left and the one entered; repaintRow ignores
    // -1.
    if (row != m_currentRow) {
        const int previous = m_currentRow;
        m_currentRow = row;
        repaintRow(previous);
        repaintRow(row);
    }
    if (row >= 0 && currentIndex().row() != row) {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        // Steps right over hidden columns to a cell the user can see. It stops at the last column
        // even if that one is hidden, so the index stays valid.
        while (column < ColumnCount() - 1 && isColumnHidden(column))
            ++column;
        // Tells currentChanged that this move comes from the data set and must not be sent back to
        // it.
        m_syncing = true;
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
    // Done even when the row has not changed, so that a current record scrolled out of sight comes
    // back.
    if (row >= 0)
        scrollTo(m_model->index(row, std::max(currentIndex().column(), 0)));
}

// The way from the view to the data set: arrow keys and clicks change the view's current cell, and
// the data set's cursor is moved after it.
void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row()) {
        repaintRow(previous.row());
        repaintRow(current.row());
    }
    // A move the grid made itself ends here; sending it on would start the round again.
    if (m_syncing || !current.isValid())
        return;
    guarded(this, [&] {
        TADODataSet *dataSet = DataSet();
        // A sideways move stays on the same record, so the data set is left alone.
        if (dataSet && dataSet->Active() && current.row() + 1 != dataSet->RecNo())
            dataSet->setRecNo(current.row() + 1);
        // Puts the view on the record where the data set really stands, which need not be the row
        // asked for if the data set or a handler moved elsewhere.
        syncCurrentFromDataSet();
    });
}

void TDBGridEh::recordChanged(std::size_t viewPos)
{
    m_model->rowChanged(int(viewPos));
}

// Repaints one row over its whole width, along with its indicator cell. Rows out of range, -1
// among them, are ignored, so callers can pass "no row" unchecked.
void TDBGridEh::repaintRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int y = rowViewportPosition(row);
    const int h = rowHeight(row);
    viewport()->update(QRect(0, y, viewport()->width(), h));
    m_indicator->viewport()->update(QRect(0, y, m_indicator->width(), h));
}

void TDBGridEh::Invalidate()
{
    if (!m_frozenTitles)
        return;
    viewport()->update();
    m_header->viewport()->update();
    m_indicator->viewport()->update();
    m_frozenTitles->viewport()->update();
}

// --- columns ---------------------------------------------------------------------

TColumnEh *TDBGridEh::Column(int index) const
{
    // Null for an index out of range. Callers rely on it for the -1 that a failed lookup gives.
    return index >= 0 && index < ColumnCount() ? m_columns[std::size_t(index)].get() : nullptr;
}

// Compares addresses and does not look into the column, so null or a column the grid has already
// dropped gives -1.
int TDBGridEh::IndexOfColumn(const TColumnEh *column) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].get() == column)
            return int(i);
    }
    return -1;
}

// The grid owns the column. The returned pointer stays valid through later additions and moves,
// since the vector holds owning pointers, and ends with RemoveColumn, ClearColumns or the grid.
TColumnEh *TDBGridEh::AddColumn(const QString &fieldName)
{
    m_columns.push_back(std::unique_ptr<TColumnEh>(new TColumnEh(this, fieldName)));
    columnsChanged();
    return m_columns.back().get();
}

void TDBGridEh::RemoveColumn(TColumnEh *column)
{
    const int index = IndexOfColumn(column);
    if (index < 0)
        return;
    m_columns.erase(m_columns.begin() + index);
    columnsChanged();
}

// The target is the column's index in the finished order: moving 0 to 2 in A B C D first leaves B
// C D, then inserts A at 2, giving B C A D. Bad or equal indexes change nothing.
void TDBGridEh::MoveColumn(int from, int to)
{
    const int n = ColumnCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    auto column = std::move(m_columns[std::size_t(from)]);
    // Until the insert below, the vector holds an emptied pointer or lacks the column, so nothing
    // that walks the columns may be called in between.
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(column));
    columnsChanged();
}

void TDBGridEh::ClearColumns()
{
    m_columns.clear();
    columnsChanged();
}

// Ignores case; with several columns on one field the leftmost wins, and null means no match.
TColumnEh *TDBGridEh::ColumnByFieldName(const QString &fieldName) const
{
    for (const auto &column : m_columns) {
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.get();
    }
    return nullptr;
}

// The common end of each change to the column list: the model and both headers are brought back in
// step with m_columns.
void TDBGridEh::columnsChanged()
{
    // The fitter keys its states by column address. Pruning first keeps a new column from
    // inheriting the widths of a deleted one that had the same address.
    m_fitter->prune();
    resetFromDataSet();
}

// The flag says whether widths or visibility may have changed; a mere change of look needs a
// repaint and no layout.
void TDBGridEh::columnChanged(TColumnEh *, bool layout)
{
    if (layout)
        applyColumnLayout();
    Invalidate();
}

// Without a current cell the first column counts as selected; -1 means the grid has no columns.
int TDBGridEh::SelectedIndex() const
{
    const int column = currentIndex().column();
    return column >= 0 ? column : (ColumnCount() > 0 ? 0 : -1);
}

// Changes the column and keeps the row. With no row to stand on, as in an empty data set, nothing
// happens. m_syncing is off here, so currentChanged runs in full and scrolls the cell into sight.
void TDBGridEh::setSelectedIndex(int index)
{
    if (index < 0 || index >= ColumnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : m_currentRow;
    if (row < 0)
        return;
    selectionModel()->setCurrentIndex(m_model->index(row, index), QItemSelectionModel::NoUpdate);
}

TField *TDBGridEh::SelectedField() const
{
    const TColumnEh *column = Column(SelectedIndex());
    return column ? column->Field() : nullptr;
}

// --- look ------------------------------------------------------------------------

void TDBGridEh::setOptions(unsigned options)
{
    m_options = options;
    // Titles, indicator and the dragging of dividers are options that the layout applies to the
    // headers.
    applyColumnLayout();
    Invalidate();
}

void TDBGridEh::setOptionsEh(unsigned options)
{
    m_optionsEh = options;
    Invalidate();
}

void TDBGridEh::setFlat(bool flat)
{
    m_flat = flat;
    setFrameShape(flat ? QFrame::Box : QFrame::StyledPanel);
    Invalidate();
}

// Negative counts become 0. There is no upper limit: a count beyond the number of columns freezes
// them all, including those added later.
void TDBGridEh::setFrozenCols(int count)
{
    count = std::max(count, 0);
    if (count == m_frozenCols)
        return;
    m_frozenCols = count;
    applyColumnLayout();
}

void TDBGridEh::setTitleButtons(bool buttons)
{
    m_titleButtons = buttons;
    Invalidate();
}

// The 4 extra pixels hold the row line (1) and the text margins above and below (1 each), with one
// to spare: a font 15 high gives rows of 19, leaving 16 for the text.
int TDBGridEh::RowHeight() const
{
    return fontMetrics().height() + 4;
}

void TDBGridEh::setDefaultDrawing(bool defaultDrawing)
{
    if (defaultDrawing == m_defaultDrawing)
        return;
    m_defaultDrawing = defaultDrawing;
    Invalidate();
}

void TDBGridEh::setPopupMenu(TPopupMenu *menu)
{
    m_popupMenu = menu;
}

// Pushes the columns' widths and visibility and the title options into the headers. The columns
// are the master copy; section sizes are derived from them here.
void TDBGridEh::applyColumnLayout()
{
    // A plain flag, not a counter: it is false again when this method returns, so a caller cannot
    // hold it set across a call.
    m_applyingLayout = true;
    const bool resizable = (m_options & dgColumnResize) != 0;
    for (QHeaderView *header :
         {static_cast<QHeaderView *>(m_header), static_cast<QHeaderView *>(m_frozenTitles)})
        header->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Has to come before the loop, since it changes the widths the loop hands to the headers.
    applyAutoFit();
    for (int i = 0; i < ColumnCount(); ++i) {
        const TColumnEh *column = Column(i);
        m_header->resizeSection(i, column->Width());
        setColumnHidden(i, !column->Visible());
        m_frozenTitles->resizeSection(i, column->Width());
        // Hiding all but the visible frozen columns makes this header's length the width of the
        // frozen strip, which frozenStripWidth reads.
        m_frozenTitles->setSectionHidden(i, !column->Visible() || i >= m_frozenCols);
    }
    const bool titles = (m_options & dgTitles) != 0;
    const bool indicator = (m_options & dgIndicator) != 0;
    m_header->setVisible(titles);
    m_indicator->setVisible(indicator);
    m_header->setFixedHeight(titles ? RowHeight() + 2 : 0);
    m_frozenTitles->setFixedHeight(titles ? RowHeight() + 2 : 0);
    m_applyingLayout = false;
    updateFrozen();
}

// Shares the room the fixed columns leave among the auto-fit columns in proportion to their
// present widths. In a viewport 500 wide with 200 fixed, columns of 100 and 50 get 200 and 100.
// Run again, it gives the same result, unless limits or rounding step in.
void TDBGridEh::applyAutoFit()
{
    int fixed = 0, autoWidth = 0;
    for (const auto &column : m_columns) {
        if (!column->Visible())
            continue;
        (column->AutoFitColWidth() ? autoWidth : fixed) += column->Width();
    }
    // No visible auto-fit column, and a zero that must not become the divisor below.
    if (autoWidth == 0)
        return;
    const int available = viewport()->width() - fixed;
    // The fixed columns already fill the view; the auto-fit columns keep their widths and the grid
    // scrolls sideways.
    if (available <= 0)
        return;
    for (auto &column : m_columns) {
        if (column->Visible() && column->AutoFitColWidth()) {
            // Multiplied in 64 bits so that the product cannot overflow; the division rounds down,
            // so a few pixels may stay free at the right.
            const int width = int(qint64(column->Width()) * available / autoWidth);
            // Written straight to the field, because setWidth would start another layout from
            // within this one. The maximum is applied last and so wins over the minimum; 0 means
            // no maximum.
            column->m_width = std::max({width, column->MinWidth(), 1});
            if (column->MaxWidth() > 0)
                column->m_width = std::min(column->m_width, column->MaxWidth());
        }
    }
}

// Shows or hides the frozen titles. The strip of cells does not depend on it: with titles switched
// off the header is hidden but still holds the section positions the strip is painted by.
void TDBGridEh::updateFrozen()
{
    const bool shown = frozenStripWidth() > 0 && (m_options & dgTitles) != 0;
    m_frozenTitles->setVisible(shown);
    if (shown) {
        updateFrozenGeometry();
        // Both headers are children of the grid at the same place; the frozen one has to lie on
        // top to cover the scrolled titles.
        m_frozenTitles->raise();
    }
    viewport()->update();
}

// The frozen titles' header holds the strip's layout: the frozen columns' sections at
// their fixed places, every other section hidden.
int TDBGridEh::frozenStripWidth() const
{
    // Cut to the viewport, so a strip wider than the window ends at its edge; 0 means no strip.
    return m_frozenTitles ? std::min(m_frozenTitles->length(), viewport()->width()) : 0;
}

int TDBGridEh::frozenColumnX(int col) const
{
    return m_frozenTitles->sectionPosition(col);
}

// Answers -1 for a place outside the strip, upon which the callers look the column up in the
// scrolled view.
int TDBGridEh::frozenColumnAt(int x) const
{
    return x >= 0 && x < frozenStripWidth() ? m_frozenTitles->logicalIndexAt(x) : -1;
}

bool TDBGridEh::paintedInFrozenStrip(int col) const
{
    // A frozen column's scrolled place is never right of its fixed one: once the
    // strip shows, all the view would paint of it lies under the strip.
    return col < m_frozenCols && frozenStripWidth() > 0;
}

void TDBGridEh::updateFrozenGeometry()
{
    if (!m_frozenTitles || !m_frozenTitles->isVisible())
        return;
    const QRect titles = m_header->geometry();
    m_frozenTitles->setGeometry(titles.x(), titles.y(),
                                std::min(frozenStripWidth(), titles.width()), titles.height());
}

// The base class places the main title header here, so the frozen one is moved after it.
void TDBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    bool autoFit = false;
    for (const auto &column : m_columns)
        autoFit = autoFit || column->AutoFitColWidth();
    // The auto-fit columns share the viewport's width and have to be shared out anew; other widths
    // do not depend on the grid's size.
    if (autoFit)
        applyColumnLayout();
    updateFrozenGeometry();
}

// Scrolls as the table view does, then corrects for the strip, which the base class knows nothing
// of.
void TDBGridEh::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    if (index.column() < m_frozenCols || isColumnHidden(index.column())) {
        // A frozen column never needs a sideways scroll.
        const int x = horizontalScrollBar()->value();
        // The base class may scroll both ways; the vertical part is wanted, the sideways one is
        // undone below.
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(x);
        return;
    }
    QTableView::scrollTo(index, hint);
    // A cell the base class takes for visible may lie under the strip. With a strip of 120 and the
    // cell's left edge at 50, the scroll value falls by 70 and the cell starts at 120, right
    // beside the strip.
    const int frozenWidth = frozenStripWidth();
    const int left = visualRect(index).left();
    if (frozenWidth > 0 && left < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth);
}

QModelIndex TDBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    return QTableView::moveCursor(cursorAction, modifiers);
}

// --- geometry of cells -----------------------------------------------------------

TGridCoord TDBGridEh::cellAt(const QPoint &pos) const
{
    const bool titles = (m_options & dgTitles) != 0;
    const bool indicator = (m_options & dgIndicator) != 0;
    // Viewport coordinates: negative values are over the titles or the indicator, and the
    // comparisons with frameWidth leave out the grid's border.
    const QPoint local = pos - viewport()->pos();
    TGridCoord coord;
    if (titles && local.y() < 0 && pos.y() >= frameWidth()) {
        coord.Y = 0;
    } else if (local.y() >= 0 && local.y() < viewport()->height()) {
        const int row = rowAt(local.y());
        const int top = rowAt(0);
        // Rows count from the first one in sight: with titles shown and row 10 on top, row 12
        // gives 1 + 12 - 10 = 3. Columns, in contrast, keep their own index however far the grid
        // is scrolled sideways.
        coord.Y = row < 0 ? -1 : (titles ? 1 : 0) + row - std::max(top, 0);
    }
    if (indicator && local.x() < 0 && pos.x() >= frameWidth()) {
        coord.X = 0;
    } else if (local.x() >= 0 && local.x() < viewport()->width()) {
        // The strip covers scrolled columns, so it is asked first.
        int column = frozenColumnAt(local.x());
        if (column < 0)
            column = columnAt(local.x());
        coord.X = column < 0 ? -1 : column + (indicator ? 1 : 0);
    }
    return coord;
}

// The record number itself, independent of scrolling, or 0 where there is no record. The sideways
// position is not looked at, so a point over the indicator gives its row's record too.
int TDBGridEh::RecNoAt(const QPoint &pos) const
{
    const QPoint local = pos - viewport()->pos();
    if (local.y() < 0 || local.y() >= viewport()->height())
        return 0;
    const int row = rowAt(local.y());
    return row < 0 ? 0 : row + 1;
}

// Takes viewport coordinates, unlike cellAt. The table view finds the clicked cell through this
// method, so a click on the strip reaches the frozen column and not the one scrolled beneath it.
QModelIndex TDBGridEh::indexAt(const QPoint &pos) const
{
    const int column = frozenColumnAt(pos.x());
    if (column < 0)
        return QTableView::indexAt(pos);
    const int row = rowAt(pos.y());
    return row < 0 ? QModelIndex() : m_model->index(row, column);
}

// The counterpart of indexAt: a frozen cell is reported at its fixed place in the strip.
QRect TDBGridEh::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_frozenCols || isColumnHidden(index.column()) ||
        frozenStripWidth() == 0)
        return QTableView::visualRect(index);
    return QRect(frozenColumnX(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()), rowHeight(index.row()));
}

// How many whole rows the viewport has room for, whether or not there are records to fill them:
// 400 pixels at a row height of 19 give 21.
int TDBGridEh::VisibleRowCount() const
{
    return std::max(viewport()->height() / std::max(RowHeight(), 1), 0);
}

int TDBGridEh::TopRecNo() const
{
    const int row = rowAt(0);
    return row < 0 ? 0 : row + 1;
}

// --- painting --------------------------------------------------------------------

void TDBGridEh::paintEvent(QPaintEvent *event)
{
    // The scrolled cells come first, so that the strip covers whatever lies beneath it.
    QTableView::paintEvent(event);
    paintFrozenStrip(event->region());
}

// Paints the frozen cells through the same paintCell as the rest, limited to the part of the strip
// that needs repainting.
void TDBGridEh::paintFrozenStrip(const QRegion &region)
{
    const int width = frozenStripWidth();
    const QRect strip = region.boundingRect() & QRect(0, 0, width, viewport()->height());
    if (strip.isEmpty() || m_model->rowCount() == 0)
        return;
    const int first = rowAt(strip.top());
    if (first < 0)
        return;
    int last = rowAt(strip.bottom());
    // The area reaches below the last record, where rowAt finds nothing; painting ends with the
    // last row.
    if (last < 0)
        last = m_model->rowCount() - 1;
    QPainter painter(viewport());
    painter.setClipRegion(region & strip);
    for (int row = first; row <= last; ++row) {
        const int y = rowViewportPosition(row);
        const int h = rowHeight(row);
        int x = 0;
        for (int col = 0; col < std::min(m_frozenCols, ColumnCount()) && x < width; ++col) {
            if (isColumnHidden(col))
                continue;
            paintCell(painter, QRect(x, y, columnWidth(col), h), row, col);
            x += columnWidth(col);
        }
    }
}

void TDBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A sideways scroll moved the strip's pixels along with the rest.
    if (dx != 0 && frozenStripWidth() > 0)
        viewport()->update();
}

QColor TDBGridEh::lineColor() const
{
    return palette().color(QPalette::Mid);
}

void TDBGridEh::paintCheckBox(QPainter &painter, const QRect &cell, Qt::CheckState state,
                              bool enabled)
{
    // 13 pixels square in the middle of the cell; a narrower cell gets a box as wide
    // as itself (and the same for the height).
    QRect box = cell;
    if (cell.width() >= 13) {
        // Half of 13, rounded down, is 6: in a cell 20 wide starting at 0 the box goes from 4 to
        // 16. The width is set after the left edge, which by itself would leave the right edge in
        // place.
        box.setLeft(cell.left() + cell.width() / 2 - 6);
        box.setWidth(13);
    }
    if (cell.height() >= 13) {
        box.setTop(cell.top() + cell.height() / 2 - 6);
        box.setHeight(13);
    }
    const QPalette &pal = palette();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // An enabled flat box gets no filling and lets the cell's background show through.
    if (!enabled)
        painter.fillRect(box, pal.color(QPalette::Button));
    else if (!m_flat)
        painter.fillRect(box, pal.color(QPalette::Base));
    const QColor frame = enabled ? pal.color(QPalette::Shadow) : pal.color(QPalette::Mid);
    if (m_flat) {
        painter.setPen(frame);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // reduction.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    } else {
        // The sunken look: dark at the top and left, light at the bottom and right, with the frame
        // colour one pixel further in.
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
        painter.setPen(frame);
        painter.drawLine(box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1));
        painter.drawLine(box.topLeft() + QPoint(1, 1), box.bottomLeft() + QPoint(1, -1));
    }
    // A disabled box shows no tick whatever its state; a partly checked one gets the tick in a
    // fainter colour.
    if (enabled && state != Qt::Unchecked) {
        const QColor tick =
            state == Qt::Checked ? pal.color(QPalette::Text) : pal.color(QPalette::Mid);
        painter.setPen(QPen(tick, 2));
        const QRectF r = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
        const QPointF points[3] = {QPointF(r.left(), r.center().y()),
                                   QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                   QPointF(r.right(), r.top())};
        painter.drawPolyline(points, 3);
    }
    painter.restore();
}

// Paints one cell in layers: background, content, grid lines, then the drawing handler. The column
// and the grid's handler settle colours, font and text beforehand by changing params.
void TDBGridEh::paintCell(QPainter &painter, const QRect &rect, int row, int col)
{
    TColumnEh *column = Column(col);
    if (!column)
        return;
    TADODataSet *dataSet = DataSet();
    // Model and data set can disagree for a moment; a row beyond the records is painted as
    // background and lines alone.
    const bool hasRow = dataSet && dataSet->Active() && row < dataSet->RecordCount();

    // The cell proper; the grid lines take its right and bottom pixel.
    QRect cell = rect;
    if (m_options & dgColLines)
        cell.setRight(cell.right() - 1);
    if (m_options & dgRowLines)
        cell.setBottom(cell.bottom() - 1);

    TCellParams params;
    params.Font = font();
    params.DataCol = col;
    params.RecNo = row + 1;
    const bool current = row == m_currentRow;
    const bool currentCell = current && currentIndex().column() == col;
    if (current)
        params.State |= gdCurrent;
    // Row selection and row highlighting extend the selected look to the whole current row;
    // otherwise it belongs to the current cell.
    if (current && (currentCell || (m_options & dgRowSelect) || (m_optionsEh & dghRowHighlight)))
        params.State |= gdSelected;
    if (currentCell && hasFocus())
        params.State |= gdFocused;
    const QPalette &pal = palette();
    const bool selected = (params.State & gdSelected) != 0;
    params.Background = pal.color(selected ? QPalette::Highlight : QPalette::Base);
    params.FontColor = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);

    // Makes this row the data set's active one while it is painted, so handlers that read fields
    // see its values. It lives to the end of the method because OnDrawColumnCell needs it too.
    std::optional<TADODataSet::ActiveRecordScope> scope;
    if (hasRow) {
        scope.emplace(*dataSet, std::size_t(row));
        params.Row = *dataSet->ActiveRow();
        guardedPaint(this, [&] {
            // The column fills in params first, so the grid's handler sees the result and has the
            // last word.
            column->GetColCellParams(params);
            if (OnGetCellParams) {
                // Called from a copy, so that a handler which replaces or clears the event does
                // not destroy itself while running.
                CellParamsEvent handler = OnGetCellParams;
                handler(*this, *column, params);
            }
        });
    }

    painter.fillRect(cell, params.Background);
    // Switching default drawing off takes effect only with a drawing handler set; without one the
    // cell would stay empty.
    if (hasRow && (m_defaultDrawing || !OnDrawColumnCell)) {
        if (column->Checkboxes()) {
            paintCheckBox(painter, cell, params.CheckState, true);
        } else if (!params.Text.isEmpty()) {
            // The painter serves many cells in a row and keeps the last font, so it is compared
            // for each cell and changed where it differs.
            if (painter.font() != params.Font)
                painter.setFont(params.Font);
            painter.setPen(params.FontColor);
            const QRect text = cell.adjusted(2, 1, -2, -1);
            int flags = int(params.Alignment & Qt::AlignHorizontal_Mask);
            if (column->WordWrap()) {
                painter.drawText(text, flags | Qt::AlignTop | Qt::TextWordWrap, params.Text);
            } else {
                const FittedText shown = fitCellText(painter.fontMetrics(), params.Text,
                                                     text.width(), Qt::Alignment(flags));
                painter.drawText(text, int(shown.alignment) | Qt::AlignVCenter | Qt::TextSingleLine,
                                 shown.text);
            }
        }
    }

    // Drawn along the full rectangle, in the pixels taken off the cell above, so neither the
    // background nor the clipped handler paints over them.
    if (m_options & (dgColLines | dgRowLines)) {
        painter.setPen(lineColor());
        if (m_options & dgColLines)
            painter.drawLine(rect.topRight(), rect.bottomRight());
        if (m_options & dgRowLines)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    if (hasRow && OnDrawColumnCell) {
        // The handler may change any of the painter's settings; restoring them keeps its pen, font
        // and clipping from reaching the next cell.
        painter.save();
        painter.setClipRect(cell);
        painter.setBrush(params.Background);
        painter.setPen(params.FontColor);
        painter.setFont(params.Font);
        guardedPaint(this, [&] {
            DrawColumnCellEvent handler = OnDrawColumnCell;
            handler(*this, painter, cell, col, *column, params.State);
        });
        painter.restore();
    }
}

// --- input -----------------------------------------------------------------------

void TDBGridEh::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    guarded(this, [&] {
        // The popup menu's shortcuts come before the key handler, which does not see a key the
        // menu takes.
        if (m_popupMenu && m_popupMenu->IsShortCut(event->keyCombination())) {
            handled = true;
            return;
        }
        if (OnKeyDown) {
            int key = event->key();
            KeyEvent handler = OnKeyDown;
            handler(*this, key, event->modifiers());
            // A handler swallows the key by setting it to 0; the table view then gets nothing of
            // it.
            handled = key == 0;
        }
    });
    // What the copy key copies is the key handler's business: the table view's own copy
    // would put the current cell's model text on the clipboard, or empty it.
    if (handled || event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    // Ctrl+Tab leaves the grid too, as it leaves the controls that keep Tab.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        event->modifiers() & Qt::ControlModifier) {
        // Shift+Tab arrives as Key_Backtab, so both the key and the modifier are checked. If no
        // other control takes the focus, the key goes on to the table view.
        const bool forward =
            event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (focusNextPrevChild(forward)) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// Turns positions from the viewport or a header into the grid's own coordinates, the ones cellAt
// and RecNoAt expect. The position is kept even when no handler is set.
void TDBGridEh::firePress(QWidget *source, QMouseEvent *event)
{
    const QPoint pos = source->mapTo(this, event->position().toPoint());
    m_lastMousePos = pos;
    if (!OnMouseDown)
        return;
    guarded(this, [&] {
        MouseEvent handler = OnMouseDown;
        handler(*this, event->button(), event->modifiers(), pos.x(), pos.y());
    });
}

void TDBGridEh::fireRelease(QWidget *source, QMouseEvent *event)
{
    const QPoint pos = source->mapTo(this, event->position().toPoint());
    if (!OnMouseUp)
        return;
    guarded(this, [&] {
        MouseEvent handler = OnMouseUp;
        handler(*this, event->button(), event->modifiers(), pos.x(), pos.y());
    });
}

void TDBGridEh::fireDoubleClick(QWidget *source, QMouseEvent *event)
{
    m_lastMousePos = source->mapTo(this, event->position().toPoint());
    if (!OnDblClick || event->button() != Qt::LeftButton)
        return;
    guarded(this, [&] {
        Event handler = OnDblClick;
        handler(*this);
    });
}

void TDBGridEh::mousePressEvent(QMouseEvent *event)
{
    // The base class first: it moves the cursor to the clicked cell, so the handler finds the data
    // set on the clicked record.
    QTableView::mousePressEvent(event);
    firePress(viewport(), event);
}

void TDBGridEh::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    fireRelease(viewport(), event);
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    // No editing: a double click is a press followed by the grid's event.
    QTableView::mousePressEvent(event);
    // OnMouseDown is not fired for the second press of a double click; the handler gets OnDblClick
    // in its place.
    fireDoubleClick(viewport(), event);
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent *event)
{
    showPopup(event->globalPos());
    // Accepted without a menu too, so the request does not wander on to the parent widget.
    event->accept();
}

void TDBGridEh::showPopup(const QPoint &globalPos)
{
    if (!m_popupMenu)
        return;
    guarded(this, [&] { m_popupMenu->Popup(globalPos, this); });
}

bool TDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    // The headers' viewports: mouse events surface as the grid's events; a press on
    // the indicator moves the cursor to that row.
    auto *source = qobject_cast<QWidget *>(watched);
    const bool header = source && m_frozenTitles &&
                        (source == m_header->viewport() || source == m_indicator->viewport() ||
                         source == m_frozenTitles->viewport());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (header) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A click on a header does not give the grid the focus by itself, as a click on a cell
            // does.
            setFocus(Qt::MouseFocusReason);
            const bool onIndicator = source == m_indicator->viewport();
            if (onIndicator && mouse->button() == Qt::LeftButton) {
                // The viewport's parent is the header itself. Below the last row the answer is -1,
                // and the cursor stays.
                const int row = static_cast<QHeaderView *>(source->parentWidget())
                                    ->logicalIndexAt(mouse->position().toPoint());
                guarded(this, [&] {
                    if (TADODataSet *dataSet = DataSet(); dataSet && row >= 0)
                        dataSet->setRecNo(row + 1);
                });
            }
            // Fired after the cursor has moved, so the handler finds the pressed row's record
            // current.
            firePress(source, mouse);
        }
        // The event is passed on, since the header still needs it for its own clicks and divider
        // drags.
        break;
    case QEvent::MouseButtonRelease:
        if (header)
            fireRelease(source, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (header)
            fireDoubleClick(source, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::ContextMenu:
        if (header) {
            showPopup(static_cast<QContextMenuEvent *>(event)->globalPos());
            // Consumed here; passed on, it could rise to contextMenuEvent and open the menu a
            // second time.
            return true;
        }
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

// The title button's event, if title buttons are on, comes before the plain title click; with both
// handlers set, one click fires both.
void TDBGridEh::titleClicked(int logical)
{
    TColumnEh *column = Column(logical);
    if (!column)
        return;
    if (m_titleButtons && OnTitleBtnClick) {
        TitleEvent handler = OnTitleBtnClick;
        handler(*this, logical, *column);
    }
    // The handler may have removed the column.
    column = Column(logical);
    if (column && OnTitleClick) {
        ColumnEvent handler = OnTitleClick;
        handler(*column);
    }
}

// Text that fits keeps its alignment. Text that does not is cut with an ellipsis at its right end
// and set to the left, so its beginning shows: at a width of 100, text 80 wide stays right-aligned
// while text 120 wide is cut and starts at the left edge.
FittedText fitCellText(const QFontMetrics &metrics, const QString &text, int width,
                       Qt::Alignment alignment)
{
    if (metrics.horizontalAdvance(text) <= width)
        return {text, alignment};
    return {metrics.elidedText(text, Qt::ElideRight, width), Qt::AlignLeft};
}

} // namespace ym::ui
