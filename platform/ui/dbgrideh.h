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
// Frozen columns are a second view over the same model and selection model laid over
// the left edge, as in Qt's frozen-column example; it also carries the indicator.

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
class FrozenView;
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

class TDBGridEh : public QTableView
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TColumnEh;
    friend class detail::GridModel;
    friend class detail::GridDelegate;
    friend class detail::TitleHeader;
    friend class detail::IndicatorHeader;
    friend class detail::FrozenView;

    void columnChanged(TColumnEh *column, bool layout);
    void columnsChanged(); // added, removed or moved
    void applyColumnLayout();
    void applyAutoFit();
    void updateFrozen();
    void updateFrozenGeometry();
    void resetFromDataSet();
    void syncCurrentFromDataSet();
    void repaintRow(int row);
    void recordChanged(std::size_t viewPos);
    void titleClicked(int logical);
    void paintCell(QPainter &painter, const QRect &rect, int row, int col);
    // Whether what the viewport shows of a cell of the grid's own view lies wholly
    // under the frozen columns' view, which paints it: `rect` in the viewport's
    // coordinates.
    bool underFrozenView(int col, const QRect &rect) const;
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
    detail::FrozenView *m_frozen = nullptr; // made once the model is set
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
