#pragma once

// The runtime's dynamic value: what a record-set field, a key of a record and a
// parameter of a host routine hold. Value semantics; arrays share their elements
// immutably, so copying a key is cheap.

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"

#include <ymrt_export.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ym {

class Variant;
using VariantArray = std::vector<Variant>;

// Raised by the as...() conversions when a value does not convert.
class YMRT_EXPORT ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class YMRT_EXPORT Variant
{
public:
    enum class Type { Null, Boolean, Integer, Double, Decimal, Text, Date, Array };

    Variant() = default; // Null
    Variant(bool v)
        : m_value(v)
    {}
    template<std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Variant(T v)
        : m_value(static_cast<std::int64_t>(v))
    {}
    Variant(double v)
        : m_value(v)
    {}
    Variant(ym::Decimal v)
        : m_value(v)
    {}
    Variant(ym::DateTime v)
        : m_value(v)
    {}
    Variant(std::string v)
        : m_value(std::move(v))
    {}
    Variant(std::string_view v)
        : m_value(std::string(v))
    {}
    Variant(const char *v)
        : m_value(std::string(v))
    {}
    Variant(VariantArray v)
        : m_value(std::make_shared<const VariantArray>(std::move(v)))
    {}

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isArray() const { return type() == Type::Array; }
    bool isNumber() const; // Integer, Double or Decimal

    // Direct access; the caller has checked type(). Wrong type throws std::bad_variant_access.
    bool boolean() const { return std::get<bool>(m_value); }
    std::int64_t integer() const { return std::get<std::int64_t>(m_value); }
    double real() const { return std::get<double>(m_value); }
    const ym::Decimal &decimal() const { return std::get<ym::Decimal>(m_value); }
    const std::string &text() const { return std::get<std::string>(m_value); }
    ym::DateTime date() const { return std::get<ym::DateTime>(m_value); }
    const VariantArray &array() const; // empty array for a non-array

    // Text form: Null gives "", booleans "True"/"False", doubles in the general number
    // format (FloatToStr), decimals with all their scale digits, dates "yyyy-MM-dd"
    // (with "Thh:mm:ss" when they carry a time of day), arrays their elements
    // joined by ",".
    std::string toString() const;

    // Conversions answering std::nullopt when the value does not convert (Null, an
    // unreadable text, a fraction for toInt, an out-of-range value, an array).
    std::optional<std::int64_t> toInt() const;
    std::optional<double> toDouble() const;
    std::optional<ym::Decimal> toDecimal() const;
    std::optional<ym::DateTime> toDate() const; // dates, numbers as day counts, date texts
    std::optional<bool> toBool() const;

    // The same conversions raising ConversionError with a message naming the value.
    std::int64_t asInt() const;
    double asDouble() const;
    ym::Decimal asDecimal() const;
    ym::DateTime asDate() const;

    // Key-list equality: Null equals Null; numbers compare by value across Integer,
    // Double and Decimal; texts exactly; dates by day count; arrays element by element.
    friend YMRT_EXPORT bool operator==(const Variant &a, const Variant &b);
    // The same with texts compared ignoring ASCII letter case, for locating.
    static bool equalsIgnoringCase(const Variant &a, const Variant &b);

private:
    std::variant<std::monostate, bool, std::int64_t, double, ym::Decimal, std::string, ym::DateTime,
                 std::shared_ptr<const VariantArray>>
        m_value;
};

} // namespace ym
