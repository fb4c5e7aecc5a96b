#include "platform/rtl/decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>

namespace {

using ym::Decimal;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// Its magnitude is one more than kMax, so it cannot be negated within 64 bits.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Decimal, TextShowsEveryPlaceOfItsScale)
{
    // The whole part is zero and carries no sign, so the minus has to come from the unscaled
    // value.
    EXPECT_EQ((Decimal{-5000, 4}).toString(), "-0.5000");
    EXPECT_EQ((Decimal{12345, 2}).toString(), "123.45");
    EXPECT_EQ((Decimal{7, 0}).toString(), "7");
    EXPECT_EQ((Decimal{0, 3}).toString(), "0.000");
    EXPECT_EQ((Decimal{1, 18}).toString(), "0.000000000000000001");
    EXPECT_EQ((Decimal{kMin, 0}).toString(), "-9223372036854775808");
    EXPECT_EQ((Decimal{kMax, 18}).toString(), "9.223372036854775807");
}

TEST(Decimal, ComparesByValueAcrossScales)
{
    EXPECT_EQ((Decimal{15, 1}), (Decimal{150000, 5}));
    EXPECT_LT((Decimal{-1, 0}), (Decimal{1, 18}));
    // Bringing both to scale 18 would multiply kMax by 10^18, far beyond 64 bits; the comparison
    // must still come out right.
    EXPECT_GT((Decimal{kMax, 0}), (Decimal{kMax, 18}));
    EXPECT_EQ((Decimal{0, 0}), (Decimal{0, 18}));
    EXPECT_NE((Decimal{1, 4}), (Decimal{1, 5}));
}

struct RescaleCase
{
    Decimal value;
    int scale;
    std::optional<Decimal> expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const RescaleCase &c, std::ostream *os)
{
    *os << c.value.toString() << " to scale " << c.scale;
}

class Rescale : public testing::TestWithParam<RescaleCase>
{
};

TEST_P(Rescale, RoundsHalfAwayFromZero)
{
    const auto result = GetParam().value.rescaled(GetParam().scale);
    ASSERT_EQ(result.has_value(), GetParam().expected.has_value());
    if (result) {
        // Unscaled value and scale are checked one by one because == goes by value: 1.5 at scale 1
        // equals 1.5 at scale 5 and would hide a wrong scale.
        EXPECT_EQ(result->unscaled, GetParam().expected->unscaled);
        EXPECT_EQ(result->scale, GetParam().scale);
    }
}

// 1.25 to one place is a tie and becomes 1.3, and -1.25 becomes -1.3. kMin ends in 8, so dropping
// that digit rounds away from zero: kMin / 10 truncates, and the - 1 supplies the step. kMax at
// scale 1 would need a twentieth digit and gives no value.
INSTANTIATE_TEST_SUITE_P(Cases, Rescale,
                         testing::Values(RescaleCase{{125, 2}, 1, Decimal{13, 1}},
                                         RescaleCase{{-125, 2}, 1, Decimal{-13, 1}},
                                         RescaleCase{{124, 2}, 1, Decimal{12, 1}},
                                         RescaleCase{{-149, 2}, 0, Decimal{-1, 0}},
                                         RescaleCase{{5, 1}, 4, Decimal{5000, 4}},
                                         RescaleCase{{kMax, 0}, 1, std::nullopt},
                                         RescaleCase{{kMax, 18}, 0, Decimal{9, 0}},
                                         RescaleCase{{kMin, 18}, 0, Decimal{-9, 0}},
                                         RescaleCase{{kMin, 1}, 0, Decimal{kMin / 10 - 1, 0}},
                                         RescaleCase{{1, 0}, 19, std::nullopt},
                                         RescaleCase{{1, 0}, -1, std::nullopt}));

TEST(Decimal, FromDoubleRoundsTheDigitsTheDoubleShows)
{
    EXPECT_EQ(Decimal::fromDouble(1.00005, 4), (Decimal{10001, 4}));
    // The double nearest 2.675 lies slightly below it, yet its shortest digits read 2.675, a tie
    // that rounds away from zero.
    EXPECT_EQ(Decimal::fromDouble(-2.675, 2), (Decimal{-268, 2}));
    // The shortest form that reads back, all of it: 0.30000000000000004.
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2, 18), (Decimal{300000000000000040, 18}));
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2, 4), (Decimal{3, 1}));
    EXPECT_EQ(Decimal::fromDouble(99999999999.9999, 4), (Decimal{999999999999999, 4}));
    EXPECT_EQ(Decimal::fromDouble(567350780963.8977, 4), (Decimal{5673507809638977, 4}));
    EXPECT_EQ(Decimal::fromDouble(-0.0, 2), (Decimal{0, 2}));
    EXPECT_FALSE(Decimal::fromDouble(1e19, 0));
    EXPECT_FALSE(Decimal::fromDouble(1e15, 4)); // 10^19 unscaled does not fit
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity(), 0));
    EXPECT_FALSE(Decimal::fromDouble(1, 19));
}

TEST(Decimal, ToDoubleIsCorrectlyRounded)
{
    EXPECT_EQ((Decimal{1, 1}).toDouble(), 0.1);
    EXPECT_EQ((Decimal{-12345678, 4}).toDouble(), -1234.5678);
    // The unscaled value has 19 digits, more than a double holds, so converting it first and
    // dividing afterwards would round twice.
    EXPECT_EQ((Decimal{1234567890123456789, 18}).toDouble(), 1.234567890123456789);
    EXPECT_EQ((Decimal{kMin, 0}).toDouble(), -9223372036854775808.0);
}

TEST(Decimal, ScaleOutOfRangeIsReportedNotReadOutOfBounds)
{
    EXPECT_THROW((void)((Decimal{1, 25}).toDouble()), std::out_of_range);
    EXPECT_THROW((void)((Decimal{1, 0}) == (Decimal{1, -3})), std::out_of_range);
}

} // namespace
