// Multi-select with the mouse and modifiers, select all / none, pruning after a
// reload, and the verification switches.

#include "framefixture.h"

namespace {

using ym::Variant;
using ym::listframe::vmUndo;
using ym::listframe::vmUnVerify;
using ym::test::FrameFixture;

// Starts each test in multi-select mode with nothing selected. Switching the mode on selects the
// current record, so the list is cleared after the switch; otherwise that record would turn up in
// the expected selections.
class SelectionTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        frame->setMultiSelect(true);
        frame->SelectedIDs()->Clear();
        // Delivers the events still pending after the switch before a test clicks on the grid by
        // row and column.
        QApplication::processEvents();
    }
    // The NAME column: after the check column, and not frozen.
    int nameColumn() const { return frame->FindColumn(QStringLiteral("NAME"), false)->Index(); }
};

// Uses the bare fixture because the mode must still be off at the start. Keys are ten times the
// record number, so record 3 is key 30.
TEST_F(FrameFixture, SwitchingMultiSelectOnSelectsTheCurrentRecord)
{
    dataSet->setRecNo(3);
    frame->setMultiSelect(true);
    EXPECT_TRUE(frame->MultiSelect());
    EXPECT_EQ(selectedIds(), std::vector<int>{30});
    const auto *check = frame->FindColumn(QStringLiteral("_Select"), false);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Index(), 0);
    EXPECT_TRUE(check->Checkboxes());
    EXPECT_EQ(check->TitleCaption(), QStringLiteral("选择"));
    EXPECT_EQ(grid()->FrozenCols(), 1);
    frame->setMultiSelect(false);
    // Switching off takes away the list itself, not just its contents, so SelectedIDs must not be
    // used without a check while the mode is off.
    EXPECT_EQ(frame->SelectedIDs(), nullptr);
    EXPECT_EQ(frame->FindColumn(QStringLiteral("_Select"), false), nullptr);
    EXPECT_EQ(grid()->FrozenCols(), 0);
}

TEST_F(FrameFixture, MultiSelectOnAnEmptyListSelectsNothing)
{
    // With no current record there is no key to select when the mode goes on.
    rows.clear();
    frame->RefreshData();
    frame->setMultiSelect(true);
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(SelectionTest, PlainClickMakesTheOnlySelection)
{
    click(1, nameColumn());
    click(4, nameColumn());
    EXPECT_EQ(selectedIds(), std::vector<int>{50});
    // Clicked rows count from 0, the anchor from 1: row 4 is record 5 with key 50.
    EXPECT_EQ(frame->SelectAnchor(), 5);
}

TEST_F(SelectionTest, PlainClickTogglesWithMultiSelectEx)
{
    frame->setMultiSelectEx(true);
    click(1, nameColumn());
    click(4, nameColumn());
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 50}));
    // A plain click acts as a toggle in this mode, so the second click on row 1 takes key 20 out
    // again and leaves 50 alone.
    click(1, nameColumn());
    EXPECT_EQ(selectedIds(), std::vector<int>{50});
}

TEST_F(SelectionTest, CtrlClickToggles)
{
    click(1, nameColumn());
    click(3, nameColumn(), Qt::ControlModifier);
    click(5, nameColumn(), Qt::ControlModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 40, 60}));
    // Key 40 is already in, so the same click now removes it without touching its neighbours.
    click(3, nameColumn(), Qt::ControlModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 60}));
}

TEST_F(SelectionTest, ShiftClickSetsTheAnchorThenSelectsARange)
{
    click(2, nameColumn(), Qt::ShiftModifier); // no anchor yet: only the anchor
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(frame->SelectAnchor(), 3);
    // Refuses key 50, which lies inside the range from record 3 to record 6. The range skips it
    // and goes on to 60 instead of stopping there.
    frame->OnCanSelect = [](const Variant &key, bool &can) { can = key.asInt() != 50; };
    click(5, nameColumn(), Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{30, 40, 60}));
    EXPECT_EQ(frame->SelectAnchor(), 3);       // the anchor stays
    // The new range replaces the old one, so 40 and 60 are dropped.
    click(0, nameColumn(), Qt::ShiftModifier); // upwards, from the same anchor
    EXPECT_EQ(selectedIds(), (std::vector<int>{10, 20, 30}));
}

