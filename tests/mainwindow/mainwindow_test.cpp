// The main window: the export, the form's creation and showing, the navigation, the
// tool bar's enable rules under each combination of rights, the multi-select
// answer, the filter bar's parameters and the host-facing extras.

#include <QEvent>
#include <QTest>

#include "host/report/exportexcel.h"
#include "host/report/printaction.h"
#include "listframe/selectedids.h"
#include "mainwindow/ywlbnode.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/popupmenu.h"
#include "tests/announcements/listfixture.h"
#include "tests/support/msgboxrecorder.h"
#include "windowfixture.h"

#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QToolBar>

using windowtest::WindowTest;
using ym::mainwindow::TfrmDovarn;

namespace {

// Returns the raw text between the quotes of the first `name="..."` in the request, with entities
// left undecoded. For `<param ywlb="1" Sclb="0"` and the name Sclb it gives 0. An absent attribute
// gives "<missing>", so a failed comparison tells it apart from an attribute that is present but
// empty.
std::string attribute(const std::string &xml, const char *name)
{
    const QRegularExpression re(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    const auto m = re.match(QString::fromStdString(xml));
    return m.hasMatch() ? m.captured(1).toStdString() : std::string("<missing>");
}

TEST(Showdovarn, WritesZeroThroughTheThirdArgumentAndCreatesAHiddenWindow)
{
    // Declared first so that it is destroyed last: both windows go while their server still
    // exists.
    ym::test::ServerFixture server(QStringLiteral("admin"));
    // 77 is only a value the call has to overwrite; starting from 0 would not show that anything
    // was written.
    std::int32_t result = 77;
    // The caller owns the returned window, hence the unique_ptr; the export hands out no parent
    // that would delete it.
    std::unique_ptr<QWidget> window(windowtest::showdovarn()(u"任意", 5, &result));
    EXPECT_EQ(result, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    // A null title and a null result pointer are both accepted, and the window is still made.
    std::unique_ptr<QWidget> second(windowtest::showdovarn()(nullptr, 0, nullptr));
    ASSERT_NE(second, nullptr);
    // Both windows are alive here, so different addresses really mean different objects and not a
    // reused allocation.
    EXPECT_NE(second, window); // every call a new window

    // The creation handler has run.
    auto *w = static_cast<TfrmDovarn *>(window.get());
    EXPECT_EQ(w->PrintAction->objectName(), QStringLiteral("actReportPrint"));
    EXPECT_EQ(w->PrintAction->Caption(), QStringLiteral("打印"));
    EXPECT_EQ(w->PrintAction->Hint(), QStringLiteral("打印|打印预览"));
    EXPECT_EQ(w->PrintAction->ImageIndex(), 19);
    EXPECT_TRUE(w->PrintAction->Preview());
    EXPECT_EQ(w->ExportAction->objectName(), QStringLiteral("actExportExcel"));
    EXPECT_EQ(w->ExportAction->Hint(), QStringLiteral("导出|导出到Excel文件"));
    EXPECT_TRUE(w->ExportAction->OpenAfterExport());
    EXPECT_TRUE(w->ExportAction->ShownRowsOnly());
    EXPECT_EQ(w->btnPrint->defaultAction(), w->PrintAction);
    EXPECT_EQ(w->btnExcel->defaultAction(), w->ExportAction);
    EXPECT_EQ(w->tvYwlb->topLevelItemCount(), 0); // the tree waits for the first show
}

TEST_F(WindowTest, MarketListStartsWithAllAndBothDatesAreTheAccountDate)
{
    // With false as second argument the window is created but not shown, so what is checked here
    // comes from the creation alone.
    open(QStringLiteral("admin"), false);
    ASSERT_GT(window->cbbSc->count(), 1);
    EXPECT_EQ(window->cbbSc->Items().first(), QStringLiteral("<全部>"));
    // The shown text and the key differ: "<全部>" carries the key "0", and it is the key that
    // travels as Sclb in the list request.
    EXPECT_EQ(window->cbbSc->GetValue(), QStringLiteral("0"));
    EXPECT_EQ(window->cbbPosType->Items(), QStringList({"证券代码", "证券名称", "市场代码"}));
    EXPECT_EQ(window->cbbPosType->GetValue(), QStringLiteral("1"));
    EXPECT_EQ(window->cbbCodePos->maxLength(), 64);

    // The equal dates are checked on a window straight from the export, because a window after the
    // fixture's open() asks for 2000-01-01 to 2100-12-31.
    std::unique_ptr<QWidget> fresh(windowtest::showdovarn()(u"", 0, nullptr));
    auto *w = static_cast<TfrmDovarn *>(fresh.get());
    EXPECT_EQ(w->dtpBegin->DateTime(), w->dtpEnd->DateTime());
}

TEST_F(WindowTest, EmptyMarketDictionaryLeavesTheListEmpty)
{
    server = std::make_unique<ym::test::ServerFixture>(QStringLiteral("admin"));
    expectBoxes = true;
    // The hook sees each business call first. An engaged answer replaces the server's own, and
    // nullopt lets the call go through, so only the market dictionary fails here. It must be set
    // before the window is created, since creation fills the list.
    server->answer = [](std::string_view method,
                        std::string_view params) -> std::optional<BusinessAnswer> {
        if (method == "Host_Dictionary" &&
            std::string(params).find("交易市场") != std::string::npos)
            return BusinessAnswer{-1, {}, "no such dictionary"};
        return std::nullopt;
    };
    std::unique_ptr<QWidget> fresh(windowtest::showdovarn()(u"", 0, nullptr));
    auto *w = static_cast<TfrmDovarn *>(fresh.get());
    EXPECT_EQ(w->cbbSc->count(), 0);
    // No "<全部>" entry is put in on its own when the dictionary fails: the list has neither entries
    // nor a selection.
    EXPECT_EQ(w->cbbSc->ItemIndex(), -1);
}

TEST_F(WindowTest, ShowingBuildsTheHiddenTreeAndLoadsTheFirstList)
{
    open();
    EXPECT_FALSE(window->Panel1->isVisible());
    // An ASSERT, because the next line casts and then dereferences item 0.
    ASSERT_EQ(window->tvYwlb->topLevelItemCount(), 1);
    auto *leaf = static_cast<ym::mainwindow::TYwlbNode *>(window->tvYwlb->topLevelItem(0));
    EXPECT_EQ(leaf->text(0), QStringLiteral("债券违约公告"));
    EXPECT_EQ(leaf->Ywlb, 1);
    // The leaf holds the function that makes its frame. That frame is then kept in ListFrame,
    // which lets a later show reuse it.
    EXPECT_EQ(leaf->ListFactory, &SHOW_Showdovarn_List);
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(leaf->ListFrame, frame());
    EXPECT_EQ(frame()->parentWidget(), window->pnlClient);
    EXPECT_TRUE(frame()->SortEnabled());
    EXPECT_GT(data().RecordCount(), 100);

    // The first show selects the leaf and loads exactly once; this also guards the index 0 on the
    // next line.
    ASSERT_EQ(listCalls(), 1);
    const std::string params = server->callsOf("ymDovarn_List")[0].params;
    EXPECT_EQ(attribute(params, "ywlb"), "1");
    EXPECT_EQ(attribute(params, "Sclb"), "0"); // "<全部>"
    EXPECT_EQ(attribute(params, "dtpBegin"), "2000-01-01");
    EXPECT_EQ(attribute(params, "dtpEnd"), "2100-12-31");

    // The buttons run the frame's actions; print is the window's, on the frame.
    EXPECT_EQ(window->btnAdd->defaultAction(), frame()->acAdd);
    EXPECT_EQ(window->btnRefresh->defaultAction(), frame()->acRefresh);
    EXPECT_EQ(window->btnClose->defaultAction(), frame()->acClose);
    // The frame offers its export action as a dynamic property holding a QObject pointer. Until a
    // frame exists the button runs the window's own ExportAction, so the first load rebinds it.
    EXPECT_EQ(window->btnExcel->defaultAction(), frame()->property("acExcel").value<QObject *>());
    EXPECT_EQ(window->btnPrint->defaultAction(), window->PrintAction);
    // Print stays one action of the window for its whole life; what changes with the frame is its
    // Source and Title.
    EXPECT_EQ(window->PrintAction->Source(), frame());
    EXPECT_EQ(window->PrintAction->Title(), QStringLiteral("债券违约公告"));

    // A move to no node is refused; the leaf stays selected.
    window->tvYwlb->setCurrentItem(nullptr);
    EXPECT_EQ(window->tvYwlb->currentItem(), leaf);
}

// The tool bar as the form lays it out: 43 x 54 buttons with their captions under
// 36 x 34 pictures, the named 8-wide separators between the groups, and hints whose
// short part is the tool tip and whose long part goes to the status bar.
TEST_F(WindowTest, ToolBarAsDesigned)
{
    open();
    QStringList order;
    // Unnamed and hidden children are left out because QToolBar also makes helper widgets of its
    // own, such as the extension button.
    for (QWidget *item : window->ToolBar1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!item->objectName().isEmpty() && item->isVisible())
            order << item->objectName();
    }
    // findChildren answers in the order of the child list, which need not be the order on screen,
    // so the names are sorted by their x position.
    std::sort(order.begin(), order.end(), [&](const QString &a, const QString &b) {
        return window->ToolBar1->findChild<QWidget *>(a)->x() <
               window->ToolBar1->findChild<QWidget *>(b)->x();
    });
    EXPECT_EQ(order,
              (QStringList{"BtnOpen", "btn1", "btnAdd", "btnEdit", "btnDel", "btn2", "btnRefresh",
                           "btn3", "btnExcel", "btnPrint", "btn4", "btnClose"}));
    for (const char *name : {"btn1", "btn2", "btn3", "btn4"}) {
        const QWidget *separator = window->ToolBar1->findChild<QWidget *>(name);
        ASSERT_NE(separator, nullptr) << name;
        EXPECT_EQ(separator->width(), 8) << name;
    }

    // The two halves of a hint, split at the bar: "打印|打印预览" gives the tool tip 打印 and the status
    // tip 打印预览. Buttons with a single text expect it in both places.
    struct Button
    {
        QToolButton *button;
        const char *toolTip;
        const char *statusTip;
    };
    const Button buttons[] = {
        {window->BtnOpen, "查看", "查看"},      {window->btnAdd, "新建", "新建"},
        {window->btnEdit, "编辑", "编辑"},      {window->btnDel, "删除", "删除"},
        {window->btnRefresh, "刷新", "刷新"},   {window->btnExcel, "导出", "导出到Excel文件"},
        {window->btnPrint, "打印", "打印预览"}, {window->btnClose, "关闭", "关闭"},
    };
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_EQ(b.button->size(), QSize(43, 54));
        EXPECT_EQ(b.button->iconSize(), QSize(36, 34));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.toolTip));
        EXPECT_EQ(b.button->statusTip(), QString::fromUtf8(b.statusTip));
    }

    // Looking the list up by object name checks that it is named ImageList and is the same object
    // as the member.
    EXPECT_EQ(window->findChild<ym::ui::TImageList *>(QStringLiteral("ImageList")),
              window->ImageList);
    EXPECT_EQ(window->ImageList->Size(), QSize(36, 34));
    // 19 is the picture index of the print action, so a null image here would leave that button
    // bare.
    EXPECT_FALSE(window->ImageList->Image(19).isNull());
    EXPECT_EQ(window->ilTreeView->Size(), QSize(20, 20));
    EXPECT_FALSE(window->ilTreeView->Image(2).isNull());
}

