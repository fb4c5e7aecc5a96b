/*
 * Converts and compares values that carry their type at run time. Each toX method switches on the
 * stored type and returns nullopt when there is no such reading; asInt, asDouble, asDecimal and
 * asDate call their toX and throw ConversionError instead. Doubles become decimals through one
 * helper that keeps 15 significant digits, which conversion and comparison share. Both equality
 * functions go through equal, which hands numbers to numbersEqual and calls itself for array
 * elements.
 */
#include "platform/rtl/variant.h"

#include "platform/rtl/decimaldigits.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ym {

namespace {

const char *typeName(Variant::Type type)
{
    switch (type) {
    case Variant::Type::Null:
        return "Null";
    case Variant::Type::Boolean:
        return "Boolean";
    case Variant::Type::Integer:
        return "Integer";
    case Variant::Type::Double:
        return "Double";
    case Variant::Type::Decimal:
        return "Decimal";
    case Variant::Type::Text:
        return "Text";
    case Variant::Type::Date:
        return "Date";
    case Variant::Type::Array:
        return "Array";
    }
    return "?";
}

// A double as the decimal it shows (FloatToStr's 15 significant digits), at the
// scale they need (at most 18 places). nullopt when it does not fit 64 bits.
std::optional<Decimal> decimalFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    detail::DecimalDigits digits = detail::DecimalDigits::fromDoubleRounded(value, 15);
    // 1234.5 has five digits and point 4, so scale 1. 1e20 would give -20 and is raised to 0,
    // after which toDecimal finds it too large. 1e-20 would need 20 places, is held to 18 and
    // rounds to zero.
    const int scale = std::clamp(digits.n - digits.point, 0, Decimal::kMaxScale);
    digits.roundAt(scale);
    return digits.toDecimal(scale);
}

// An integral double in the range of int64 (2^63 itself is out).
std::optional<std::int64_t> integralDouble(double value)
{
    // The range is tested before the cast, because casting a double outside int64 is undefined.
    // Both bounds are powers of two and so exact as doubles; the largest int64 is not.
    if (!std::isfinite(value) || std::trunc(value) != value || value < -0x1p63 || value >= 0x1p63)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> integralDecimal(const Decimal &value)
{
    // Comparing back with the original detects a lost fraction: 5.0000 equals 5 and passes, while
    // 5.5 equals no whole number.
    const auto whole = value.rescaled(0);
    if (!whole || *whole != value)
        return std::nullopt;
    return whole->unscaled;
}

// Numbers compare by value whatever their types; a double is taken as the decimal
// it shows, so 0.1 equals the decimal 0.1.
bool numbersEqual(const Variant &a, const Variant &b)
{
    using T = Variant::Type;
    // Two doubles compare exactly, not by their 15 digits: 0.1 + 0.2 differs from the double 0.3,
    // yet each equals the decimal 0.3. Equality across types is therefore not transitive. NaN
    // equals nothing, itself included.
    if (a.type() == T::Double && b.type() == T::Double)
        return a.real() == b.real();
    if (a.type() == T::Integer && b.type() == T::Integer)
        return a.integer() == b.integer();
    // The double is turned into an integer, not the reverse: 9007199254740993 as a double would
    // round to 9007199254740992 and match it falsely. A double with a fraction gives nullopt,
    // which equals no integer.
    if (a.type() == T::Integer && b.type() == T::Double)
        return integralDouble(b.real()) == a.integer();
    if (a.type() == T::Double && b.type() == T::Integer)
        return integralDouble(a.real()) == b.integer();
    // At least one side is a Decimal from here on.
    const auto x = a.toDecimal();
    const auto y = b.toDecimal();
    if (x && y)
        return *x == *y;
    return false; // one side is a double too large for a decimal, the other a decimal
}

bool equal(const Variant &a, const Variant &b, bool ignoringCase)
{
    using T = Variant::Type;
    if (a.isNumber() && b.isNumber())
        return numbersEqual(a, b);
    // Outside the three number types nothing is converted: the text "1" and the Boolean True both
    // differ from the integer 1.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case T::Null:
        return true;
    case T::Boolean:
        return a.boolean() == b.boolean();
    case T::Text:
        return ignoringCase ? EqualsIgnoringCase(a.text(), b.text()) : a.text() == b.text();
    case T::Date:
        return a.date() == b.date();
    case T::Array: {
        const VariantArray &x = a.array();
        const VariantArray &y = b.array();
        if (x.size() != y.size())
            return false;
        // Elements are compared in order by the same rules, so an integer 1 in one array matches a
        // double 1.0 in the other.
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!equal(x[i], y[i], ignoringCase))
                return false;
        }
        return true;
    }
    default:
        return false; // numbers are handled above
    }
}

[[noreturn]] void conversionFailed(const Variant &value, const char *target)
{
    std::string shown = value.toString();
    // Longer texts are cut to 57 bytes plus three dots, 60 in all, to keep the message short.
    if (shown.size() > 60)
        shown = shown.substr(0, 57) + "...";
    throw ConversionError(std::string("cannot convert ") + typeName(value.type()) + " value '" +
                          shown + "' to " + target);
}

} // namespace

bool Variant::isNumber() const
{
    const Type t = type();
    return t == Type::Integer || t == Type::Double || t == Type::Decimal;
}