TEST_F(SelectionTest, CtrlShiftClickSelectsARangeNotAToggle)
{
    click(1, nameColumn());
    // The plain click put the anchor on record 2. Shift wins over Ctrl: a toggle would give 20 and
    // 40, the range takes 30 as well.
    click(3, nameColumn(), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 30, 40}));
}

TEST_F(SelectionTest, RightClickResetsTheAnchorAndTogglesOnTheCheckColumn)
{
    click(1, nameColumn());
    ASSERT_EQ(frame->SelectAnchor(), 2);
    // Away from the check column a right click leaves the selection alone and only sets the anchor
    // back to -1, which means none.
    click(3, nameColumn(), {}, Qt::RightButton);
    EXPECT_EQ(frame->SelectAnchor(), -1);
    EXPECT_EQ(selectedIds(), std::vector<int>{20});
    click(3, 0, {}, Qt::RightButton); // the check column
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 40}));
}

TEST_F(SelectionTest, RefusedRecordsStayOut)
{
    frame->OnCanSelect = [](const Variant &key, bool &can) { can = key.asInt() != 30; };
    click(2, nameColumn());
    EXPECT_TRUE(selectedIds().empty());
    // The check column is tried as well as a data column; neither click gets a refused key into
    // the list.
    click(2, 0);
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(SelectionTest, TitleClickClearsThenSelectsAllThatMayBeSelected)
{
    click(1, nameColumn());
    // The title works as a switch: with keys selected it clears them, with none selected it takes
    // those that OnCanSelect allows.
    frame->SelectTitleClick(*frame->FindColumn(QStringLiteral("_Select"), false));
    EXPECT_TRUE(selectedIds().empty());
    frame->OnCanSelect = [](const Variant &key, bool &can) { can = key.asInt() % 20 == 0; };
    // Sets the shown order against the stored one. A walk over the shown rows would collect 80
    // first.
    dataSet->setSort(QStringLiteral("ID DESC"));
    dataSet->setRecNo(3);
    frame->SelectTitleClick(*frame->FindColumn(QStringLiteral("_Select"), false));
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 40, 60, 80})); // stored order
    EXPECT_EQ(dataSet->RecNo(), 3);                               // the cursor did not move
    // A click on another column's title does nothing.
    frame->SelectTitleClick(*frame->FindColumn(QStringLiteral("NAME"), false));
    EXPECT_EQ(selectedIds().size(), 4u);
}

TEST_F(SelectionTest, TheCheckColumnsCellHandlerTicksSelectedRecords)
{
    frame->SelectedIDs()->Add(Variant(30));
    ym::ui::TColumnEh *check = frame->FindColumn(QStringLiteral("_Select"), false);
    for (int recNo : {2, 3, 4}) {
        SCOPED_TRACE(recNo);
        dataSet->setRecNo(recNo);
        ym::ui::TCellParams params;
        // The handler judges the row it is given, so moving the cursor is how the loop picks the
        // record to test.
        params.Row = *dataSet->ActiveRow();
        // Starts from a state that is neither expected answer, so a box left untouched by the
        // handler fails the test.
        params.CheckState = Qt::PartiallyChecked;
        frame->SelectColumnGetCellParams(*check, params);
        EXPECT_EQ(params.CheckState, recNo == 3 ? Qt::Checked : Qt::Unchecked);
        // The column runs the same handler for every painted cell.
        params.CheckState = Qt::PartiallyChecked;
        check->GetColCellParams(params);
        EXPECT_EQ(params.CheckState, recNo == 3 ? Qt::Checked : Qt::Unchecked);
    }
}

