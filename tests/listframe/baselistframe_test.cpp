// The frame's core: actions and popup items, keys, reload with re-positioning, the
// record commands and their enablement, double click and Ctrl+C.

#include "framefixture.h"

#include "platform/ui/imagelist.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaProperty>

namespace {

using ym::Variant;
using ym::VariantArray;
using ym::listframe::TBaseListFrame;
using ym::test::FrameFixture;

TEST(BaseListFrameTest, ActionsAndPopupItemsAsDesigned)
{
    TBaseListFrame frame;
    struct Expect
    {
        ym::ui::TAction *action;
        const char *caption;
        int image;
        int shortcut;
        bool enabled;
        bool visible;
    };
    // Enabled and visible are separate states: acOpen starts enabled but hidden, whereas undo,
    // verify and un-verify start both disabled and hidden.
    const Expect expected[] = {
        {frame.acAdd, "新建", 15, 45, true, true},
        {frame.acOpen, "查看", 17, 13, true, false},
        {frame.acEdit, "编辑", 8, 0, true, true},
        {frame.acDel, "删除", 0, 46, true, true},
        {frame.acUndo, "撤销", 0, 0, false, false},
        {frame.acVerify, "复核", 1, 0, false, false},
        {frame.acUnVerify, "取消复核", 2, 0, false, false},
        {frame.acRefresh, "刷新", 20, 116, true, true},
        {frame.acFind, "查找", 17, 16454, true, true},
        {frame.acClose, "关闭", 3, 0, true, true},
    };
    for (const Expect &e : expected) {
        // The checks below do not stop at a failure, so the caption tells which table row a
        // message belongs to.
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.action->Caption(), QString::fromUtf8(e.caption));
        EXPECT_EQ(e.action->Hint(), QString::fromUtf8(e.caption));
        EXPECT_EQ(e.action->ImageIndex(), e.image);
        EXPECT_EQ(ym::ui::shortCutToCode(e.action->ShortCut()), e.shortcut);
        EXPECT_EQ(e.action->Enabled(), e.enabled);
        EXPECT_EQ(e.action->Visible(), e.visible);
    }
    const std::vector<ym::ui::TMenuItem *> items = frame.PopupMenu1->Items();
    // Pointers are compared, so this fixes both which items the menu holds and their positions,
    // the two separators and Nac_SepCheck included.
    const std::vector<ym::ui::TMenuItem *> order{
        frame.NacOpen,     frame.NacVerify, frame.Nac_Sep1,   frame.NacAdd,
        frame.NacEdit,     frame.NacDel,    frame.NacUndo,    frame.Nac_SepCheck,
        frame.NacUnVerify, frame.Nac_Sep2,  frame.NacRefresh, frame.NacFind};
    EXPECT_EQ(items, order);
    EXPECT_EQ(frame.PopupMenu1->DefaultItem(), frame.NacOpen);
    EXPECT_FALSE(frame.Nac_Sep1->Visible());
    // Menu items may differ from their actions: acUndo reads 撤销 but its item 撤回, and acEdit has
    // shortcut 0 but its item 113. Copying the action's values over the item would lose this.
    EXPECT_EQ(frame.NacUndo->Caption(), QStringLiteral("撤回"));
    EXPECT_EQ(ym::ui::shortCutToCode(frame.NacEdit->ShortCut()), 113);
    EXPECT_TRUE(frame.FindEnabled());
    // Switching the search off takes the handler away from the action, so the action has nothing
    // left to run.
    frame.setFindEnabled(false);
    EXPECT_FALSE(frame.FindEnabled());
    EXPECT_FALSE(bool(frame.acFind->OnExecute));
}

