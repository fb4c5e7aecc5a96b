// Column specifications on real grid columns, the serial-number column, the column
// show/hide submenu, sorting by title and the painted colours.

#include "framefixture.h"

#include <QImage>

namespace {

using ym::Variant;
using ym::test::FrameFixture;
using ym::ui::TColumnEh;
using ym::ui::TSortMarker;

// Adds a look-up by field name that gives null for a missing column and never creates one.
class ColumnsTest : public FrameFixture
{
protected:
    TColumnEh *column(const char *field) const
    {
        return frame->FindColumn(QString::fromLatin1(field), false);
    }
};

TEST_F(ColumnsTest, SpecificationsStyleTheColumn)
{
    TColumnEh *name = column("NAME");
    // A known width is set first, to show that the unreadable value abc leaves it at 77. The title
    // in the same specification still takes effect, in capitals.
    name->setWidth(77);
    frame->ApplyColumnSpec(name, QStringLiteral("title=Code;width=abc"));
    EXPECT_EQ(name->TitleCaption(), QStringLiteral("CODE"));
    EXPECT_EQ(name->Width(), 77);

    // Names of settings are matched without regard to case, and a comma separates them as well as
    // a semicolon.
    frame->ApplyColumnSpec(name, QStringLiteral("WIDTH=90,Title=日期"));
    EXPECT_EQ(name->Width(), 90);
    EXPECT_EQ(name->TitleCaption(), QStringLiteral("日期"));

    frame->ApplyColumnSpec(name, QStringLiteral("align=LeftRight"));
    EXPECT_EQ(name->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Entries are applied from left to right. The word middle is not taken as an alignment, so
    // right from the entry before it stands.
    frame->ApplyColumnSpec(name, QStringLiteral("align=right;align=middle"));
    EXPECT_EQ(name->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // The caption ends at the first blank, so "New Name" becomes NEW, and the settings after it
    // are still read.
    frame->ApplyColumnSpec(name, QStringLiteral("title=New Name;wordwrap=1;checkbox=false"));
    EXPECT_EQ(name->TitleCaption(), QStringLiteral("NEW"));
    EXPECT_TRUE(name->WordWrap());

    frame->ApplyColumnSpec(name, QStringLiteral("index=0"));
    EXPECT_EQ(name->Index(), 0);
    // A position past the last column is ignored and not cut down to the last one, so the column
    // stays at 0.
    frame->ApplyColumnSpec(name, QStringLiteral("index=99"));
    EXPECT_EQ(name->Index(), 0);
    frame->ApplyColumnSpec(nullptr, QStringLiteral("width=5")); // a missing column: nothing
}

TEST_F(ColumnsTest, FindColumnIgnoresCaseAndAppendsACentredColumn)
{
    EXPECT_EQ(frame->FindColumn(QStringLiteral("name"), false), column("NAME"));
    EXPECT_EQ(frame->FindColumn(QStringLiteral("EXTRA"), false), nullptr);
    TColumnEh *extra = frame->FindColumn(QStringLiteral("EXTRA"), true);
    // The grid starts with four columns, at 0 to 3, so a created one is appended at 4.
    EXPECT_EQ(extra->Index(), 4);
    EXPECT_EQ(extra->TitleAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(ColumnsTest, SerialNumbersOnAndOff)
{
    // Sorting and two frozen columns are set first, so that the effects of the serial-number
    // column on both can be seen.
    frame->setSortEnabled(true);
    grid()->setFrozenCols(2);
    frame->setbShowSerialNO(true);
    TColumnEh *serial = column("_SerialNO");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->Index(), 0);
    EXPECT_EQ(serial->Width(), 30);
    // Equal minimum and maximum hold the width at 30.
    EXPECT_EQ(serial->MinWidth(), 30);
    EXPECT_EQ(serial->MaxWidth(), 30);
    EXPECT_EQ(serial->TitleCaption(), QStringLiteral("序号"));
    // The new first column is frozen too: the count goes from 2 to 3, so the same data columns
    // stay fixed. Removing it must take the count back to 2.
    EXPECT_EQ(grid()->FrozenCols(), 3);
    EXPECT_FALSE(grid()->Options() & ym::ui::dgIndicator);
    EXPECT_FALSE(grid()->TitleButtons());

    frame->setbShowSerialNO(false);
    EXPECT_EQ(column("_SerialNO"), nullptr);
    EXPECT_EQ(grid()->FrozenCols(), 2);
    EXPECT_FALSE(grid()->Options() & ym::ui::dgIndicator); // stays off
    EXPECT_FALSE(grid()->TitleButtons());                  // sorting stays off
    EXPECT_TRUE(frame->SortEnabled());
}

TEST_F(ColumnsTest, MenuPathsFindAndCreateItems)
{
    using ym::listframe::TBaseListFrame;
    // A search without creation gives null for a missing path.
    EXPECT_EQ(TBaseListFrame::FindMenuItemByPath(frame->PopupMenu1, QStringLiteral("显示|a"), false,
                                                 nullptr),
              nullptr);
    int clicks = 0;
    // Blanks around the path are trimmed and both missing levels are created.
    auto *item = TBaseListFrame::FindMenuItemByPath(frame->PopupMenu1, QStringLiteral(" 显示|A "),
                                                    true, [&](ym::ui::TMenuItem &) { ++clicks; });
    ASSERT_NE(item, nullptr);
    // Case and the & of an access key do not count in the comparison, so &a finds the item made as
    // A.
    EXPECT_EQ(TBaseListFrame::FindMenuItemByPath(frame->PopupMenu1, QStringLiteral("显示|&a"),
                                                 false, nullptr),
              item);
    // An empty step makes the whole path invalid, even when creation is allowed.
    EXPECT_EQ(TBaseListFrame::FindMenuItemByPath(frame->PopupMenu1, QStringLiteral("显示||a"), true,
                                                 nullptr),
              nullptr);
    EXPECT_EQ(TBaseListFrame::FindMenuItemByPath(frame->PopupMenu1, QStringLiteral("刷新"), false,
                                                 nullptr),
              frame->NacRefresh);
}

TEST_F(ColumnsTest, ColumnVisibilitySubmenu)
{
    int savedRuns = 0;
    // This handler is in place before the feature is switched on. The frame puts its own in front
    // and must still call this one on each run.
    frame->PopupMenu1->OnPopup = [&](ym::ui::TPopupMenu &) { ++savedRuns; };
    frame->setColVisibility(true);
    // Runs the chained handler by hand, without showing a menu.
    frame->PopupMenu1->OnPopup(*frame->PopupMenu1);
    EXPECT_EQ(savedRuns, 1);
    auto *show =
        frame->FindMenuItemByPath(frame->PopupMenu1, QStringLiteral("显示"), false, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->Visible());
    // The position is kept because the item just before the submenu is its separator, and the two
    // must show and hide together.
    const int index = frame->PopupMenu1->IndexOf(show);
    EXPECT_TRUE(frame->PopupMenu1->Item(index - 1)->IsLine());
    ASSERT_EQ(show->Count(), grid()->ColumnCount());

    // Hide every column but one through the submenu; the last one stays.
    frame->PopupMenu1->Popup(QPoint(0, 0), grid());
    frame->PopupMenu1->close();
    // Each click hides one column, from the first to the last. At the final click its column is
    // the only one still visible, so the click is refused and exactly one remains.
    for (int i = 0; i < show->Count(); ++i)
        show->Item(i)->Click();
    int visible = 0;
    for (int i = 0; i < grid()->ColumnCount(); ++i)
        visible += grid()->Column(i)->Visible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(grid()->Column(grid()->ColumnCount() - 1)->Visible());

    // The submenu and its separator are hidden and not deleted, so the pointer and the index stay
    // valid for the checks below.
    frame->setColVisibility(false);
    EXPECT_FALSE(show->Visible());
    EXPECT_FALSE(frame->PopupMenu1->Item(index - 1)->Visible());
    frame->setColVisibility(true);
    frame->PopupMenu1->OnPopup(*frame->PopupMenu1);
    EXPECT_TRUE(show->Visible());
    EXPECT_TRUE(frame->PopupMenu1->Item(index - 1)->Visible());
    EXPECT_EQ(savedRuns, 3); // the direct calls and the Popup() above
}

TEST_F(ColumnsTest, TitleClicksSortAndCarryTheDirection)
{
    frame->setSortEnabled(true);
    // Record 3 has the key 30, which serves to follow the cursor through the sorts below.
    dataSet->setRecNo(3);
    TColumnEh *name = column("NAME");
    TColumnEh *id = column("ID");
    // A column without a marker in a grid not yet sorted starts ascending; a second click on it
    // turns the direction round.
    frame->GridTitleBtnClick(*name);
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("NAME ASC"));
    EXPECT_EQ(name->SortMarker(), TSortMarker::Ascending);
    EXPECT_EQ(currentId(), 30); // the cursor stays on its record
    frame->GridTitleBtnClick(*name);
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("NAME DESC"));
    frame->GridTitleBtnClick(*id); // another column: the direction the marker showed
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("ID DESC"));
    EXPECT_EQ(name->SortMarker(), TSortMarker::None);
    EXPECT_EQ(id->SortMarker(), TSortMarker::Descending);
    // Two clicks go from descending to ascending and back, so the result equals the state before
    // them.
    frame->GridTitleBtnClick(*id);
    frame->GridTitleBtnClick(*id);
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("ID DESC")); // third click: back again
    EXPECT_EQ(currentId(), 30);

