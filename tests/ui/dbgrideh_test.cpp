// The data grid on real widgets: its model over the data set's view, columns with
// pick lists and check boxes, cell events with the painted record, frozen columns,
// sort markers, cells under points, and mouse, key and title events.

#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "platform/ui/popupmenu.h"
#include "testdata.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace ym::ui {
namespace {

using test::makeRecordSet;

const QColor kRed(255, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 255);

// A shown form with a grid of six columns over 30 records, set up anew for each test. Column
// indexes follow the order of the column() calls: ID 0, NAME 1, AMOUNT 2, CODE 3, _Select 4, FLAG
// 5. Their widths add up to 370, which leaves free space in the 640 pixel grid and forces
// scrolling once a test shrinks it to 220. Members are destroyed in reverse order, so the source
// and the data set go first and the grid goes with the form, its parent.
struct GridTest : ::testing::Test
{
    QWidget form;
    TADODataSet ds;
    TDataSource source;
    TDBGridEh *grid = new TDBGridEh(&form, "DBGridEh1");
    TColumnEh *id, *name, *amount, *code, *select, *flag;

    void SetUp() override
    {
        form.resize(640, 300);
        grid->setGeometry(0, 0, 640, 300);
        ds.setRecordset(makeRecordSet(30));
        ds.FieldByName("AMOUNT")->setDisplayFormat("#,##0.0000");
        source.setDataSet(&ds);
        grid->setDataSource(&source);
        id = column("ID", 40, "编号");
        name = column("NAME", 90, "名称");
        amount = column("AMOUNT", 110, "金额");
        code = column("CODE", 60, "类别");
        // Keys and pick texts are matched by position: a stored "1" is the second key and shows
        // "一".
        code->setKeyList({"0", "1", "2"});
        code->setPickList({"零", "一", "二"});
        // The data set has no field of this name, so the column is unbound and its box gets its
        // state from a handler.
        select = column("_Select", 30, "选择");
        select->setCheckboxes(true);
        flag = column("FLAG", 40, "标志");
        flag->setCheckboxes(true);
        form.show();
        // Cell positions and pixels mean something only once the window is laid out and shown, so
        // the tests wait for it here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    TColumnEh *column(const char *field, int width, const char *title)
    {
        TColumnEh *c = grid->AddColumn(field);
        c->setWidth(width);
        c->setTitleCaption(QString::fromUtf8(title));
        return c;
    }

    QAbstractItemModel *model() const { return grid->model(); }

    // The centre of a data cell in grid coordinates.
    QPoint cellCentre(int row, int col) const
    {
        // visualRect() answers in viewport coordinates, which begin after the titles and the
        // indicator. Mapping to the grid adds that offset, as cellAt() and the images from shot()
        // need it.
        const QRect r = grid->visualRect(model()->index(row, col));
        return grid->viewport()->mapTo(grid, r.center());
    }

    // How many pixels of a data cell in a shot of the grid pass `test`.
    int cellPixels(const QImage &image, int row, int col,
                   const std::function<bool(QRgb)> &test) const
    {
        const QRect r =
            grid->visualRect(model()->index(row, col)).translated(grid->viewport()->pos());
        int n = 0;
        // QRect::right() and bottom() are the last pixels inside the rectangle, so the loops leave
        // out the cell's last pixel column and row.
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                n += test(image.pixel(x, y));
        return n;
    }

    // For events sent to the viewport itself; cellCentre() gives the same point in the grid's
    // coordinates.
    QPoint viewportPoint(int row, int col) const
    {
        return grid->visualRect(model()->index(row, col)).center();
    }

    // grab() renders the widget anew instead of copying the screen, so each shot runs the paint
    // handlers again.
    QImage shot() const { return grid->grab().toImage(); }
};

TEST_F(GridTest, ModelReadsTheDataSetsViewWhereItLives)
{
    EXPECT_EQ(model()->rowCount(), 30);
    EXPECT_EQ(model()->columnCount(), 6);
    EXPECT_EQ(model()->index(2, 1).data().toString(), "name2");
    // The value 2469 passes through the display format set in SetUp().
    EXPECT_EQ(model()->index(1, 2).data().toString(), "2,469.0000");
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), "名称");

    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(model(), &QAbstractItemModel::rowsRemoved);