// What a host or a form resource finds by name: the published properties in their
// order, and the image list.
TEST(BaseListFrameTest, PublishedPropertiesAndComponentsByName)
{
    TBaseListFrame frame;
    QStringList published;
    const QMetaObject *meta = frame.metaObject();
    // Starting at the base class's property count skips what is inherited and leaves the frame's
    // own properties in declaration order. Adding or moving one changes this list.
    for (int i = TBaseListFrame::staticMetaObject.superClass()->propertyCount();
         i < meta->propertyCount(); ++i)
        published << QString::fromLatin1(meta->property(i).name());
    EXPECT_EQ(published, (QStringList{"ID", "SortEnabled", "FindEnabled", "ColVisibility",
                                      "MultiSelect", "MultiSelectEx", "LookField", "VerifyEnabled",
                                      "VerifyModes", "bShowSerialNO"}));

    EXPECT_EQ(frame.property("VerifyModes").toInt(), int(ym::listframe::vmUnVerify));
    frame.setProperty("VerifyEnabled", true);
    // The mode arrives as a plain int and replaces the former value as a whole: vmUndo brings up
    // the undo action and the un-verify action goes.
    EXPECT_TRUE(frame.setProperty("VerifyModes", int(ym::listframe::vmUndo)));
    EXPECT_EQ(frame.VerifyModes(), ym::listframe::vmUndo);
    EXPECT_TRUE(frame.acUndo->Visible());
    EXPECT_FALSE(frame.acUnVerify->Visible());

    auto *images = frame.findChild<ym::ui::TImageList *>(QStringLiteral("ImageList"));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images, frame.ImageList);
    EXPECT_EQ(images->Size(), QSize(36, 34));
}

TEST(BaseListFrameTest, LookFieldAcceptsEverySeparator)
{
    TBaseListFrame frame;
    // Comma, bar and semicolon all separate. The empty pieces before A and after B are dropped and
    // the rest is joined with semicolons, so ",A|B;" reads back as "A;B".
    frame.setLookField(QStringLiteral(",A|B;"));
    EXPECT_EQ(frame.LookField(), QStringLiteral("A;B"));
    EXPECT_EQ(frame.KeyFieldList(), (QStringList{"A", "B"}));
    frame.setLookField(QStringLiteral("  "));
    EXPECT_TRUE(frame.LookField().isEmpty());
    EXPECT_EQ(frame.KeyFieldList(), (QStringList{"A", "B"})); // names stay, keys read Null
    EXPECT_TRUE(frame.GetCurrentNodeID().isNull());
}

TEST(BaseListFrameTest, OpenActionHiddenUntilAHandlerIsAssigned)
{
    TBaseListFrame frame;
    EXPECT_FALSE(frame.acOpen->Visible());
    // The open handler goes through a setter because assigning it has effects: the action and the
    // separator become visible.
    frame.setOnOpenNode([](const Variant &) { return true; });
    EXPECT_TRUE(frame.acOpen->Visible());
    EXPECT_TRUE(frame.Nac_Sep1->Visible());
    EXPECT_EQ(frame.PopupMenu1->DefaultItem(), frame.NacOpen);
    frame.setOnOpenNode(nullptr);
    EXPECT_TRUE(frame.acOpen->Visible()); // clearing it does not hide it again
}

TEST_F(FrameFixture, FirstReloadWithoutLookFieldTakesTheFirstField)
{
    TBaseListFrame fresh;
    auto *ds = new ym::ui::TADODataSet(&fresh);
    // The handler receives a reference to the data-set pointer and must fill it in; the frame then
    // works on whatever was handed over.
    fresh.OnRefresh = [&](ym::ui::TADODataSet *&handed) {
        ds->setRecordset(ym::test::MakeRecords(rows));
        handed = ds;
    };
    fresh.RefreshData();
    // No key field was named, so the reload adopts the first one, ID. The current key is therefore
    // the plain value 10 of the first row.
    EXPECT_EQ(fresh.LookField(), QStringLiteral("ID"));
    EXPECT_EQ(fresh.dsData->DataSet(), ds);
    EXPECT_EQ(fresh.GetCurrentNodeID(), Variant(10));
}

TEST_F(FrameFixture, RefreshStaysOnTheCurrentRecord)
{
    // Record 4 has the key 40. After the insertion that key stands at position 5, so returning by
    // record number would land on 30 instead.
    dataSet->setRecNo(4);
    rows.insert(rows.begin(), {5, "new", 1, 1}); // the record moves down by one
    frame->acRefresh->Execute();
    EXPECT_EQ(currentId(), 40);
    EXPECT_EQ(dataSet->RecNo(), 5);
}

TEST_F(FrameFixture, RefreshOnAnEmptyListLocatesNothing)
{
    // With no rows there is no current key, so the second reload has nothing to look for and must
    // not reuse an older one.
    rows.clear();
    frame->RefreshData();
    rows.push_back({99, "x", 1, 1});
    rows.push_back({98, "y", 1, 1});
    frame->RefreshData();
    EXPECT_EQ(dataSet->RecNo(), 1); // where the reloaded data set puts it
}

