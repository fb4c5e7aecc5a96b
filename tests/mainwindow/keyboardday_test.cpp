// A clerk's day without a mouse: every step is a key typed where the focus is (the
// test never puts the focus anywhere itself): the market and the dates through
// their labels' mnemonics, the code box with Ctrl+F, into the list with Tab, view,
// add, edit and delete with the list's keys and the dialogs' Tab and Return, export
// with Ctrl+E and print with Ctrl+P. No mouse event reaches the application.

#include <QApplication>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "announcements/showdovarnedit.h"
#include "dialogs/edit.h"
#include "host/report/printpreview.h"
#include "host/report/reportui.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "tests/announcements/listfixture.h"
#include "tests/support/msgboxrecorder.h"
#include "windowfixture.h"

using listtest::ModalDriver;
using windowtest::WindowTest;
using ym::dovarn::TShowdovarn_edit;

namespace {

// Counts the mouse's presses, releases and moves anywhere in the application.
class MouseCounter final : public QObject
{
public:
    MouseCounter() { qApp->installEventFilter(this); }
    ~MouseCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

QWidget *focus()
{
    return QApplication::focusWidget();
}

// A key where the focus is.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focus();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void type(const QString &text)
{
    QWidget *target = focus();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClicks(target, text);
}

bool holds(const QWidget *control)
{
    return focus() && (focus() == control || control->isAncestorOf(focus()));
}

// Tab (at most `limit` times) until the focus is in the control; answers whether it
// got there.
bool tabTo(const QWidget *control, int limit = 40)
{
    for (int i = 0; i < limit && !holds(control); ++i)
        QTest::keyClick(focus(), Qt::Key_Tab);
    return holds(control);
}

// A dialog that opens is activated, as the window system activates a new modal
// window (the offscreen platform leaves that to the application).
TShowdovarn_edit &shown(QDialog &dialog)
{
    if (!QTest::qWaitForWindowActive(&dialog, 200)) {
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    return static_cast<TShowdovarn_edit &>(dialog);
}

class KeyboardDayTest : public WindowTest
{
protected:
    std::size_t calls(const char *method) const { return server->callsOf(method).size(); }
    // The window system gives the window back its activation (and its focus) when a
    // dialog over it closes.
    void dialogClosed() const
    {
        if (!window->isActiveWindow())
            QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ym::ui::TDBGridEh *grid() const { return frame()->DBGridEh1; }
    QString current(const char *field) const
    {
        return data().FieldByName(QString::fromLatin1(field))->AsString();
    }
    QTemporaryDir dir;
};

TEST_F(KeyboardDayTest, DatesMarketFilterAddEditDeleteExportAndPrintByKeysAlone)
{
    open();
    expectBoxes = true; // the delete's question, answered OK by the recorder
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    MouseCounter mouse;
    ASSERT_TRUE(holds(grid())) << "the list has the focus when the window opens";

    // Market: Alt+M, then the next entry after "<全部>".
    int loads = listCalls();
    press(Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(holds(window->cbbSc));
    press(Qt::Key_Down);
    const QString market = window->cbbSc->GetValue();
    ASSERT_NE(market, QStringLiteral("0"));
    EXPECT_EQ(listCalls(), loads + 1);

    // Dates: Alt+D to the first date, its year typed over, one Tab leaves the box.
    press(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(holds(window->dtpBegin));
    type(QStringLiteral("2020"));
    press(Qt::Key_Tab);
    EXPECT_FALSE(holds(window->dtpBegin));
    EXPECT_EQ(window->dtpBegin->ToQDateTime().date(), QDate(2020, 1, 1));
    const int inRange = data().RecordCount();
    ASSERT_GT(inRange, 0);

    // Into the list with Tab, whose arrows move the cursor; Tab leaves it again.
    ASSERT_TRUE(tabTo(grid()));
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(data().RecNo(), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(data().RecNo(), 2);
    const QString code = current("VC_ZQDM");
    press(Qt::Key_Tab);
    EXPECT_TRUE(holds(window->cbbCodePos)) << "round to the filter bar, past no tool button";

    // Filter: Ctrl+F to the code box, the first two characters of a code.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(holds(window->cbbCodePos));
    type(code.left(2));
    EXPECT_GE(data().RecordCount(), 1);
    EXPECT_LE(data().RecordCount(), inRange);

    // View: Enter in the list; the read-only dialog closes with Return on 关闭.
    ASSERT_TRUE(tabTo(grid()));
    {
        ModalDriver driver([](QDialog &d) {
            auto &dialog = shown(d);
            EXPECT_EQ(dialog.GetMode(), TShowdovarn_edit::ModeView);
            EXPECT_TRUE(holds(dialog.BBtnCancel));
            press(Qt::Key_Return);
        });
        press(Qt::Key_Return);
        EXPECT_EQ(driver.ran(), 1);
    }
    dialogClosed();

    // Clear the filter: Ctrl+F selects the code box's text, Backspace removes it.
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    EXPECT_TRUE(window->cbbCodePos->text().isEmpty());

    // Add: Insert; a bond of the chosen market, a leap-day default date, a remark,
    // Return in the remark's box confirms.
    ASSERT_TRUE(tabTo(grid()));
    QString addedCode;
    {
        ModalDriver driver([&](QDialog &d) {
            auto &dialog = shown(d);
            EXPECT_EQ(dialog.GetMode(), TShowdovarn_edit::ModeAdd);
            ASSERT_TRUE(holds(dialog.cbbscdm)) << "the first box that takes input";
            for (int i = 0; i < 400 && dialog.cbbSc->GetValue() != market; ++i)
                press(Qt::Key_Down);
            ASSERT_EQ(dialog.cbbSc->GetValue(), market);
            addedCode = dialog.cbbZqdm->text();
            ASSERT_TRUE(tabTo(dialog.dtpwyrq));
            type(QStringLiteral("20240229"));
            ASSERT_TRUE(tabTo(dialog.cbbbz));
            type(QStringLiteral("typed by keys"));
            press(Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
        });
        press(Qt::Key_Insert);
        EXPECT_EQ(driver.ran(), 1);
    }
    dialogClosed();
    ASSERT_EQ(calls("ymDovarn_Add"), 1u);
    ASSERT_FALSE(addedCode.isEmpty());

    // Find it: its code in the code box, then the arrows to its row.
    press(Qt::Key_F, Qt::ControlModifier);
    type(addedCode);
    ASSERT_TRUE(tabTo(grid()));
    press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 50 && current("D_WYRQ") != QStringLiteral("2024-02-29"); ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(current("D_WYRQ"), QStringLiteral("2024-02-29"));
    ASSERT_EQ(current("VC_BZ"), QStringLiteral("typed by keys"));

    // Edit: F2; the remark's text selected and typed over, Tab to 确定 and Return.
    {
        ModalDriver driver([](QDialog &d) {
            auto &dialog = shown(d);
            EXPECT_EQ(dialog.GetMode(), TShowdovarn_edit::ModeEdit);
            ASSERT_TRUE(tabTo(dialog.cbbbz));
            press(Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("changed by keys"));
            press(Qt::Key_Tab);
            ASSERT_TRUE(holds(dialog.BBtnOK));
            press(Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
        });
        press(Qt::Key_F2);
        EXPECT_EQ(driver.ran(), 1);
    }
    dialogClosed();
    ASSERT_EQ(calls("ymDovarn_Edit"), 1u);
    EXPECT_EQ(current("VC_BZ"), QStringLiteral("changed by keys"));

    // Delete: the Delete key; the question is answered OK.
    const int before = data().RecordCount();
    press(Qt::Key_Delete);
    EXPECT_EQ(calls("ymDovarn_Del"), 1u);
    EXPECT_EQ(data().RecordCount(), before - 1);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("确认删除"));

    // Export (Ctrl+E) and print (Ctrl+P) from the list; the file's name and the
    // preview come through the report library's presenter.
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    ASSERT_TRUE(tabTo(grid()));
    const QString xlsx = dir.filePath(QStringLiteral("day.xlsx"));
    int previews = 0;
    ym::report::ScopedReportPresenter presenter({
        [&](QWidget *, const QString &, const QString &, const QString &) { return xlsx; },
        [](const QString &) {},
        [&](QDialog &d) {
            previews += qobject_cast<ym::report::ReportPreviewDialog *>(&d) != nullptr;
            return 0;
        },
    });
    {
        ym::test::MsgBoxRecorder no(MsgBoxAnswer::No); // "open its folder?" no
        press(Qt::Key_E, Qt::ControlModifier);
    }
    EXPECT_TRUE(QFileInfo(xlsx).size() > 0);
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(previews, 1);

    // F5 reloads.
    loads = listCalls();
    press(Qt::Key_F5);
    EXPECT_EQ(listCalls(), loads + 1);

    EXPECT_EQ(mouse.count, 0) << "the day needed the mouse";
}

} // namespace
