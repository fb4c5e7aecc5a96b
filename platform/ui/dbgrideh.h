#pragma once

// TDBGridEh: the data grid. A QTableView over a model that reads the bound data
// set's current view where it lives (no copy of the data), with bound and unbound
// columns (TColumnEh), pick and key lists, frozen leading columns, a row indicator,
// title buttons with sort markers on any number of columns, check-box cells, and the
// cell-parameter and after-draw events called for every painted cell while the data
// set's active record is the painted one.
//
// Speed: rows are all one height (the vertical header never measures a row); a new
// view of the data set (reload, filter, sort, delete) is one model reset, a changed
// record one dataChanged for its row, a cursor move a repaint of two rows. The cell
// painter reads the record set's typed columns directly, through the fields' display
// formats.
//
// Frozen columns are painted by the grid's own view, after the scrolled cells, in a
// strip at the viewport's left edge that keeps its place when the grid scrolls
// sideways; a second title header lies over the titles' left end. Clicks, the cursor
// and cell geometry map that strip to the frozen columns. (A second table view laid
// over the edge would keep a second row header of its own, rebuilt on every reset.)

#include <ymplatform_export.h>

#include "platform/ui/cellparams.h"
#include "platform/ui/column.h"
#include "platform/ui/datasource.h"
#include "platform/ui/popupmenu.h"

#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace ym::ui {

class ColumnFitter;
class TADODataSet;
class TDataSource;
class TField;
class TPopupMenu;

namespace detail {
class GridModel;
class GridDelegate;
class TitleHeader;
class IndicatorHeader;
} // namespace detail

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgTitles = 1u << 1,
    dgIndicator = 1u << 2,
    dgColumnResize = 1u << 3,
    dgColLines = 1u << 4,
    dgRowLines = 1u << 5,
    dgTabs = 1u << 6,
    dgRowSelect = 1u << 7,
    dgAlwaysShowSelection = 1u << 8,
    dgConfirmDelete = 1u << 9,
    dgCancelOnExit = 1u << 10,
    dgMultiSelect = 1u << 11,
};

enum TDBGridEhOption : unsigned {
    dghFixed3D = 1u << 0,
    dghData3D = 1u << 1,
    dghHighlightFocus = 1u << 2,
    dghClearSelection = 1u << 3,
    dghRowHighlight = 1u << 4,
};

// A cell of the grid in the grid's own numbering: X is the column (0 is the indicator
// when it shows, so data column i is X = i + 1 then; -1 beside the last column), Y the
// row (0 is the title row when titles show, then the visible data rows from the top;
// -1 below the last row).
struct TGridCoord
{
    int X = -1;
    int Y = -1;
    friend bool operator==(const TGridCoord &, const TGridCoord &) = default;
};

class YMPLATFORM_EXPORT TDBGridEh : public QTableView
{
    Q_OBJECT

public:
    explicit TDBGridEh(QWidget *parent = nullptr, const QString &name = {});
    ~TDBGridEh() override;

