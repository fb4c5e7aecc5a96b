/*
 * Checks the date box, the month calendar and the conversions between dates, text and Qt's date
 * type. The date box is tested from two sides: values set by code, which raise no event, and entry
 * by keys, paste, spinning or the calendar, which reports a change after a pause or at once. The
 * fixture for entry records the box's date at each report, so a test can check both which dates
 * were reported and how often. The last tests cover the read-only state and the way focus moves
 * between boxes and between the sections of one box.
 */
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The result is dereferenced unchecked, so the arguments must form a real date and time.
ym::DateTime at(int y, int m, int d, int hh = 0, int mm = 0)
{
    return *ym::makeDateTime({y, m, d, hh, mm, 0, 0});
}

TEST(TymfDateTimePicker, VariantSetter)
{
    TymfDateTimePicker picker;
    picker.SetShowCheckbox(true);
    picker.SetDateTime(at(2024, 3, 5));

    // Null is shown by the missing tick alone: the date stays and the editor is disabled. The next
    // value that is not Null sets the tick and enables the editor again.
    picker.SetValue(ym::Variant());
    EXPECT_FALSE(picker.Checked());
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 5)) << "Null unticks and keeps the date";
    EXPECT_FALSE(picker.Editor()->isEnabled());

    picker.SetValue(ym::Variant(at(2023, 12, 31, 10, 30)));
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(picker.DateTime(), at(2023, 12, 31, 10, 30));
    EXPECT_TRUE(picker.Editor()->isEnabled());

    // Text is converted as well, and a date without a time means midnight. Text that is no date
    // throws instead of leaving the box silently unchanged.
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
    // An empty format means the default display, not an empty one; the blank display needs the
    // lone quote used below.
    picker.SetFormat("");
    EXPECT_EQ(picker.Editor()->displayFormat(), "yyyy-MM-dd");

    // "'" shows nothing: two pickers with different dates paint the same.
    TymfDateTimePicker other;
    // Both boxes need the same size, because images of different sizes are never equal.
    other.resize(140, 24);
    other.SetDateTime(at(1999, 11, 22));
    picker.show();
    other.show();
    // Shows first that different dates do paint differently; without this the equality below would
    // prove nothing.
    EXPECT_NE(picker.grab().toImage(), other.grab().toImage());
    picker.SetFormat("'");
    other.SetFormat("'");
    EXPECT_EQ(picker.grab().toImage(), other.grab().toImage());
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 5)) << "the blank display keeps the value";

    // Only this box gets its display back. The other is still blank, so the images must differ
    // again.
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
    // The display shows no time, so 14:45 can survive the edit below only if the box keeps it
    // apart from the text.
    picker.SetDateTime(at(2024, 3, 5, 14, 45));
    picker.SetChecked(false);
    picker.SetChecked(true);
    EXPECT_EQ(changes, 0) << "changes from code raise no event";

    picker.show();
    picker.Editor()->setFocus();
    picker.Editor()->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker.Editor(), Qt::Key_Up);
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 6, 14, 45));
    // The event comes only after the pause, so the check is repeated until it holds or times out.
    QTRY_COMPARE(changes, 1);
}

// The box's date is what it shows, however it was entered; a change is reported
// once per date the user meant: after a pause on a whole date (never for a digit on
// the way), at once for Enter, the focus leaving or a day picked in the calendar.
class DateEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window owns both widgets and deletes them with itself.
        picker = new TymfDateTimePicker(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        edit = picker->Editor();
        picker->OnChange = [this](QObject *sender) {
            EXPECT_EQ(sender, picker);
            // Reads the date from the box during the event, so a report sent before the box had
            // its new date would record the old one.
            reported.push_back(picker->ToQDateTime().date());
        };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Focus changes reach the widgets only in an active window, and several cases depend on
        // the focus arriving or leaving.
        QApplication::setActiveWindow(&window);
    }

    void start(const QDate &shown)
    {
        picker->SetDateTime(QDateTime(shown, QTime(0, 0)));
        // Cleared after the date is set, so that what follows counts only reports from the entry
        // itself.
        reported.clear();
        edit->setFocus();
    }

    // Waits past the pause and answers what was reported.
    std::vector<QDate> settled()
    {
        // Twice the delay leaves time for a second, unwanted report. The list holds everything
        // since start, so a date reported twice shows up as two entries.
        QTest::qWait(TymfDateTimePicker::ChangeDelayMs * 2);
        return reported;
    }

    QWidget window;
    TymfDateTimePicker *picker = nullptr;
    QLineEdit *other = nullptr;
    QDateTimeEdit *edit = nullptr;
    std::vector<QDate> reported;
};

