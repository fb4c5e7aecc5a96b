#include "platform/rtl/decimal.h"

#include "platform/rtl/decimaldigits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ym {

namespace {

using Int128 = __int128;

constexpr Int128 kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr Int128 kInt64Max = std::numeric_limits<std::int64_t>::max();

// 10^n for the scales a Decimal may have; a hand-built Decimal with a scale outside
// 0..18 is a programming error, reported rather than read out of bounds.
std::int64_t pow10(int n)
{
    if (n < 0 || n > Decimal::kMaxScale)
        throw std::out_of_range("Decimal scale out of range: " + std::to_string(n));
    return detail::kPowersOf10[static_cast<std::size_t>(n)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The unscaled value at a larger scale; both scales are 0..18 so the product fits
// 128 bits.
Int128 widened(const Decimal &value, int scale)
{
    if (value.scale < 0)
        pow10(value.scale); // reports the bad scale
    return static_cast<Int128>(value.unscaled) * pow10(scale - value.scale);
}

} // namespace

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Integer part, with or without thousands separators: when there is one, the
    // first group has 1 to 3 digits and every later group exactly 3.
    Int128 magnitude = 0;
    int digits = 0;
    int groupDigits = 0;
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            magnitude = magnitude * 10 + (c - '0');
            ++digits;
            ++groupDigits;
            if (magnitude > kInt64Max + 1)
                return std::nullopt;
        } else if (c == ',') {
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3)
        return std::nullopt;
    int scale = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (++scale > kMaxScale)
                return std::nullopt;
            magnitude = magnitude * 10 + (text[i] - '0');
            ++digits;
            if (magnitude > kInt64Max + 1)
                return std::nullopt;
        }
    }
    if (i != text.size() || digits == 0)
        return std::nullopt;
    const Int128 value = negative ? -magnitude : magnitude;
    if (value > kInt64Max)
        return std::nullopt;
    return Decimal{static_cast<std::int64_t>(value), scale};
}

std::optional<Decimal> Decimal::fromDouble(double value, int scale)
{
    if (!std::isfinite(value) || scale < 0 || scale > kMaxScale)
        return std::nullopt;
    detail::DecimalDigits digits = detail::DecimalDigits::fromDouble(value);
    digits.roundAt(scale);
    return digits.toDecimal(scale);
}

std::string Decimal::toString() const
{
    const detail::DecimalDigits digits = detail::DecimalDigits::fromDecimal(*this);
    std::string out;
    if (digits.negative && !digits.isZero())
        out += '-';
    const int intDigits = digits.isZero() ? 0 : std::max(digits.point, 0);
    if (intDigits == 0)
        out += '0';
    for (int i = 0; i < intDigits; ++i)
        out += digits.digitAt(i);
    if (scale > 0) {
        out += '.';
        for (int i = 0; i < scale; ++i)
            out += digits.digitAt(digits.point + i);
    }
    return out;
}

double Decimal::toDouble() const
{
    // Both operands are exact below 2^53, so one division rounds correctly; larger
    // values go through the correctly rounded text reader.
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (unscaled > -kExact && unscaled < kExact)
        return static_cast<double>(unscaled) / static_cast<double>(pow10(scale));
    const std::string text = toString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<Decimal> Decimal::rescaled(int newScale) const
{
    if (newScale < 0 || newScale > kMaxScale)
        return std::nullopt;
    if (newScale >= scale) {
        const Int128 value = widened(*this, newScale);
        if (value < kInt64Min || value > kInt64Max)
            return std::nullopt;
        return Decimal{static_cast<std::int64_t>(value), newScale};
    }
    const std::int64_t divisor = pow10(scale - newScale);
    std::int64_t quotient = unscaled / divisor;
    const std::int64_t remainder = unscaled % divisor;
    // Half away from zero: compare twice the remainder's magnitude with the divisor
    // (in 128 bits, as twice the remainder may not fit 64).
    const Int128 twice = 2 * static_cast<Int128>(remainder < 0 ? -Int128(remainder) : remainder);
    if (twice >= divisor)
        quotient += unscaled < 0 ? -1 : 1;
    return Decimal{quotient, newScale};
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    const int scale = std::max(a.scale, b.scale);
    return widened(a, scale) <=> widened(b, scale);
}

bool operator==(const Decimal &a, const Decimal &b)
{
    return (a <=> b) == 0;
}

} // namespace ym
