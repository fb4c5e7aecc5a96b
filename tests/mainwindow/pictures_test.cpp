// The tool bar's pictures: an enabled command never looks like a disabled one, even
// where the icon theme draws its glyph in pale grey (Adwaita's refresh arrow).

#include "mainwindow/pictures.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The alpha-weighted mean saturation of a picture's visible pixels.
double saturation(const QImage &image)
{
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            sum += c.hslSaturationF() * c.alphaF();
            weight += c.alphaF();
        }
    return weight > 0 ? sum / weight : 0;
}

TEST(ToolbarPictures, RefreshIsDrawnInColourAndGreyOnlyWhenDisabled)
{
    // The theme the host chooses where the desktop names none.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (!QIcon::hasThemeIcon(QStringLiteral("view-refresh")))
        GTEST_SKIP() << "no icon theme with view-refresh";
    const QIcon refresh = ym::mainwindow::ToolbarPicture(20);
    const QSize size = ym::mainwindow::ToolbarPictureSize;
    const QImage enabled = refresh.pixmap(size, QIcon::Normal).toImage();
    const QImage disabled = refresh.pixmap(size, QIcon::Disabled).toImage();
    EXPECT_GT(saturation(enabled), 0.3);
    EXPECT_LT(saturation(disabled), 0.1);
    // The others keep the theme's own colours.
    const QImage edit = ym::mainwindow::ToolbarPicture(8).pixmap(size).toImage();
    EXPECT_LT(saturation(edit), 0.3);
}

} // namespace