// Each right governs one button, while viewing and exporting need none of the three and stay on
// even for viewer. Those two still depend on the list having rows, as
// EmptyListDisablesEverythingButAdd shows.
TEST_F(WindowTest, ButtonsFollowEachCombinationOfRights)
{
    struct Case
    {
        const char *user;
        bool add, edit, del;
    };
    for (const Case c :
         {Case{"admin", true, true, true}, Case{"editor", true, true, false},
          Case{"auditor", false, false, true}, Case{"viewer", false, false, false}}) {
        // The previous user's window must be gone before open() sets up the next user.
        window.reset();
        open(QString::fromLatin1(c.user));
        updateActions();
        EXPECT_TRUE(window->BtnOpen->isEnabled()) << c.user;
        EXPECT_EQ(window->btnAdd->isEnabled(), c.add) << c.user;
        EXPECT_EQ(window->btnEdit->isEnabled(), c.edit) << c.user;
        EXPECT_EQ(window->btnDel->isEnabled(), c.del) << c.user;
        EXPECT_TRUE(window->btnExcel->isEnabled()) << c.user;
    }
}

// A read-only database is announced when the window opens: 新建, 编辑 and 删除 are
// off for every user and say why; what only reads stays on.
TEST_F(WindowTest, OnAReadOnlyDatabaseTheChangingButtonsAreOffAndSayWhy)
{
    // Opened without showing, so that the altered rights answer is in place before the show;
    // showWindow() then finishes what open() left out.
    open(QStringLiteral("admin"), false);
    // The server as it answers on a database that takes no changes.
    server->answer = [this](std::string_view method,
                            std::string_view params) -> std::optional<BusinessAnswer> {
        if (method != "Host_UserRights")
            return std::nullopt;
        // Asks the real server directly, beneath the hook; a call that came back through the hook
        // would end up here again without end.
        const ym::server::Answer real = server->server().call(method, params);
        QString xml = QString::fromStdString(real.xml);
        // Any set of rights on a writable database becomes none on a read-only one: RIGHTS='3'
        // READONLY='0' turns into RIGHTS='0' READONLY='1'. The pattern needs the two attributes
        // side by side, in this order and in single quotes; otherwise the text passes unchanged
        // and the checks below fail.
        xml.replace(QRegularExpression(QStringLiteral("RIGHTS='\\d+' READONLY='0'")),
                    QStringLiteral("RIGHTS='0' READONLY='1'"));
        return BusinessAnswer{real.status, xml.toStdString(), real.error};
    };
    showWindow();
    updateActions();
    for (QToolButton *button : {window->btnAdd, window->btnEdit, window->btnDel}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("数据库是只读的")))
            << button->toolTip().toStdString();
    }
    for (QToolButton *button : {window->BtnOpen, window->btnRefresh, window->btnExcel})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();

    // On a database that takes changes the same buttons keep their own tips.
    window.reset();
    open(QStringLiteral("admin"));
    updateActions();
    EXPECT_TRUE(window->btnEdit->isEnabled());
    EXPECT_FALSE(window->btnEdit->toolTip().contains(QStringLiteral("只读")));
}

