/*
 * Feeds short texts to the splitting, case, trimming and number-reading helpers and compares the
 * results with fixed expectations. The tables share one path: a case goes through
 * INSTANTIATE_TEST_SUITE_P into a TEST_P body, which fetches it with GetParam(), while PrintTo
 * writes it into failure reports. IntCase feeds two suites, ParseInt and StrToInt, whose tables
 * part ways on trailing blanks and hexadecimal digits. Case and blanks count as ASCII matters
 * throughout, so multi-byte characters pass through unchanged.
 */
#include "platform/rtl/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using Items = std::vector<std::string>;

struct SplitCase
{
    // Becomes the last part of the test's name, so gtest needs it unique within the suite and made
    // of letters, digits or underscores.
    const char *name;
    std::string text;
    char separator;
    // An empty list and a list holding one empty item are different results: the text "" expects
    // no items at all, while a quoted empty text still counts as an item.
    Items expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitDelimited : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitDelimited, Splits)
{
    EXPECT_EQ(ym::SplitDelimited(GetParam().text, GetParam().separator), GetParam().expected);
}

// A separator closes an item even when nothing stands before it, so the three separators in
// ";;a=1;" give four items, the last one empty. A blank also closes an item but adds no empty one:
// "  a ;  b  " gives just a and b. The control-character text is written as two literals because
// \x takes every hex digit that follows, so "\x01c" would be the single character 0x1C.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDelimited,
    testing::Values(SplitCase{"EmptyItemsAroundSeparators", ";;a=1;", ';', {"", "", "a=1", ""}},
                    SplitCase{"BlankEndsAnItem", "TITLE=A B", ';', {"TITLE=A", "B"}},
                    SplitCase{"Empty", "", ';', {}}, SplitCase{"AllBlank", " \t\r\n ", ';', {}},
                    SplitCase{"LoneSeparator", ";", ';', {"", ""}},
                    SplitCase{"TwoSeparatorsInARow", "a;;b", ';', {"a", "", "b"}},
                    SplitCase{"BlanksAroundItems", "  a ;  b  ", ';', {"a", "b"}},
                    SplitCase{"ControlCharacterEndsAnItem",
                              "a\tb\x01"
                              "c",
                              ';',
                              {"a", "b", "c"}},
                    SplitCase{"OtherSeparatorIsText", "a,b;c", ';', {"a,b", "c"}},
                    SplitCase{"CommaSeparator", "width=100,title=x", ',', {"width=100", "title=x"}},
                    SplitCase{"ColumnSpec",
                              "WIDTH=120;TITLE=市场代码;ALIGN=LEFT",
                              ';',
                              {"WIDTH=120", "TITLE=市场代码", "ALIGN=LEFT"}},
                    // Multi-byte characters never end an item, the ideographic space included.
                    SplitCase{"IdeographicSpace",
                              "TITLE=应付\u3000本息额;W=1",
                              ';',
                              {"TITLE=应付\u3000本息额", "W=1"}},
                    SplitCase{"Quoted", "\"a b;c\";d", ';', {"a b;c", "d"}},
                    SplitCase{"DoubledQuote", "\"say \"\"hi\"\"\"", ';', {"say \"hi\""}},
                    SplitCase{
                        "TextAfterClosingQuoteStartsAnItem", "\"ab\"cd;e", ';', {"ab", "cd", "e"}},
                    SplitCase{"QuotedEmpty", "\"\";x", ';', {"", "x"}},
                    SplitCase{"UnclosedQuoteRunsToTheEnd", "\"abc; d", ';', {"abc; d"}},
                    SplitCase{"QuoteInsideAnItemIsText", "a\"b;c", ';', {"a\"b", "c"}},
                    SplitCase{"KeyFields",
                              "VC_ISIN;L_SCLB;D_WYRQ;D_CXWY;L_CLBZ",
                              ';',
                              {"VC_ISIN", "L_SCLB", "D_WYRQ", "D_CXWY", "L_CLBZ"}}),
    [](const testing::TestParamInfo<SplitCase> &info) { return info.param.name; });

TEST(Text, UpperAsciiChangesOnlyAsciiLetters)
{
    EXPECT_EQ(ym::UpperAscii("width=100;title=日期;Align=center"),
              "WIDTH=100;TITLE=日期;ALIGN=CENTER");
    EXPECT_EQ(ym::UpperAscii("äöü ｗｉｄｔｈ"), "äöü ｗｉｄｔｈ"); // Latin-1 and full-width stay
    // These are the direct neighbours of the letter ranges: { follows z, @ stands before A, [
    // follows Z and ` stands before a. A range check that is off by one would change one of them.
    EXPECT_EQ(ym::UpperAscii("az{}@[`"), "AZ{}@[`");
    EXPECT_EQ(ym::LowerAscii("VC_ISIN 代码"), "vc_isin 代码");
}

TEST(Text, EqualsIgnoringCaseIsAsciiOnly)
{
    EXPECT_TRUE(ym::EqualsIgnoringCase("vc_isin", "VC_ISIN"));
    EXPECT_TRUE(ym::EqualsIgnoringCase("", ""));
    EXPECT_FALSE(ym::EqualsIgnoringCase("abc", "abd"));
    // A common beginning is not enough; the lengths must agree as well.
    EXPECT_FALSE(ym::EqualsIgnoringCase("abc", "ab"));
    EXPECT_FALSE(ym::EqualsIgnoringCase("ä", "Ä"));
    EXPECT_TRUE(ym::EqualsIgnoringCase("日期a", "日期A"));
}

