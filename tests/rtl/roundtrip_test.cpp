// Many generated values through text and back: amounts must come back exactly,
// doubles to their 15 digits, dates to the second.

#include "platform/rtl/datetime.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ostream>
#include <random>

namespace {

constexpr int kCount = 200000;

struct AmountFormat
{
    const char *format;
    int scale;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const AmountFormat &c, std::ostream *os)
{
    *os << '"' << c.format << '"';
}

class AmountRoundTrip : public testing::TestWithParam<AmountFormat>
{
};

TEST_P(AmountRoundTrip, DecimalsComeBackExactly)
{
    const ym::NumberFormat format = ym::NumberFormat::parse(GetParam().format);
    std::mt19937_64 random(42);
    // Every magnitude from one digit to 18, both signs.
    std::uniform_int_distribution<int> digits(1, 18);
    std::string text;
    for (int i = 0; i < kCount; ++i) {
        const auto limit = static_cast<std::int64_t>(std::pow(10.0, digits(random)));
        std::int64_t unscaled = std::uniform_int_distribution<std::int64_t>(0, limit - 1)(random);
        if (random() & 1)
            unscaled = -unscaled;
        const ym::Decimal value{unscaled, GetParam().scale};
        text.clear();
        format.formatTo(text, value);
        const auto back = ym::ParseAmount(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(*back, value) << text;
        ASSERT_EQ(back->scale, value.scale) << text;
    }
}

TEST_P(AmountRoundTrip, DoublesComeBackAsTheAmountTheyHold)
{
    const ym::NumberFormat format = ym::NumberFormat::parse(GetParam().format);
    const int scale = GetParam().scale;
    std::mt19937_64 random(7);
    // Amounts of up to 15 significant digits: what a double holds exactly enough.
    const auto limit = static_cast<std::int64_t>(std::pow(10.0, 15));
    std::uniform_int_distribution<std::int64_t> unscaledValues(-limit + 1, limit - 1);
    std::string text;
    for (int i = 0; i < kCount; ++i) {
        const std::int64_t unscaled = unscaledValues(random);
        const double value = static_cast<double>(unscaled) / std::pow(10.0, scale);
        text.clear();
        format.formatTo(text, value);
        const auto back = ym::ParseAmount(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(*back, (ym::Decimal{unscaled, scale})) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AmountRoundTrip,
                         testing::Values(AmountFormat{"#,##0.0000", 4},
                                         AmountFormat{",0.0000;-,0.0000", 4},
                                         AmountFormat{",0.00;-,0.00", 2}, AmountFormat{"0.00", 2}));

TEST(GeneralRoundTrip, DoublesKeepFifteenDigits)
{
    std::mt19937_64 random(1);
    for (int i = 0; i < kCount; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value))
            continue;
        const std::string text = ym::FloatToStr(value);
        const auto back = ym::ParseFloat(text);
        ASSERT_TRUE(back) << text;
        // Reading back and writing again gives the same text; the value is off by at
        // most half a unit of the 15th digit (and a few binary units of reading).
        ASSERT_EQ(ym::FloatToStr(*back), text) << value;
        if (std::fabs(value) > 1e-300 && std::fabs(value) < 1e300) {
            ASSERT_LE(std::fabs(*back - value), std::fabs(value) * 5.5e-15) << text;
        }
    }
}

TEST(DateRoundTrip, DateTimesComeBackToTheSecond)
{
    std::mt19937_64 random(3);
    std::uniform_int_distribution<int> days(-693593, 2958465);
    std::uniform_int_distribution<int> seconds(0, 86399);
    for (int i = 0; i < kCount / 4; ++i) {
        const int day = days(random);
        const double time = seconds(random) / 86400.0;
        const ym::DateTime value{day >= 0 ? day + time : day - time};
        const std::string text = ym::formatDateTimeIso(value);
        const auto back = ym::parseDateTime(text);
        ASSERT_TRUE(back) << text;
        ASSERT_NEAR(back->days, value.days, 0.5 / 86400000) << text;
        const auto dateBack = ym::parseDateTime(ym::formatDate(value));
        ASSERT_TRUE(dateBack);
        ASSERT_EQ(dateBack->days, static_cast<double>(day)) << text;
    }
}

} // namespace

namespace {

// Doubles take a quick way through the formats; it must agree with the exact one
// (the double's decimal digits rounded as a Decimal), above all next to rounding
// ties, where the quick way hands over.
TEST(FormatConsistency, DoublesFormatLikeTheirDecimalDigits)
{
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> magnitude(0, 14);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const char *text : {"#,##0.0000", ",0.00;-,0.00", "0.00", "0.0##", "#,##0"}) {
        const ym::NumberFormat format = ym::NumberFormat::parse(text);
        const int places = format.section(0).maxFrac;
        for (int i = 0; i < kCount / 5; ++i) {
            const int digits = magnitude(random);
            const double step = std::pow(10.0, -places);
            // A value on a tie, a hair beside one, or anywhere.
            double value =
                std::floor(unit(random) * std::pow(10.0, digits)) / std::pow(10.0, places);
            switch (i % 4) {
            case 0:
                value += step / 2;
                break;
            case 1:
                value += step / 2 * (1 + 1e-13);
                break;
            case 2:
                value += step / 2 * (1 - 1e-13);
                break;
            default:
                value += unit(random) * step;
                break;
            }
            if (i % 3 == 0)
                value = -value;
            const auto exact = ym::Decimal::fromDouble(value, places);
            if (!exact)
                continue; // too large for a decimal at this scale
            ASSERT_EQ(format.format(value), format.format(*exact))
                << text << ' ' << ym::FloatToStr(value);
        }
    }
}

} // namespace