TEST_F(SelectionTest, ClickingTheCheckColumnsTitleLeavesTheCursor)
{
    dataSet->setRecNo(5);
    // The check column is frozen: its title is in the frozen view's header.
    QHeaderView *titles = nullptr;
    for (QHeaderView *header : grid()->findChildren<QHeaderView *>()) {
        // Of the horizontal headers, the one that is not the grid's own belongs to the frozen
        // view.
        if (header != grid()->horizontalHeader() && header->orientation() == Qt::Horizontal)
            titles = header;
    }
    ASSERT_NE(titles, nullptr);
    const int check = frame->FindColumn(QStringLiteral("_Select"), false)->Index();
    // Aims 5 pixels inside the section at half the header's height. Both the position and the
    // click are relative to the viewport, where Qt delivers a header's mouse events.
    const QPoint at(titles->sectionViewportPosition(check) + 5, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(selectedIds().size(), rows.size()); // select all
    EXPECT_EQ(dataSet->RecNo(), 5);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(currentId(), 50);
}

TEST_F(SelectionTest, ReloadDropsKeysThatAreGoneOrRefused)
{
    for (int id : {20, 40, 60, 80})
        frame->SelectedIDs()->Add(Variant(id));
    rows.erase(rows.begin() + 3); // 40 goes
    // Key 80 was added before this handler was set, so only the pruning at the reload can drop it.
    // Of the four keys, 40 goes because its row is gone and 80 because it is refused.
    frame->OnCanSelect = [](const Variant &key, bool &can) { can = key.asInt() != 80; };
    frame->RefreshData();
    EXPECT_EQ(selectedIds(), (std::vector<int>{20, 60}));
}

TEST_F(FrameFixture, VerificationModes)
{
    // The modes are flags that can be combined. While verification is off the request is ignored
    // and vmUnVerify stays in place.
    frame->setVerifyModes(vmUndo); // verification off: no effect
    EXPECT_EQ(frame->VerifyModes(), vmUnVerify);

    frame->setVerifyEnabled(true);
    EXPECT_TRUE(frame->VerifyEnabled());
    EXPECT_TRUE(frame->acVerify->Visible());
    EXPECT_FALSE(frame->acUndo->Visible());
    EXPECT_TRUE(frame->acUnVerify->Visible());
    const auto *state = frame->FindColumn(QStringLiteral("state"), false);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Index(), 0);
    EXPECT_EQ(state->TitleCaption(), QStringLiteral("状态"));
    EXPECT_EQ(state->PickText(QStringLiteral("5")), QStringLiteral("作废"));
    EXPECT_NE(frame->FindColumn(QStringLiteral("VC_LLR"), false), nullptr);
    EXPECT_NE(frame->FindColumn(QStringLiteral("VC_FHR"), false), nullptr);
    // Only the state column is frozen; VC_LLR and VC_FHR scroll with the rest.
    EXPECT_EQ(grid()->FrozenCols(), 1);

    frame->setVerifyModes(vmUndo | vmUnVerify);
    EXPECT_TRUE(frame->acUndo->Visible());

    frame->setVerifyModes(0); // switches verification off for good
    EXPECT_FALSE(frame->VerifyEnabled());
    EXPECT_EQ(frame->FindColumn(QStringLiteral("VC_LLR"), false), nullptr);
    EXPECT_EQ(frame->FindColumn(QStringLiteral("state"), false), nullptr);
    EXPECT_FALSE(frame->acVerify->Visible());
    EXPECT_EQ(grid()->FrozenCols(), 0);
    // With no modes left the request to switch on is refused, so the flag stays false.
    frame->setVerifyEnabled(true);
    EXPECT_FALSE(frame->VerifyEnabled());
}

// Both features put a column in front and freeze it. The check column keeps index 0 whichever came
// first here, and the frozen count adds up to 2.
TEST_F(FrameFixture, VerificationColumnsFollowTheCheckColumn)
{
    frame->setMultiSelect(true);
    frame->setVerifyEnabled(true);
    EXPECT_EQ(frame->FindColumn(QStringLiteral("_Select"), false)->Index(), 0);
    EXPECT_EQ(frame->FindColumn(QStringLiteral("state"), false)->Index(), 1);
    EXPECT_EQ(grid()->FrozenCols(), 2);
}

} // namespace