// View and edit work on one record, delete on several. One ticked row leaves all three on, the
// second turns the first two off.
TEST_F(WindowTest, TwoSelectedRowsDisableViewAndEditButNotDelete)
{
    open();
    frame()->setMultiSelect(true);
    data().setRecNo(1);
    // GetCurrentNodeID() follows the record position, so setRecNo() has to come before each Add().
    frame()->SelectedIDs()->Add(frame()->GetCurrentNodeID());
    updateActions();
    EXPECT_TRUE(window->BtnOpen->isEnabled());
    EXPECT_TRUE(window->btnEdit->isEnabled());
    data().setRecNo(2);
    frame()->SelectedIDs()->Add(frame()->GetCurrentNodeID());
    updateActions();
    EXPECT_FALSE(window->BtnOpen->isEnabled());
    EXPECT_FALSE(window->btnEdit->isEnabled());
    EXPECT_TRUE(window->btnDel->isEnabled());

    ym::Variant selects;
    window->CheckMultiSelectAction(frame(), selects, QStringLiteral("DELETE"));
    ASSERT_TRUE(selects.isArray());
    // The answer is the number of rows followed by their keys, so two rows give three elements: 2,
    // first key, second key. The keys keep the order of SelectedIDs.
    ASSERT_EQ(selects.array().size(), 3u);
    EXPECT_EQ(selects.array()[0], ym::Variant(2));
    EXPECT_EQ(selects.array()[1], frame()->SelectedIDs()->Get(0));
}

