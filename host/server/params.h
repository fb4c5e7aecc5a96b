#pragma once

// Strict reading of a business method's parameter document: one root element whose
// attributes carry the parameters as text. Every reader takes the attribute's exact
// name and its caption, and throws MethodError(Status::BadParameter) with a text
// naming both when the attribute is missing or its value is unreadable or out of
// range.

#include <ymserver_export.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"

#include <pugixml.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ym::server {

// An attribute and what it means to the user ("D_WYRQ", "违约日期").
struct Field
{
    const char *attribute;
    const char *caption;
};

class YMSERVER_EXPORT ParamDocument final
{
public:
    explicit ParamDocument(std::string_view xml);
    ParamDocument(const ParamDocument &) = delete;
    ParamDocument &operator=(const ParamDocument &) = delete;

    bool has(const char *attribute) const;
    // The attribute's text, exactly as sent.
    std::string_view require(const Field &field) const;

private:
    pugi::xml_document m_document;
    pugi::xml_node m_root;
};

// "“value”" for a message, shortened to its first 40 characters.
std::string quoted(std::string_view value);
// "违约日期（D_WYRQ）"
std::string named(const Field &field);

// Valid UTF-8 of at most maxChars characters (code points); empty only when allowed.
std::string readText(const ParamDocument &params, const Field &field, int maxChars,
                     bool allowEmpty = true);
// A date in the form "yyyy-MM-dd".
DateTime readDate(const ParamDocument &params, const Field &field);
// Empty text for none, else as readDate.
std::optional<DateTime> readOptionalDate(const ParamDocument &params, const Field &field);
// An amount as the amount box writes it: digits with or without thousands
// separators, at most four decimals, 0 to 99999999999.9999; empty text is zero (an
// amount box left empty holds zero). The result has scale 4.
Decimal readAmount(const ParamDocument &params, const Field &field);
// A 32-bit integer in plain decimal digits with an optional leading "-".
std::int32_t readInteger(const ParamDocument &params, const Field &field);
// The same, empty text answering nullopt.
std::optional<std::int32_t> readOptionalInteger(const ParamDocument &params, const Field &field);
// An integer that must be one of `allowed`.
std::int32_t readChoice(const ParamDocument &params, const Field &field,
                        std::initializer_list<std::int32_t> allowed);

// Plain decimal integer text ("-12"), nullopt for anything else or beyond 32 bits.
std::optional<std::int32_t> parseInteger(std::string_view text);
// Exactly "yyyy-MM-dd" naming a day that exists.
std::optional<DateTime> parseIsoDate(std::string_view text);

} // namespace ym::server
