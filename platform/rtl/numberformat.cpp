#include "platform/rtl/numberformat.h"

#include "platform/rtl/decimaldigits.h"
#include "platform/rtl/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace ym {

namespace {

using detail::DecimalDigits;

NumberFormat::Section parseSection(std::string_view text)
{
    NumberFormat::Section section;
    section.empty = text.empty();
    bool afterPoint = false;
    std::string *literal = &section.prefix;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '0':
        case '#':
            section.hasDigits = true;
            literal = &section.suffix;
            if (afterPoint) {
                ++section.maxFrac;
                if (c == '0')
                    section.minFrac = section.maxFrac;
            } else if (c == '0') {
                ++section.minInt;
            }
            break;
        case '.':
            // Only the first point counts; further ones are dropped.
            if (!afterPoint) {
                afterPoint = true;
                literal = &section.suffix;
            }
            break;
        case ',':
            section.grouping = true;
            break;
        case '"':
        case '\'': {
            const std::size_t close = text.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            literal->append(text.substr(i + 1, end - i - 1));
            i = end;
            break;
        }
        default:
            *literal += c;
            break;
        }
    }
    return section;
}

void appendGeneral(std::string &out, const DecimalDigits &digits, bool exponentAllowed)
{
    if (digits.isZero()) {
        out += '0';
        return;
    }
    if (digits.negative)
        out += '-';
    if (exponentAllowed && (digits.point > 15 || digits.point < -4)) {
        out += digits.d[0];
        if (digits.n > 1) {
            out += '.';
            out.append(digits.d + 1, digits.n - 1);
        }
        out += 'E';
        const int exponent = digits.point - 1;
        out += std::to_string(exponent);
        return;
    }
    if (digits.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-digits.point), '0');
        out.append(digits.d, digits.n);
        return;
    }
    for (int i = 0; i < digits.point; ++i)
        out += digits.digitAt(i);
    if (digits.n > digits.point) {
        out += '.';
        out.append(digits.d + digits.point, digits.n - digits.point);
    }
}

// The general number format's digits: 15 significant ones, rounded once from the
// exact value.
DecimalDigits generalDigits(double value)
{
    return DecimalDigits::fromDoubleRounded(value, 15);
}

// Magnitudes from which a display format gives way to the general number format.
constexpr double kGeneralFrom = 1e18;

bool appendNonFinite(std::string &out, double value)
{
    if (std::isnan(value))
        out += "NAN";
    else if (std::isinf(value))
        out += value < 0 ? "-INF" : "INF";
    else
        return false;
    return true;
}

} // namespace

