/*
 * Builds filter text for search boxes by doubling the quotes in the typed text and adding
 * wildcards around it, while the field name goes in verbatim.
 */
#include "platform/ado/searchcriteria.h"

#include "platform/collation/pinyininitials.h"

namespace ym::ado {

namespace {
std::string quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}
} // namespace

std::string nameSearchCriteria(std::string_view field, std::string_view typed)
{
    const std::string name(field);
    std::string criteria = "(" + name + " like '%" + quoted(typed) + "%')";
    if (collation::isInitialsText(typed))
        criteria += " or (" + name + " pinyin '" + std::string(typed) + "')";
    return criteria;
}

std::string codeSearchCriteria(std::string_view field, std::string_view typed)
{
    // Typed *12 gives '%*12%': the typed wildcard stays in place behind the added one, whereas 12
    // gives '12%'.
    const bool anywhere = typed.starts_with('%') || typed.starts_with('*');
    return std::string(field) + " like  '" + (anywhere ? "%" : "") + quoted(typed) + "%'";
}

} // namespace ym::ado