TEST_F(FrameFixture, AddWithoutAKeyReturnsToTheFormerRecord)
{
    dataSet->setRecNo(3);
    // The handler leaves its key argument unset but returns true, which asks for a reload. The
    // cursor then goes back to key 30, although the new first row has moved it from position 3 to
    // 4.
    frame->OnAddNode = [this](Variant &) {
        rows.insert(rows.begin(), {1, "added", 2, 0});
        return true;
    };
    frame->acAdd->Execute();
    EXPECT_EQ(currentId(), 30);
}

TEST_F(FrameFixture, AddWithAKeyPositionsOnTheNewRecord)
{
    // Writing the key into the argument tells the frame where to go after the reload; the new row
    // stands at the end, far from the cursor.
    frame->OnAddNode = [this](Variant &nodeID) {
        rows.push_back({77, "added", 2, 0});
        nodeID = 77;
        return true;
    };
    frame->acAdd->Execute();
    EXPECT_EQ(currentId(), 77);
}

TEST_F(FrameFixture, DeletingTheLastRecordLandsOnTheNewLast)
{
    // The handler is given key 80 before the row goes. Afterwards position 8 no longer exists, so
    // the cursor falls back to position 7, key 70.
    dataSet->Last();
    Variant deleted;
    frame->OnDelNode = [&](const Variant &key) {
        deleted = key;
        rows.pop_back();
        return true;
    };
    frame->acDel->Execute();
    EXPECT_EQ(deleted, Variant(80));
    EXPECT_EQ(currentId(), 70);
}

TEST_F(FrameFixture, DeletingInTheMiddleLandsOnTheNextRecord)
{
    dataSet->setRecNo(3);
    frame->OnDelNode = [&](const Variant &) {
        // Index 2 is the third record, key 30. Its key cannot be found after the reload, so the
        // position is kept, and position 3 now holds 40.
        rows.erase(rows.begin() + 2);
        return true;
    };
    frame->acDel->Execute();
    EXPECT_EQ(currentId(), 40);
}

TEST_F(FrameFixture, CommandsThatChangeNothingDoNotReload)
{
    // The handler's result decides about the reload: false from an edit means no change. Opening
    // does not reload even when its handler returns true.
    const int before = refreshCount;
    frame->OnEditNode = [](const Variant &) { return false; };
    frame->setOnOpenNode([](const Variant &) { return true; });
    frame->acEdit->Execute();
    frame->acOpen->Execute();
    EXPECT_EQ(refreshCount, before);
    frame->OnEditNode = [](const Variant &) { return true; };
    frame->acEdit->Execute();
    EXPECT_EQ(refreshCount, before + 1);
}

TEST_F(FrameFixture, KeyFormAndCompoundKeys)
{
    // With several key fields the key is an array in the order of the fields; with one field it is
    // the bare value.
    frame->setLookField(QStringLiteral("ID,NAME"));
    dataSet->setRecNo(2);
    EXPECT_EQ(frame->GetCurrentNodeID(), Variant(VariantArray{Variant(20), Variant("name2")}));
    dataSet->First();
    // A compound key locates after a reload; a key of the wrong form does not.
    frame->RefreshData(Variant(VariantArray{Variant(50), Variant("NAME5")}));
    // The text part is matched without regard to case: NAME5 finds name5 in record 5.
    EXPECT_EQ(dataSet->RecNo(), 5);
    dataSet->setRecNo(2);
    frame->RefreshData(Variant(50)); // wrong form: the record number stays
    EXPECT_EQ(dataSet->RecNo(), 2);
}

