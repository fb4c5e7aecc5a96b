#pragma once

// Converting rowset XML attribute values into the values of the columns (internal to
// platform/ado), with fast paths for the forms the writer produces. The fast
// converters answer through an out-parameter: an optional returned through memory
// costs a store-forwarding stall per value, and these run once per value.

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace ym::ado::detail {

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline std::optional<bool> parseBool(std::string_view text)
{
    text = TrimView(text);
    if (text == "1" || text == "-1" || EqualsIgnoringCase(text, "true"))
        return true;
    if (text == "0" || EqualsIgnoringCase(text, "false"))
        return false;
    return std::nullopt;
}

inline bool parseInteger(std::string_view s, std::int64_t &out)
{
    const char *p = s.data(), *end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (p < end && end - p < 19) {
        std::uint64_t v = 0;
        for (; p < end && isDigit(*p); ++p)
            v = v * 10 + static_cast<unsigned>(*p - '0');
        if (p == end) {
            out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
            return true;
        }
    }
    const auto v = ParseInt(s); // blanks around, 19 digits, or not a number at all
    out = v.value_or(0);
    return v.has_value();
}

// The value at `scale` digits after the point, rounding extra digits half away from
// zero; nullopt when it is no number or does not fit.
inline bool parseScaledSlow(std::string_view s, int scale, std::int64_t &out)
{
    std::optional<Decimal> d = Decimal::parse(TrimView(s));
    if (!d) {
        const auto f = ParseFloat(s);
        if (!f || !std::isfinite(*f))
            return false;
        d = Decimal::fromDouble(*f, scale);
    }
    const auto r = d ? d->rescaled(scale) : std::nullopt;
    if (!r)
        return false;
    out = r->unscaled;
    return true;
}

inline bool parseScaled(std::string_view s, int scale, std::int64_t &out)
{
    // Fast path: [sign] digits [. digits] with at most `scale` fraction digits and at
    // most 18 significant digits in all, which cannot overflow.
    const char *p = s.data(), *end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    std::int64_t v = 0;
    int significant = 0, frac = 0;
    bool any = false;
    for (; p < end && isDigit(*p); ++p, any = true) {
        if (significant == 18)
            return parseScaledSlow(s, scale, out);
        v = v * 10 + (*p - '0');
        significant += v != 0;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p, ++frac, any = true) {
            if (frac == scale || significant == 18)
                return parseScaledSlow(s, scale, out);
            v = v * 10 + (*p - '0');
            significant += v != 0;
        }
    }
    if (p != end || !any || significant + (scale - frac) > 18)
        return parseScaledSlow(s, scale, out);
    for (; frac < scale; ++frac)
        v *= 10;
    out = negative ? -v : v;
    return true;
}

inline int digits2(const char *p)
{
    return (isDigit(p[0]) && isDigit(p[1])) ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

// hh:mm[:ss[.fff]] into the time fields of `c`.
inline bool parseTimeOfDay(std::string_view s, CivilDateTime &c)
{
    if (s.size() < 5 || s[2] != ':')
        return false;
    c.hour = digits2(s.data());
    c.minute = digits2(s.data() + 3);
    std::size_t i = 5;
    if (s.size() >= 8 && s[5] == ':') {
        c.second = digits2(s.data() + 6);
        i = 8;
        if (i < s.size() && s[i] == '.') {
            int ms = 0, n = 0;
            for (++i; i < s.size() && isDigit(s[i]); ++i, ++n)
                if (n < 3)
                    ms = ms * 10 + (s[i] - '0');
            for (; n < 3; ++n)
                ms *= 10;
            c.millisecond = ms;
        }
    }
    return i == s.size() && c.hour >= 0 && c.minute >= 0 && c.second >= 0;
}

inline std::optional<DateTime> parseXmlDateSlow(std::string_view text);

// A date of the field in days; false when it is none or outside the valid range.
inline bool parseXmlDate(std::string_view text, double &days)
{
    // Fast path: yyyy-mm-dd, counted from 1899-12-30 by the proleptic Gregorian rules.
    const char *s = text.data();
    if (text.size() == 10 && s[4] == '-' && s[7] == '-' && isDigit(s[0]) && isDigit(s[1]) &&
        isDigit(s[2]) && isDigit(s[3])) {
        const int y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + digits2(s + 2);
        const int m = digits2(s + 5), d = digits2(s + 8);
        static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kMonthDays[m - 1] + (m == 2 && leap)) {
            const int yy = y - (m <= 2);
            const int era = yy / 400, yoe = yy - era * 400;
            const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
            const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
            days = era * 146097 + doe - 693899; // 693899: the day number of 1899-12-30
            return true;
        }
        return false;
    }
    const std::optional<DateTime> d = parseXmlDateSlow(text);
    if (!d || !isValidDateTime(*d))
        return false;
    days = d->days;
    return true;
}

inline std::optional<DateTime> parseXmlDateSlow(std::string_view text)
{
    const char *s = text.data();
    CivilDateTime c;
    // yyyy-mm-dd[Thh:mm:ss[.fff]]
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && isDigit(text[0]) &&
        isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3])) {
        c.year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + digits2(s + 2);
        c.month = digits2(s + 5);
        c.day = digits2(s + 8);
        if (c.month > 0 && c.day > 0 &&
            (text.size() == 10 || (text[10] == 'T' && parseTimeOfDay(text.substr(11), c))))
            if (const auto d = makeDateTime(c))
                return d;
    }
    // A time of day alone (dt:type time) lies on day zero.
    c = CivilDateTime{};
    if (parseTimeOfDay(text, c))
        return makeDateTime(c);
    return parseDateTime(TrimView(text));
}

inline std::optional<double> parseReal(std::string_view value)
{
    if (const auto v = ParseFloat(value))
        return v;
    const std::string_view t = TrimView(value);
    if (t == "INF")
        return std::numeric_limits<double>::infinity();
    if (t == "-INF")
        return -std::numeric_limits<double>::infinity();
    if (t == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

} // namespace ym::ado::detail
