// The exception guard: what reaches the event loop is shown and swallowed.

#include "platform/ui/guard.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ym::ui {
namespace {

// Swaps the presenter for one that collects texts, so no test opens a message box. The presenter
// holds a pointer to the fixture, so TearDown must put the previous one back before the fixture is
// gone.
struct GuardTest : ::testing::Test
{
    QStringList shown;
    ExceptionPresenter previous;
    void SetUp() override
    {
        previous = setExceptionPresenter([this](const QString &text) { shown << text; });
    }
    void TearDown() override { setExceptionPresenter(previous); }
};

TEST_F(GuardTest, ShowsTheTextAndAnswersWhetherTheWorkCompleted)
{
    QWidget context;
    EXPECT_TRUE(guarded(&context, [] {}));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(guarded(&context, [] { throw std::runtime_error("记录已被删除"); }));
    // What is thrown need not be a std::exception: anything else gets a fixed text. The context
    // may be null.
    EXPECT_FALSE(guarded(nullptr, [] { throw 42; }));
    EXPECT_EQ(shown, (QStringList{"记录已被删除", "未知的异常"}));
}

TEST_F(GuardTest, ThrowingTimerSlotLeavesTheLoopRunning)
{
    QEventLoop loop;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The guard sits inside the slot, so the exception never travels through Qt's event
        // dispatch.
        guarded(nullptr, [&] {
            // Quits before throwing, so the third tick both ends the loop and is still reported.
            if (++ticks == 3)
                loop.quit();
            throw std::runtime_error("tick " + std::to_string(ticks));
        });
    });
    timer.start();
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown, (QStringList{"tick 1", "tick 2", "tick 3"}));
}

TEST_F(GuardTest, PaintTimeFailureIsShownOnceTheLoopRuns)
{
    QWidget context;
    // A box opened during painting would run a nested event loop there, so the text is held back:
    // nothing is shown on return, only once the loop below runs.
    guardedPaint(&context, [] { throw std::runtime_error("while painting"); });
    EXPECT_TRUE(shown.isEmpty());
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(shown, QStringList{"while painting"});
}

TEST_F(GuardTest, TheSameMessageIsNotStackedWhileItIsShown)
{
    int depth = 0;
    setExceptionPresenter([&](const QString &text) {
        shown << text;
        // A nested loop (a modal box) during which the failure repeats.
        if (++depth == 1)
            guarded(nullptr, [] { throw std::runtime_error("again"); });
    });
    guarded(nullptr, [] { throw std::runtime_error("again"); });
    EXPECT_EQ(shown, QStringList{"again"});
    guarded(nullptr, [] { throw std::runtime_error("again"); });
    EXPECT_EQ(shown.size(), 2); // once it was closed, it shows again
}

} // namespace
} // namespace ym::ui
