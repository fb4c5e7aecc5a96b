/*
 * Runs ParseKeyFields over a table of separator spellings and compares both halves of its result,
 * the normalised text and the list of field names. The two are checked apart because they can
 * differ: ";;A;;" loses one separator at each end and keeps the text ";A;", yet it yields the
 * single field A.
 */
#include "listframe/keyfields.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using ym::listframe::ParseKeyFields;

struct KeyFieldCase
{
    const char *name;
    const char *input;
    const char *stored;
    std::vector<std::string> fields;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const KeyFieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyFieldsTest : public testing::TestWithParam<KeyFieldCase>
{
};

TEST_P(KeyFieldsTest, NormalisesAndSplits)
{
    // Parsed once, so both expectations describe the same result. In "A B" the blank splits the
    // fields but stays in the text.
    const auto spec = ParseKeyFields(GetParam().input);
    EXPECT_EQ(spec.text, GetParam().stored);
    EXPECT_EQ(spec.fields, GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Separators, KeyFieldsTest,
    testing::Values(KeyFieldCase{"single", "VC_ISIN", "VC_ISIN", {"VC_ISIN"}},
                    KeyFieldCase{"commas",
                                 "VC_ISIN,L_SCLB,D_WYRQ,D_CXWY,L_CLBZ",
                                 "VC_ISIN;L_SCLB;D_WYRQ;D_CXWY;L_CLBZ",
                                 {"VC_ISIN", "L_SCLB", "D_WYRQ", "D_CXWY", "L_CLBZ"}},
                    KeyFieldCase{"comma_bar_semicolon", ",A|B;", "A;B", {"A", "B"}},
                    KeyFieldCase{"blanks_trimmed", "  A;B  ", "A;B", {"A", "B"}},
                    KeyFieldCase{"blank_splits", "A B", "A B", {"A", "B"}},
                    KeyFieldCase{"only_one_separator_dropped", ";;A;;", ";A;", {"A"}},
                    KeyFieldCase{"blank_text", "   ", "", {}},
                    KeyFieldCase{"empty_text", "", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
