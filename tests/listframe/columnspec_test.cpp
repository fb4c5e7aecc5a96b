/*
 * Checks how a column text is split into items and how item values are then read as booleans,
 * alignments and whole numbers. In the parse cases ParseColumnSpec turns the text into items,
 * describe flattens them into one string, and that string is compared with the expected one. The
 * value tests call SpecBool, SpecAlign and SpecInt directly, with texts in upper case as the
 * parser hands them out.
 */
#include "listframe/columnspec.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace ym::listframe;

std::string describe(const std::vector<ColumnSpecItem> &items)
{
    // Indexed by the numeric value of item.key, so the order must match the key enumeration; a key
    // beyond the seventh would read past the array.
    static const char *names[] = {"WIDTH",    "TITLE",     "ALIGN", "WORDWRAP",
                                  "CHECKBOX", "AUTOWIDTH", "INDEX"};
    std::string out;
    for (const ColumnSpecItem &item : items) {
        if (!out.empty())
            out += '|';
        out += names[static_cast<int>(item.key)];
        out += ':';
        out += item.value;
    }
    return out;
}

struct ParseCase
{
    const char *name;
    const char *spec;
    const char *items;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ColumnSpecParseTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ColumnSpecParseTest, Items)
{
    EXPECT_EQ(describe(ParseColumnSpec(GetParam().spec)), GetParam().items);
}

// Commas part items only when the text has no semicolon. In "title=New Name;width=7" the blank
// ends the title at NEW, and the leftover word yields no item. Repeated keys stay separate, in
// their order.
INSTANTIATE_TEST_SUITE_P(
    Language, ColumnSpecParseTest,
    testing::Values(
        ParseCase{"empty", "", ""},
        ParseCase{"typical", "width=120;title=市场代码;align=left",
                  "WIDTH:120|TITLE:市场代码|ALIGN:LEFT"},
        ParseCase{"keys_in_any_case", "WIDTH=1;Width=2;width=3", "WIDTH:1|WIDTH:2|WIDTH:3"},
        ParseCase{"values_upper_cased", "title=Code;width=abc", "TITLE:CODE|WIDTH:ABC"},
        ParseCase{"commas_without_semicolon", "width=100,title=日期", "WIDTH:100|TITLE:日期"},
        ParseCase{"commas_kept_with_semicolon", "title=a,b;width=5", "TITLE:A,B|WIDTH:5"},
        ParseCase{"blank_ends_item", "title=New Name;width=7", "TITLE:NEW|WIDTH:7"},
        ParseCase{"quoted_item_keeps_blanks", "\"title=New Name\";width=7",
                  "TITLE:NEW NAME|WIDTH:7"},
        ParseCase{"empty_value_ignored", "title=;width=9", "WIDTH:9"},
        ParseCase{"no_equals_ignored", "width;title=x", "TITLE:X"},
        ParseCase{"unknown_key_ignored", "colour=red;index=0", "INDEX:0"},
        ParseCase{"value_after_first_equals", "title=a=b", "TITLE:A=B"},
        ParseCase{"all_keys",
                  "alignment=right;wordwrap=1;checkbox=true;checkboxs=0;autowidth=false;index=2",
                  "ALIGN:RIGHT|WORDWRAP:1|CHECKBOX:TRUE|CHECKBOX:0|AUTOWIDTH:FALSE|INDEX:2"},
        ParseCase{"empty_items", ";;width=4;", "WIDTH:4"}),
    [](const auto &info) { return std::string(info.param.name); });

// An unknown word gives no value, which callers can tell apart from false.
TEST(ColumnSpecValuesTest, Booleans)
{
    EXPECT_EQ(SpecBool("TRUE"), true);
    EXPECT_EQ(SpecBool("FALSE"), false);
    EXPECT_EQ(SpecBool("1"), true);
    EXPECT_EQ(SpecBool("-2"), true);
    EXPECT_EQ(SpecBool("0"), false);
    EXPECT_EQ(SpecBool("YES"), std::nullopt);
}

// The word may stand anywhere in the text, and left wins over right when both occur.
TEST(ColumnSpecValuesTest, Alignment)
{
    EXPECT_EQ(SpecAlign("LEFTRIGHT"), SpecAlignment::Left);
    EXPECT_EQ(SpecAlign("TORIGHT"), SpecAlignment::Right);
    EXPECT_EQ(SpecAlign("CENTER"), SpecAlignment::Center);
    EXPECT_EQ(SpecAlign("MIDDLE"), std::nullopt);
}

TEST(ColumnSpecValuesTest, WholeNumbers)
{
    EXPECT_EQ(SpecInt("30"), 30);
    EXPECT_EQ(SpecInt("-1"), -1);
    EXPECT_EQ(SpecInt("ABC"), std::nullopt);
    EXPECT_EQ(SpecInt("1.5"), std::nullopt);
    // Too large for 32 bits: no value comes back, not a truncated one.
    EXPECT_EQ(SpecInt("99999999999"), std::nullopt);
    // Hexadecimal forms, as they stand in a column text that was upper-cased whole.
    EXPECT_EQ(SpecInt("$64"), 100);
    EXPECT_EQ(SpecInt("0X64"), 100);
}

} // namespace
