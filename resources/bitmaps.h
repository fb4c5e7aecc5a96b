#pragma once

// The module's own bitmaps, compiled into the plug-in (resources.qrc).

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ym::res {

// "MAP_TOOLS": the dialogs' tool image. "MAP_TOOLBG": the head strip's background,
// carried for forms that want it.
inline constexpr const char *MapTools = "MAP_TOOLS";
inline constexpr const char *MapToolBg = "MAP_TOOLBG";

// The bitmap resource of that name; a null pixmap when the module has none.
QPixmap LoadBitmap(const QString &name);

// The buttons' two-state glyphs: the normal picture and the disabled one.
QIcon OkGlyph();
QIcon CancelGlyph();

} // namespace ym::res
