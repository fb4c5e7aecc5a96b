/*
 * Turns a picture index into an icon. ToolbarPicture and TreePicture each pass their own table and
 * size to pick, which finds the row and tries its theme names in order. A theme icon is brought to
 * the list's size by sized; the style's standard icon is returned as it comes.
 */
#include "mainwindow/pictures.h"

#include <QApplication>
#include <QStyle>

namespace ym::mainwindow {

namespace {

struct Picture
{
    int index;
    const char *themeNames[3]; // tried in order
    QStyle::StandardPixmap fallback;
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
    {20, {"view-refresh", nullptr, nullptr}, QStyle::SP_BrowserReload},
};

constexpr Picture kTree[] = {
    {1, {"folder", nullptr, nullptr}, QStyle::SP_DirIcon},
    {2, {"x-office-document", "text-x-generic", nullptr}, QStyle::SP_FileIcon},
    {3, {"document-open", "folder-open", nullptr}, QStyle::SP_DirOpenIcon},
};

// Themes carry fixed sizes (24, 48, ...) and Qt never scales a smaller one up, so
// the picture is taken at the next larger size and scaled down to the list's size.
QIcon sized(const QIcon &icon, QSize size)
{
    // With 24, 48 and 64 on offer for 36 x 34, 24 is too narrow, 48 replaces the starting size and
    // 64 is no smaller, so 48 is taken and shrunk to 34 x 34. If no width reaches 36, the
    // requested size itself is asked for.
    QSize source = size;
    for (const QSize &available : icon.availableSizes())
        if (available.width() >= size.width() &&
            (source == size || available.width() < source.width()))
            source = available;
    QIcon out;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
        out.addPixmap(
            icon.pixmap(source, mode).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation),
            mode);
    return out;
}

template<std::size_t N> QIcon pick(const Picture (&table)[N], int index, QSize size)
{
    // Rows are matched by their index field, not by position, so the gaps in the numbering are
    // harmless; an index without a row ends in a null icon.
    for (const Picture &p : table) {
        if (p.index != index)
            continue;
        for (const char *name : p.themeNames) {
            // Unused name slots are null and must be skipped before the string is built.
            if (name && QIcon::hasThemeIcon(QString::fromLatin1(name)))
                return sized(QIcon::fromTheme(QString::fromLatin1(name)), size);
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
