#pragma once

// An exact decimal: a 64-bit unscaled value and a scale of 0 to 18 digits, so that
// amounts go from text to text without binary floating point on the way.

#include <ymrt_export.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ym {

struct YMRT_EXPORT Decimal
{
    std::int64_t unscaled = 0; // value = unscaled / 10^scale
    int scale = 0;             // 0..18

    static constexpr int kMaxScale = 18;

    // "-123.45", "+7", "0.0001", "1,234,567.8" (thousands separators allowed only in
    // groups of three before the point), no exponent. nullopt for anything else or on
    // overflow. The scale is the number of digits after the point.
    static std::optional<Decimal> parse(std::string_view text);
    // Exact conversion from a double rounded half away from zero to the given scale;
    // nullopt when it does not fit.
    static std::optional<Decimal> fromDouble(double value, int scale);

    // Plain text with exactly `scale` digits after the point ("-0.5000" for scale 4).
    std::string toString() const;
    double toDouble() const;
    // The same value at another scale, rounding half away from zero when the scale
    // shrinks; nullopt on overflow.
    std::optional<Decimal> rescaled(int newScale) const;

    // Compare by value, whatever the scales.
    friend YMRT_EXPORT std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);
    friend YMRT_EXPORT bool operator==(const Decimal &a, const Decimal &b);
};

} // namespace ym