    // Record numbers start at 1 and model rows at 0, so record 5 is row 4 in the checks below.
    ds.setRecNo(5);
    ds.FieldByName("NAME")->setValue(Variant("改过"));
    // Editing one field must report only its own row and not reset the model, which would make a
    // view drop its state.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 4);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    EXPECT_EQ(model()->index(4, 1).data().toString(), "改过");

    ds.setSort("ID DESC");
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model()->index(0, 0).data().toString(), "30");
    ds.setFilter("CODE = 1");
    ds.setFiltered(true);
    // Setting the filter text and switching it on add one reset between them, on top of the one
    // from sorting.
    EXPECT_EQ(resets.count(), 2);
    // CODE runs through three values, so a third of the 30 records remain.
    EXPECT_EQ(model()->rowCount(), 10);
    ds.Delete();
    EXPECT_EQ(resets.count(), 3);
    // A deletion reaches the view as a reset, not as removed rows, so code listening to the model
    // cannot rely on rowsRemoved.
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model()->rowCount(), 9);
}

TEST_F(GridTest, KeyListShowsPickTextsAndUnboundColumnsHaveNoField)
{
    EXPECT_EQ(model()->index(0, 3).data().toString(), "零");
    EXPECT_EQ(model()->index(1, 3).data().toString(), "一");
    code->setKeyList({"0", "1"}); // 2 is no key any more: the stored value shows
    EXPECT_EQ(model()->index(2, 3).data().toString(), "2");
    EXPECT_EQ(select->Field(), nullptr);
    EXPECT_NE(flag->Field(), nullptr);
    // The lookup ignores case: the column was added as "_Select".
    EXPECT_EQ(grid->ColumnByFieldName("_select"), select);
    EXPECT_EQ(model()->index(1, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model()->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

TEST_F(GridTest, ColumnsMoveAndKeepTheirWidthsAcrossReloads)
{
    // Moving a column shifts the others: ID, until now at 0, becomes 1.
    name->setIndex(0);
    EXPECT_EQ(grid->Column(0), name);
    EXPECT_EQ(id->Index(), 1);
    name->setIndex(99); // out of range: ignored
    EXPECT_EQ(name->Index(), 0);
    ds.setRecordset(makeRecordSet(5));
    // A new record set must not rebuild the columns with default widths; NAME still has the 90 it
    // was given.
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 90);
    // Raising the minimum above the present width widens the column at once, from 90 to 100. Later
    // widths are held to the maximum in the same way, so 500 becomes 120.
    name->setMinWidth(100);
    EXPECT_EQ(name->Width(), 100);
    name->setMaxWidth(120);
    name->setWidth(500);
    EXPECT_EQ(name->Width(), 120);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 120);
    name->setVisible(false);
    // Hiding keeps the column in its place at index 0; only RemoveColumn() below lowers the
    // counts.
    EXPECT_TRUE(grid->isColumnHidden(0));
    grid->RemoveColumn(name);
    EXPECT_EQ(grid->ColumnCount(), 5);
    EXPECT_EQ(model()->columnCount(), 5);
}

TEST_F(GridTest, CellUnderAPointCountsTitlesAndIndicator)
{
    const QPoint title(cellCentre(0, 1).x(), grid->horizontalHeader()->height() / 2 + 1);
    const QPoint indicator(grid->verticalHeader()->width() / 2 + 1, cellCentre(2, 0).y());
    // The widths add up to 370, so the point 20 pixels further right is inside the viewport but in
    // no column.
    int right = 0;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        right += grid->Column(i)->Width();
    const QPoint beside(grid->viewport()->mapTo(grid, QPoint(right + 20, 0)).x(),
                        cellCentre(0, 0).y());
    struct Case
    {
        const char *name;
        QPoint point;
        TGridCoord coord;
    };
    // Coordinates are {column, row} and count the indicator as column 0 and the title as row 0.
    // Model row 2, column 1 is therefore {2, 3}. A point outside the columns has X -1 but keeps
    // its row.
    const Case cases[] = {
        {"first data cell", cellCentre(0, 0), {1, 1}},
        {"third row, second column", cellCentre(2, 1), {2, 3}},
        {"title row", title, {2, 0}},
        {"indicator", indicator, {0, 3}},
        {"beside the last column", beside, {-1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grid->cellAt(c.point), c.coord) << c.name;

    // Without titles and indicator nothing is added any more, and the first cell becomes {0, 0}.
    // Record numbers do not depend on these options: row 3 is still record 4.
    grid->setOptions(grid->Options() & ~dgIndicator & ~dgTitles);
    EXPECT_EQ(grid->cellAt(cellCentre(0, 0)), (TGridCoord{0, 0}));
    EXPECT_EQ(grid->RecNoAt(cellCentre(3, 0)), 4);

    // With two records the lower part of the grid is empty, so a point near its bottom edge lies
    // in no row.
    ds.setRecordset(makeRecordSet(2));
    EXPECT_EQ(grid->cellAt(QPoint(cellCentre(0, 0).x(), grid->height() - 10)).Y, -1);
}

TEST_F(GridTest, CellParamsSeeThePaintedRecordAndColourIt)
{
    int mismatches = 0, calls = 0;
    grid->OnGetCellParams = [&](TDBGridEh &sender, TColumnEh &column, TCellParams &params) {
        ++calls;
        TADODataSet *data = sender.DataSet();
        // The active record is the painted one: RecNo and the fields read it.
        if (data->RecNo() != params.RecNo || data->FieldByName("ID")->AsInteger() != params.RecNo)
            ++mismatches;
        // Model row 1 holds record 2 and is coloured; row 2 holds record 3 and is not.
        if (&column == name && params.RecNo % 2 == 0) {
            params.Background = kRed;
            params.FontColor = kBlue;
        }
    };
    ds.setRecNo(1);
    const QImage image = shot();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ds.RecNo(), 1); // painting never moves the cursor
    const QPoint even = cellCentre(1, 1), odd = cellCentre(2, 1);
    // The column is 90 wide, so 35 pixels right of its centre is near its end, past a short text,
    // and shows the background alone.
    EXPECT_EQ(image.pixelColor(even.x() + 35, even.y()), kRed);
    EXPECT_NE(image.pixelColor(odd.x() + 35, odd.y()), kRed);
    // The text of the even row is drawn in the chosen colour.
    EXPECT_GT(cellPixels(image, 1, 1, [](QRgb pixel) { return pixel == kBlue.rgb(); }), 0);
    image.save("/tmp/ui-grid-cellparams.png");
}

// A right-aligned amount that does not fit starts at the left and is cut at the
// right, so the digits shown are the value's own first digits.
TEST(GridCellText, TextWiderThanItsCellStartsAtTheLeftEdge)
{
    const QFontMetrics metrics(QApplication::font());
    const QString amount = QStringLiteral("12,345,678.0000");
    const int full = metrics.horizontalAdvance(amount);

    // The width given is exactly the text's own, the limit at which it must still be left whole
    // and right-aligned.
    const FittedText fits = fitCellText(metrics, amount, full, Qt::AlignRight);
    EXPECT_EQ(fits.text, amount);
    EXPECT_EQ(fits.alignment, Qt::AlignRight);

    // At half the width the text is shortened and ends in an ellipsis, whose width counts towards
    // the limit as well. The alignment changes with it, so the caller has to draw with the
    // returned one.
    const FittedText cut = fitCellText(metrics, amount, full / 2, Qt::AlignRight);
    EXPECT_TRUE(cut.text.startsWith(QStringLiteral("12,"))) << cut.text.toStdString();
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut.text), full / 2);
    EXPECT_EQ(cut.alignment, Qt::AlignLeft);
}

