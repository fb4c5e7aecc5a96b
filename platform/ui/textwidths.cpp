/*
 * Answers a text that fits straight from its remembered width, and leaves shortening to
 * fitCellText when it does not.
 */
#include "platform/ui/textwidths.h"

#include <QFontMetrics>
#include <QPainter>

namespace ym::ui {

FittedText TextWidthCache::fit(const QPainter &painter, const QString &text, int width,
                               Qt::Alignment alignment)
{
    // Widths hold for one font only, and the size cap bounds memory.
    if (painter.font() != m_font || m_widths.size() >= kMaxTexts) {
        m_font = painter.font();
        m_widths.clear();
    }
    auto it = m_widths.constFind(text);
    if (it == m_widths.constEnd())
        it = m_widths.insert(text, painter.fontMetrics().horizontalAdvance(text));
    if (*it <= width)
        return {text, alignment};
    return fitCellText(painter.fontMetrics(), text, width, alignment);
}

} // namespace ym::ui