TEST_F(WindowTest, EmptyListDisablesEverythingButAdd)
{
    open();
    window->dtpBegin->SetDateTime(*ym::makeDate(1990, 1, 1));
    window->dtpEnd->SetDateTime(*ym::makeDate(1990, 1, 2));
    // SetDateTime() does not reload by itself, unlike a change made in the editor, so the empty
    // range is fetched explicitly.
    frame()->RefreshData();
    ASSERT_EQ(data().RecordCount(), 0);
    updateActions();
    EXPECT_FALSE(window->BtnOpen->isEnabled());
    EXPECT_FALSE(window->btnEdit->isEnabled());
    EXPECT_FALSE(window->btnDel->isEnabled());
    EXPECT_FALSE(window->btnExcel->isEnabled());
    // Adding needs no current row, so it depends on the right alone.
    EXPECT_TRUE(window->btnAdd->isEnabled());
}

// The word is matched without regard to case ("Edit", "delete", "DELETE") and its right is looked
// up. A missing right, an unknown word or a sender other than the current frame leaves the variant
// null.
TEST_F(WindowTest, CheckMultiSelectActionAsksTheRightOfEachWord)
{
    struct Case
    {
        const char *user;
        bool edit, del;
    };
    for (const Case c : {Case{"admin", true, true}, Case{"editor", true, false},
                         Case{"auditor", false, true}, Case{"viewer", false, false}}) {
        window.reset();
        open(QString::fromLatin1(c.user));
        frame()->setMultiSelect(true);
        for (int r = 1; r <= 2; ++r) {
            data().setRecNo(r);
            frame()->SelectedIDs()->Add(frame()->GetCurrentNodeID());
        }
        ym::Variant edit, del, other, foreign;
        window->CheckMultiSelectAction(frame(), edit, QStringLiteral("Edit"));
        window->CheckMultiSelectAction(frame(), del, QStringLiteral("delete"));
        window->CheckMultiSelectAction(frame(), other, QStringLiteral("verify"));
        window->CheckMultiSelectAction(window.get(), foreign, QStringLiteral("edit"));
        EXPECT_EQ(edit.isArray(), c.edit) << c.user;
        EXPECT_EQ(del.isArray(), c.del) << c.user;
        EXPECT_TRUE(other.isNull());
        EXPECT_TRUE(foreign.isNull()) << "only the current frame is answered";
        // Compared only where both were granted; otherwise at least one of them is null. The word
        // decides whether there is an answer, not what is in it.
        if (c.edit && c.del) {
            EXPECT_EQ(edit, del);
        }
    }
}

