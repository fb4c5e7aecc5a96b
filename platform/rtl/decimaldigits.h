#pragma once

// Internal to ymrt: a number as a string of significant decimal digits, the common
// ground of Decimal, the display formats and the general number format. Rounding
// works on these digits, so it is decimal rounding, never binary.

#include "platform/rtl/decimal.h"

#include <array>
#include <cstdint>
#include <optional>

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

    // The shortest decimal that reads back as the same double (at most 17
    // significant digits): the number a user typed or a program computed, so
    // 1.00005 is 1.00005, not 1.0000499999999999. Finite values only.
    static DecimalDigits fromDouble(double value);
    // The double's exact binary value rounded half away from zero to at most
    // `count` significant digits (1..36), in one step: rounding the shortest form
    // again would round twice. Finite values only.
    static DecimalDigits fromDoubleRounded(double value, int count);
    static DecimalDigits fromDecimal(const Decimal &value);

    // Round half away from zero to `fractionDigits` places after the point
    // (negative: to tens, hundreds, ...).
    void roundAt(int fractionDigits);
    // Round half away from zero to at most `count` significant digits.
    void roundSignificant(int count);

    // The digit of weight 10^(point-1-index), '0' outside the stored digits.
    char digitAt(int index) const { return index >= 0 && index < n ? d[index] : '0'; }

    // The value as a decimal of the given scale, from the digits ending at or before
    // its last place (round first); nullopt when it does not fit 64 bits.
    std::optional<Decimal> toDecimal(int scale) const;

private:
    // Reads to_chars' scientific form "d.ddde+XX", keeping the leading digits that fit.
    static DecimalDigits zero(double value); // keeps the sign of -0.0
    static DecimalDigits fromScientific(const char *begin, const char *end, bool negative);
    void roundKeeping(int keep);
    void stripTrailingZeros();
};

} // namespace ym::detail
