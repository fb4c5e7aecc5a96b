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
