#pragma once

// The host's date routines and the bridge between the runtime's day counts and
// Qt's date types.

#include "platform/rtl/datetime.h"

#include <QDateTime>
#include <QString>

// The date in the host's fixed format "yyyy-MM-dd" (the form parameter documents
// carry); the time of day is not written.
QString ymDateToStr(ym::DateTime value);
QString ymDateToStr(const QDateTime &value);

// The date read from the text ("yyyy-MM-dd", "yyyy/M/d", with or without a time
// "hh:mm:ss"), else `fallback`.
ym::DateTime ymStrToDateTime(const QString &text, ym::DateTime fallback);

// Day count to local QDateTime and back (millisecond precision). An invalid
// QDateTime gives the zero date value.
QDateTime ymToQDateTime(ym::DateTime value);
ym::DateTime ymFromQDateTime(const QDateTime &value);
// The local clock now, as a day count.
ym::DateTime ymNow();
