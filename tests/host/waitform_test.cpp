/*
 * Follows the waiting window from opening through a change of text to closing, both by direct
 * calls and by a scope object. The window is one shared instance, so each test has to leave it
 * closed for the next.
 */
#include "host/tb/waitform.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the paint events the waiting window's widgets receive.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    // A paint may go to a child of the window, so the parents are searched for its name. The break
    // counts an event once, and returning false lets it go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (QObject *o = watched; o != nullptr; o = o->parent()) {
                if (o->objectName() == "frmWait") {
                    ++paints;
                    break;
                }
            }
        }
        return false;
    }
};

TEST(WaitForm, ShowsPaintedChangesTextAndCloses)
{
    PaintCounter counter;
    // The filter sits on the application because the window does not exist yet. Removing it right
    // after the call leaves out paints that come later.
    qApp->installEventFilter(&counter);
    ShowWaitForm("正在努力为您筛选数据，请稍候...");
    qApp->removeEventFilter(&counter);

    QWidget *form = WaitForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(counter.paints, 0) << "painted before ShowWaitForm returned";
    auto *label = form->findChild<QLabel *>("lblText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "正在努力为您筛选数据，请稍候...");
    form->grab().save(QString::fromUtf8(::testing::TempDir().c_str()) + "/waitform.png");

    ShowWaitForm("筛选数据成功");
    EXPECT_EQ(WaitForm(), form) << "one window, its text changed";
    EXPECT_EQ(label->text(), "筛选数据成功");

    CloseWaitForm();
    EXPECT_EQ(WaitForm(), nullptr);
    CloseWaitForm(); // closing twice is harmless
}

TEST(WaitForm, ScopeClosesOnEveryWayOut)
{
    try {
        const WaitFormScope scope("正在导出...");
        ASSERT_NE(WaitForm(), nullptr);
        // Unwinding destroys the scope before the handler is entered, so the window is already
        // gone at the check below.
        throw std::runtime_error("导出失败");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(WaitForm(), nullptr);
}

} // namespace