    frame->RefreshData(); // a reload keeps the sort and the record
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("ID DESC"));
    // Descending keys run 80 70 60 50 40 30, so key 30 is the sixth record.
    EXPECT_EQ(dataSet->RecNo(), 6);
    EXPECT_EQ(currentId(), 30);

    frame->setbShowSerialNO(true); // unbound column: nothing
    frame->GridTitleBtnClick(*column("_SerialNO"));
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("ID DESC"));
}

TEST_F(ColumnsTest, ATitleClickWithTheMouseSortsAndKeepsTheRecord)
{
    frame->setSortEnabled(true);
    dataSet->setRecNo(3);
    const int index = column("NAME")->Index();
    // The rectangle of a data cell supplies the column's horizontal centre; the height of the
    // click comes from the header itself.
    const QRect rect = grid()->visualRect(grid()->model()->index(0, index));
    QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(rect.center().x(), grid()->horizontalHeader()->height() / 2));
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("NAME ASC"));
    EXPECT_EQ(currentId(), 30);
}

// --- painting, read back from the grid's pixels

class PaintTest : public ColumnsTest
{
protected:
    QImage shot()
    {
        // Pending layout and repaint events are handled first, so the picture shows the state the
        // test has just set.
        QApplication::processEvents();
        return grid()->grab().toImage();
    }
    // A pixel inside a data cell, near its left edge (clear of the text).
    QColor background(const QImage &image, int row, int col)
    {
        // Cell rectangles count from the viewport, but the picture covers the whole grid with its
        // header, so the point has to be mapped before it is read.
        const QRect rect = grid()->visualRect(grid()->model()->index(row, col));
        const QPoint p = grid()->viewport()->mapTo(grid(), rect.topLeft() + QPoint(3, 3));
        return image.pixelColor(p);
    }
    // Whether any pixel of the cell has that colour (the text).
    bool hasColour(const QImage &image, int row, int col, const QColor &colour)
    {
        const QRect rect = grid()->visualRect(grid()->model()->index(row, col));
        const QRect area(grid()->viewport()->mapTo(grid(), rect.topLeft()), rect.size());
        // The bounds are inclusive, since the bottom and right of a QRect are its last pixels. One
        // exact match is enough, because smoothed letter edges have mixed colours.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }
};

TEST_F(PaintTest, EvenRowsAndTheHighlightedRow)
{
    dataSet->setRecNo(4);
    const QImage image = shot();
    const int col = column("NAME")->Index();
    // Image rows count from 0 and records from 1, so row 1 is the even record 2. Record 4 is even
    // as well, but the highlight takes precedence there.
    EXPECT_EQ(background(image, 0, col), ColorToQColor(ym::test::kRowColor));
    EXPECT_EQ(background(image, 1, col), ColorToQColor(ym::test::kEvenRowColor));
    EXPECT_EQ(background(image, 2, col), ColorToQColor(ym::test::kRowColor));
    EXPECT_EQ(background(image, 3, col), ColorToQColor(ym::test::kHighlightColor));
}

TEST_F(PaintTest, SelectedRowsAreHighlightedInMultiSelect)
{
    frame->setMultiSelect(true);
    // Switching multi-select on selects the current record, so the selection is emptied to leave
    // just the two keys added next.
    frame->SelectedIDs()->Clear();
    frame->SelectedIDs()->Add(Variant(20));
    frame->SelectedIDs()->Add(Variant(50));
    dataSet->setRecNo(3);
    const QImage image = shot();
    const int col = column("NAME")->Index();
    // Keys 20 and 50 are records 2 and 5, hence image rows 1 and 4. In this mode the selection
    // decides the highlight and not the cursor.
    EXPECT_EQ(background(image, 1, col), ColorToQColor(ym::test::kHighlightColor));
    EXPECT_EQ(background(image, 4, col), ColorToQColor(ym::test::kHighlightColor));
    EXPECT_EQ(background(image, 2, col), ColorToQColor(ym::test::kRowColor)); // the cursor row
}

TEST_F(PaintTest, StateTextColourWithVerification)
{
    // The state colours apply with verification on, so it is enabled before the picture is taken.
    frame->setVerifyEnabled(true);
    const QImage image = shot();
    const QColor red = ColorToQColor(ym::test::kStateTextColor);
    const int col = column("NAME")->Index();
    // Rows 1..8 have the states 1 2 3 4 5 0 1 2.
    EXPECT_FALSE(hasColour(image, 0, col, red)); // state 1: black
    EXPECT_TRUE(hasColour(image, 1, col, red));  // state 2
    EXPECT_TRUE(hasColour(image, 5, col, red));  // state 0
    EXPECT_FALSE(hasColour(image, 6, col, red)); // state 1
}

TEST_F(PaintTest, NarrowCheckBoxFillsTheColumn)
{
    frame->setMultiSelect(true);
    TColumnEh *check = column("_Select");
    // A width of 9 is below the 13 pixels of a full box, which forces the narrow way of drawing.
    check->setWidth(9);
    frame->SelectedIDs()->Add(Variant(10));
    const QImage image = shot();
    // The check column is frozen; its cell's left and right edges are the box's black
    // frame.
    const QRect rect = grid()->visualRect(grid()->model()->index(1, 0));
    const QPoint topLeft = grid()->viewport()->mapTo(grid(), rect.topLeft());
    // Half the height keeps the probe away from the corners, so it meets the upright side of the
    // frame. It reads the row below the record just selected.
    const int midY = topLeft.y() + rect.height() / 2;
    // A box narrower than 13 pixels starts at the cell's left edge.
    EXPECT_LT(image.pixelColor(topLeft.x(), midY).lightness(), 60);
}

TEST_F(PaintTest, SerialNumberIsBoldWhenHighlighted)
{
    frame->setbShowSerialNO(true);
    dataSet->setRecNo(2);
    // The cell parameters are filled in by hand, so the highlighted state can be switched without
    // painting.
    ym::ui::TCellParams params;
    params.Font = grid()->font();
    params.RecNo = 2;
    // rowAt counts from 0 while RecNo counts from 1, so record 2 is row 1.
    params.Row = dataSet->Recordset()->rowAt(1);
    params.State = ym::ui::gdSelected;
    frame->DBGridEh1GetCellParams(*column("_SerialNO"), params);
    EXPECT_TRUE(params.Font.bold());
    EXPECT_EQ(params.Background, ColorToQColor(ym::test::kHighlightColor));
    params.State = 0;
    // The same object is used again, so bold from the first call must be cleared or it would show
    // up in the second result.
    params.Font.setBold(false);
    frame->DBGridEh1GetCellParams(*column("_SerialNO"), params);
    EXPECT_FALSE(params.Font.bold());
    // Without the selected state record 2 gets the even-row colour, although the cursor still
    // stands on it.
    EXPECT_EQ(params.Background, ColorToQColor(ym::test::kEvenRowColor));
}

} // namespace
