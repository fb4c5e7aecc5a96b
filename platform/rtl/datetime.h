#pragma once

// Dates as the host keeps them: days since 1899-12-30 as a double, the fraction
// being the time of day. The zero value is 1899-12-30 00:00:00.

#include <ymrt_export.h>

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ym {

struct DateTime
{
    double days = 0;
    friend auto operator<=>(const DateTime &, const DateTime &) = default;
};

struct CivilDateTime
{
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// nullopt for a day or time that does not exist (2023-02-29, 24:00:00).
YMRT_EXPORT std::optional<DateTime> makeDateTime(const CivilDateTime &civil);
YMRT_EXPORT std::optional<DateTime> makeDate(int year, int month, int day);
// Day counts from 0001-01-01 to 9999-12-31 (finite, -693593 < days < 2958466).
YMRT_EXPORT bool isValidDateTime(DateTime value);
// Rounded to the nearest millisecond; the zero date for an invalid value.
YMRT_EXPORT CivilDateTime toCivil(DateTime value);
YMRT_EXPORT DateTime dateOnly(DateTime value); // time of day dropped (towards the earlier day)
YMRT_EXPORT bool hasTimeOfDay(DateTime value);

// "yyyy-MM-dd": the host's date format and the product's short date format. Both
// formatters answer "" for an invalid value.
YMRT_EXPORT std::string formatDate(DateTime value);
// "yyyy-MM-ddThh:mm:ss" (the record-set XML form).
YMRT_EXPORT std::string formatDateTimeIso(DateTime value);
// Reads "yyyy-MM-dd", "yyyy/M/d", "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-ddThh:mm:ss";
// nullopt for anything else or for a day that does not exist.
YMRT_EXPORT std::optional<DateTime> parseDateTime(std::string_view text);

} // namespace ym