TEST_F(GridTest, DrawColumnCellPaintsOverTheCell)
{
    std::vector<int> painted;
    grid->OnDrawColumnCell = [&](TDBGridEh &sender, QPainter &canvas, const QRect &rect,
                                 int dataCol, TColumnEh &column, TGridDrawState) {
        // The handler is called for cells of other columns too, so it picks out its own by the
        // column's address.
        if (&column != select)
            return;
        EXPECT_EQ(dataCol, select->Index());
        // While a cell is painted the data set reads the record of that cell, here as well as in
        // OnGetCellParams.
        painted.push_back(sender.DataSet()->RecNo());
        if (sender.DataSet()->RecNo() == 3)
            canvas.fillRect(rect, kGreen);
    };
    const QImage image = shot();
    EXPECT_FALSE(painted.empty());
    EXPECT_NE(std::find(painted.begin(), painted.end(), 3), painted.end());
    const QPoint p = cellCentre(2, 4);
    EXPECT_EQ(image.pixelColor(p), kGreen);
    EXPECT_NE(image.pixelColor(cellCentre(1, 4)), kGreen);
}

TEST_F(GridTest, CheckBoxesShowTheStateAndANarrowColumnIsFilled)
{
    // This is the column's own handler, not the grid's. It supplies the tick for a column without
    // a field, here for record 2 alone.
    select->OnGetCellParams = [](TColumnEh &, bool, TCellParams &params) {
        params.CheckState = params.RecNo == 2 ? Qt::Checked : Qt::Unchecked;
    };
    // Ticks are found by counting pixels of exactly the palette's text colour, so nothing else in
    // the cell may be drawn in it.
    const QColor tick = grid->palette().color(QPalette::Text);
    auto tickPixels = [&](const QImage &image, int row, int col) {
        return cellPixels(image, row, col, [&](QRgb pixel) { return pixel == tick.rgb(); });
    };
    ds.setRecNo(10); // keep the highlight away from the rows looked at
    QImage image = shot();
    EXPECT_GT(tickPixels(image, 1, 4), 5); // unbound, ticked by its handler
    EXPECT_EQ(tickPixels(image, 0, 4), 0);
    EXPECT_GT(tickPixels(image, 3, 5), 5); // bound FLAG true (row 4)
    EXPECT_EQ(tickPixels(image, 2, 5), 0); // FLAG false
    image.save("/tmp/ui-grid-checkboxes.png");

    select->setWidth(9); // narrower than a box: the box spans the cell
    image = shot();
    const QRect r = grid->visualRect(model()->index(0, 4)).translated(grid->viewport()->pos());
    // At 9 pixels the box has no room for a margin, so its dark frame must lie on the cell's very
    // first pixel column.
    const QColor frameDark = grid->palette().color(QPalette::Dark);
    EXPECT_EQ(image.pixelColor(r.left(), r.center().y()).rgb(), frameDark.rgb());
}

