#include "platform/rtl/decimaldigits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ym::detail {

DecimalDigits DecimalDigits::fromScientific(const char *begin, const char *end, bool negative)
{
    DecimalDigits out;
    out.negative = negative;
    const char *p = begin;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.' && out.n < static_cast<int>(sizeof out.d))
            out.d[out.n++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    out.point = exponent + 1;
    out.stripTrailingZeros();
    return out;
}

DecimalDigits DecimalDigits::fromDouble(double value)
{
    if (value == 0)
        return zero(value);
    // Without a precision, to_chars writes the shortest form that reads back.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    return fromScientific(buffer, result.ptr, std::signbit(value));
}

DecimalDigits DecimalDigits::fromDoubleRounded(double value, int count)
{
    if (value == 0)
        return zero(value);
    const double magnitude = std::fabs(value);
    // to_chars with a precision rounds the exact value, but a tie goes to the even
    // digit. Two guard digits beyond `count` settle every case but guards of "50",
    // where the exact value may lie on either side of the half or on it.
    char buffer[800];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, count + 1);
    DecimalDigits out = fromScientific(buffer, result.ptr, std::signbit(value));
    if (out.n == count + 1 && out.d[count] == '5') {
        // A double's exact decimal form has at most 767 significant digits.
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                               std::chars_format::scientific, 767);
        out = fromScientific(buffer, result.ptr, std::signbit(value));
    }
    out.roundSignificant(count);
    return out;
}

DecimalDigits DecimalDigits::zero(double value)
{
    DecimalDigits out;
    out.negative = std::signbit(value);
    return out;
}

DecimalDigits DecimalDigits::fromDecimal(const Decimal &value)
{
    DecimalDigits out;
    out.negative = value.unscaled < 0;
    // The magnitude as unsigned, so that INT64_MIN has one too.
    const std::uint64_t magnitude = value.unscaled < 0
                                        ? ~static_cast<std::uint64_t>(value.unscaled) + 1
                                        : static_cast<std::uint64_t>(value.unscaled);
    if (magnitude == 0)
        return out;
    const auto result = std::to_chars(out.d, out.d + sizeof out.d, magnitude);
    out.n = static_cast<int>(result.ptr - out.d);
    out.point = out.n - value.scale;
    out.stripTrailingZeros();
    return out;
}

void DecimalDigits::roundAt(int fractionDigits)
{
    roundKeeping(point + fractionDigits);
}

void DecimalDigits::roundSignificant(int count)
{
    roundKeeping(count);
}

void DecimalDigits::roundKeeping(int keep)
{
    if (keep >= n)
        return;
    if (keep < 0) { // everything kept lies beyond the first digit's rounding place
        n = 0;
        return;
    }
    const bool up = d[keep] >= '5';
    n = keep;
    if (up) {
        int i = n - 1;
        while (i >= 0 && d[i] == '9')
            --i;
        if (i < 0) { // 999.. carries into a new leading digit
            d[0] = '1';
            n = 1;
            ++point;
        } else {
            ++d[i];
            n = i + 1;
        }
    }
    stripTrailingZeros();
}

std::optional<Decimal> DecimalDigits::toDecimal(int scale) const
{
    if (isZero())
        return Decimal{0, scale};
    // The integer digits * 10^scale, with the digits ending at most at the last place.
    const int places = point + scale;
    if (places > 19)
        return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (int i = 0; i < places; ++i)
        magnitude = magnitude * 10 + static_cast<unsigned>(digitAt(i) - '0');
    const auto limit = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) +
                       (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(magnitude);
    return Decimal{
        negative ? static_cast<std::int64_t>(~bits + 1) : static_cast<std::int64_t>(bits), scale};
}

void DecimalDigits::stripTrailingZeros()
{
    while (n > 0 && d[n - 1] == '0')
        --n;
}

} // namespace ym::detail