TEST_F(WindowTest, SingleRowAnswerIsTheCurrentKey)
{
    open();
    // Row 4 rather than the first, so an answer always taken from the top of the list would be
    // noticed.
    data().setRecNo(4);
    ym::Variant selects;
    window->CheckMultiSelectAction(frame(), selects, QStringLiteral("edit"));
    ASSERT_TRUE(selects.isArray());
    EXPECT_EQ(selects.array().size(), 2u);
    // With multi-select off the form is the same as for ticked rows, a count and then the keys,
    // here 1 and the current key.
    EXPECT_EQ(selects.array()[0], ym::Variant(1));
    EXPECT_EQ(selects.array()[1], frame()->GetCurrentNodeID());
}

TEST_F(WindowTest, Message1594IsSwallowed)
{
    open();
    const int loads = listCalls();
    // 1594 lies in the range Qt leaves to applications, which begins at QEvent::User (1000).
    QEvent message(QEvent::Type(1594));
    // sendEvent() delivers at once and returns what the handler answered: true means the window
    // took the event. It must neither close nor reload.
    EXPECT_TRUE(QCoreApplication::sendEvent(window.get(), &message));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(listCalls(), loads);
}

TEST_F(WindowTest, DateRangeCannotBeInvertedAndEachChangeReloads)
{
    open();
    const int loads = listCalls();
    // The user moves the begin past the end: the end follows.
    window->dtpEnd->SetDateTime(*ym::makeDate(2024, 3, 1));
    // A change through Editor() counts as the user's. Begin 2024-05-10 is after end 2024-03-01, so
    // the end is pulled to 2024-05-10.
    window->dtpBegin->Editor()->setDate(QDate(2024, 5, 10));
    // The reload comes after a delay, so the count is awaited with the event loop running. Two
    // boxes change, yet only one load may follow.
    QTRY_COMPARE(listCalls(), loads + 1);
    EXPECT_EQ(window->dtpEnd->ToQDateTime().date(), QDate(2024, 5, 10));
    // And the end before the begin: the begin follows.
    window->dtpEnd->Editor()->setDate(QDate(2024, 1, 2));
    QTRY_COMPARE(listCalls(), loads + 2);
    // The reverse case: end 2024-01-02 is before begin 2024-05-10, so the begin drops to
    // 2024-01-02 and the range is a single day.
    EXPECT_EQ(window->dtpBegin->ToQDateTime().date(), QDate(2024, 1, 2));
    const std::string params = server->callsOf("ymDovarn_List").back().params;
    EXPECT_EQ(attribute(params, "dtpBegin"), "2024-01-02");
    EXPECT_EQ(attribute(params, "dtpEnd"), "2024-01-02");
}

