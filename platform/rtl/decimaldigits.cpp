#include "platform/rtl/decimaldigits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ym::detail {

DecimalDigits DecimalDigits::fromDouble(double value)
{
    DecimalDigits out;
    out.negative = std::signbit(value);
    if (value == 0)
        return out;
    // Shortest round-trip form, always scientific: "d.ddddde+XX".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const char *p = buffer;
    const char *end = result.ptr;
    while (p < end && *p != 'e') {
        if (*p != '.')
            out.d[out.n++] = *p;
        ++p;
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    out.point = exponent + 1;
    out.stripTrailingZeros();
    out.roundSignificant(15);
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

void DecimalDigits::stripTrailingZeros()
{
    while (n > 0 && d[n - 1] == '0')
        --n;
}

} // namespace ym::detail
