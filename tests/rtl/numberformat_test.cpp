/*
 * Checks number formatting and amount parsing. FormatFloat is run over doubles and decimals with
 * format strings, NumberFormat as the parsed, reusable form of such a string, FloatToStr as the
 * general format, and ParseAmount for reading text back into a decimal. Two rounding rules meet
 * here: format strings round the shortest digits that identify a double, while the general format
 * rounds its exact binary value to 15 digits. Ties go away from zero in both.
 */
#include "platform/rtl/numberformat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// A format string, a value and the exact text expected; the suites below share this type and one
// test body.
struct FormatCase
{
    const char *format;
    double value;
    const char *expected;
};

// The shortest text that reads back as the same double.
std::string shortest(double value)
{
    // to_chars needs at most 24 characters for the shortest form and adds no terminator, so the
    // text is cut at the returned pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << '"' << c.format << "\" " << shortest(c.value);
}

class FormatFloatDouble : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatFloatDouble, Formats)
{
    const FormatCase &c = GetParam();
    // The message streams the value with the default six digits; the full value is in the
    // parameter that PrintTo writes.
    EXPECT_EQ(ym::FormatFloat(c.format, c.value), c.expected)
        << "format \"" << c.format << "\" value " << c.value;
}

// Rounding comes before sign and grouping. 999.99995 becomes 1000.0000 and so gains a comma, and
// -0.00004 becomes zero and loses its minus. 2.675 and 1.005 round up because their decimal digits
// are ties, although the stored doubles lie slightly below. Under a format with places 1e15 is
// written out in full, where the general format would use an exponent.
INSTANTIATE_TEST_SUITE_P(
    AmountFormats, FormatFloatDouble,
    testing::Values(
        // The grid's amount columns.
        FormatCase{"#,##0.0000", 0, "0.0000"},
        FormatCase{"#,##0.0000", 1234567.891, "1,234,567.8910"},
        FormatCase{"#,##0.0000", -1234.5, "-1,234.5000"}, FormatCase{"#,##0.0000", 123, "123.0000"},
        FormatCase{"#,##0.0000", 999, "999.0000"}, FormatCase{"#,##0.0000", 1000, "1,000.0000"},
        FormatCase{"#,##0.0000", 0.00005, "0.0001"}, FormatCase{"#,##0.0000", -0.00005, "-0.0001"},
        FormatCase{"#,##0.0000", -0.00004, "0.0000"}, FormatCase{"#,##0.0000", 1.00005, "1.0001"},
        FormatCase{"#,##0.0000", 999.99995, "1,000.0000"},
        FormatCase{"#,##0.0000", 99999999999.9999, "99,999,999,999.9999"},
        FormatCase{"#,##0.0000", 1e15, "1,000,000,000,000,000.0000"},
        FormatCase{"#,##0.0000", 0.1 + 0.2, "0.3000"},
        // The amount boxes: a negative section of its own.
        FormatCase{",0.0000;-,0.0000", 1234.5, "1,234.5000"},
        FormatCase{",0.0000;-,0.0000", -1234.5, "-1,234.5000"},
        FormatCase{",0.0000;-,0.0000", -0.00001, "0.0000"},
        FormatCase{",0.0000;-,0.0000", -0.0, "0.0000"}, FormatCase{",0.00;-,0.00", -0.004, "0.00"},
        FormatCase{",0.00;-,0.00", -0.005, "-0.01"},
        FormatCase{",0.00;-,0.00", 1234567, "1,234,567.00"},
        FormatCase{",0.00;-,0.00", 0.5, "0.50"}, FormatCase{"0.00", 1234.567, "1234.57"},
        FormatCase{"0.00", -1234.565, "-1234.57"}, FormatCase{"0.00", 2.675, "2.68"},
        FormatCase{"0.00", 1.005, "1.01"}, FormatCase{"0.00", -0.001, "0.00"},
        FormatCase{"0.00", 0.125, "0.13"}));

