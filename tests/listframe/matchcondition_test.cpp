/*
 * Checks the matcher for a single condition against a table of operator codes, then the helper
 * that returns the keys of the pick-list entries a condition matches. The value is the operand and
 * the text is what it is tested on, so "greater" holds when the text is above the value: 1000.5
 * against 1000.
 */
#include "listframe/matchcondition.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace ym::listframe;

struct MatchCase
{
    const char *name;
    const char *value;
    const char *text;
    // With this set, dashes do not count: the text 20240105 equals the value 2024-01-05. An empty
    // date equals only another empty one in these cases.
    bool isDate;
    // Kept as text so that a code which is not a number can be tried. "x", the unlisted "42" and
    // the none code "99" all set no condition, so the match holds whatever the texts are.
    const char *code;
    bool holds;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatchConditionTest : public testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchConditionTest, Evaluates)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(MatchCondition(c.value, c.text, c.isDate, std::string_view(c.code)), c.holds);
}

// The operators treat an empty value differently: begins-with and contains fail on it, ends-with
// and not-contains hold. The value "x" against the text "5" fails too; it would hold if an
// unreadable number counted as zero.
INSTANTIATE_TEST_SUITE_P(
    Operators, MatchConditionTest,
    testing::Values(
        MatchCase{"equals", "abc", "abc", false, "0", true},
        MatchCase{"equals_is_case_sensitive", "abc", "ABC", false, "0", false},
        MatchCase{"equals_trims_both", " abc ", "abc  ", false, "0", true},
        MatchCase{"not_equals", "abc", "abd", false, "1", true},
        MatchCase{"not_equals_same", "abc", "abc", false, "1", false},
        MatchCase{"begins_with", "债券", "债券违约", false, "2", true},
        MatchCase{"begins_with_elsewhere", "违约", "债券违约", false, "2", false},
        MatchCase{"begins_with_empty_value", "", "abc", false, "2", false},
        MatchCase{"ends_with", "违约", "债券违约", false, "3", true},
        MatchCase{"ends_with_other", "债券", "债券违约", false, "3", false},
        MatchCase{"ends_with_longer_value", "xabc", "abc", false, "3", false},
        MatchCase{"ends_with_empty_value", "", "abc", false, "3", true},
        MatchCase{"contains", "违约", "发债人违约原因", false, "4", true},
        MatchCase{"contains_missing", "担保", "发债人违约原因", false, "4", false},
        MatchCase{"contains_empty_value", "", "abc", false, "4", false},
        MatchCase{"not_contains", "担保", "违约", false, "5", true},
        MatchCase{"not_contains_empty_value", "", "abc", false, "5", true},
        MatchCase{"greater", "1000", "1000.5", false, "6", true},
        MatchCase{"greater_equal_fails", "1000", "1000", false, "6", false},
        MatchCase{"greater_empty_text_fails", "1000", "", false, "6", false},
        MatchCase{"greater_text_not_number", "1000", "abc", false, "6", false},
        MatchCase{"greater_value_not_number", "x", "5", false, "6", false},
        MatchCase{"less", "1000", "-3", false, "7", true},
        MatchCase{"less_fails", "1000", "2000", false, "7", false},
        MatchCase{"none_code", "abc", "xyz", false, "99", true},
        MatchCase{"unreadable_code_is_none", "abc", "xyz", false, "x", true},
        MatchCase{"unknown_code", "abc", "xyz", false, "42", true},
        MatchCase{"date_equals_without_dashes", "2024-01-05", "20240105", true, "0", true},
        MatchCase{"date_greater_in_date_order", "2023-12-31", "2024-01-01", true, "6", true},
        MatchCase{"date_less", "2024-03-01", "2024-02-29", true, "7", true},
        MatchCase{"empty_date_equals_empty", "", "", true, "0", true},
        MatchCase{"empty_date_misses_date", "", "2024-01-01", true, "0", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Picks and keys are parallel lists: the text at a position is tested and the key at that position
// is returned. 未复核 contains 复核, so contains gives keys 0 and 1, while equals gives only key 1.
TEST(MatchingPickKeysTest, CollectsKeysOfMatchingTexts)
{
    const std::vector<std::string> picks{"未复核", "复核", "新增", "修改"};
    const std::vector<std::string> keys{"0", "1", "2", "3"};
    EXPECT_EQ(MatchingPickKeys(picks, keys, "复核", OpContains),
              (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(MatchingPickKeys(picks, keys, "复核", OpEquals), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(MatchingPickKeys(picks, keys, "删除", OpEquals).empty());
    // OpNone sets no condition, so the empty value does not matter and all four keys come back.
    EXPECT_EQ(MatchingPickKeys(picks, keys, "", OpNone).size(), 4u);
}

TEST(MatchingPickKeysTest, PicksWithoutKeysAreIgnored)
{
    // All three picks begin with "a", but the third has no key to return.
    EXPECT_EQ(MatchingPickKeys({"a", "ab", "abc"}, {"1", "2"}, "a", OpBeginsWith),
              (std::vector<std::string>{"1", "2"}));
}

} // namespace
