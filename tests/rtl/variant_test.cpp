/*
 * Builds variants of the different types and checks their text, their conversions, their equality
 * and how copies hold arrays. The to... conversions report a value they cannot convert through
 * their result, while the as... conversions throw ConversionError for it. Equality is checked in
 * both directions and in two strengths, exact and ignoring case, from one table. Dates are day
 * numbers counted from 1899-12-30, which is why some rows pair a date with a plain integer.
 */
#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using ym::Decimal;
using ym::Variant;
using ym::VariantArray;

// Dereferences the result of makeDate unchecked, so callers must pass a day that exists in the
// calendar.
ym::DateTime date(int y, int m, int d)
{
    return *ym::makeDate(y, m, d);
}

struct TextCase
{
    Variant value;
    const char *expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    // Indexed by the numeric value of type(), so the names must stand in the order of the
    // enumeration; a new type needs its name at the matching place.
    static const char *const types[] = {"Null",    "Boolean", "Integer", "Double",
                                        "Decimal", "Text",    "Date",    "Array"};
    *os << types[static_cast<int>(c.value.type())] << " \"" << c.value.toString() << '"';
}

class VariantText : public testing::TestWithParam<TextCase>
{
};

TEST_P(VariantText, ToString)
{
    EXPECT_EQ(GetParam().value.toString(), GetParam().expected);
}

// A decimal keeps its places: -5000 at scale 4 prints as -0.5000. In the negative date -1.25 the
// whole part goes one day back from 1899-12-30, and the fraction still counts forward from
// midnight: 0.25 * 24 = 6 hours into 1899-12-29. Null prints as nothing, which leaves the trailing
// comma in the array's text.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantText,
    testing::Values(TextCase{Variant(), ""}, TextCase{Variant(true), "True"},
                    TextCase{Variant(false), "False"}, TextCase{Variant(-42), "-42"},
                    TextCase{Variant(1.5), "1.5"}, TextCase{Variant(1e20), "1E20"},
                    TextCase{Variant(Decimal{-5000, 4}), "-0.5000"},
                    TextCase{Variant("债券"), "债券"},
                    TextCase{Variant(date(2024, 2, 29)), "2024-02-29"},
                    TextCase{Variant(ym::DateTime{-1.25}), "1899-12-29T06:00:00"},
                    TextCase{Variant(VariantArray{Variant("A"), Variant(1), Variant()}), "A,1,"},
                    TextCase{Variant(VariantArray{}), ""}));

TEST(Variant, ConvertsToInt)
{
    EXPECT_EQ(Variant(7).toInt(), 7);
    EXPECT_EQ(Variant(true).toInt(), 1);
    EXPECT_EQ(Variant(3.0).toInt(), 3);
    // 50000 at scale 4 is 5.0000, which has no fraction to lose.
    EXPECT_EQ(Variant(Decimal{50000, 4}).toInt(), 5);
    EXPECT_EQ(Variant(" 12 ").toInt(), 12);
    EXPECT_EQ(Variant("1,234").toInt(), 1234);
    EXPECT_EQ(Variant("5.0000").toInt(), 5);
    EXPECT_EQ(Variant("$1A").toInt(), 26);
    // 1900-01-01 is two days after day zero, 1899-12-30.
    EXPECT_EQ(Variant(date(1900, 1, 1)).toInt(), 2);
    // No fractions, no overflow, no guessing.
    EXPECT_FALSE(Variant(3.5).toInt());
    EXPECT_FALSE(Variant(Decimal{15, 1}).toInt());
    // 1e19 has no fraction but exceeds the largest int64, about 9.22e18.
    EXPECT_FALSE(Variant(1e19).toInt());
    EXPECT_FALSE(Variant(std::nan("")).toInt());
    EXPECT_FALSE(Variant("abc").toInt());
    EXPECT_FALSE(Variant("").toInt());
    EXPECT_FALSE(Variant().toInt());
    EXPECT_FALSE(Variant(VariantArray{Variant(1)}).toInt());
}

TEST(Variant, ConvertsToDoubleDecimalAndDate)
{
    EXPECT_EQ(Variant(Decimal{-12345, 4}).toDouble(), -1.2345);
    EXPECT_EQ(Variant("-1,234.5").toDouble(), -1234.5);
    EXPECT_EQ(Variant("1.5E-7").toDouble(), 1.5e-7);
    EXPECT_FALSE(Variant("1.5 元").toDouble());

    // The double nearest to 0.1 is not exactly a tenth; limiting it to 15 significant digits gives
    // one tenth, which is 1 at scale 1.
    EXPECT_EQ(Variant(0.1).toDecimal(), (Decimal{1, 1}));
    // The digits FloatToStr shows, rounded once from the exact value.
    EXPECT_EQ(Variant(91.07938051223754882).toDecimal(), (Decimal{910793805122375, 13}));
    EXPECT_EQ(Variant("1,234.5000").toDecimal(), (Decimal{12345, 1}));
    // 15 at scale 8 is 15 / 10^8, the same as 1.5E-7.
    EXPECT_EQ(Variant("1.5E-7").toDecimal(), (Decimal{15, 8}));
    EXPECT_EQ(Variant(12).toDecimal(), (Decimal{12, 0}));
    EXPECT_FALSE(Variant(1e30).toDecimal());
    EXPECT_FALSE(Variant("x").toDecimal());

    EXPECT_EQ(Variant("2024-02-29").toDate(), date(2024, 2, 29));
    EXPECT_EQ(Variant(45351).toDate(), date(2024, 2, 29));
    EXPECT_EQ(Variant(date(2024, 2, 29)).toDate(), date(2024, 2, 29));
    EXPECT_FALSE(Variant("2024-02-30").toDate());
    EXPECT_FALSE(Variant(1e300).toDate());
    // A Boolean converts to an integer but not onwards to a day number.
    EXPECT_FALSE(Variant(true).toDate());
}

