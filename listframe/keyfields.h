#pragma once

// The key fields of a list: the field names whose values identify one record, given
// as one text ("VC_ISIN,L_SCLB,D_WYRQ" or "A|B" or "A;B").

#include <string>
#include <string_view>
#include <vector>

namespace ym::listframe {

struct KeyFieldSpec
{
    std::string text;                // the normalised text, names joined by ";"
    std::vector<std::string> fields; // the names in order
};

// Trims the text, accepts ",", "|" and ";" as separators (stored as ";"), drops one
// leading and one trailing separator and splits the rest. An empty (or blank) text
// gives an empty spec with no fields; the caller then keeps its previous names.
// Empty names (two separators in a row) are dropped: no field has an empty name, and
// keeping one would make every key read fail.
KeyFieldSpec ParseKeyFields(std::string_view text);

} // namespace ym::listframe
