// Windows placed on the screen: the pure placement rule, and real windows larger
// than the offscreen platform's screen.

#include "platform/ui/screenfit.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace ym::ui {
namespace {

TEST(ScreenFit, AFrameKeepsItsPlaceInsideAndIsMovedOrShrunkOtherwise)
{
    const QRect area(0, 0, 800, 500);
    struct Case
    {
        const char *name;
        QRect wanted;
        QRect placed;
    };
    const Case cases[] = {
        {"inside", QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},
        {"the whole area", area, area},
        {"off the right edge", QRect(700, 20, 300, 200), QRect(500, 20, 300, 200)},
        {"above the top", QRect(10, -50, 300, 200), QRect(10, 0, 300, 200)},
        {"too wide", QRect(10, 20, 1044, 200), QRect(0, 150, 800, 200)},
        {"too high", QRect(10, 20, 300, 600), QRect(250, 0, 300, 500)},
        {"too large on a screen far away", QRect(3000, 2000, 1402, 1012), area},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitFrameGeometry(c.wanted, area), c.placed) << c.name;
    EXPECT_EQ(FitFrameGeometry(QRect(1, 2, 3, 4), QRect()), QRect(1, 2, 3, 4))
        << "no screen: as wanted";
}

TEST(ScreenFit, AWindowLargerThanTheScreenOpensWithinIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool fixed : {false, true}) {
        QDialog window;
        if (fixed) {
            window.setFixedSize(area.width() + 300, area.height() + 200);
        } else {
            window.setMinimumSize(area.width() + 100, 100);
            window.resize(area.width() + 300, area.height() + 200);
        }
        FitWindowToScreen(window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(area.contains(window.frameGeometry())) << (fixed ? "fixed size" : "resizable");
        EXPECT_LE(window.width(), area.width());
        if (fixed) {
            EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "it stays fixed";
        }
    }
}

} // namespace
} // namespace ym::ui

namespace ym::ui {
namespace {

// Installed on the application, the filter fits every window as it shows: here a
// dialog of Qt's own kind, sized larger than the screen by its maker.
TEST(ScreenFit, TheApplicationsFilterFitsEachWindowAsItShows)
{
    // The filter KeepWindowsOnScreen() installs, for this test only.
    ScreenFitFilter filter;
    qApp->installEventFilter(&filter);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(area.width() + 200, area.height() + 200);
    dialog.move(area.topLeft() + QPoint(50, 50));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
    // A window that fits keeps its place.
    QDialog small;
    small.setGeometry(area.left() + 30, area.top() + 40, 200, 100);
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    EXPECT_EQ(small.geometry().size(), QSize(200, 100));
    EXPECT_LE(
        (small.frameGeometry().topLeft() - (area.topLeft() + QPoint(30, 40))).manhattanLength(),
        40);
}

} // namespace
} // namespace ym::ui
