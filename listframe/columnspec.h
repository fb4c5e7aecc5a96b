#pragma once

// The column specification language: a short text such as
// "width=100;title=日期;align=center" that styles one grid column. Parsing is pure;
// applying the items to a grid column is the frame's (TBaseListFrame::ApplyColumnSpec).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ym::listframe {

enum class ColumnSpecKey { Width, Title, Alignment, WordWrap, CheckBox, AutoWidth, Index };

struct ColumnSpecItem
{
    ColumnSpecKey key;
    std::string value; // upper-cased (ASCII letters only) and trimmed, never empty
};

// The recognised items in the order they appear; a later item for the same key wins
// when they are applied in order. The separator is ";" when the text holds one, else
// ","; the whole text is upper-cased before it is split, so keys match in any case
// and values (titles too) come out upper-cased. Items without "=", with an empty value
// or with an unknown key are dropped.
std::vector<ColumnSpecItem> ParseColumnSpec(std::string_view spec);

enum class SpecAlignment { Left, Right, Center };

// Value readers; nullopt means "keep the current setting".
// A whole number (blanks around it allowed).
std::optional<int> SpecInt(std::string_view value);
// A number (non-zero is true) or TRUE / FALSE.
std::optional<bool> SpecBool(std::string_view value);
// LEFT, else RIGHT, else CENTER, tested in that order as substrings.
std::optional<SpecAlignment> SpecAlign(std::string_view value);

} // namespace ym::listframe
