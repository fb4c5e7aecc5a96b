#pragma once

// Internal to ymrt: a number as a string of significant decimal digits, the common
// ground of Decimal, the display formats and the general number format. Rounding
// works on these digits, so it is decimal rounding, never binary.

#include "platform/rtl/decimal.h"

#include <array>
#include <cstdint>

namespace ym::detail {

// 10^0 .. 10^18: every scale a Decimal may have, and every power of ten an int64 holds.
inline constexpr std::array<std::int64_t, Decimal::kMaxScale + 1> kPowersOf10 = [] {
    std::array<std::int64_t, Decimal::kMaxScale + 1> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

struct DecimalDigits
{
    // value = 0.d[0]d[1]...d[n-1] x 10^point, digits '0'..'9', no leading or
    // trailing zeros; n == 0 is zero (point is then meaningless).
    char d[40];
    int n = 0;
    int point = 0;
    bool negative = false;

    bool isZero() const { return n == 0; }

    // The double as a user means it: the shortest decimal that reads back as the
    // same double, rounded half away from zero to 15 significant digits, the
    // precision a double carries reliably. So 1.00005 is 1.00005, not
    // 1.0000499999999999, and 0.1 + 0.2 is 0.3. Finite values only.
    static DecimalDigits fromDouble(double value);
    static DecimalDigits fromDecimal(const Decimal &value);

    // Round half away from zero to `fractionDigits` places after the point
    // (negative: to tens, hundreds, ...).
    void roundAt(int fractionDigits);
    // Round half away from zero to at most `count` significant digits.
    void roundSignificant(int count);

    // The digit of weight 10^(point-1-index), '0' outside the stored digits.
    char digitAt(int index) const { return index >= 0 && index < n ? d[index] : '0'; }

private:
    void roundKeeping(int keep);
    void stripTrailingZeros();
};

} // namespace ym::detail