// Typing a date passes through dates the user never meant (2025-12-31, 2025-12-01
// on the way to …, and year 2, 20, 202 are no dates at all); the range is dragged,
// and the list reloaded, once, for the date the user stops on.
TEST_F(WindowTest, ATypedDateCountsWhenItIsWhole)
{
    open();
    window->dtpBegin->SetDateTime(*ym::makeDate(2026, 1, 1));
    window->dtpEnd->SetDateTime(*ym::makeDate(2026, 12, 31));
    const int loads = listCalls();
    QDateTimeEdit *end = window->dtpEnd->Editor();
    end->setFocus();
    // Typing starts in the year; the editor moves to the next section when one is full, so
    // 20251201 fills 2025, 12 and 01 in turn.
    end->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(end, QStringLiteral("20251201"));
    // The box has its new date at once; only the dragging of the other box and the reload wait for
    // the pause.
    EXPECT_EQ(window->dtpEnd->ToQDateTime().date(), QDate(2025, 12, 1));
    EXPECT_EQ(listCalls(), loads) << "no reload while the user types";
    QTRY_COMPARE(listCalls(), loads + 1);
    EXPECT_EQ(window->dtpBegin->ToQDateTime().date(), QDate(2025, 12, 1)); // dragged along
    const std::string params = server->callsOf("ymDovarn_List").back().params;
    EXPECT_EQ(attribute(params, "dtpBegin"), "2025-12-01");
    EXPECT_EQ(attribute(params, "dtpEnd"), "2025-12-01");

    // The begin box the same way, and a partial date finished with Enter.
    QDateTimeEdit *begin = window->dtpBegin->Editor();
    begin->setFocus();
    begin->setSelectedSection(QDateTimeEdit::YearSection);
    // Only the year is typed; month and day stay from the date dragged in before, which makes
    // 2025-12-01 into 2027-12-01. That is past the end, so the end follows.
    QTest::keyClicks(begin, QStringLiteral("2027"));
    EXPECT_EQ(listCalls(), loads + 1);
    // Enter settles the date without the delay, which is why the checks below compare directly
    // instead of waiting.
    QTest::keyClick(begin, Qt::Key_Return);
    EXPECT_EQ(window->dtpBegin->ToQDateTime().date(), QDate(2027, 12, 1));
    EXPECT_EQ(window->dtpEnd->ToQDateTime().date(), QDate(2027, 12, 1));
    EXPECT_EQ(listCalls(), loads + 2);
    // Twice the delay gives a timer left running after Enter the chance to fire; a second load for
    // the same date would show here.
    QTest::qWait(TymfDateTimePicker::ChangeDelayMs * 2);
    EXPECT_EQ(listCalls(), loads + 2) << "once per date";
}

