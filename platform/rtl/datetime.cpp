/*
 * Converts between the host's day count and calendar fields, and between dates and text.
 * makeDateTime checks the fields, turns the date into a day number with daysFromCivil, shifts it
 * by kEpoch and adds the time through combine; toCivil runs the same path backwards through
 * civilFromDays. The formatters and dateOnly work on the fields toCivil gives, and parseDateTime
 * collects fields and leaves the judgement of their ranges to makeDateTime. Invalid input is
 * answered with nullopt, an empty string or a fallback value, not an exception.
 */
#include "platform/rtl/datetime.h"

#include "platform/rtl/text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ym {

namespace {

// Day numbers relative to 1970-01-01 (H. Hinnant's civil-calendar algorithms,
// proleptic Gregorian).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is taken to start in March, so January and February belong to the year before and
    // the leap day falls at its end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Traced for 1899-12-30: era 4, yoe 299, doy 275 + 29 = 304 and doe 109511, so the result is
    // 584388 + 109511 - 719468 = -25569.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct YearMonthDay
{
    int year;
    int month;
    int day;
};

constexpr YearMonthDay civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days first so that dividing by 365 stays within the era: its last day,
    // 146096, gives 145999 / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30, the zero day, counted from 1970-01-01.
constexpr std::int64_t kEpoch = daysFromCivil(1899, 12, 30);
static_assert(kEpoch == -25569);

constexpr std::int64_t kFirstDay = daysFromCivil(1, 1, 1) - kEpoch;     // -693593
constexpr std::int64_t kLastDay = daysFromCivil(9999, 12, 31) - kEpoch; // 2958465
constexpr double kMsPerDay = 86400000.0;

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// A day number and a time of day make a day count the host's way: for days before
// the zero day the fraction still counts forwards into the day, so the value is
// day - fraction (1899-12-29 06:00 is -1.25).
double combine(std::int64_t day, double fraction)
{
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// Reads exactly `width` digits (or 1..2 when width is 0) at text[pos].
std::optional<int> readNumber(std::string_view text, std::size_t &pos, int width)
{
    // A failed read may already have moved pos, so callers give up rather than try another form.
    // With width 0 a third digit is left for the next check to refuse, as in "2023/123/1".
    const int maxWidth = width == 0 ? 2 : width;
    int value = 0;
    int count = 0;
    while (count < maxWidth && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count == 0 || (width != 0 && count != width))
        return std::nullopt;
    return value;
}

bool expect(std::string_view text, std::size_t &pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::string twoDigits(int value)
{
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

} // namespace

bool isValidDateTime(DateTime value)
{
    // The lower bound is a day below kFirstDay because fractions count downwards there: 0001-01-01
    // 18:00 is -693593.75.
    return std::isfinite(value.days) && value.days > static_cast<double>(kFirstDay - 1) &&
           value.days < static_cast<double>(kLastDay + 1);
}

std::optional<DateTime> makeDateTime(const CivilDateTime &c)
{
    // The month is tested before daysInMonth, which uses it as an array index.
    if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month))
        return std::nullopt;
    if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 ||
        c.second > 59 || c.millisecond < 0 || c.millisecond > 999)
        return std::nullopt;
    const std::int64_t day =
        daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) -
        kEpoch;
    const double ms = ((c.hour * 60.0 + c.minute) * 60.0 + c.second) * 1000.0 + c.millisecond;
    return DateTime{combine(day, ms / kMsPerDay)};
}

std::optional<DateTime> makeDate(int year, int month, int day)
{
    return makeDateTime(CivilDateTime{year, month, day, 0, 0, 0, 0});
}

