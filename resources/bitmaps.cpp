#include "resources/bitmaps.h"

namespace ym::res {

namespace {

// A glyph strip holds its states side by side as square frames: normal, disabled.
QIcon twoStateGlyph(const QString &name)
{
    const QPixmap strip = LoadBitmap(name);
    QIcon icon;
    if (strip.isNull())
        return icon;
    const int side = strip.height();
    icon.addPixmap(strip.copy(0, 0, side, side), QIcon::Normal);
    if (strip.width() >= 2 * side)
        icon.addPixmap(strip.copy(side, 0, side, side), QIcon::Disabled);
    return icon;
}

} // namespace

QPixmap LoadBitmap(const QString &name)
{
    return QPixmap(QStringLiteral(":/ymDovarn/") + name);
}

QIcon OkGlyph()
{
    return twoStateGlyph(QStringLiteral("glyphs/ok"));
}

QIcon CancelGlyph()
{
    return twoStateGlyph(QStringLiteral("glyphs/cancel"));
}

} // namespace ym::res