TEST_F(GridTest, SortMarkersOnAnyNumberOfColumns)
{
    const QColor marker = grid->palette().color(QPalette::Shadow);
    auto markerPixels = [&](const QImage &image, int col) {
        QHeaderView *header = grid->horizontalHeader();
        const int left = header->sectionViewportPosition(col) + header->pos().x();
        const int width = header->sectionSize(col);
        int n = 0;
        // The marker is sought in the 12 pixel columns from 14 to 2 before the title's right edge.
        // For NAME, 90 wide, these are 76 to 87 from its left, clear of the caption at the other
        // end.
        for (int x = left + width - 14; x < left + width - 2; ++x)
            for (int y = header->pos().y(); y < header->pos().y() + header->height(); ++y)
                n += image.pixelColor(x, y).rgb() == marker.rgb();
        return n;
    };
    QImage image = shot();
    EXPECT_EQ(markerPixels(image, 1), 0);
    // Both markers must show together: setting the second does not clear the first, and the column
    // beside them stays unmarked.
    name->setSortMarker(TSortMarker::Ascending);
    amount->setSortMarker(TSortMarker::Descending);
    image = shot();
    EXPECT_GT(markerPixels(image, 1), 6);
    EXPECT_GT(markerPixels(image, 2), 6);
    EXPECT_EQ(markerPixels(image, 3), 0);
    image.save("/tmp/ui-grid-markers.png");
}