TEST(Variant, ConvertsToBool)
{
    EXPECT_EQ(Variant("true").toBool(), true);
    EXPECT_EQ(Variant(" FALSE ").toBool(), false);
    EXPECT_EQ(Variant("0").toBool(), false);
    // A numeric text counts as true when it is not zero, so 2 is as good as 1.
    EXPECT_EQ(Variant("2").toBool(), true);
    EXPECT_EQ(Variant(0.0).toBool(), false);
    EXPECT_FALSE(Variant("yes").toBool());
    EXPECT_FALSE(Variant().toBool());
}

TEST(Variant, AsConversionsFailClearly)
{
    EXPECT_EQ(Variant("42").asInt(), 42);
    // Caught by hand because the message is checked as well as the type; EXPECT_THROW would look
    // at the type alone.
    try {
        (void)Variant("abc").asInt();
        // Reached just when asInt did not throw. FAIL also leaves the test function.
        FAIL() << "no exception";
    } catch (const ym::ConversionError &error) {
        EXPECT_STREQ(error.what(), "cannot convert Text value 'abc' to an integer");
    }
    EXPECT_THROW((void)Variant().asDouble(), ym::ConversionError);
    EXPECT_THROW((void)Variant("x").asDecimal(), ym::ConversionError);
    EXPECT_THROW((void)Variant(VariantArray{}).asDate(), ym::ConversionError);
}

struct EqualityCase
{
    const char *name;
    Variant a;
    Variant b;
    bool equal;
    // Differs from equal where texts differ in ASCII case alone, also inside arrays.
    bool equalIgnoringCase;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const EqualityCase &c, std::ostream *os)
{
    *os << c.name;
}

class VariantEquality : public testing::TestWithParam<EqualityCase>
{
};

TEST_P(VariantEquality, ComparesBothWays)
{
    const EqualityCase &c = GetParam();
    // Both orders are compared because the operands may have different types, and the answer must
    // not depend on which one stands on the left.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(Variant::equalsIgnoringCase(c.a, c.b), c.equalIgnoringCase);
    EXPECT_EQ(Variant::equalsIgnoringCase(c.b, c.a), c.equalIgnoringCase);
}

// Numbers compare by value across their types: 30000 at scale 4 equals the integer 3. The largest
// int64 is 2^63 - 1, which would round up to 2^63 if turned into a double, so that pair must not
// be compared as doubles. Numbers do not equal texts, Booleans or dates. Arrays need equal lengths
// and follow the same rules item by item, so 1 matches 1.0 inside them.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantEquality,
    testing::Values(
        EqualityCase{"NullNull", Variant(), Variant(), true, true},
        EqualityCase{"NullEmptyText", Variant(), Variant(""), false, false},
        EqualityCase{"NullZero", Variant(), Variant(0), false, false},
        EqualityCase{"IntDouble", Variant(3), Variant(3.0), true, true},
        EqualityCase{"IntDoubleFraction", Variant(3), Variant(3.5), false, false},
        EqualityCase{"IntDecimal", Variant(3), Variant(Decimal{30000, 4}), true, true},
        EqualityCase{"DoubleDecimal", Variant(0.1), Variant(Decimal{1000, 4}), true, true},
        EqualityCase{"DoubleDecimalDiffer", Variant(0.1), Variant(Decimal{1001, 4}), false, false},
        EqualityCase{"HugeDoubleDecimal", Variant(1e30), Variant(Decimal{1, 0}), false, false},
        // 2^63 as a double is not the largest int64.
        EqualityCase{"IntDoubleRange", Variant(std::numeric_limits<std::int64_t>::max()),
                     Variant(0x1p63), false, false},
        EqualityCase{"NumberText", Variant(1), Variant("1"), false, false},
        EqualityCase{"TextCase", Variant("vc_isin"), Variant("VC_ISIN"), false, true},
        EqualityCase{"TextExact", Variant("债券A"), Variant("债券A"), true, true},
        EqualityCase{"BoolInt", Variant(true), Variant(1), false, false},
        EqualityCase{"Dates", Variant(date(2024, 1, 2)), Variant(date(2024, 1, 2)), true, true},
        EqualityCase{"DateNumber", Variant(date(2024, 1, 2)), Variant(45293), false, false},
        EqualityCase{"Arrays",
                     Variant(VariantArray{Variant("ab"), Variant(1), Variant(date(2024, 1, 2))}),
                     Variant(VariantArray{Variant("ab"), Variant(1.0), Variant(date(2024, 1, 2))}),
                     true, true},
        EqualityCase{"ArraysCase", Variant(VariantArray{Variant("ab"), Variant()}),
                     Variant(VariantArray{Variant("AB"), Variant()}), false, true},
        EqualityCase{"ArraysLength", Variant(VariantArray{Variant(1)}),
                     Variant(VariantArray{Variant(1), Variant(2)}), false, false},
        EqualityCase{"ArrayScalar", Variant(VariantArray{Variant(1)}), Variant(1), false, false}),
    [](const testing::TestParamInfo<EqualityCase> &info) { return info.param.name; });

TEST(Variant, CopiesShareArrays)
{
    const Variant key(VariantArray{Variant("X"), Variant(2)});
    const Variant copy = key;
    // Compares addresses, not contents: the copy must refer to the same array object as the
    // original.
    EXPECT_EQ(&copy.array(), &key.array());
    // Asking a variant of another type for its array gives an empty array to read, not an error.
    EXPECT_TRUE(Variant(5).array().empty());
}

} // namespace
