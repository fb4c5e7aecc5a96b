/*
 * Turns column specification text into key and value items and converts single values on request.
 * ParseColumnSpec folds case once for the whole text, so keyOf and SpecAlign need only upper-case
 * literals. The value readers share no state, and each reports unusable text as nullopt, which
 * leaves the choice of a default to the caller.
 */
#include "listframe/columnspec.h"

#include "platform/rtl/text.h"

#include <limits>

namespace ym::listframe {

namespace {

// Compares the whole name, so a blank before "=" makes a key unknown. Two spellings each map to
// Alignment and CheckBox.
std::optional<ColumnSpecKey> keyOf(std::string_view key)
{
    struct Entry
    {
        std::string_view name;
        ColumnSpecKey key;
    };
    static constexpr Entry keys[] = {
        {"WIDTH", ColumnSpecKey::Width},         {"TITLE", ColumnSpecKey::Title},
        {"ALIGNMENT", ColumnSpecKey::Alignment}, {"ALIGN", ColumnSpecKey::Alignment},
        {"WORDWRAP", ColumnSpecKey::WordWrap},   {"CHECKBOX", ColumnSpecKey::CheckBox},
        {"CHECKBOXS", ColumnSpecKey::CheckBox},  {"AUTOWIDTH", ColumnSpecKey::AutoWidth},
        {"INDEX", ColumnSpecKey::Index},
    };
    for (const Entry &entry : keys) {
        if (entry.name == key)
            return entry.key;
    }
    return std::nullopt;
}

} // namespace

std::vector<ColumnSpecItem> ParseColumnSpec(std::string_view spec)
{
    std::vector<ColumnSpecItem> items;
    if (spec.empty())
        return items;
    // One ";" anywhere turns commas into plain text: "title=A,B;width=60" keeps "A,B" as the
    // title.
    const char separator = spec.find(';') != std::string_view::npos ? ';' : ',';
    for (const std::string &item : ym::SplitDelimited(ym::UpperAscii(spec), separator)) {
        // Splits at the first "=", so "title=A=B" gives the value "A=B".
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value = ym::Trim(std::string_view(item).substr(eq + 1));
        if (value.empty())
            continue;
        if (const auto key = keyOf(std::string_view(item).substr(0, eq)))
            items.push_back({*key, std::move(value)});
    }
    return items;
}

std::optional<int> SpecInt(std::string_view value)
{
    const auto n = ym::StrToInt(value);
    // The range is checked before the cast, which could otherwise change the number.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<bool> SpecBool(std::string_view value)
{
    const std::string_view v = ym::TrimView(value);
    if (ym::EqualsIgnoringCase(v, "TRUE"))
        return true;
    if (ym::EqualsIgnoringCase(v, "FALSE"))
        return false;
    // Fractions count too: "0.5" is true, "0.0" false.
    if (const auto n = ym::ParseFloat(v))
        return *n != 0;
    return std::nullopt;
}

std::optional<SpecAlignment> SpecAlign(std::string_view value)
{
    if (value.find("LEFT") != std::string_view::npos)
        return SpecAlignment::Left;
    if (value.find("RIGHT") != std::string_view::npos)
        return SpecAlignment::Right;
    if (value.find("CENTER") != std::string_view::npos)
        return SpecAlignment::Center;
    return std::nullopt;
}

} // namespace ym::listframe
