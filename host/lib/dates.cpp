/*
 * Converts between the runtime's day counts, text and Qt's dates; values cross to and from
 * QDateTime as separate calendar fields, year down to millisecond, taken as local time.
 */
#include "host/lib/dates.h"

QString ymDateToStr(ym::DateTime value)
{
    return QString::fromStdString(ym::formatDate(value));
}

QString ymDateToStr(const QDateTime &value)
{
    return ymDateToStr(ymFromQDateTime(value));
}

ym::DateTime ymStrToDateTime(const QString &text, ym::DateTime fallback)
{
    return ym::parseDateTime(text.trimmed().toStdString()).value_or(fallback);
}

QDateTime ymToQDateTime(ym::DateTime value)
{
    const ym::CivilDateTime c = ym::toCivil(value);
    return QDateTime(QDate(c.year, c.month, c.day),
                     QTime(c.hour, c.minute, c.second, c.millisecond));
}

ym::DateTime ymFromQDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    // Fields that makeDateTime turns down also end as the zero date, so callers cannot tell them
    // from an invalid input.
    return ym::makeDateTime(
               {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        .value_or(ym::DateTime{});
}

ym::DateTime ymNow()
{
    return ymFromQDateTime(QDateTime::currentDateTime());
}