TEST_F(FrameFixture, MultiSelectCommandKeys)
{
    // Both handlers below return false, so no reload disturbs the cursor or the selection between
    // the steps.
    std::vector<Variant> edited, deleted;
    frame->OnEditNode = [&](const Variant &key) {
        edited.push_back(key);
        return false;
    };
    frame->OnDelNode = [&](const Variant &key) {
        deleted.push_back(key);
        return false;
    };
    dataSet->setRecNo(2);
    frame->setMultiSelect(true);
    EXPECT_EQ(selectedIds(), std::vector<int>{20}); // the current record
    // Turning multi-select on has put the current key 20 into the selection; it has to go before
    // the empty case can be tried.
    frame->SelectedIDs()->Clear();
    dataSet->setRecNo(3);

    // The execute methods are called directly because the actions themselves are disabled while
    // nothing is selected, as the update checks further down show.
    frame->acEditExecute(); // nothing selected: the current record
    frame->acDelExecute();  // nothing selected: nothing
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], Variant(30));
    EXPECT_TRUE(deleted.empty());

    frame->acSelectUpdate(*frame->acDel);
    frame->acSelectUpdate(*frame->acEdit);
    EXPECT_FALSE(frame->acDel->Enabled());
    EXPECT_FALSE(frame->acEdit->Enabled());

    // Key 60 is added before 10, which proves that the first key means the order of selection and
    // not the order of the rows.
    frame->SelectedIDs()->Add(Variant(60));
    frame->SelectedIDs()->Add(Variant(10));
    frame->acDelExecute();
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0], Variant(60)); // only the first selected key
    frame->acSelectUpdate(*frame->acDel);
    EXPECT_TRUE(frame->acDel->Enabled());
}

TEST_F(FrameFixture, SelectUpdateNeedsRecordsAndAHandler)
{
    frame->setOnOpenNode([](const Variant &) { return false; }); // shows acOpen
    frame->acSelectUpdate(*frame->acEdit);
    EXPECT_TRUE(frame->acEdit->Enabled());
    frame->acSelectUpdate(*frame->acOpen);
    EXPECT_TRUE(frame->acOpen->Enabled());
    // OnOpenNode is still set here. The update looks at the action's own OnExecute, so clearing
    // that is enough to disable the action.
    frame->acOpen->OnExecute = nullptr;
    frame->acSelectUpdate(*frame->acOpen);
    EXPECT_FALSE(frame->acOpen->Enabled());
    // Without records there is nothing to edit or to search, so both actions go off although their
    // handlers remain.
    rows.clear();
    frame->RefreshData();
    frame->acSelectUpdate(*frame->acEdit);
    frame->acFindUpdate(*frame->acFind);
    EXPECT_FALSE(frame->acEdit->Enabled());
    EXPECT_FALSE(frame->acFind->Enabled());
}

TEST_F(FrameFixture, DoubleClickRunsTheDefaultCommandOnDataRowsOnly)
{
    int opened = 0;
    frame->setOnOpenNode([&](const Variant &) {
        ++opened;
        return true;
    });
    // The title row.
    const QRect title = grid()->visualRect(grid()->model()->index(0, 1));
    // The header is a widget of its own, so the click goes to its viewport. The rectangle belongs
    // to a data cell and lends only its horizontal centre.
    QTest::mouseDClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(title.center().x(), 5));
    EXPECT_EQ(opened, 0);
    // Beside the last column.
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                       QPoint(grid()->viewport()->width() - 3, title.center().y()));
    EXPECT_EQ(opened, 0);
    // A data row.
    const auto [widget, pos] = cell(2, 1);
    // Opening is the menu's default item, so one double click on a data cell must run its handler
    // exactly once.
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    EXPECT_EQ(opened, 1);
}

TEST_F(FrameFixture, CtrlCCopiesTheFocusedCellsText)
{
    // Columns without a field: the serial number and the check column.
    frame->setbShowSerialNO(true);
    frame->setMultiSelect(true);
    // The indexes are looked up after both extra columns are in, because the serial number goes to
    // the front and shifts the others.
    const int name = frame->FindColumn(QStringLiteral("NAME"), false)->Index();
    const int serial = frame->FindColumn(QStringLiteral("_SerialNO"), false)->Index();
    const int check = frame->FindColumn(QStringLiteral("_Select"), false)->Index();
    struct Case
    {
        const char *name;
        int column;
        Qt::KeyboardModifiers modifiers;
        const char *clipboard; // afterwards
    };
    const Case cases[] = {
        {"bound column", name, Qt::ControlModifier, "name3"},
        {"bound column, Shift too", name, Qt::ControlModifier | Qt::ShiftModifier, "name3"},
        {"serial number", serial, Qt::ControlModifier, "before"},
        {"serial number, Shift too", serial, Qt::ControlModifier | Qt::ShiftModifier, "before"},
        {"check column", check, Qt::ControlModifier, "before"},
    };
    grid()->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Record and column are set anew for each case, so no case depends on the one before.
        dataSet->setRecNo(3);
        grid()->setSelectedIndex(c.column);
        ASSERT_EQ(grid()->SelectedIndex(), c.column);
        // The marker tells a key press that copied nothing from one that copied an empty text; the
        // columns without a field must leave it in place.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(grid(), Qt::Key_C, c.modifiers);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.clipboard));
    }
}