// Sections stand in the order positive, negative, zero, and the choice is made after rounding:
// 0.001 with two places is 0.00 and so prints "zero". A negative section of its own brings its own
// sign marks, so -1.5 gives "(1.50)" with no minus added.
INSTANTIATE_TEST_SUITE_P(
    Sections, FormatFloatDouble,
    testing::Values(FormatCase{"0.00;(0.00);zero", 1, "1.00"},
                    FormatCase{"0.00;(0.00);zero", -1.5, "(1.50)"},
                    FormatCase{"0.00;(0.00);zero", 0, "zero"},
                    // Anything that rounds to zero takes the zero section.
                    FormatCase{"0.00;(0.00);zero", 0.001, "zero"},
                    FormatCase{"0.00;(0.00);zero", -0.001, "zero"},
                    // An empty negative section: the positive one with a minus sign.
                    FormatCase{"0.00;;zero", -1.5, "-1.50"}, FormatCase{"0.00;;zero", 0, "zero"},
                    // An empty zero section: the positive one.
                    FormatCase{"0.00;-0.00;", 0, "0.00"},
                    // A ";" inside quotes does not end a section.
                    FormatCase{"0.0' ;'", 2, "2.0 ;"}));

// A 0 forces a digit and a # shows one just where the number has it: 0.25 under "#.##" is ".25",
// and 1 loses the decimal point along with its fraction. The minus sign goes before literal text,
// giving "-CNY 3.00". The percent sign is plain text and does not multiply: 12.5 stays 12.5%.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, FormatFloatDouble,
    testing::Values(FormatCase{"#.##", 1.5, "1.5"}, FormatCase{"#.##", 0.25, ".25"},
                    FormatCase{"#.##", 1, "1"}, FormatCase{"0.0#", 1, "1.0"},
                    FormatCase{"0.0#", 1.25, "1.25"}, FormatCase{"0.0#", 1.255, "1.26"},
                    FormatCase{"#,##0", 1234567.5, "1,234,568"}, FormatCase{"#,##0", -0.4, "0"},
                    FormatCase{"000", 5, "005"}, FormatCase{"0", 0.5, "1"},
                    FormatCase{"0", -0.5, "-1"},
                    // The comma may stand anywhere in the section.
                    FormatCase{"0.00,", 1234.5, "1,234.50"}, FormatCase{"0,", 999999, "999,999"},
                    // Literal text, bare or quoted.
                    FormatCase{"0.00 元", 1.5, "1.50 元"},
                    FormatCase{"'$'#,##0.00", 1234, "$1,234.00"},
                    FormatCase{"\"CNY \"0.00", -3, "-CNY 3.00"}, FormatCase{"0.0%", 12.5, "12.5%"},
                    // No format at all is the general number format.
                    FormatCase{"", 1.5, "1.5"}, FormatCase{"", 1e20, "1E20"}));

// Every digit of the shortest form that reads back counts, up to 17; from 1E18 on
// the general number format takes over whatever the format.
INSTANTIATE_TEST_SUITE_P(
    LongNumbers, FormatFloatDouble,
    testing::Values(FormatCase{"#,##0.0000", 1234567890123456, "1,234,567,890,123,456.0000"},
                    FormatCase{"#,##0.0000", 567350780963.8977, "567,350,780,963.8977"},
                    FormatCase{"#,##0.0000", -567350780963.8977, "-567,350,780,963.8977"},
                    FormatCase{"0.000000000000000000", 0.1 + 0.2, "0.300000000000000040"},
                    FormatCase{"#,##0.0000", 999999999999999872.0, "999,999,999,999,999,900.0000"},
                    FormatCase{"#,##0.0000", 1e18, "1E18"},
                    FormatCase{"#,##0.0000", -1e18, "-1E18"},
                    FormatCase{",0.00;(,0.00)", -1.5e18, "-1.5E18"}, FormatCase{"0", 1e20, "1E20"},
                    FormatCase{"#,##0", 1234567890123456789.0, "1.23456789012346E18"}));