TEST(Text, TrimDropsBlanksAndControlCharacters)
{
    EXPECT_EQ(ym::TrimView("  \t a b \r\n"), "a b");
    EXPECT_EQ(ym::Trim("   "), "");
    EXPECT_EQ(ym::Trim(""), "");
    EXPECT_EQ(ym::Trim("\u3000代码\u3000"), "\u3000代码\u3000"); // not ASCII blanks
}

struct IntCase
{
    const char *text;
    // Holds nullopt for a text that must be refused, which keeps a refusal apart from a text that
    // reads as zero.
    std::optional<std::int64_t> expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ParseInt : public testing::TestWithParam<IntCase>
{
};

TEST_P(ParseInt, Reads)
{
    EXPECT_EQ(ym::ParseInt(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// The whole text between the outer blanks must be the number, so "12abc" is refused and not read
// as 12. The smallest int64, -2^63, is accepted, while 2^63 is one above the largest and must be
// refused, not wrapped around.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseInt,
    testing::Values(IntCase{"42", 42}, IntCase{" -7 ", -7}, IntCase{"+5", 5}, IntCase{"007", 7},
                    IntCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                    IntCase{"9223372036854775808", std::nullopt}, IntCase{"", std::nullopt},
                    IntCase{"  ", std::nullopt}, IntCase{"abc", std::nullopt},
                    IntCase{"1.5", std::nullopt}, IntCase{"1 2", std::nullopt},
                    IntCase{"+-5", std::nullopt}, IntCase{"0x10", std::nullopt},
                    IntCase{"12abc", std::nullopt}, IntCase{"+", std::nullopt}));

// The runtime's whole numbers: hexadecimal behind "$" or "0x", blanks only before.
class StrToInt : public testing::TestWithParam<IntCase>
{
};

TEST_P(StrToInt, Reads)
{
    EXPECT_EQ(ym::StrToInt(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// The sign stands before the prefix: "-$10" is -(1 * 16) = -16, but "$-1" is refused. Hexadecimal
// digits are a magnitude and not a bit pattern, so $8000000000000000, which is 2^63, is out of
// range by itself and fits just with a minus sign before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToInt,
    testing::Values(
        IntCase{"42", 42}, IntCase{"  -7", -7}, IntCase{"+5", 5}, IntCase{"007", 7},
        IntCase{"$1A", 26}, IntCase{"0x1A", 26}, IntCase{"0X1a", 26}, IntCase{"-$10", -16},
        IntCase{"+0x10", 16}, IntCase{" $ff", 255},
        IntCase{"$7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
        IntCase{"-$8000000000000000", std::numeric_limits<std::int64_t>::min()},
        IntCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        IntCase{"9223372036854775808", std::nullopt}, IntCase{"$8000000000000000", std::nullopt},
        // Trailing blanks, empty digits, doubled signs or prefixes.
        IntCase{"12 ", std::nullopt}, IntCase{"$1A ", std::nullopt}, IntCase{"12\t", std::nullopt},
        IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"$", std::nullopt},
        IntCase{"0x", std::nullopt}, IntCase{"$-1", std::nullopt}, IntCase{"$0x1", std::nullopt},
        IntCase{"+-5", std::nullopt}, IntCase{"1A", std::nullopt}, IntCase{"$1G", std::nullopt},
        IntCase{"x1A", std::nullopt}, IntCase{"1.0", std::nullopt}, IntCase{"1 2", std::nullopt}));

struct FloatCase
{
    const char *text;
    std::optional<double> expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const FloatCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ParseFloat : public testing::TestWithParam<FloatCase>
{
};

TEST_P(ParseFloat, Reads)
{
    // Compares doubles exactly, so reading must arrive at the same double the compiler makes of
    // the literal in the table.
    EXPECT_EQ(ym::ParseFloat(GetParam().text), GetParam().expected)
        << '"' << GetParam().text << '"';
}

// A missing digit on one side of the point is fine, on both sides it is not. 1e400 lies beyond the
// largest double, about 1.8e308, and is refused instead of becoming infinity. The words inf and
// nan and hexadecimal floats are refused too, although the C library's strtod reads them.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFloat,
    testing::Values(FloatCase{"1.5", 1.5}, FloatCase{" -2.5e3 ", -2500}, FloatCase{".5", 0.5},
                    FloatCase{"-.5", -0.5}, FloatCase{"+.5", 0.5}, FloatCase{"5.", 5},
                    FloatCase{"1E-6", 1e-6}, FloatCase{"1.23456789012346E18", 1.23456789012346e18},
                    FloatCase{"1e400", std::nullopt}, FloatCase{"inf", std::nullopt},
                    FloatCase{"-inf", std::nullopt}, FloatCase{"nan", std::nullopt},
                    FloatCase{"0x1p3", std::nullopt}, FloatCase{"1,5", std::nullopt},
                    FloatCase{"", std::nullopt}, FloatCase{"-", std::nullopt},
                    FloatCase{"1.5x", std::nullopt}, FloatCase{"e5", std::nullopt}));

} // namespace