TEST_F(FrameFixture, ShortcutKeysRunTheActions)
{
    int added = 0;
    // Returning false keeps Insert from reloading, so the single extra refresh counted below can
    // come only from F5.
    frame->OnAddNode = [&](Variant &) {
        ++added;
        return false;
    };
    const int before = refreshCount;
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Insert);
    QTest::keyClick(grid(), Qt::Key_F5);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(refreshCount, before + 1);
}

TEST_F(FrameFixture, KeysFromTheRecordsetFollowItsSortAndFilter)
{
    // A hidden key column has no data-set field: keys come from the record set, and
    // must be those of the record under the cursor whatever the sort.
    using ym::ado::FieldDef;
    using ym::ado::FieldType;
    FieldDef hidden{"HID", FieldType::Int32};
    hidden.hidden = true;
    ym::ado::RecordSetBuilder builder({FieldDef{"NAME", FieldType::Text}, hidden});
    for (int i = 0; i < 6; ++i) {
        // Row i gets the name 'f' - i and the key 100 + i, so names run down while keys run up: f
        // is 100, d is 102, a is 105.
        builder.appendRow();
        builder.setText(0, std::string(1, char('f' - i))); // f e d c b a
        builder.setInt(1, 100 + i);
    }
    auto records = builder.finish();
    // A new frame replaces the fixture's, and the data set is made anew with it, so that both
    // start without the fixture's columns and handlers.
    frame = std::make_unique<TBaseListFrame>();
    dataSet = new ym::ui::TADODataSet(frame.get());
    frame->OnRefresh = [&](ym::ui::TADODataSet *&ds) {
        dataSet->setRecordset(records);
        ds = dataSet;
    };
    frame->setLookField(QStringLiteral("HID"));
    frame->setSortEnabled(true);
    frame->RefreshData();
    // The rest proves nothing unless keys really come from the record set, so the test stops here
    // if they do not.
    ASSERT_TRUE(frame->KeyFromRecordset());
    dataSet->setSort(QStringLiteral("NAME ASC"));
    dataSet->setRecNo(1); // "a", stored last
    EXPECT_EQ(frame->GetCurrentNodeID(), Variant(105));
    // The filter leaves c, d, e and f, so the cursor's second row is stored row 2. Taking the key
    // by plain row number would give 101.
    dataSet->setFilter(QStringLiteral("NAME > 'b'"));
    dataSet->setFiltered(true);
    dataSet->setRecNo(2); // c d e f: "d"
    EXPECT_EQ(frame->GetCurrentNodeID(), Variant(102));
    // A reload keeps the sort and returns to the record by its hidden key.
    frame->RefreshData();
    EXPECT_EQ(dataSet->Sort(), QStringLiteral("NAME ASC"));
    EXPECT_EQ(frame->GetCurrentNodeID(), Variant(102));
}

TEST_F(FrameFixture, CloseClosesTheContainingForm)
{
    // The form is declared first and so destroyed last; the frame, its child on the stack, leaves
    // the form before the form would delete its children.
    QWidget form;
    TBaseListFrame inner(&form);
    form.show();
    ASSERT_TRUE(form.isVisible());
    inner.acClose->Execute();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrameFixture, FrameInFrontGetsTheFirstSayOnShortcuts)
{
    QWidget form;
    TBaseListFrame first(&form);
    TBaseListFrame second(&form);
    form.show();
    // The lists belong to the form and are reached through either frame.
    auto *lists = ym::ui::FormActionLists::of(&first);
    ASSERT_NE(lists, nullptr);
    // Bringing a frame to the front moves its action list to position 0, whichever frame was
    // created first.
    second.SetZOrder(true);
    EXPECT_EQ(lists->at(0), second.ActionList1);
    first.SetZOrder(true);
    EXPECT_EQ(lists->at(0), first.ActionList1);
}

} // namespace