TEST_F(GridTest, FrozenColumnsStayWhenTheGridScrollsSideways)
{
    grid->OnGetCellParams = [&](TDBGridEh &, TColumnEh &column, TCellParams &params) {
        if (&column == id)
            params.Background = kGreen;
    };
    grid->resize(220, 300);
    grid->setFrozenCols(1);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    // Without a real scroll the ID column would be in its place anyway, and the green pixel below
    // would prove nothing.
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    QImage image = shot();
    const int y = cellCentre(5, 0).y();
    const int x = grid->viewport()->pos().x() + 20; // inside the first column
    EXPECT_EQ(image.pixelColor(x, y), kGreen);
    image.save("/tmp/ui-grid-frozen.png");
    // A press in the frozen part moves the cursor like one in the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(20, cellCentre(4, 0).y() - grid->viewport()->pos().y()));
    // Row 4 is record 5.
    EXPECT_EQ(ds.RecNo(), 5);
    // A point in the frozen part names the frozen column, 0 plus one for the indicator, and not
    // the column scrolled beneath it.
    EXPECT_EQ(grid->cellAt(QPoint(x, y)).X, 1);

    grid->setFrozenCols(0);
    image = shot();
    // Once released, the ID column scrolls away with the others and another column appears at this
    // point.
    EXPECT_NE(image.pixelColor(x, y), kGreen);
}

// What the window shows (its backing store, where a scroll moves pixels rather than
// painting them again), step by step while the grid scrolls sideways: the frozen
// column stays whole at its place, and the scrolled columns pass under it.
TEST_F(GridTest, TheScreenKeepsTheFrozenColumnWhileScrollingSideways)
{
    // Two plain backgrounds tell the frozen column from the one passing under it by a single
    // pixel.
    grid->OnGetCellParams = [&](TDBGridEh &, TColumnEh &column, TCellParams &params) {
        if (&column == id)
            params.Background = kGreen;
        else if (&column == name)
            params.Background = kBlue;
    };
    grid->resize(220, 300);
    grid->setFrozenCols(1);
    QApplication::processEvents();
    // This reads what is on the screen. grab(), as in shot(), would paint everything anew and hide
    // pixels left wrong by a scroll.
    auto screen = [&] { return form.screen()->grabWindow(form.winId()).toImage(); };
    // The top pixel row of a record, above any text.
    const QRect cell = grid->visualRect(model()->index(5, 0));
    const int y = grid->viewport()->mapTo(grid, cell.topLeft()).y() + 1;
    const int left = grid->viewport()->pos().x();
    const int idWidth = grid->columnWidth(0), nameWidth = grid->columnWidth(1);
    QScrollBar *bar = grid->horizontalScrollBar();
    // The loop scrolls up to 56, so the bar must reach that far and the NAME column must be wider,
    // or the last steps would look at another column.
    ASSERT_GT(std::min(bar->maximum(), nameWidth), 60);
    for (int value = 7; value <= 56; value += 7) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        // Pending paints must reach the window before it is read, after each step of the bar.
        QApplication::processEvents();
        const QImage image = screen();
        for (const int x : {2, idWidth / 2, idWidth - 3}) { // across the frozen column
            EXPECT_EQ(image.pixelColor(left + x, y), kGreen) << x;
        }
        // The name column now starts `value` pixels under the strip.
        EXPECT_EQ(image.pixelColor(left + idWidth + 2, y), kBlue);
    }
}

// The frozen columns are painted once, in the strip: the grid's view does not paint
// them a second time at their scrolled place, scrolled sideways or not.
TEST_F(GridTest, FrozenCellsArePaintedOnce)
{
    std::map<std::pair<int, int>, int> paints; // (column, record) -> times painted
    grid->OnDrawColumnCell = [&](TDBGridEh &sender, QPainter &, const QRect &, int dataCol,
                                 TColumnEh &, TGridDrawState) {
        ++paints[{dataCol, sender.DataSet()->RecNo()}];
    };
    grid->setFrozenCols(2);
    for (const int scroll : {0, 1}) {
        grid->horizontalScrollBar()->setValue(scroll ? grid->horizontalScrollBar()->maximum() : 0);
        // Counts start anew for each shot, as paints from before it would look like cells painted
        // twice.
        paints.clear();
        shot();
        for (const int col : {0, 1}) {
            int records = 0;
            for (const auto &[cell, times] : paints)
                if (cell.first == col) {
                    ++records;
                    EXPECT_EQ(times, 1) << "column " << col << " record " << cell.second;
                }
            // If a frozen column were not painted at all, the loop above would check nothing; this
            // demands at least the visible records.
            EXPECT_GE(records, grid->VisibleRowCount()) << scroll;
        }
    }
}

