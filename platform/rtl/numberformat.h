#pragma once

// Numbers as text: display formats ("#,##0.0000", ",0.00;-,0.00"), the general
// number format and amount parsing. "." is always the decimal point and "," the
// thousands separator, whatever the machine's locale.

#include "platform/rtl/decimal.h"

#include <ymrt_export.h>

#include <optional>
#include <string>
#include <string_view>

namespace ym {

namespace detail {
struct DecimalDigits;
}

// A parsed display format. Up to three sections separated by ";" (positive;
// negative; zero); "0" shows a digit always, "#" only when significant; "." is the
// decimal point; a "," anywhere in a section turns thousands grouping on; any other
// character is copied as it stands, and text in single or double quotes too (without
// the quotes). Literal text before the first placeholder leads the number, any other
// literal text follows it. Values are rounded half away from zero at the last place
// shown. A value that rounds to zero is shown by the zero section when there is one,
// otherwise by the positive section without a minus sign. An empty negative section
// means the positive one with a leading "-". The empty format is the general
// number format (FloatToStr; for decimals, all their significant digits). There
// are no scientific formats: "E" is literal text.
//
// Doubles are formatted from their shortest decimal form that reads back as the
// same double (up to 17 significant digits), so 2.675 shows as "2.68" and 1.00005
// as "1.0001" at four places, as a user reading the number expects, and
// 1234567890123456 keeps all its digits. Doubles of magnitude 1E18 and beyond show
// in the general number format whatever the format says ("1E18").
//
// Parse once and reuse: the grid formats every visible amount on every paint.
class YMRT_EXPORT NumberFormat
{
public:
    NumberFormat() = default; // the empty format: the general number format
    static NumberFormat parse(std::string_view format);

    std::string format(double value) const;
    std::string format(const Decimal &value) const; // exact, no binary floating point
    // Append to `out` (no allocation once `out` has grown).
    void formatTo(std::string &out, double value) const;
    void formatTo(std::string &out, const Decimal &value) const;

    struct Section
    {
        std::string prefix; // literal text before the first digit placeholder
        std::string suffix; // literal text after the last digit placeholder
        int minInt = 0;     // "0"s before the point
        int minFrac = 0;    // "0"s after the point
        int maxFrac = 0;    // "0"s and "#"s after the point
        bool grouping = false;
        bool hasDigits = false; // any placeholder at all
        bool empty = true;      // no text at all between its ";"s
    };
    const Section &section(int index) const { return m_sections[index]; } // index 0..2
    int sectionCount() const { return m_count; }                          // 0 for the empty format

private:
    Section m_sections[3];
    int m_count = 0;

    int sectionFor(bool negative) const;
    // Writes digits already rounded for section `index`.
    void writeDigits(std::string &out, int index, const detail::DecimalDigits &digits) const;
};

YMRT_EXPORT std::string FormatFloat(std::string_view format, double value);
YMRT_EXPORT std::string FormatFloat(std::string_view format, const Decimal &value);

// General number format: at most 15 significant digits (the exact binary value
// rounded half away from zero once), no thousands separators,
// "." as the decimal point, no trailing zeros. Exponent form ("1.5E-7", "1E15",
// "-1.23456789012346E20") only when the magnitude, rounded to 15 digits, is below
// 1e-5 or at or above 1e15: fixed notation would then show more than 15 digits or
// a long run of leading zeros. NaN and infinities give "NAN", "INF" and "-INF".
YMRT_EXPORT std::string FloatToStr(double value);

// An amount typed or stored as text: optional sign, digits with or without
// thousands separators, optional fraction; surrounding blanks allowed. nullopt for
// anything else.
YMRT_EXPORT std::optional<Decimal> ParseAmount(std::string_view text);

} // namespace ym
