#pragma once

// The dates the command line takes: exactly "yyyy-MM-dd" naming a day that exists,
// nothing before or after it, as the window's date boxes write them.

#include <QDate>
#include <QString>

namespace ym::app {

// An invalid QDate for anything else.
QDate parseCommandDate(const QString &text);

} // namespace ym::app
