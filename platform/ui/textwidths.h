#pragma once

// The natural widths of cell texts in one font, remembered. A list repaints the same
// few thousand texts (names, dates, amounts) again and again, and measuring a text
// shapes it, which costs as much as drawing it.

#include <ymplatform_export.h>

#include "platform/ui/cellparams.h"

#include <QFont>
#include <QHash>
#include <QString>

class QPainter;

namespace ym::ui {

class YMPLATFORM_EXPORT TextWidthCache final
{
public:
    // What fitCellText answers for the painter's font, measured once per text; a
    // change of font forgets every width.
    FittedText fit(const QPainter &painter, const QString &text, int width,
                   Qt::Alignment alignment);

private:
    static constexpr qsizetype kMaxTexts = 20000; // then it starts afresh
    QFont m_font;
    QHash<QString, int> m_widths;
};

} // namespace ym::ui