NumberFormat NumberFormat::parse(std::string_view format)
{
    NumberFormat result;
    if (format.empty())
        return result;
    std::size_t start = 0;
    // Quoted text may hold a ";" that does not end a section.
    char quote = 0;
    for (std::size_t i = 0; i <= format.size() && result.m_count < 3; ++i) {
        if (i < format.size() && quote) {
            if (format[i] == quote)
                quote = 0;
            continue;
        }
        if (i < format.size() && (format[i] == '"' || format[i] == '\'')) {
            quote = format[i];
            continue;
        }
        if (i == format.size() || format[i] == ';') {
            result.m_sections[result.m_count++] = parseSection(format.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

namespace {

// The powers of ten as doubles (every one up to 10^22 is exact), for the multiplication.
constexpr auto kExactPowers = [] {
    std::array<double, detail::kPowersOf10.size()> powers{};
    for (std::size_t i = 0; i < powers.size(); ++i)
        powers[i] = static_cast<double>(detail::kPowersOf10[i]);
    return powers;
}();

// |value| * 10^places rounded to a whole number, straight from one multiplication
// when that gives the same answer as DecimalDigits::fromDouble followed by roundAt.
// q must be below 1e15, so that its whole part and fraction are exact, and clearly
// away from a rounding tie: the shortest decimal form and the product each lie
// within a binary unit or so of the exact value times 10^places, far less than the
// q * 6e-15 kept clear. Near a tie the caller takes the exact way.
std::optional<std::uint64_t> fastScaled(double magnitude, int places)
{
    // emitScaled divides by 10^places, which must fit in 64 bits.
    if (places >= static_cast<int>(detail::kPowersOf10.size()))
        return std::nullopt;
    const double q = magnitude * kExactPowers[static_cast<std::size_t>(places)];
    if (!(q < 1e15))
        return std::nullopt;
    const double whole = std::floor(q);
    const double fraction = q - whole; // exact below 2^52
    if (std::fabs(fraction - 0.5) <= q * 6e-15 + 1e-300)
        return std::nullopt;
    return static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

// "000" to "999", for writing three digits at a time.
struct ThreeDigits
{
    char digits[1000][3];
    constexpr ThreeDigits()
        : digits()
    {
        for (int i = 0; i < 1000; ++i) {
            digits[i][0] = static_cast<char>('0' + i / 100);
            digits[i][1] = static_cast<char>('0' + i / 10 % 10);
            digits[i][2] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr ThreeDigits kThreeDigits;

// The number scaled / 10^places in a section with at most one "0" before the
// point, written right to left into a small buffer: the grid's hot path.
void emitScaled(std::string &out, const NumberFormat::Section &section, bool minus,
                std::uint64_t scaled, int places)
{
    char buffer[48];
    char *const end = buffer + sizeof buffer;
    char *p = end;
    const auto power =
        static_cast<std::uint64_t>(detail::kPowersOf10[static_cast<std::size_t>(places)]);
    std::uint64_t whole = scaled / power;
    std::uint64_t fraction = scaled % power;
    // Fraction digits beyond minFrac are shown only up to the last non-zero one.
    int fracDigits = places;
    while (fracDigits > section.minFrac && fraction % 10 == 0) {
        fraction /= 10;
        --fracDigits;
    }
    if (fracDigits > 0) {
        int left = fracDigits;
        for (; left >= 3; left -= 3) {
            const char *three = kThreeDigits.digits[fraction % 1000];
            p -= 3;
            p[0] = three[0];
            p[1] = three[1];
            p[2] = three[2];
            fraction /= 1000;
        }
        for (; left > 0; --left) {
            *--p = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    if (whole > 0 || section.minInt > 0) {
        while (whole >= 1000) {
            const char *three = kThreeDigits.digits[whole % 1000];
            p -= 3;
            p[0] = three[0];
            p[1] = three[1];
            p[2] = three[2];
            if (section.grouping)
                *--p = ',';
            whole /= 1000;
        }
        do {
            *--p = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole);
    }
    if (section.prefix.empty()) {
        if (minus)
            *--p = '-';
    } else {
        if (minus)
            out += '-';
        out += section.prefix;
    }
    out.append(p, end);
    if (!section.suffix.empty())
        out += section.suffix;
}

} // namespace

int NumberFormat::sectionFor(bool negative) const
{
    return negative && m_count >= 2 && !m_sections[1].empty ? 1 : 0;
}

void NumberFormat::writeDigits(std::string &out, int index, const DecimalDigits &digits) const
{
    bool minus = digits.negative && index == 0;
    if (digits.isZero()) {
        minus = false;
        index = m_count >= 3 && !m_sections[2].empty ? 2 : 0;
    }
    const Section &section = m_sections[index];
    if (!section.hasDigits) {
        if (minus)
            out += '-';
        out += section.prefix;
        out += section.suffix;
        return;
    }
    const int significant = digits.isZero() ? 0 : std::max(digits.point, 0);
    const int intDigits = std::max(significant, section.minInt);
    const int leadingZeros = intDigits - significant;
    const int separators = section.grouping && intDigits > 0 ? (intDigits - 1) / 3 : 0;
    // Fraction: the digits up to the last non-zero one, within minFrac..maxFrac.
    const int shown = digits.isZero() ? 0 : digits.n - digits.point;
    const int fracDigits = std::clamp(shown, section.minFrac, section.maxFrac);

    // Size the text once and write it in place: this runs for every amount painted.
    const std::size_t length =
        (minus ? 1 : 0) + section.prefix.size() + static_cast<std::size_t>(intDigits + separators) +
        (fracDigits > 0 ? 1 + static_cast<std::size_t>(fracDigits) : 0) + section.suffix.size();
    const std::size_t start = out.size();
    out.resize(start + length);
    char *p = out.data() + start;
    if (minus)
        *p++ = '-';
    p = std::copy(section.prefix.begin(), section.prefix.end(), p);
    for (int i = 0; i < intDigits; ++i) {
        if (separators && i > 0 && (intDigits - i) % 3 == 0)
            *p++ = ',';
        *p++ = i < leadingZeros ? '0' : digits.digitAt(i - leadingZeros);
    }
    if (fracDigits > 0) {
        *p++ = '.';
        for (int i = 0; i < fracDigits; ++i)
            *p++ = digits.digitAt(digits.point + i);
    }
    std::copy(section.suffix.begin(), section.suffix.end(), p);
}

void NumberFormat::formatTo(std::string &out, double value) const
{
    if (appendNonFinite(out, value))
        return;
    // From 1E18 on, 19 digits and more before the point, a fixed layout would show
    // more digits than a double carries: the general number format instead.
    if (m_count == 0 || std::fabs(value) >= kGeneralFrom) {
        appendGeneral(out, generalDigits(value), true);
        return;
    }
    const bool negative = value < 0;
    const int index = sectionFor(negative);
    const Section &section = m_sections[index];
    if (section.hasDigits && section.minInt <= 1) {
        const auto scaled = fastScaled(std::fabs(value), section.maxFrac);
        if (scaled && *scaled != 0) {
            emitScaled(out, section, negative && index == 0, *scaled, section.maxFrac);
            return;
        }
    }
    DecimalDigits digits = DecimalDigits::fromDouble(value);
    digits.roundAt(section.maxFrac);
    writeDigits(out, index, digits);
}

void NumberFormat::formatTo(std::string &out, const Decimal &value) const
{
    DecimalDigits digits = DecimalDigits::fromDecimal(value);
    if (m_count == 0) {
        appendGeneral(out, digits, false);
        return;
    }
    const int index = sectionFor(digits.negative);
    digits.roundAt(m_sections[index].maxFrac);
    writeDigits(out, index, digits);
}

std::string NumberFormat::format(double value) const
{
    std::string out;
    formatTo(out, value);
    return out;
}

std::string NumberFormat::format(const Decimal &value) const
{
    std::string out;
    formatTo(out, value);
    return out;
}

std::string FormatFloat(std::string_view format, double value)
{
    return NumberFormat::parse(format).format(value);
}

std::string FormatFloat(std::string_view format, const Decimal &value)
{
    return NumberFormat::parse(format).format(value);
}

std::string FloatToStr(double value)
{
    std::string out;
    if (!appendNonFinite(out, value))
        appendGeneral(out, generalDigits(value), true);
    return out;
}

std::optional<Decimal> ParseAmount(std::string_view text)
{
    return Decimal::parse(TrimView(text));
}

} // namespace ym