TEST_F(WindowTest, MarketChoiceReloadsWithItsKey)
{
    open();
    const QString key = window->cbbSc->ItemValue(1);
    // A market choice reloads immediately, unlike a date, so the latest request can be read on the
    // next line.
    window->cbbSc->setCurrentIndex(1); // as the user picks it
    const std::string params = server->callsOf("ymDovarn_List").back().params;
    EXPECT_EQ(attribute(params, "Sclb"), key.toStdString());
    // Record numbers start at 1 and run up to RecordCount() inclusive.
    for (int r = 1; r <= data().RecordCount(); ++r) {
        data().setRecNo(r);
        ASSERT_EQ(data().FieldByName(QStringLiteral("L_SCLB"))->AsString(), key);
    }
    window->cbbSc->setCurrentIndex(0);
    EXPECT_EQ(attribute(server->callsOf("ymDovarn_List").back().params, "Sclb"), "0");
}

TEST_F(WindowTest, ListParamsWithoutASelectedLeafAnswerFalse)
{
    open(QStringLiteral("admin"), false);
    QString params;
    // Before the first show the tree is empty, so no leaf is there to supply ywlb and the call
    // refuses instead of sending a partial filter.
    EXPECT_FALSE(window->GetListParams(params));
    showWindow();
    EXPECT_TRUE(window->GetListParams(params));
    // Only the head is compared, because the dates follow in the same element.
    EXPECT_TRUE(params.startsWith(QStringLiteral("<param ywlb=\"1\" Sclb=\"0\"")))
        << params.toStdString();
}

TEST_F(WindowTest, ModuleWindowInterfaceAndReloadMakeASecondFrame)
{
    open();
    // The interface is reached through the widget's meta-object, from a plain QWidget pointer.
    auto *module = qobject_cast<IModuleWindow *>(static_cast<QWidget *>(window.get()));
    ASSERT_NE(module, nullptr);
    void *viaIid = nullptr;
    EXPECT_EQ(module->QueryInterface(IID_IModuleWindow, &viaIid), 0);
    EXPECT_EQ(viaIid, static_cast<void *>(module));
    // Starts out non-null, pointing at itself, so the nullptr below proves that a refused query
    // clears the output.
    void *other = &other;
    EXPECT_NE(module->QueryInterface(QUuid::createUuid(), &other), 0);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(module->ModuleState(), 0);
    // A counting pair would return two different numbers whichever ran first. Equal results mean
    // these calls keep no count, and the window's life rests with its owner.
    EXPECT_EQ(module->AddRef(), module->Release());

    // A QPointer turns null when its object is deleted, so it can tell afterwards whether the
    // first frame survived the reload.
    QPointer<ym::listframe::TBaseListFrame> first = frame();
    module->ModuleReload();
    ASSERT_NE(frame(), nullptr);
    EXPECT_NE(frame(), first.data());
    EXPECT_FALSE(first.isNull()); // the earlier frame lives on, covered
    // The buttons must move to the new frame's actions, or they would go on working on the covered
    // one.
    EXPECT_EQ(window->btnAdd->defaultAction(), frame()->acAdd);
}

TEST_F(WindowTest, NavigationPathsMakeFoldersOnceAndOnlyLeavesCanBeSelected)
{
    open();
    auto *leaf = window->tvYwlb->currentItem();
    // Blanks are trimmed from the whole path only, then it is split at the bars. This path and the
    // next therefore share one folder, while the third, with a blank inside, makes its own.
    window->AddNavItem(QStringLiteral("  债券|违约  "), QStringLiteral("甲"), 7,
                       &SHOW_Showdovarn_List);
    window->AddNavItem(QStringLiteral("债券|违约"), QStringLiteral("乙"), 8, &SHOW_Showdovarn_List);
    window->AddNavItem(QStringLiteral("债券| 违约"), QStringLiteral("丙"), 9,
                       &SHOW_Showdovarn_List);
    window->AddNavItem(QStringLiteral("债券"), QStringLiteral("无工厂"), 10, nullptr); // nothing
    ASSERT_EQ(window->tvYwlb->topLevelItemCount(), 2);
    QTreeWidgetItem *folder = window->tvYwlb->topLevelItem(1);
    EXPECT_EQ(folder->text(0), QStringLiteral("债券"));
    ASSERT_EQ(folder->childCount(), 2); // "违约" and " 违约": the parts are not trimmed
    QTreeWidgetItem *sub = folder->child(0);
    EXPECT_EQ(sub->text(0), QStringLiteral("违约"));
    EXPECT_EQ(folder->child(1)->text(0), QStringLiteral(" 违约"));
    ASSERT_EQ(sub->childCount(), 2);
    EXPECT_EQ(static_cast<ym::mainwindow::TYwlbNode *>(sub->child(1))->Ywlb, 8);
    // A null parent searches the whole tree, so a folder on the second level is found and no new
    // one is added at the top.
    EXPECT_EQ(window->FindOrAddFolder(QStringLiteral("违约"), nullptr), sub); // any depth

    window->tvYwlb->setCurrentItem(folder); // a folder is refused
    EXPECT_EQ(window->tvYwlb->currentItem(), leaf);
    EXPECT_TRUE(window->tvYwlb->isExpanded(window->tvYwlb->model()->index(0, 0)) ||
                window->tvYwlb->topLevelItem(0)->childCount() == 0);
    // Expanded first, so that the collapse on the next line is a real change and not a call
    // without effect.
    sub->setExpanded(true);
    sub->setExpanded(false); // collapsing is never allowed
    EXPECT_TRUE(sub->isExpanded());
}