TEST_F(DateEntry, EachWayOfEntryGivesTheDateShownAndReportsItOnce)
{
    // One way of entering a date. The loop runs select, the typed keys and finish in that order,
    // each time from 2026-06-30, so any part that is not entered keeps its value from that date.
    struct Case
    {
        const char *name;
        std::function<void(QDateTimeEdit *)> select; // before typing
        QString typed;
        std::function<void(QDateTimeEdit *, QWidget *other)> finish; // after typing
        QDate date;
        bool atOnce; // reported without the pause
    };
    const auto yearSection = [](QDateTimeEdit *e) {
        e->setSelectedSection(QDateTimeEdit::YearSection);
    };
    const auto wholeBox = [](QDateTimeEdit *e) { e->selectAll(); };
    const auto ctrlA = [](QDateTimeEdit *e) { QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier); };
    const auto nothing = [](QDateTimeEdit *, QWidget *) {};
    // Typing over the year changes only the year until its four digits are complete; further
    // digits then run on into month and day, so "20251201" gives 2025-12-01. The leap day works
    // only if the year 2024 is in force before the day is judged.
    const Case cases[] = {
        {"the year digit by digit", yearSection, QStringLiteral("2025"), nothing,
         QDate(2025, 6, 30), false},
        {"a whole date digit by digit", yearSection, QStringLiteral("20251201"), nothing,
         QDate(2025, 12, 1), false},
        {"a whole date with separators over the year", yearSection, QStringLiteral("2025-11-02"),
         nothing, QDate(2025, 11, 2), false},
        {"a whole date over the selected box", wholeBox, QStringLiteral("2026-12-31"), nothing,
         QDate(2026, 12, 31), false},
        {"a whole date over Ctrl+A", ctrlA, QStringLiteral("2024-02-29"), nothing,
         QDate(2024, 2, 29), false},
        {"digits only over the selected box", wholeBox, QStringLiteral("20230405"), nothing,
         QDate(2023, 4, 5), false},
        {"short sections, then Enter", wholeBox, QStringLiteral("2026-1-5"),
         [](QDateTimeEdit *e, QWidget *) { QTest::keyClick(e, Qt::Key_Return); }, QDate(2026, 1, 5),
         true},
        {"a year in part, then the focus leaves", yearSection, QStringLiteral("2024"),
         [](QDateTimeEdit *, QWidget *o) { o->setFocus(); }, QDate(2024, 6, 30), true},
        {"pasted over the selected box", wholeBox, QString(),
         [](QDateTimeEdit *e, QWidget *) {
             // This case types nothing, so the date reaches the box only through the clipboard.
             QApplication::clipboard()->setText(QStringLiteral("2022-03-04"));
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         },
         QDate(2022, 3, 4), false},
        {"spun three days back",
         [](QDateTimeEdit *e) { e->setCurrentSection(QDateTimeEdit::DaySection); }, QString(),
         [](QDateTimeEdit *e, QWidget *) {
             // Three steps lead from the 30th to the 27th, but only the last date may be reported,
             // since the keys follow each other faster than the pause.
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(e, Qt::Key_Down);
         },
         QDate(2026, 6, 27), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(QDate(2026, 6, 30));
        c.select(edit);
        for (const QChar key : c.typed) {
            QTest::keyClick(edit, key.toLatin1());
            // After "2025" of "20251201" the box already holds a whole date, yet nothing may be
            // reported while keys are still coming.
            EXPECT_TRUE(reported.empty()) << "after the key " << key.toLatin1();
        }
        c.finish(edit, other);
        EXPECT_EQ(picker->ToQDateTime().date(), c.date) << edit->text().toStdString();
        // The box's date is right straight away in every case; only the report differs. Cases
        // marked atOnce have it here, the others only after settled, and in both the total must be
        // exactly one.
        EXPECT_EQ(reported.size(), c.atOnce ? 1u : 0u);
        EXPECT_EQ(settled(), std::vector<QDate>{c.date});
    }

    // The same date typed again is no change.
    start(QDate(2026, 6, 30));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2026-06-30"));
    EXPECT_TRUE(settled().empty());
}

