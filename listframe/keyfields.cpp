/*
 * Brings a key field text to one separator and splits it into the names.
 */
#include "listframe/keyfields.h"

#include "platform/rtl/text.h"

#include <algorithm>

namespace ym::listframe {

KeyFieldSpec ParseKeyFields(std::string_view text)
{
    KeyFieldSpec spec;
    spec.text = ym::Trim(text);
    if (spec.text.empty())
        return spec;
    std::replace_if(
        spec.text.begin(), spec.text.end(), [](char c) { return c == ',' || c == '|'; }, ';');
    if (spec.text.front() == ';')
        spec.text.erase(0, 1);
    // The text "," is already empty after the erase above, and back() must not be called on an
    // empty string.
    if (!spec.text.empty() && spec.text.back() == ';')
        spec.text.pop_back();
    for (std::string &name : ym::SplitDelimited(spec.text, ';')) {
        if (!name.empty())
            spec.fields.push_back(std::move(name));
    }
    return spec;
}

} // namespace ym::listframe