    // --- data
    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *source);
    TADODataSet *DataSet() const; // the data source's data set, or null

    // --- columns
    int ColumnCount() const { return int(m_columns.size()); }
    TColumnEh *Column(int index) const;
    int IndexOfColumn(const TColumnEh *column) const;
    TColumnEh *AddColumn(const QString &fieldName = {});
    void RemoveColumn(TColumnEh *column); // frees it
    void MoveColumn(int from, int to);
    void ClearColumns();
    // The first column showing a field of that name (ignoring case).
    TColumnEh *ColumnByFieldName(const QString &fieldName) const;

    // The focused column (the current cell's) and its field.
    int SelectedIndex() const;
    void setSelectedIndex(int index);
    TColumnEh *SelectedColumn() const { return Column(SelectedIndex()); }
    TField *SelectedField() const;

    // --- look
    unsigned Options() const { return m_options; }
    void setOptions(unsigned options);
    unsigned OptionsEh() const { return m_optionsEh; }
    void setOptionsEh(unsigned options);
    bool Flat() const { return m_flat; }
    void setFlat(bool flat);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Leading columns that stay in place when the grid scrolls sideways.
    int FrozenCols() const { return m_frozenCols; }
    void setFrozenCols(int count);
    // The grid-wide default that makes every column title a button.
    bool TitleButtons() const { return m_titleButtons; }
    void setTitleButtons(bool buttons);
    int RowHeight() const;
    // Off, the grid paints only a data cell's background and leaves its text or check
    // box to OnDrawColumnCell, which then paints every cell (text drawn twice costs
    // the time of the drawing twice).
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool defaultDrawing);

    TPopupMenu *PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(TPopupMenu *menu);

    // The grid cell under a point of the grid's own coordinates.
    TGridCoord cellAt(const QPoint &pos) const;
    TGridCoord MouseCoord(int x, int y) const { return cellAt(QPoint(x, y)); }
    // The record number under a point (1-based); 0 over the titles or below the rows.
    int RecNoAt(const QPoint &pos) const;
    // The view's cell geometry, in viewport coordinates; frozen columns lie at their
    // fixed place in the strip.
    QModelIndex indexAt(const QPoint &pos) const override;
    QRect visualRect(const QModelIndex &index) const override;
    // The data rows that fit the viewport, and the first record number shown.
    int VisibleRowCount() const;
    int TopRecNo() const;

    // Where the mouse was last pressed or double-clicked, in grid coordinates.
    QPoint LastMousePos() const { return m_lastMousePos; }

    // Repaints every cell (titles and indicator included).
    void Invalidate();

    // The widths fitted to the columns' content after each load (columnfit.h).
    ColumnFitter &ColumnFitting() const { return *m_fitter; }

    // --- events
    using Event = std::function<void(TDBGridEh &sender)>;
    using KeyEvent = std::function<void(TDBGridEh &sender, int &key, Qt::KeyboardModifiers shift)>;
    using MouseEvent = std::function<void(TDBGridEh &sender, Qt::MouseButton button,
                                          Qt::KeyboardModifiers shift, int x, int y)>;
    using TitleEvent = std::function<void(TDBGridEh &sender, int aCol, TColumnEh &column)>;
    using ColumnEvent = std::function<void(TColumnEh &column)>;
    using CellParamsEvent =
        std::function<void(TDBGridEh &sender, TColumnEh &column, TCellParams &params)>;
    using DrawColumnCellEvent =
        std::function<void(TDBGridEh &sender, QPainter &canvas, const QRect &rect, int dataCol,
                           TColumnEh &column, TGridDrawState state)>;

    Event OnDblClick;
    // Before the grid handles the key; setting key to 0 takes it away from the grid.
    KeyEvent OnKeyDown;
    // After the grid moved its cursor to the pressed record.
    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    // A click on a title while titles are buttons (aCol: the column's index).
    TitleEvent OnTitleBtnClick;
    // Any click on a title.
    ColumnEvent OnTitleClick;
    // Before a data cell is painted: background, font, text colour, text.
    CellParamsEvent OnGetCellParams;
    // After a data cell was painted, to paint over it; the canvas brush, font and pen
    // are the cell's background, font and text colour.
    DrawColumnCellEvent OnDrawColumnCell;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TColumnEh;
    friend class detail::GridModel;
    friend class detail::GridDelegate;
    friend class detail::TitleHeader;
    friend class detail::IndicatorHeader;

    void columnChanged(TColumnEh *column, bool layout);
    void columnsChanged(); // added, removed or moved
    void applyColumnLayout();
    void applyAutoFit();
    void updateFrozen();
    void updateFrozenGeometry();
    // The frozen columns' strip at the viewport's left edge: the visible frozen
    // columns' widths, no wider than the viewport; 0 without frozen columns.
    int frozenStripWidth() const;
    // The frozen column under a viewport x, or -1 outside the strip.
    int frozenColumnAt(int x) const;
    // A frozen column's left edge in the strip.
    int frozenColumnX(int col) const;
    void paintFrozenStrip(const QRegion &region);
    void resetFromDataSet();
    void syncCurrentFromDataSet();
    void repaintRow(int row);
    void recordChanged(std::size_t viewPos);
    void titleClicked(int logical);
    void paintCell(QPainter &painter, const QRect &rect, int row, int col);
    // Whether the view leaves a column's cells to the frozen strip, which paints them
    // at their fixed place.
    bool paintedInFrozenStrip(int col) const;
    void paintCheckBox(QPainter &painter, const QRect &rect, Qt::CheckState state, bool enabled);
    QColor lineColor() const;

    // Mouse events of the views and headers, in grid coordinates.
    void firePress(QWidget *source, QMouseEvent *event);
    void fireRelease(QWidget *source, QMouseEvent *event);
    void fireDoubleClick(QWidget *source, QMouseEvent *event);
    void showPopup(const QPoint &globalPos);

    std::vector<std::unique_ptr<TColumnEh>> m_columns;
    QPointer<TDataSource> m_dataSource;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    QPointer<TPopupMenu> m_popupMenu;
    detail::GridModel *m_model;
    detail::GridDelegate *m_delegate;
    detail::TitleHeader *m_header;
    detail::IndicatorHeader *m_indicator;
    detail::TitleHeader *m_frozenTitles = nullptr; // over the titles' left end
    unsigned m_options;
    unsigned m_optionsEh;
    bool m_flat = false;
    bool m_readOnly = false;
    bool m_titleButtons = false;
    int m_frozenCols = 0;
    bool m_defaultDrawing = true;
    int m_currentRow = -1;
    bool m_syncing = false;
    bool m_applyingLayout = false;
    QPoint m_lastMousePos;
    std::unique_ptr<ColumnFitter> m_fitter;
};

} // namespace ym::ui
