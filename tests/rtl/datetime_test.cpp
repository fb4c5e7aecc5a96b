/*
 * Pins down how a day count held in a double maps to calendar fields and to text, with day 0 at
 * 1899-12-30. The table suites convert each case from fields to days and from days to fields
 * against literal values, so two errors that cancel out still show. The single tests cover
 * rounding, range limits and formatting. The parsing suite takes makeDateTime as its yardstick, so
 * when the time-of-day cases fail, look at those first.
 */
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

namespace {

// A calendar day and its whole day number, negative before 1899-12-30.
struct DayCase
{
    int year, month, day;
    double days;
};

// The shortest text that reads back as the same double.
std::string shortest(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
    // error code can go unread. to_chars writes no terminator, hence the string built from the end
    // pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const DayCase &c, std::ostream *os)
{
    *os << c.year << '-' << c.month << '-' << c.day;
}

class DayCount : public testing::TestWithParam<DayCase>
{
};

TEST_P(DayCount, BothWays)
{
    const DayCase &c = GetParam();
    const auto value = ym::makeDate(c.year, c.month, c.day);
    ASSERT_TRUE(value);
    // Exact comparison is fine here: whole numbers of this size have no rounding error in a
    // double.
    EXPECT_EQ(value->days, c.days);
    const ym::CivilDateTime civil = ym::toCivil(ym::DateTime{c.days});
    EXPECT_EQ(civil.year, c.year);
    EXPECT_EQ(civil.month, c.month);
    EXPECT_EQ(civil.day, c.day);
}

// The zero day with a neighbour on either side of it, then the ends of the range, years 1 and
// 9999. 1900-03-01 shows that 1900 has no leap day: 1900-01-01 is 2, plus 31 and 28 days gives 61.
INSTANTIATE_TEST_SUITE_P(Dates, DayCount,
                         testing::Values(DayCase{1899, 12, 30, 0}, DayCase{1900, 1, 1, 2},
                                         DayCase{1899, 12, 29, -1}, DayCase{1900, 3, 1, 61},
                                         DayCase{2000, 1, 1, 36526}, DayCase{2024, 2, 29, 45351},
                                         DayCase{1, 1, 1, -693593},
                                         DayCase{9999, 12, 31, 2958465}));

// One moment as a day count and as fields, in the order year, month, day, hour, minute, second,
// millisecond.
struct TimeCase
{
    double days;
    ym::CivilDateTime civil;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const TimeCase &c, std::ostream *os)
{
    *os << shortest(c.days);
}

class TimeOfDay : public testing::TestWithParam<TimeCase>
{
};

// The whole part picks the day and the size of the fraction the time. For -1.25 that is day -1,
// 1899-12-29, and a quarter of a day, 06:00; the way back must give -1.25 again, not -0.75.
TEST_P(TimeOfDay, BothWays)
{
    const TimeCase &c = GetParam();
    const ym::CivilDateTime civil = ym::toCivil(ym::DateTime{c.days});
    EXPECT_EQ(civil.year, c.civil.year);
    EXPECT_EQ(civil.month, c.civil.month);
    EXPECT_EQ(civil.day, c.civil.day);
    EXPECT_EQ(civil.hour, c.civil.hour);
    EXPECT_EQ(civil.minute, c.civil.minute);
    EXPECT_EQ(civil.second, c.civil.second);
    const auto back = ym::makeDateTime(c.civil);
    ASSERT_TRUE(back);
    // A time such as 13:45:10 has no exact binary fraction, so a tolerance is needed. 1e-9 of a
    // day is about 0.09 milliseconds, well below the smallest field.
    EXPECT_NEAR(back->days, c.days, 1e-9);
}

// Before the zero day the fraction still counts forwards into the day.
INSTANTIATE_TEST_SUITE_P(Times, TimeOfDay,
                         testing::Values(TimeCase{-1.25, {1899, 12, 29, 6, 0, 0, 0}},
                                         TimeCase{-1.75, {1899, 12, 29, 18, 0, 0, 0}},
                                         TimeCase{-2.5, {1899, 12, 28, 12, 0, 0, 0}},
                                         TimeCase{0.5, {1899, 12, 30, 12, 0, 0, 0}},
                                         TimeCase{36526.75, {2000, 1, 1, 18, 0, 0, 0}},
                                         TimeCase{45351 + (13 * 3600 + 45 * 60 + 10) / 86400.0,
                                                  {2024, 2, 29, 13, 45, 10, 0}}));

TEST(DateTime, NegativeFractionBelowOneDayIsTheZeroDay)
{
    // The whole part of -0.5 is zero and its fraction counts forwards, so it reads as noon of the
    // zero day, the same moment as 0.5.
    const ym::CivilDateTime civil = ym::toCivil(ym::DateTime{-0.5});
    EXPECT_EQ(ym::formatDate(ym::DateTime{-0.5}), "1899-12-30");
    EXPECT_EQ(civil.hour, 12);
}

TEST(DateTime, RoundsToTheMillisecondAcrossMidnight)
{
    // 1e-10 of a day is under 9 microseconds, so the time rounds up to 24:00 and must carry into
    // the date.
    EXPECT_EQ(ym::formatDateTimeIso(ym::DateTime{0.9999999999}), "1899-12-31T00:00:00");
    // Day -1 is 1899-12-29; its fraction rounds up to a full day, so the carry goes forwards to
    // 12-30 although the number is negative.
    EXPECT_EQ(ym::formatDateTimeIso(ym::DateTime{-1.9999999999}), "1899-12-30T00:00:00");
    EXPECT_EQ(ym::toCivil(ym::DateTime{1.0 / 86400000 * 7}).millisecond, 7);
}

TEST(DateTime, DateOnlyAndTimeOfDay)
{
    // The fraction is cut towards zero: a floor would give -2, the day before the right one.
    EXPECT_EQ(ym::dateOnly(ym::DateTime{-1.25}).days, -1);
    EXPECT_EQ(ym::dateOnly(ym::DateTime{36526.75}).days, 36526);
    EXPECT_TRUE(ym::hasTimeOfDay(ym::DateTime{-1.25}));
    EXPECT_FALSE(ym::hasTimeOfDay(ym::DateTime{36526}));
}

TEST(DateTime, RejectsDaysAndTimesThatDoNotExist)
{
    // Century years are leap years just when 400 divides them, so 1900 is refused and 2000
    // accepted.
    EXPECT_FALSE(ym::makeDate(2023, 2, 29));
    EXPECT_FALSE(ym::makeDate(1900, 2, 29));
    EXPECT_TRUE(ym::makeDate(2000, 2, 29));
    EXPECT_FALSE(ym::makeDate(2024, 13, 1));
    EXPECT_FALSE(ym::makeDate(2024, 4, 31));
    EXPECT_FALSE(ym::makeDate(2024, 1, 0));
    EXPECT_FALSE(ym::makeDate(0, 1, 1));
    EXPECT_FALSE(ym::makeDate(10000, 1, 1));
    // Fields past their end are refused rather than carried over: 24:00 does not become the next
    // day, nor second 60 the next minute.
    EXPECT_FALSE(ym::makeDateTime({2024, 1, 1, 24, 0, 0, 0}));
    EXPECT_FALSE(ym::makeDateTime({2024, 1, 1, 23, 60, 0, 0}));
    EXPECT_FALSE(ym::makeDateTime({2024, 1, 1, 23, 59, 60, 0}));
    EXPECT_FALSE(ym::makeDateTime({2024, 1, 1, 0, 0, 0, 1000}));
}

TEST(DateTime, InvalidValuesFormatAsEmptyText)
{
    EXPECT_EQ(ym::formatDate(ym::DateTime{std::nan("")}), "");
    EXPECT_EQ(ym::formatDate(ym::DateTime{1e300}), "");
    // -1e7 is finite but lies before -693593, the day number of 0001-01-01, which line by line
    // below still counts as valid.
    EXPECT_EQ(ym::formatDateTimeIso(ym::DateTime{-1e7}), "");
    EXPECT_FALSE(ym::isValidDateTime(ym::DateTime{HUGE_VAL}));
    EXPECT_TRUE(ym::isValidDateTime(ym::DateTime{-693593}));
}

TEST(DateTime, Formats)
{
    EXPECT_EQ(ym::formatDate(ym::DateTime{0}), "1899-12-30");
    EXPECT_EQ(ym::formatDate(ym::DateTime{-1.25}), "1899-12-29");
    // 45351.99 is 23:45:36 on that day; the date must not round up to 1 March.
    EXPECT_EQ(ym::formatDate(ym::DateTime{45351.99}), "2024-02-29");
    EXPECT_EQ(ym::formatDateTimeIso(ym::DateTime{36526.75}), "2000-01-01T18:00:00");
    EXPECT_EQ(ym::formatDate(ym::DateTime{-693593}), "0001-01-01");
}

// A text and the fields it should read as; no value means the text must be refused.
struct ParseCase
{
    const char *text;
    std::optional<ym::CivilDateTime> expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ParseDateTime : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseDateTime, Reads)
{
    const auto result = ym::parseDateTime(GetParam().text);
    const auto &expected = GetParam().expected;
    ASSERT_EQ(result.has_value(), expected.has_value()) << '"' << GetParam().text << '"';
    if (expected) {
        // Both sides are optionals and no tolerance applies: parsing must yield the very value
        // makeDateTime builds from the same fields.
        EXPECT_EQ(result, ym::makeDateTime(*expected)) << GetParam().text;
    }
}

// With hyphens, month and day need two digits; with slashes one digit will do. A time follows the
// hyphen form after a blank or a T and must include seconds, while the slash form takes none.
// Blanks around the text are ignored, but a zone letter, other trailing characters and full-width
// digits are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDateTime,
    testing::Values(ParseCase{"2024-02-29", ym::CivilDateTime{2024, 2, 29}},
                    ParseCase{"1899-12-30", ym::CivilDateTime{1899, 12, 30}},
                    ParseCase{" 2024-02-29 ", ym::CivilDateTime{2024, 2, 29}},
                    ParseCase{"2024/2/9", ym::CivilDateTime{2024, 2, 9}},
                    ParseCase{"2024/02/09", ym::CivilDateTime{2024, 2, 9}},
                    ParseCase{"2024/12/31", ym::CivilDateTime{2024, 12, 31}},
                    ParseCase{"2024-02-29 13:45:10", ym::CivilDateTime{2024, 2, 29, 13, 45, 10}},
                    ParseCase{"2024-02-29T13:45:10", ym::CivilDateTime{2024, 2, 29, 13, 45, 10}},
                    ParseCase{"1899-12-29T06:00:00", ym::CivilDateTime{1899, 12, 29, 6}},
                    ParseCase{"2024-2-9", std::nullopt}, ParseCase{"2024-02-30", std::nullopt},
                    ParseCase{"2023/2/29", std::nullopt}, ParseCase{"24-02-29", std::nullopt},
                    ParseCase{"2024-02-29T25:00:00", std::nullopt},
                    ParseCase{"2024-02-29 13:45", std::nullopt},
                    ParseCase{"2024-02-29T13:45:10Z", std::nullopt},
                    ParseCase{"2024/2/9 10:00:00", std::nullopt},
                    ParseCase{"2024/123/1", std::nullopt}, ParseCase{"2024.02.29", std::nullopt},
                    ParseCase{"2024-02-29x", std::nullopt}, ParseCase{"", std::nullopt},
                    ParseCase{"abc", std::nullopt}, ParseCase{"２０２４-02-29", std::nullopt}));

} // namespace