// More places than the quick path's 64-bit powers of ten reach: the digits still come
// out exactly, whatever way is taken.
INSTANTIATE_TEST_SUITE_P(
    ManyPlaces, FormatFloatDouble,
    testing::Values(FormatCase{"0.000000000000000", 0.001, "0.001000000000000"},
                    FormatCase{"0.0000000000000000", 0.001, "0.0010000000000000"},
                    FormatCase{"0.000000000000000000", -0.001, "-0.001000000000000000"},
                    FormatCase{"0.0000000000000000000", 0.001, "0.0010000000000000000"},
                    FormatCase{"0.0000000000000000000000", 0.001, "0.0010000000000000000000"},
                    FormatCase{"0.0000000000000000", 1.5, "1.5000000000000000"},
                    FormatCase{"0.################", 0.25, "0.25"}));

// Values that are not finite bypass the format: no places, no grouping, just the word, with a
// minus for negative infinity.
TEST(FormatFloatDouble, NonFiniteValues)
{
    EXPECT_EQ(ym::FormatFloat("#,##0.0000", std::nan("")), "NAN");
    EXPECT_EQ(ym::FormatFloat("#,##0.0000", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(ym::FormatFloat("#,##0.0000", -std::numeric_limits<double>::infinity()), "-INF");
}

// The value is written as {unscaled, scale}, so {2675, 3} is 2.675.
struct DecimalFormatCase
{
    const char *format;
    ym::Decimal value;
    const char *expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const DecimalFormatCase &c, std::ostream *os)
{
    *os << '"' << c.format << "\" " << c.value.toString();
}

class FormatFloatDecimal : public testing::TestWithParam<DecimalFormatCase>
{
};

// The argument type selects the decimal overload. Going through a double would lose digits:
// {123456789012345678, 4} has 18 significant ones, more than a double can keep.
TEST_P(FormatFloatDecimal, FormatsExactly)
{
    const DecimalFormatCase &c = GetParam();
    EXPECT_EQ(ym::FormatFloat(c.format, c.value), c.expected)
        << "format \"" << c.format << "\" value " << c.value.toString();
}

// The rounding and section rules are those for doubles, applied here to exact digits. {-5, 5} is
// -0.00005, a true tie, and gives "-0.0001"; {-4, 5} gives an unsigned zero. {-4999, 6} is
// -0.004999 and falls just short of the tie that {-500, 5} hits. The smallest 64-bit value is
// included because its magnitude does not fit a signed 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Decimals, FormatFloatDecimal,
    testing::Values(
        // More digits than a double holds, kept exactly.
        DecimalFormatCase{"#,##0.0000", {123456789012345678, 4}, "12,345,678,901,234.5678"},
        DecimalFormatCase{"0.00", {1234567890123456789, 2}, "12345678901234567.89"},
        DecimalFormatCase{"#,##0.0000", {-5, 5}, "-0.0001"},
        DecimalFormatCase{"#,##0.0000", {-4, 5}, "0.0000"},
        DecimalFormatCase{",0.00;-,0.00", {-4999, 6}, "0.00"},
        DecimalFormatCase{",0.00;-,0.00", {-500, 5}, "-0.01"},
        DecimalFormatCase{"0.00;(0.00);zero", {-1, 3}, "zero"},
        DecimalFormatCase{"#,##0.0000", {std::numeric_limits<std::int64_t>::max(), 18}, "9.2234"},
        DecimalFormatCase{"#,##0.0000",
                          {std::numeric_limits<std::int64_t>::min(), 0},
                          "-9,223,372,036,854,775,808.0000"},
        DecimalFormatCase{"#,##0.00", {2675, 3}, "2.68"}, DecimalFormatCase{"0", {0, 18}, "0"},
        // The general format shows every significant digit of a decimal.
        DecimalFormatCase{"", {123456789012345678, 4}, "12345678901234.5678"},
        DecimalFormatCase{"", {-15000, 4}, "-1.5"}, DecimalFormatCase{"", {0, 4}, "0"}));

TEST(NumberFormat, ParsedOnceFormatsLikeFormatFloat)
{
    // Parsing once lets the same object format several values, doubles and decimals alike.
    const ym::NumberFormat format = ym::NumberFormat::parse(",0.0000;-,0.0000");
    ASSERT_EQ(format.sectionCount(), 2);
    EXPECT_TRUE(format.section(0).grouping);
    EXPECT_EQ(format.section(0).minFrac, 4);
    // The minus of the negative section is stored as literal prefix text. The formatter must not
    // add another, or -1234.5 would come out with two.
    EXPECT_EQ(format.section(1).prefix, "-");
    // formatTo appends and leaves what is already there; the leading "x=" would vanish if it
    // overwrote the string.
    std::string out = "x=";
    format.formatTo(out, -1234.5);
    out += ' ';
    format.formatTo(out, ym::Decimal{12345, 0});
    EXPECT_EQ(out, "x=-1,234.5000 12,345.0000");
    EXPECT_EQ(format.format(0.5), ym::FormatFloat(",0.0000;-,0.0000", 0.5));
}

// A double and its text in the general format.
struct GeneralCase
{
    double value;
    const char *expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const GeneralCase &c, std::ostream *os)
{
    *os << shortest(c.value);
}

class FloatToStr : public testing::TestWithParam<GeneralCase>
{
};

TEST_P(FloatToStr, GeneralFormat)
{
    // The fixture has the same name as the function under test, so the ym:: qualifier is needed to
    // reach the function.
    EXPECT_EQ(ym::FloatToStr(GetParam().value), GetParam().expected);
}

// At most 15 significant digits are kept and trailing zeros dropped, so 0.1 + 0.2 prints as 0.3.
// Fixed or exponent form is chosen after rounding: 999999999999999.9 is below 1e15 but rounds up
// to it and prints as 1E15. Negative zero prints without a sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStr,
    testing::Values(
        GeneralCase{0, "0"}, GeneralCase{-0.0, "0"}, GeneralCase{1.5, "1.5"}, GeneralCase{-2, "-2"},
        GeneralCase{12.50, "12.5"}, GeneralCase{100, "100"}, GeneralCase{0.1, "0.1"},
        GeneralCase{0.1 + 0.2, "0.3"}, GeneralCase{1.0 / 3, "0.333333333333333"},
        GeneralCase{2.0 / 3, "0.666666666666667"},
        GeneralCase{123456789012345.0, "123456789012345"},
        GeneralCase{999999999999999.0, "999999999999999"},
        // Exponent form from 1e15 up and below 1e-5.
        GeneralCase{1e15, "1E15"}, GeneralCase{999999999999999.9, "1E15"},
        GeneralCase{1234567890123456789.0, "1.23456789012346E18"}, GeneralCase{-1e300, "-1E300"},
        GeneralCase{0.00001, "0.00001"}, GeneralCase{0.0000123, "0.0000123"},
        GeneralCase{0.000001, "1E-6"}, GeneralCase{1.5e-7, "1.5E-7"},
        GeneralCase{-1.5e-7, "-1.5E-7"}, GeneralCase{9.9999999999999999e-6, "0.00001"},
        // 15 digits of the exact binary value, rounded once: the shortest forms
        // 91.07938051223755 and -48442377.15005875 would round up a second time.
        GeneralCase{91.07938051223754882, "91.0793805122375"},
        GeneralCase{-48442377.150058746, "-48442377.1500587"},
        GeneralCase{0.3000000000000000444, "0.3"}, GeneralCase{5e-324, "4.94065645841247E-324"},
        // Two digits past the 15th read "50": only the exact value tells which way.
        GeneralCase{479.5634076950065, "479.563407695007"}, // 479.56340769500650367...
        GeneralCase{637.2298017251145, "637.229801725114"}, // 637.22980172511449836...
        GeneralCase{123456789012344.5, "123456789012345"},  // a true tie: away from zero
        GeneralCase{-123456789012344.5, "-123456789012345"},
        GeneralCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
        GeneralCase{-std::numeric_limits<double>::infinity(), "-INF"}));