const VariantArray &Variant::array() const
{
    // Static because the method returns a reference: callers can loop over a variant of another
    // type, or one with a null pointer, and find no elements.
    static const VariantArray kEmpty;
    const auto *shared = std::get_if<std::shared_ptr<const VariantArray>>(&m_value);
    return shared && *shared ? **shared : kEmpty;
}

std::string Variant::toString() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Boolean:
        return boolean() ? "True" : "False";
    case Type::Integer:
        return std::to_string(integer());
    case Type::Double:
        return FloatToStr(real());
    case Type::Decimal:
        return decimal().toString();
    case Type::Text:
        return text();
    case Type::Date:
        return hasTimeOfDay(date()) ? formatDateTimeIso(date()) : formatDate(date());
    case Type::Array: {
        std::string out;
        // A flag rather than a test for empty output, because a Null element adds no text: Null
        // followed by 1 must give ",1". Nested arrays are joined the same way, without brackets.
        bool first = true;
        for (const Variant &element : array()) {
            if (!first)
                out += ',';
            first = false;
            out += element.toString();
        }
        return out;
    }
    }
    return {};
}

std::optional<std::int64_t> Variant::toInt() const
{
    switch (type()) {
    case Type::Boolean:
        return boolean() ? 1 : 0;
    case Type::Integer:
        return integer();
    case Type::Double:
        // A fraction gives nullopt here, not a rounded integer; likewise for decimals, and for
        // dates with a part of a day.
        return integralDouble(real());
    case Type::Decimal:
        return integralDecimal(decimal());
    case Type::Date:
        return integralDouble(date().days);
    case Type::Text: {
        // StrToInt comes first for the "$" and "0x" forms. It refuses trailing blanks, so "12 " is
        // read by ParseAmount below.
        if (const auto value = StrToInt(text()))
            return value;
        // "1,234" and "5.0000" are whole numbers too.
        const auto amount = ParseAmount(text());
        return amount ? integralDecimal(*amount) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> Variant::toDouble() const
{
    switch (type()) {
    case Type::Boolean:
        return boolean() ? 1.0 : 0.0;
    case Type::Integer:
        // Integers beyond 2^53 may be rounded to a neighbouring double.
        return static_cast<double>(integer());
    case Type::Double:
        return real();
    case Type::Decimal:
        return decimal().toDouble();
    case Type::Date:
        return date().days;
    case Type::Text: {
        // ParseFloat stops at a thousands separator, so "1,234.5" is left to ParseAmount.
        if (const auto value = ParseFloat(text()))
            return value;
        const auto amount = ParseAmount(text());
        return amount ? std::optional<double>(amount->toDouble()) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> Variant::toDecimal() const
{
    switch (type()) {
    case Type::Boolean:
        return Decimal{boolean() ? 1 : 0, 0};
    case Type::Integer:
        return Decimal{integer(), 0};
    case Type::Double:
        return decimalFromDouble(real());
    case Type::Decimal:
        return decimal();
    case Type::Date:
        return decimalFromDouble(date().days);
    case Type::Text: {
        if (const auto amount = ParseAmount(text()))
            return amount;
        // Exponent forms ("1.5E-7") come from the general number format.
        const auto value = ParseFloat(text());
        return value ? decimalFromDouble(*value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<DateTime> Variant::toDate() const
{
    std::optional<DateTime> result;
    switch (type()) {
    case Type::Date:
        result = date();
        break;
    case Type::Integer:
    case Type::Double:
    case Type::Decimal:
        if (const auto days = toDouble())
            result = DateTime{*days};
        break;
    case Type::Text:
        result = parseDateTime(text());
        break;
    default:
        break;
    }
    // One check for all sources, so even a stored Date outside the valid range yields nullopt.
    if (result && !isValidDateTime(*result))
        return std::nullopt;
    return result;
}

std::optional<bool> Variant::toBool() const
{
    switch (type()) {
    case Type::Boolean:
        return boolean();
    case Type::Integer:
    case Type::Double:
    case Type::Decimal:
        return toDouble().value_or(0) != 0;
    case Type::Text: {
        if (EqualsIgnoringCase(TrimView(text()), "TRUE"))
            return true;
        if (EqualsIgnoringCase(TrimView(text()), "FALSE"))
            return false;
        // Numeric text is read by ParseFloat alone: "0.0" is false and "2" true, but "1,234" gives
        // nullopt.
        const auto number = ParseFloat(text());
        return number ? std::optional<bool>(*number != 0) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::int64_t Variant::asInt() const
{
    if (const auto value = toInt())
        return *value;
    // Does not return, so no value is needed after it. Null ends here too, since toInt has no
    // reading for it.
    conversionFailed(*this, "an integer");
}

double Variant::asDouble() const
{
    if (const auto value = toDouble())
        return *value;
    conversionFailed(*this, "a floating-point number");
}

Decimal Variant::asDecimal() const
{
    if (const auto value = toDecimal())
        return *value;
    conversionFailed(*this, "a decimal");
}

DateTime Variant::asDate() const
{
    if (const auto value = toDate())
        return *value;
    conversionFailed(*this, "a date");
}

bool operator==(const Variant &a, const Variant &b)
{
    return equal(a, b, false);
}

// Ignores case for ASCII letters only, also in texts inside arrays.
bool Variant::equalsIgnoringCase(const Variant &a, const Variant &b)
{
    return equal(a, b, true);
}

} // namespace ym
