#include "app/commanddate.h"

namespace ym::app {

QDate parseCommandDate(const QString &text)
{
    // A format, not Qt::ISODate: ISO parsing reads a date off the front of a longer
    // text ("2026-01-01 OR 1=1") and takes it.
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

} // namespace ym::app
