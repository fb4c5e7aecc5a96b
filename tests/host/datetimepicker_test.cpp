#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

ym::DateTime at(int y, int m, int d, int hh = 0, int mm = 0)
{
    return *ym::makeDateTime({y, m, d, hh, mm, 0, 0});
}

TEST(TymfDateTimePicker, VariantSetter)
{
    TymfDateTimePicker picker;
    picker.SetShowCheckbox(true);
    picker.SetDateTime(at(2024, 3, 5));

    picker.SetValue(ym::Variant());
    EXPECT_FALSE(picker.Checked());
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 5)) << "Null unticks and keeps the date";
    EXPECT_FALSE(picker.Editor()->isEnabled());

    picker.SetValue(ym::Variant(at(2023, 12, 31, 10, 30)));
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(picker.DateTime(), at(2023, 12, 31, 10, 30));
    EXPECT_TRUE(picker.Editor()->isEnabled());

    picker.SetValue(ym::Variant("2022-01-02"));
    EXPECT_EQ(picker.DateTime(), at(2022, 1, 2));
    EXPECT_THROW(picker.SetValue(ym::Variant("明天")), ym::ConversionError);
}

TEST(TymfDateTimePicker, Formats)
{
    TymfDateTimePicker picker;
    picker.resize(140, 24);
    picker.SetDateTime(at(2024, 3, 5));
    EXPECT_EQ(picker.Editor()->text(), "2024-03-05");

    picker.SetFormat("yyyy年M月d日");
    EXPECT_EQ(picker.Editor()->text(), "2024年3月5日");
    picker.SetFormat("");
    EXPECT_EQ(picker.Editor()->displayFormat(), "yyyy-MM-dd");

    // "'" shows nothing: two pickers with different dates paint the same.
    TymfDateTimePicker other;
    other.resize(140, 24);
    other.SetDateTime(at(1999, 11, 22));
    picker.show();
    other.show();
    EXPECT_NE(picker.grab().toImage(), other.grab().toImage());
    picker.SetFormat("'");
    other.SetFormat("'");
    EXPECT_EQ(picker.grab().toImage(), other.grab().toImage());
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 5)) << "the blank display keeps the value";

    picker.SetFormat("");
    EXPECT_NE(picker.grab().toImage(), other.grab().toImage());
}

TEST(TymfDateTimePicker, UserEditKeepsTheTimeAndRaisesTheEvent)
{
    TymfDateTimePicker picker;
    int changes = 0;
    picker.OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &picker);
        ++changes;
    };
    picker.SetDateTime(at(2024, 3, 5, 14, 45));
    picker.SetChecked(false);
    picker.SetChecked(true);
    EXPECT_EQ(changes, 0) << "changes from code raise no event";

    picker.show();
    picker.Editor()->setFocus();
    picker.Editor()->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker.Editor(), Qt::Key_Up);
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 6, 14, 45));
    EXPECT_EQ(changes, 1);
}

TEST(TymfDateTimePicker, CheckBoxOnRequest)
{
    TymfDateTimePicker picker;
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };
    picker.show();
    EXPECT_FALSE(picker.CheckBox()->isVisible());
    EXPECT_TRUE(picker.Editor()->isEnabled());

    picker.SetShowCheckbox(true);
    EXPECT_TRUE(picker.CheckBox()->isVisible());
    QTest::mouseClick(picker.CheckBox(), Qt::LeftButton, {}, picker.CheckBox()->rect().center());
    EXPECT_FALSE(picker.Checked());
    EXPECT_FALSE(picker.Editor()->isEnabled());
    EXPECT_EQ(changes, 1);
}

TEST(TymfMonthCalendar, VariantSetter)
{
    TymfMonthCalendar calendar;
    calendar.SetValue(ym::Variant(at(2021, 6, 15)));
    EXPECT_EQ(calendar.selectedDate(), QDate(2021, 6, 15));
    calendar.SetValue(ym::Variant());
    EXPECT_EQ(calendar.DateTime(), at(2021, 6, 15));
}

TEST(HostDates, TextAndQtForms)
{
    EXPECT_EQ(ymDateToStr(at(2024, 2, 29, 23, 59)), "2024-02-29");
    EXPECT_EQ(ymDateToStr(ym::DateTime{}), "1899-12-30");
    const ym::DateTime fallback = at(2000, 1, 1);
    EXPECT_EQ(ymStrToDateTime(" 2023/7/8 ", fallback), at(2023, 7, 8));
    EXPECT_EQ(ymStrToDateTime("2023-07-08 09:10:00", fallback), at(2023, 7, 8, 9, 10));
    EXPECT_EQ(ymStrToDateTime("2023-02-29", fallback), fallback);
    EXPECT_EQ(ymStrToDateTime("", fallback), fallback);
    EXPECT_EQ(ymFromQDateTime(ymToQDateTime(at(2030, 5, 6, 7, 8))), at(2030, 5, 6, 7, 8));
}

} // namespace

TEST(TymfDateTimePicker, ReadOnlyByPropertyRefusesEditsAndTheTick)
{
    TymfDateTimePicker picker;
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };
    picker.SetShowCheckbox(true);
    picker.SetDateTime(at(2024, 3, 5));
    picker.show();
    ASSERT_TRUE(picker.setProperty("ReadOnly", true));
    ASSERT_TRUE(picker.setProperty("Color", QColor(240, 240, 240)));

    picker.Editor()->setFocus();
    picker.Editor()->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker.Editor(), Qt::Key_Up);
    QTest::mouseClick(picker.CheckBox(), Qt::LeftButton);
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 5));
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picker.Editor()->palette().color(QPalette::Base), QColor(240, 240, 240));
}