TEST_F(GridTest, WithoutDefaultDrawingTheHandlerPaintsTheText)
{
    auto textPixels = [&](const QImage &image, int row, int col) {
        // Dark text on the light background.
        return cellPixels(image, row, col, [](QRgb pixel) { return qGray(pixel) < 128; });
    };
    // The handler fills the left half of NAME and touches no other column, so whatever appears
    // elsewhere comes from the grid.
    grid->OnDrawColumnCell = [&](TDBGridEh &, QPainter &canvas, const QRect &rect, int,
                                 TColumnEh &column, TGridDrawState) {
        if (&column == name)
            canvas.fillRect(rect.adjusted(0, 0, -rect.width() / 2, 0), kBlue);
    };
    ds.setRecNo(10); // keep the highlight away from the row looked at
    // First with default drawing on, to show that the text is there to be found; the zero below
    // would otherwise mean little.
    EXPECT_GT(textPixels(shot(), 1, 0), 5);
    grid->setDefaultDrawing(false);
    const QImage image = shot();
    EXPECT_EQ(textPixels(image, 1, 0), 0); // the handler drew nothing there
    const QRect cell = grid->visualRect(model()->index(1, 2)).translated(grid->viewport()->pos());
    // The amount's text is gone too, but the cell still has its plain background, which the
    // handler did not paint.
    EXPECT_EQ(image.pixelColor(cell.center()), grid->palette().color(QPalette::Base));
    const QRect named = grid->visualRect(model()->index(1, 1)).translated(grid->viewport()->pos());
    EXPECT_EQ(image.pixelColor(named.left() + 3, named.center().y()), kBlue);
}

TEST_F(GridTest, MouseEventsComeAfterTheCursorMoved)
{
    struct Press
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers shift;
        QPoint pos;
        int recNo;
    };
    std::vector<Press> presses;
    grid->OnMouseDown = [&](TDBGridEh &sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                            int x, int y) {
        // The record number is taken inside the handler, where it must already be that of the
        // pressed row; read after the click it would not show the order.
        presses.push_back({button, shift, QPoint(x, y), sender.DataSet()->RecNo()});
    };
    int doubleClicks = 0;
    grid->OnDblClick = [&](TDBGridEh &) { ++doubleClicks; };

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                      viewportPoint(5, 1));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, viewportPoint(6, 2));
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].button, Qt::LeftButton);
    EXPECT_EQ(presses[0].shift, Qt::ControlModifier);
    EXPECT_EQ(presses[0].recNo, 4);
    // The handler receives grid coordinates, so they can go straight to cellAt(): column 1 and row
    // 3 become {2, 4} with the indicator and the title counted.
    EXPECT_EQ(grid->cellAt(presses[0].pos), (TGridCoord{2, 4}));
    EXPECT_EQ(presses[1].shift, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(presses[1].recNo, 6);
    EXPECT_EQ(presses[2].button, Qt::RightButton);

    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, viewportPoint(2, 0));
    EXPECT_EQ(doubleClicks, 1);
    // OnDblClick passes no position, so a handler finds the cell through LastMousePos(), which is
    // in grid coordinates as well.
    EXPECT_EQ(grid->cellAt(grid->LastMousePos()), (TGridCoord{1, 3}));
    // On the title row too; the handler decides what that means.
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(doubleClicks, 2);
    EXPECT_EQ(grid->cellAt(grid->LastMousePos()).Y, 0);
}