TEST_F(WindowTest, CloseButtonHidesTheWindowWhichLivesOn)
{
    open();
    // The button runs the frame's acClose, yet it is the whole window that is hidden, not
    // destroyed.
    QTest::mouseClick(window->btnClose, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    window->show(); // shown again: the same list, reloaded, no second frame
    QCoreApplication::processEvents();
    // The leaf still holds its frame, so showing again must not call the factory a second time.
    EXPECT_EQ(window->pnlClient->findChildren<ym::listframe::TBaseListFrame *>().size(), 1);
}

} // namespace

// The keys of the window's commands: export and print also on the list's pop-up
// menu, with their keys shown; the labels of the filter bar take their boxes' keys.
TEST_F(WindowTest, ExportAndPrintKeysOnThePopUpMenuAndMnemonicsOnTheFilterBar)
{
    open();
    ym::ui::TPopupMenu *menu = frame()->PopupMenu1;
    // Emitting the signal runs what the menu does before it opens, without popping it up; the
    // items are looked up only after that.
    Q_EMIT menu->aboutToShow();
    auto *excel = menu->findChild<ym::ui::TMenuItem *>(QStringLiteral("NacExcel"));
    auto *print = menu->findChild<ym::ui::TMenuItem *>(QStringLiteral("NacPrint"));
    ASSERT_NE(excel, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(excel->Caption(), QStringLiteral("导出"));
    EXPECT_EQ(excel->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Menu item and button share one action, so their enabled state cannot differ.
    EXPECT_EQ(excel->Action(), window->btnExcel->defaultAction());
    EXPECT_EQ(print->Caption(), QStringLiteral("打印"));
    EXPECT_EQ(print->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(print->Action(), window->PrintAction);
    EXPECT_EQ(menu->IndexOf(print), menu->IndexOf(excel) + 1);
    // The added commands go in before the history entry, which stays last.
    EXPECT_EQ(menu->Item(menu->Count() - 1)->objectName(), QStringLiteral("NacHistory"));

    // A label's mnemonic moves the focus to its buddy: Alt+M goes to the market box and Alt+D to
    // the begin date. Without the buddy the underlined letter would do nothing.
    EXPECT_EQ(window->lbl4->buddy(), window->cbbSc);
    EXPECT_EQ(window->lb2->buddy(), window->dtpBegin);
    EXPECT_EQ(window->lbl4->text(), QStringLiteral("市场类别(&M)"));
    EXPECT_EQ(window->lb2->text(), QStringLiteral("违约日期(&D)"));
    // Each label stands before its box, none over another.
    for (const auto &[label, box] : {std::pair<QWidget *, QWidget *>{window->lbl4, window->cbbSc},
                                     {window->lb2, window->dtpBegin}})
        EXPECT_LT(label->geometry().right(), box->x()) << label->objectName().toStdString();
    // Together with the loop this fixes the order from left to right: market label, market box,
    // date label, begin box.
    EXPECT_LT(window->cbbSc->geometry().right(), window->lb2->x());
}