TEST_F(DateEntry, AChangeStillWaitingIsReportedOnRequest)
{
    start(QDate(2026, 6, 30));
    edit->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(edit, QStringLiteral("2022"));
    EXPECT_EQ(picker->ToQDateTime().date(), QDate(2022, 6, 30)) << "the box's date at once";
    EXPECT_TRUE(reported.empty());
    // Sends the waiting report now and ends the wait, so the same date does not come a second
    // time.
    picker->CommitPending();
    EXPECT_EQ(reported, std::vector<QDate>{QDate(2022, 6, 30)});
    EXPECT_EQ(settled().size(), 1u) << "and not again after the pause";

    // A month typed in part is completed as Enter completes it.
    start(QDate(2026, 6, 30));
    edit->setSelectedSection(QDateTimeEdit::MonthSection);
    // "1" could still become 10, 11 or 12, so the section is unfinished. The commit takes it as
    // January and keeps the 30th.
    QTest::keyClicks(edit, QStringLiteral("1"));
    picker->CommitPending();
    EXPECT_EQ(reported, std::vector<QDate>{QDate(2026, 1, 30)});

    // Nothing waiting: nothing reported.
    start(QDate(2026, 6, 30));
    picker->CommitPending();
    EXPECT_TRUE(reported.empty());
}

TEST_F(DateEntry, ADayPickedInTheCalendarCountsAtOnceAndMovingAboutDoesNot)
{
    start(QDate(2026, 6, 30));
    // Five pixels from the right edge lies the drop-down button, which opens the calendar.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
    QCalendarWidget *calendar = edit->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    // Left moves the calendar from the 30th to the 29th. Not even the pause turns this into a
    // report; Return does, and at once.
    QTest::keyClick(calendar->focusWidget(), Qt::Key_Left);
    QTest::qWait(TymfDateTimePicker::ChangeDelayMs * 2);
    EXPECT_TRUE(reported.empty()) << "moving in the calendar is no pick";
    QTest::keyClick(calendar->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(reported, std::vector<QDate>{QDate(2026, 6, 29)});
    EXPECT_EQ(settled().size(), 1u);
}

TEST(TymfDateTimePicker, CheckBoxOnRequest)
{
    TymfDateTimePicker picker;
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };
    picker.show();
    // Without the check box there is nothing to untick, so the editor is enabled from the start.
    EXPECT_FALSE(picker.CheckBox()->isVisible());
    EXPECT_TRUE(picker.Editor()->isEnabled());

    picker.SetShowCheckbox(true);
    EXPECT_TRUE(picker.CheckBox()->isVisible());
    // The box starts ticked, so one click unticks it, disables the editor and raises one event, as
    // a user's change should.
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
    // Null leaves the calendar on the date it had.
    calendar.SetValue(ym::Variant());
    EXPECT_EQ(calendar.DateTime(), at(2021, 6, 15));
}

