#include "mainwindow/pictures.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>

namespace ym::mainwindow {

namespace {

struct Picture
{
    int index;
    const char *themeNames[3]; // tried in order
    QStyle::StandardPixmap fallback;
    // A glyph some themes draw in pale grey alone (Adwaita's refresh arrow), which
    // then reads as a disabled button: drawn in the accent colour when it does.
    bool tintWhenPale = false;
};

constexpr Picture kToolbar[] = {
    {0, {"edit-delete", "user-trash", nullptr}, QStyle::SP_TrashIcon},
    {3, {"window-close", "application-exit", nullptr}, QStyle::SP_DialogCloseButton},
    {8,
     {"document-edit", "document-properties", "accessories-text-editor"},
     QStyle::SP_FileDialogDetailedView},
    {9,
     {"document-export", "x-office-spreadsheet", "document-save-as"},
     QStyle::SP_DialogSaveButton},
    {15, {"document-new", nullptr, nullptr}, QStyle::SP_FileIcon},
    {17, {"document-preview", "edit-find", "zoom-in"}, QStyle::SP_FileDialogContentsView},
    {19, {"document-print", "printer", nullptr}, QStyle::SP_FileDialogListView},
    {20, {"view-refresh", nullptr, nullptr}, QStyle::SP_BrowserReload, true},
};

constexpr Picture kTree[] = {
    {1, {"folder", nullptr, nullptr}, QStyle::SP_DirIcon},
    {2, {"x-office-document", "text-x-generic", nullptr}, QStyle::SP_FileIcon},
    {3, {"document-open", "folder-open", nullptr}, QStyle::SP_DirOpenIcon},
};

// Whether a picture is drawn in pale grey only, as the style draws a disabled
// button (some themes draw e.g. their refresh arrow so): its visible pixels have
// next to no colour and are mostly light.
bool looksDisabled(const QImage &image)
{
    double saturation = 0, lightness = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double alpha = c.alphaF();
            saturation += c.hslSaturationF() * alpha;
            lightness += c.lightnessF() * alpha;
            weight += alpha;
        }
    }
    return weight > 0 && saturation / weight < 0.08 && lightness / weight > 0.55;
}

// The picture in the accent colour, its shading kept: an enabled command never
// looks like a disabled one.
QPixmap tinted(const QPixmap &pixmap)
{
    const QColor accent(0x1c, 0x71, 0xd8);
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double shade = 0.45 + 0.55 * c.lightnessF();
            image.setPixelColor(x, y,
                                QColor(int(accent.red() * shade), int(accent.green() * shade),
                                       int(accent.blue() * shade), c.alpha()));
        }
    }
    return QPixmap::fromImage(image);
}

// Themes carry fixed sizes (24, 48, ...) and Qt never scales a smaller one up, so
// the picture is taken at the next larger size and scaled down to the list's size.
QIcon sized(const QIcon &icon, QSize size, bool tintWhenPale)
{
    QSize source = size;
    for (const QSize &available : icon.availableSizes())
        if (available.width() >= size.width() &&
            (source == size || available.width() < source.width()))
            source = available;
    QIcon out;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
        QPixmap pixmap =
            icon.pixmap(source, mode).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Only the enabled picture: the disabled one stays grey.
        if (tintWhenPale && mode != QIcon::Disabled && looksDisabled(pixmap.toImage()))
            pixmap = tinted(pixmap);
        out.addPixmap(pixmap, mode);
    }
    return out;
}

template<std::size_t N> QIcon pick(const Picture (&table)[N], int index, QSize size)
{
    for (const Picture &p : table) {
        if (p.index != index)
            continue;
        for (const char *name : p.themeNames) {
            if (name && QIcon::hasThemeIcon(QString::fromLatin1(name)))
                return sized(QIcon::fromTheme(QString::fromLatin1(name)), size, p.tintWhenPale);
        }
        return QApplication::style()->standardIcon(p.fallback);
    }
    return {};
}

} // namespace

QIcon ToolbarPicture(int index)
{
    return pick(kToolbar, index, ToolbarPictureSize);
}

QIcon TreePicture(int index)
{
    return pick(kTree, index, TreePictureSize);
}

} // namespace ym::mainwindow