TEST_F(GridTest, KeysReachTheHandlerFirst)
{
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    bool swallow = false;
    // The key is passed by reference: setting it to 0 tells the grid to do nothing with it.
    grid->OnKeyDown = [&](TDBGridEh &, int &key, Qt::KeyboardModifiers shift) {
        keys.emplace_back(key, shift);
        if (swallow)
            key = 0;
    };
    grid->setFocus();
    ds.setRecNo(1);
    // A known text goes in first, so that a copy made by the grid would show as a change.
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The grid itself copies nothing: copying is the handler's.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // The Ctrl key itself comes first, as a key of its own.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].first, Qt::Key_Control);
    EXPECT_EQ(keys[1].first, Qt::Key_C);
    EXPECT_EQ(keys[1].second, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.RecNo(), 2); // the grid moved the data set's cursor
    swallow = true;
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.RecNo(), 2); // taken away from the grid
    // The arrow changed the record and left the column alone.
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(grid->SelectedField(), id->Field());
}

TEST_F(GridTest, TabLeavesTheGridWhileTheArrowsMoveWithinIt)
{
    auto *before = new QLineEdit(&form);
    auto *after = new QLineEdit(&form);
    before->show();
    after->show();
    QWidget::setTabOrder(before, grid);
    QWidget::setTabOrder(grid, after);
    // Focus is tracked only in the active window, so focusWidget() would not report the grid
    // without this.
    QApplication::setActiveWindow(&form);
    grid->setFocus(Qt::TabFocusReason);
    ds.setRecNo(1);
    // A fixed start in the first cell, so that one step right and one down end at column 1, record
    // 2.
    grid->setCurrentIndex(model()->index(0, 0));

    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    QTest::keyClick(grid, Qt::Key_Tab);
    // Tab goes to the next widget and not to the next cell, although the grid has more columns to
    // the right.
    EXPECT_EQ(QApplication::focusWidget(), after);
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(ds.RecNo(), 2) << "leaving moves no cursor";
    grid->setFocus(Qt::TabFocusReason);
    // With Ctrl held, Tab and Backtab leave the grid in the same way.
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(GridTest, TitleClicksAndTitleButtons)
{
    std::vector<int> buttons;
    std::vector<TColumnEh *> titles;
    grid->OnTitleBtnClick = [&](TDBGridEh &, int aCol, TColumnEh &) { buttons.push_back(aCol); };
    grid->OnTitleClick = [&](TColumnEh &column) { titles.push_back(&column); };
    QHeaderView *header = grid->horizontalHeader();
    auto clickTitle = [&](int col) {
        // Five pixels inside the title keep the click off the section's edge, where a header
        // starts resizing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
    };
    clickTitle(2);
    // Without title buttons a click reaches OnTitleClick alone.
    EXPECT_TRUE(buttons.empty());
    EXPECT_EQ(titles, std::vector<TColumnEh *>{amount});
    grid->setTitleButtons(true);
    clickTitle(1);
    EXPECT_EQ(buttons, std::vector<int>{1});
    // Title buttons add an event and replace none: OnTitleClick still ran, for the column now
    // clicked.
    EXPECT_EQ(titles.back(), name);
}

// A table view selects the column under a pressed title, which moves its current
// index to the top visible row; the grid's cursor is the data set's and stays put.
TEST_F(GridTest, TitlePressesLeaveTheCursorOnItsRecord)
{
    grid->setFrozenCols(1);
    grid->setTitleButtons(true);
    QHeaderView *frozenHeader = nullptr;
    // The frozen columns have a horizontal header of their own among the grid's children, so the
    // one that is not the grid's must be theirs.
    for (QHeaderView *header : grid->findChildren<QHeaderView *>()) {
        if (header != grid->horizontalHeader() && header->orientation() == Qt::Horizontal)
            frozenHeader = header;
    }
    ASSERT_NE(frozenHeader, nullptr);
    struct Case
    {
        const char *name;
        QHeaderView *header;
        int col;
        bool drag; // pressed on one title, moved over the next, released there
    };
    const Case cases[] = {
        {"scrolling title", grid->horizontalHeader(), 2, false},
        {"frozen title", frozenHeader, 0, false},
        {"drag across titles", grid->horizontalHeader(), 1, true},
    };
    int clicks = 0;
    grid->OnTitleBtnClick = [&](TDBGridEh &sender, int, TColumnEh &) {
        ++clicks;
        EXPECT_EQ(sender.DataSet()->RecNo(), 8); // what the handler reads
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ds.setRecNo(8);
        // Record 8 is row 7. If it were the top row, a cursor wrongly moved there would go
        // unnoticed.
        ASSERT_EQ(grid->rowAt(0), 0); // the top visible row is another record
        QWidget *titles = c.header->viewport();
        const QPoint at(c.header->sectionViewportPosition(c.col) + 5, c.header->height() / 2);
        QTest::mousePress(titles, Qt::LeftButton, {}, at);
        // Checked before the release already, because a table view selects the column on the
        // press.
        EXPECT_EQ(ds.RecNo(), 8);
        QPoint release = at;
        if (c.drag) {
            release = QPoint(c.header->sectionViewportPosition(c.col + 1) + 5, at.y());
            // A move event names no button as its cause, but holds the left one as pressed; that
            // makes it a drag.
            QMouseEvent move(QEvent::MouseMove, release, titles->mapToGlobal(release), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(titles, &move);
        }
        QTest::mouseRelease(titles, Qt::LeftButton, {}, release);
        EXPECT_EQ(ds.RecNo(), 8);
        // The view's current index has to agree with the data set's cursor, or the next arrow key
        // would start from the wrong row.
        EXPECT_EQ(grid->currentIndex().row(), 7);
    }
    // Three presses give two clicks, and the handler's own check of the record ran for those two.
    EXPECT_EQ(clicks, 2); // a drag to another title is no click
}

TEST_F(GridTest, PopupMenuShortcutsAndContextMenu)
{
    TPopupMenu menu(&form);
    auto *item = new TMenuItem(&menu, "NacEdit");
    item->setCaption("编辑");
    item->setShortCut(QKeySequence(Qt::Key_F2));
    int clicks = 0;
    item->OnClick = [&](TMenuItem &) { ++clicks; };
    menu.Add(item);
    grid->setPopupMenu(&menu);
    grid->setFocus();
    // The menu is not open: the shortcut of its item works while the grid has the focus, just
    // because the menu is assigned to the grid.
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(clicks, 1);

    QContextMenuEvent event(QContextMenuEvent::Mouse, viewportPoint(1, 1),
                            grid->viewport()->mapToGlobal(viewportPoint(1, 1)));
    QApplication::sendEvent(grid->viewport(), &event);
    // sendEvent() returns only when the event is handled, so the menu opens without waiting for a
    // choice.
    EXPECT_TRUE(menu.isVisible());
    // The menu remembers the grid it was opened for, which lets an item's handler find it.
    EXPECT_EQ(menu.PopupComponent(), grid);
    menu.hide();
}

TEST_F(GridTest, DataChangedBehindDisabledControlsIsReadWithinBounds)
{
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    ds.DisableControls();
    ds.Last();
    // 27 records are deleted from the end while the model is not told, so most of its rows have no
    // record behind them.
    while (ds.RecordCount() > 3)
        ds.Delete(); // the model still counts 30 rows
    (void)shot();    // paints within the live rows only
    EXPECT_EQ(resets.count(), 0);
    ds.EnableControls();
    // Enabling the controls makes up for all the deletions with a single reset.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model()->rowCount(), 3);
}

TEST_F(GridTest, IndicatorMarksTheCurrentRow)
{
    // Record 3 is model row 2, where the mark is looked for; row 1 must have none.
    ds.setRecNo(3);
    const QImage image = shot();
    image.save("/tmp/ui-grid.png");
    const QColor mark = grid->palette().color(QPalette::ButtonText);
    auto markPixels = [&](int row) {
        // rowViewportPosition() is relative to the viewport, so its offset is added to find the
        // row in the image of the whole grid.
        const int top = grid->rowViewportPosition(row) + grid->viewport()->pos().y();
        int n = 0;
        for (int x = 0; x < grid->verticalHeader()->width(); ++x)
            for (int y = top; y < top + grid->rowHeight(row); ++y)
                n += image.pixelColor(x + grid->verticalHeader()->pos().x(), y).rgb() == mark.rgb();
        return n;
    };
    EXPECT_GT(markPixels(2), 4);
    EXPECT_EQ(markPixels(1), 0);
}

} // namespace
} // namespace ym::ui