TEST(HostDates, TextAndQtForms)
{
    EXPECT_EQ(ymDateToStr(at(2024, 2, 29, 23, 59)), "2024-02-29");
    // A default date is day zero of the OLE date count, 30 December 1899.
    EXPECT_EQ(ymDateToStr(ym::DateTime{}), "1899-12-30");
    const ym::DateTime fallback = at(2000, 1, 1);
    // Blanks around the text, slashes and single digits are accepted. 2023 is no leap year, so 29
    // February gives the fallback and does not roll over to 1 March.
    EXPECT_EQ(ymStrToDateTime(" 2023/7/8 ", fallback), at(2023, 7, 8));
    EXPECT_EQ(ymStrToDateTime("2023-07-08 09:10:00", fallback), at(2023, 7, 8, 9, 10));
    EXPECT_EQ(ymStrToDateTime("2023-02-29", fallback), fallback);
    EXPECT_EQ(ymStrToDateTime("", fallback), fallback);
    // The way to Qt's type and back must keep the hour and the minute as well as the day.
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
    // On a writable box this key would give 6 March and the click would remove the tick; date,
    // tick and event count show that neither got through.
    QTest::keyClick(picker.Editor(), Qt::Key_Up);
    QTest::mouseClick(picker.CheckBox(), Qt::LeftButton);
    EXPECT_EQ(picker.DateTime(), at(2024, 3, 5));
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(changes, 0);
    // The colour has to reach the editor's own background, where the user sees it, and not just
    // the outer widget.
    EXPECT_EQ(picker.Editor()->palette().color(QPalette::Base), QColor(240, 240, 240));
}

namespace {

// Three date boxes in a row, as a form places them.
struct ThreePickers
{
    ThreePickers()
    {
        auto *layout = new QHBoxLayout(&form);
        // The reference lets the loop fill the array itself. Qt's Tab order follows the order in
        // which the widgets are created, so it runs from left to right here.
        for (TymfDateTimePicker *&p : pickers) {
            p = new TymfDateTimePicker(&form);
            p->SetDateTime(at(2024, 3, 5));
            layout->addWidget(p);
        }
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    QWidget form;
    TymfDateTimePicker *pickers[3] = {};
};

bool holds(const TymfDateTimePicker *picker)
{
    const QWidget *focus = QApplication::focusWidget();
    // The keyboard focus may sit on a widget inside the picker, so a descendant counts as well.
    // With no focus anywhere the answer is false.
    return focus && (focus == picker || picker->isAncestorOf(focus));
}

} // namespace

TEST(TymfDateTimePicker, OneTabLeavesTheBoxAndArrowsOrSeparatorsMoveBetweenItsSections)
{
    ThreePickers row;
    // The middle box has a neighbour on each side, so Tab and Backtab both have somewhere to go.
    TymfDateTimePicker *middle = row.pickers[1];
    middle->setFocus(Qt::TabFocusReason);
    // The key goes to whichever widget really has the focus, as a user's key would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(holds(row.pickers[2]));
    middle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(holds(row.pickers[0]));

    // Within the box: Right and Left step a whole section, and a typed separator
    // ends one, so "6-7" over the month reaches the day without a Tab.
    middle->setFocus(Qt::TabFocusReason);
    QDateTimeEdit *editor = middle->Editor();
    EXPECT_EQ(editor->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(editor->currentSection(), QDateTimeEdit::MonthSection);
    // The whole section is selected after the step, so the next digit replaces "03" and is not
    // added to it.
    EXPECT_EQ(editor->findChild<QLineEdit *>()->selectedText(), QStringLiteral("03"));
    QTest::keyClick(editor, Qt::Key_Right);
    // The first of these two steps reaches the day; the second finds no further section and must
    // neither wrap round nor leave the box.
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(editor->currentSection(), QDateTimeEdit::DaySection) << "the last stays";
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(editor->currentSection(), QDateTimeEdit::MonthSection);
    // 6 replaces the month, the hyphen ends it although a second digit could follow, and 7 lands
    // in the day: 2024-06-07.
    QTest::keyClicks(editor, QStringLiteral("6-7"));
    EXPECT_EQ(editor->date(), QDate(2024, 6, 7));
    EXPECT_TRUE(holds(middle));
}
