// Actions and action lists: execute and update handlers, idle updates, shortcut keys
// in the order of the window's action lists.

#include "platform/ui/action.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ym::ui {
namespace {

TEST(Action, ExecuteRunsTheUpdateFirstAndOnlyWhenEnabled)
{
    TActionList list(nullptr);
    TAction action(&list, "acEdit");
    int executed = 0;
    bool allow = false;
    // Captures `allow` by reference, so the test steers later updates by changing the variable.
    action.OnUpdate = [&](TAction &sender) { sender.setEnabled(allow); };
    EXPECT_FALSE(action.Execute()); // no execute handler
    action.OnExecute = [&](TAction &) { ++executed; };
    EXPECT_FALSE(action.Execute());
    EXPECT_FALSE(action.Enabled());
    // The action was left disabled, and the test never enables it directly. The next Execute can
    // succeed only if it runs the update handler before it looks at the enabled state.
    allow = true;
    EXPECT_TRUE(action.Execute());
    // A count of 1 shows that the refused call above never reached the handler.
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(list.ActionByName("acEdit"), &action);
}

// Hiding an action does not disable it: code that runs it still may.
TEST(Action, AHiddenActionKeepsItsEnabledState)
{
    TActionList list(nullptr);
    TAction action(&list, "acOpen");
    int executed = 0;
    action.OnExecute = [&](TAction &) { ++executed; };
    action.setVisible(false);
    EXPECT_TRUE(action.Enabled());
    EXPECT_TRUE(action.Execute());
    // Now the other way round: making a disabled action visible must not enable it, so the count
    // stays at 1.
    action.setEnabled(false);
    action.setVisible(true);
    EXPECT_FALSE(action.Enabled());
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(executed, 1);
}

TEST(Action, CaptionHintImageAndShortcutCodes)
{
    TActionList list(nullptr);
    TAction action(&list);
    action.setCaption("新建");
    action.setHint("新建记录");
    action.setImageIndex(15);
    action.setShortCut(shortCutFromCode(45));
    EXPECT_EQ(action.Caption(), "新建");
    EXPECT_EQ(action.toolTip(), "新建记录");
    EXPECT_EQ(action.ImageIndex(), 15);
    EXPECT_EQ(action.ShortCut(), QKeySequence(Qt::Key_Insert));

    struct Case
    {
        int code;
        QKeySequence key;
    };
    // Plain keys have small codes, and modifiers are added as high bits. 16454 is 0x4000 + 70,
    // which is Ctrl with F (70 is its character code); 0x2000 | 65 is Shift with A.
    const Case cases[] = {
        {13, QKeySequence(Qt::Key_Return)},
        {46, QKeySequence(Qt::Key_Delete)},
        {116, QKeySequence(Qt::Key_F5)},
        {113, QKeySequence(Qt::Key_F2)},
        {16454, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {0x2000 | 65, QKeySequence(Qt::SHIFT | Qt::Key_A)},
    };
    for (const Case &c : cases) {
        // Checked in both directions, so a code that is read and written back stays the same.
        EXPECT_EQ(shortCutFromCode(c.code), c.key) << c.code;
        EXPECT_EQ(shortCutToCode(c.key), c.code) << c.code;
    }
    // Code 0 stands for no shortcut and gives an empty key sequence.
    EXPECT_TRUE(shortCutFromCode(0).isEmpty());
}

// A hint "short|long" shows its short part as the tool tip and its long part where
// status tips go; a button bound to the action shows both too.
TEST(Action, AHintsShortPartIsTheToolTipAndItsLongPartTheStatusTip)
{
    struct Case
    {
        const char *hint;
        const char *toolTip;
        const char *statusTip;
    };
    // The first bar alone splits the hint, so "a|b|c" gives "a" and "b|c". Without a bar the whole
    // hint serves as both parts, while a bar with nothing after it gives an empty long part, not a
    // copy of the short one.
    const Case cases[] = {
        {"打印|打印预览", "打印", "打印预览"},
        {"新建记录", "新建记录", "新建记录"},
        {"短|", "短", ""},
        {"a|b|c", "a", "b|c"},
    };
    QWidget form;
    TActionList list(&form);
    TAction action(&list);
    action.setCaption("打印");
    QToolButton button(&form);
    button.setDefaultAction(&action);
    // The status tip reaches the window when the pointer enters the button.
    struct StatusTips : QObject
    {
        QStringList tips;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::StatusTip)
                tips << static_cast<QStatusTipEvent *>(event)->tip();
            // Returning false lets the event go on to the form; the filter just listens.
            return false;
        }
    } statusTips;
    form.installEventFilter(&statusTips);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        action.setHint(QString::fromUtf8(c.hint));
        EXPECT_EQ(action.Hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(action.toolTip(), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(action.statusTip(), QString::fromUtf8(c.statusTip));
        EXPECT_EQ(GetShortHint(action.Hint()), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(GetLongHint(action.Hint()), QString::fromUtf8(c.statusTip));
        EXPECT_EQ(button.toolTip(), action.toolTip());
        // Tips from the previous case would otherwise be compared with this one's.
        statusTips.tips.clear();
        // The form is not shown in this test, so the enter event is made by hand and sent straight
        // to the button.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&button, &enter);
        // An empty status tip must send no event at all, which differs from sending one with an
        // empty text.
        if (*c.statusTip)
            EXPECT_EQ(statusTips.tips, QStringList{QString::fromUtf8(c.statusTip)});
        else
            EXPECT_TRUE(statusTips.tips.isEmpty());
    }
}

TEST(Action, ExceptionFromAClickIsShownAndTheButtonLives)
{
    QStringList shown;
    // The presenter refers to the local `shown`, so the previous one has to be put back before the
    // test returns.
    auto previous = setExceptionPresenter([&](const QString &text) { shown << text; });
    QWidget form;
    TActionList list(&form);
    TAction action(&list);
    action.OnExecute = [](TAction &) { throw std::runtime_error("失败了"); };
    QToolButton button(&form);
    button.setDefaultAction(&action);
    form.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click proves that the button still works after the first exception; both throws
    // must be shown.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{"失败了", "失败了"}));
    setExceptionPresenter(previous);
}

TEST(ActionList, UpdatesRunWhenTheLoopGoesIdle)
{
    TActionList list(nullptr);
    TAction action(&list);
    int updates = 0;
    action.OnUpdate = [&](TAction &sender) {
        ++updates;
        sender.setEnabled(false);
    };
    QEventLoop loop;
    // The timer ends the loop after 30 ms, which leaves it time to go idle. How often it does so
    // is not fixed, so the test asks for at least one update.
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(updates, 0);
    EXPECT_FALSE(action.Enabled());
}

// Two frames of one window with the same F5 key.
struct ShortcutTest : ::testing::Test
{
    // Declaration order matters here: each frame, list and action is initialised from an object
    // declared above it.
    QWidget form;
    QWidget *frame1 = new QWidget(&form);
    QWidget *frame2 = new QWidget(&form);
    // The focused edit sits in the second frame, so a key answered by the first list shows that
    // list order decides, not focus.
    QLineEdit *edit = new QLineEdit(frame2);
    TActionList *list1 = new TActionList(frame1, "list1");
    TActionList *list2 = new TActionList(frame2, "list2");
    TAction *refresh1 = new TAction(list1);
    TAction *refresh2 = new TAction(list2);
    TAction *delete2 = new TAction(list2);
    QStringList ran;

    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(frame1);
        layout->addWidget(frame2);
        for (auto [action, name] :
             {std::pair{refresh1, "refresh1"}, {refresh2, "refresh2"}, {delete2, "delete2"}}) {
            // The handler outlives the loop, so it holds its own copy of the name.
            action->OnExecute = [this, name = QString(name)](TAction &) { ran << name; };
        }
        refresh1->setShortCut(QKeySequence(Qt::Key_F5));
        refresh2->setShortCut(QKeySequence(Qt::Key_F5));
        delete2->setShortCut(QKeySequence(Qt::Key_Delete));
        form.show();
        // Key presses reach the shortcuts through the focused edit, so the focus is set once the
        // form is shown.
        edit->setFocus();
    }
};

TEST_F(ShortcutTest, TheFirstListOfTheWindowHasTheFirstSay)
{
    FormActionLists *lists = FormActionLists::of(&form);
    ASSERT_EQ(lists->count(), 2);
    EXPECT_EQ(lists->at(0), list1);
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(ran, QStringList{"refresh1"});

    // The second frame comes to the front.
    lists->move(lists->indexOf(list2), 0);
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(ran, (QStringList{"refresh1", "refresh2"}));

    // A disabled or hidden action leaves the key to the next list.
    refresh2->OnUpdate = [](TAction &a) { a.setEnabled(false); };
    // The update handler disables refresh2 as the key is handled, so F5 falls through to refresh1.
    QTest::keyClick(edit, Qt::Key_F5);
    // Without its update handler and enabled again, refresh2 can be passed over for one reason
    // alone: it is hidden.
    refresh2->OnUpdate = nullptr;
    refresh2->setEnabled(true);
    refresh2->setVisible(false);
    QTest::keyClick(edit, Qt::Key_F5);
    // The first two entries come from the presses before; the last two are refresh1 standing in,
    // once for a disabled and once for a hidden refresh2.
    EXPECT_EQ(ran, (QStringList{"refresh1", "refresh2", "refresh1", "refresh1"}));
}

TEST_F(ShortcutTest, AKeyTheFocusedWidgetTakesIsNoShortcut)
{
    edit->setText("abc");
    // Delete removes the character after the cursor, and setText leaves the cursor at the end,
    // where there would be nothing to delete.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "bc");
    // Delete is also the shortcut of delete2, yet the edit used the key, so no action may run.
    EXPECT_TRUE(ran.isEmpty());
    // With modifiers the key is another one.
    QTest::keyClick(edit, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(ShortcutTest, ListsThatLeaveTheWindowDropOut)
{
    FormActionLists *lists = FormActionLists::of(&form);
    // Deleting a child by hand is fine in Qt: it leaves its parent's list of children, so the form
    // does not delete it again.
    delete frame1;
    EXPECT_EQ(lists->count(), 1);
    // With the first list gone, the same key now reaches refresh2, without any call to move.
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(ran, QStringList{"refresh2"});
}

} // namespace
} // namespace ym::ui