// An amount as typed and the decimal it should give; no value means the text must be refused.
struct AmountCase
{
    const char *text;
    std::optional<ym::Decimal> expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ParseAmount : public testing::TestWithParam<AmountCase>
{
};

TEST_P(ParseAmount, Reads)
{
    // As with FloatToStr, the qualifier picks the function rather than the fixture of the same
    // name.
    const auto result = ym::ParseAmount(GetParam().text);
    const auto &expected = GetParam().expected;
    // Stops the test when one side has a value and the other has none, so the dereferences below
    // have something to read.
    ASSERT_EQ(result.has_value(), expected.has_value()) << '"' << GetParam().text << '"';
    if (expected) {
        // The parts are compared, not the values, because the scale must record the places as
        // typed: "1234567.8900" gives 12345678900 at scale 4, trailing zeros included.
        EXPECT_EQ(result->unscaled, expected->unscaled) << GetParam().text;
        EXPECT_EQ(result->scale, expected->scale) << GetParam().text;
    }
}

// Commas are optional, but once used they must split the whole part into groups of three after a
// first group of one to three digits, and none may stand in the fraction. A digit is needed on at
// least one side of the point, so ".5" and "5." pass and "." does not. 9223372036854775808 is
// accepted with a minus and refused without, as the positive range ends one lower. Nineteen
// decimal places exceed the largest scale, 18.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseAmount,
    testing::Values(AmountCase{"1,234.5", ym::Decimal{12345, 1}},
                    AmountCase{"-1,234,567.8900", ym::Decimal{-12345678900, 4}},
                    AmountCase{"1234567.8900", ym::Decimal{12345678900, 4}},
                    AmountCase{" +7 ", ym::Decimal{7, 0}}, AmountCase{"0.0000", ym::Decimal{0, 4}},
                    AmountCase{".5", ym::Decimal{5, 1}}, AmountCase{"5.", ym::Decimal{5, 0}},
                    AmountCase{"999", ym::Decimal{999, 0}},
                    AmountCase{"9223372036854775807",
                               ym::Decimal{std::numeric_limits<std::int64_t>::max(), 0}},
                    AmountCase{"-9223372036854775808",
                               ym::Decimal{std::numeric_limits<std::int64_t>::min(), 0}},
                    AmountCase{"0.000000000000000001", ym::Decimal{1, 18}},
                    // Bad groups, bad characters, overflow.
                    AmountCase{"1,23", std::nullopt}, AmountCase{"12,345,67", std::nullopt},
                    AmountCase{",123", std::nullopt}, AmountCase{"1,,234", std::nullopt},
                    AmountCase{"1234,567", std::nullopt}, AmountCase{"1,234,", std::nullopt},
                    AmountCase{"1,234.567,8", std::nullopt}, AmountCase{"", std::nullopt},
                    AmountCase{"  ", std::nullopt}, AmountCase{"-", std::nullopt},
                    AmountCase{".", std::nullopt}, AmountCase{"1.2.3", std::nullopt},
                    AmountCase{"1e5", std::nullopt}, AmountCase{"abc", std::nullopt},
                    AmountCase{"1 234", std::nullopt}, AmountCase{"--1", std::nullopt},
                    AmountCase{"9223372036854775808", std::nullopt},
                    AmountCase{"0.0000000000000000001", std::nullopt},
                    AmountCase{"１２３", std::nullopt}));

} // namespace