CivilDateTime toCivil(DateTime value)
{
    if (!isValidDateTime(value))
        return CivilDateTime{};
    // Truncating towards zero undoes combine on both sides of the zero day: -2.75 splits into day
    // -2 and 0.75, which is 18:00 on 1899-12-28.
    const double whole = std::trunc(value.days);
    std::int64_t day = static_cast<std::int64_t>(whole);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value.days - whole) * kMsPerDay));
    // The day goes up even when negative, since the time runs forwards within it: -1.9999999999
    // rounds to 86400000 ms and becomes day 0 at midnight.
    if (ms >= static_cast<std::int64_t>(kMsPerDay)) { // rounds up to the next midnight
        ms = 0;
        ++day;
    }
    const YearMonthDay date = civilFromDays(day + kEpoch);
    CivilDateTime civil;
    civil.year = date.year;
    civil.month = date.month;
    civil.day = date.day;
    // 45296789 ms gives 12:34:56.789; the hour needs no modulus because ms is below a full day
    // here.
    civil.millisecond = static_cast<int>(ms % 1000);
    civil.second = static_cast<int>(ms / 1000 % 60);
    civil.minute = static_cast<int>(ms / 60000 % 60);
    civil.hour = static_cast<int>(ms / 3600000);
    return civil;
}

DateTime dateOnly(DateTime value)
{
    // Returned as it came, since toCivil would turn it into the zero date.
    if (!isValidDateTime(value))
        return value;
    const CivilDateTime civil = toCivil(value);
    return makeDate(civil.year, civil.month, civil.day).value_or(DateTime{});
}

// Works on the rounded fields, so a remnant below half a millisecond does not count as a time; an
// invalid value answers false.
bool hasTimeOfDay(DateTime value)
{
    const CivilDateTime c = toCivil(value);
    return c.hour != 0 || c.minute != 0 || c.second != 0 || c.millisecond != 0;
}

std::string formatDate(DateTime value)
{
    if (!isValidDateTime(value))
        return {};
    const CivilDateTime c = toCivil(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buffer;
}

std::string formatDateTimeIso(DateTime value)
{
    if (!isValidDateTime(value))
        return {};
    const CivilDateTime c = toCivil(value);
    // Milliseconds are cut off, not rounded: 12:34:56.789 ends in 56.
    return formatDate(value) + 'T' + twoDigits(c.hour) + ':' + twoDigits(c.minute) + ':' +
           twoDigits(c.second);
}

std::optional<DateTime> parseDateTime(std::string_view text)
{
    text = TrimView(text);
    std::size_t pos = 0;
    CivilDateTime c;
    const auto year = readNumber(text, pos, 4);
    if (!year)
        return std::nullopt;
    c.year = *year;
    if (pos < text.size() && text[pos] == '/') {
        // "yyyy/M/d": one or two digits for month and day, no time.
        ++pos;
        const auto month = readNumber(text, pos, 0);
        if (!month || !expect(text, pos, '/'))
            return std::nullopt;
        const auto day = readNumber(text, pos, 0);
        if (!day || pos != text.size())
            return std::nullopt;
        return makeDate(c.year, *month, *day);
    }
    if (!expect(text, pos, '-'))
        return std::nullopt;
    const auto month = readNumber(text, pos, 2);
    if (!month || !expect(text, pos, '-'))
        return std::nullopt;
    const auto day = readNumber(text, pos, 2);
    if (!day)
        return std::nullopt;
    c.month = *month;
    c.day = *day;
    // The time fields of c are still zero, so a bare date means midnight.
    if (pos == text.size())
        return makeDateTime(c);
    if (!expect(text, pos, ' ') && !expect(text, pos, 'T'))
        return std::nullopt;
    const auto hour = readNumber(text, pos, 2);
    if (!hour || !expect(text, pos, ':'))
        return std::nullopt;
    const auto minute = readNumber(text, pos, 2);
    if (!minute || !expect(text, pos, ':'))
        return std::nullopt;
    const auto second = readNumber(text, pos, 2);
    // Text after the seconds is refused, so a fraction or zone suffix gives nullopt.
    if (!second || pos != text.size())
        return std::nullopt;
    c.hour = *hour;
    c.minute = *minute;
    c.second = *second;
    return makeDateTime(c);
}

} // namespace ym
