// TCurrencyEdit driven the way a user drives it: keys, paste, input-method commits
// and focus changes on a real window of the offscreen platform.

#include "platform/ui/currencyedit.h"
#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using ym::Decimal;
using ym::ui::TCurrencyEdit;

namespace {

Decimal dec(const char *text)
{
    // The parse result is dereferenced unchecked, so the text has to be a valid number.
    return *Decimal::parse(text);
}

// A window with the box and a second edit to move the focus to.
class CurrencyEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new TCurrencyEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        window->show();
        // The tests move the keyboard focus between two edits, which needs an active window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The amount box of the announcement dialog.
    void makeAmountBox()
    {
        edit->SetDecimalPlaces(4);
        edit->SetDisplayFormat(",0.0000;-,0.0000");
        edit->SetFormatOnEditing(true);
        // The limit leaves the upper bound reachable: 99999999999.9999 has 16 characters. With its
        // separators it has 19, so the limit must not count them.
        edit->SetMaxLength(18);
        // Zero is a real lower bound here because the upper one is not zero; with both at zero the
        // box has no bounds.
        edit->SetMinValue(Decimal{});
        edit->SetMaxValue(dec("99999999999.9999"));
    }

    void enter()
    {
        edit->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // A failed ASSERT in a helper returns from the helper only, and the test itself runs on.
        ASSERT_TRUE(edit->hasFocus());
        // With the whole text selected, the first key typed replaces the old number instead of
        // adding to it.
        edit->selectAll();
    }

    void leave()
    {
        // Losing the focus is what makes the box apply its lower bound and display format, so
        // tests call this before checking the final text.
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_FALSE(edit->hasFocus());
    }

    void commit(const QString &text)
    {
        QInputMethodEvent event;
        // A commit string reaches the edit without key events, so a check placed only in key
        // handling would miss it.
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    }

    std::unique_ptr<QWidget> window;
    TCurrencyEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// One typing session: the keys, then the text and value expected during editing, and the text once
// the focus has left.
struct TypingCase
{
    const char *name;
    const char *keys;
    const char *editing; // the text while the box has the focus
    const char *value;
    const char *shown; // the text after the focus has gone
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const TypingCase &c, std::ostream *os)
{
    *os << c.name;
}

class AmountBoxTyping : public CurrencyEditTest, public testing::WithParamInterface<TypingCase>
{
};

TEST_P(AmountBoxTyping, KeepsANumberWithinTheRules)
{
    makeAmountBox();
    const TypingCase &c = GetParam();
    enter();
    // Keys arrive one at a time and a refused key does not end the input: "a1b 2" loses the
    // letters and the blank and still gives 12.
    QTest::keyClicks(edit, QString::fromUtf8(c.keys));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.editing));
    EXPECT_EQ(edit->Value(), dec(c.value));
    leave();
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(edit->Value().toString(), dec(c.value).rescaled(4)->toString());
}

// A few results need a second look. In "-5" only the minus is refused, so 5 remains. Of twelve
// nines the last would pass the upper bound, so eleven stay. With no keys at all the formatted
// "0.0000" is still there. The names also become the test names, which gtest limits to letters,
// digits and underscores and which must be unique.
INSTANTIATE_TEST_SUITE_P(
    CurrencyEdit, AmountBoxTyping,
    testing::Values(TypingCase{"grouped_while_typing", "1234567.5", "1,234,567.5", "1234567.5",
                               "1,234,567.5000"},
                    TypingCase{"fifth_decimal_refused", "12.34567", "12.3456", "12.3456",
                               "12.3456"},
                    TypingCase{"minus_refused_at_lower_bound_zero", "-5", "5", "5", "5.0000"},
                    TypingCase{"letters_and_blanks_refused", "a1b 2", "12", "12", "12.0000"},
                    TypingCase{"second_point_refused", "1..2", "1.2", "1.2", "1.2000"},
                    TypingCase{"leading_zeros_dropped", "007", "7", "7", "7.0000"},
                    TypingCase{"point_first", ".5", ".5", "0.5", "0.5000"},
                    TypingCase{"digit_beyond_upper_bound_refused", "999999999999", "99,999,999,999",
                               "99999999999", "99,999,999,999.0000"},
                    TypingCase{"upper_bound_itself", "99999999999.99999", "99,999,999,999.9999",
                               "99999999999.9999", "99,999,999,999.9999"},
                    TypingCase{"empty_is_zero", "", "0.0000", "0", "0.0000"},
                    TypingCase{"typed_separators_ignored", "1,,2,3", "123", "123", "123.0000"}),
    [](const auto &info) { return std::string(info.param.name); });

// Regrouping rewrites the text, so the caret cannot simply keep its index. Its place is judged by
// the digits before it, and next to a separator it ends up in front of the comma.
TEST_F(CurrencyEditTest, CaretKeepsItsPlaceAmongTheDigitsWhenRegrouped)
{
    makeAmountBox();
    enter();
    QTest::keyClicks(edit, "1234");
    ASSERT_EQ(edit->text(), "1,234");
    // Into the middle: "1|,234" + "5" gives "15,234" with the caret after the 5.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), "15,234");
    EXPECT_EQ(edit->cursorPosition(), 2);
    // Backspace over a separator: "15,|234" removes the comma, regrouping puts it back
    // and the caret stays behind the 5.
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "15,234");
    EXPECT_EQ(edit->cursorPosition(), 2);
    // Deleting a digit regroups the rest: "1,234".
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1,234");
    // Removing the 5 leaves one digit before the caret: "1|,234".
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST_F(CurrencyEditTest, PasteAndInputMethodCommitsAreCheckedLikeTyping)
{
    makeAmountBox();
    enter();
    QGuiApplication::clipboard()->setText("12,345.67");
    // Separators in pasted text are accepted, and the selection made by enter() lets the paste
    // replace the whole content.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12,345.67");

    QGuiApplication::clipboard()->setText("1(2)");
    // A paste is judged as a whole: "1(2)" is refused outright, where the same characters typed
    // singly would have left the digits 1 and 2.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12,345.67") << "a paste that is no number changes nothing";

    edit->selectAll();
    commit("12a");
    EXPECT_EQ(edit->text(), "12,345.67");
    commit("８"); // a full-width digit is not a digit of the number
    EXPECT_EQ(edit->text(), "12,345.67");
    // The result is "98" alone because the two refused commits left the selection in place, so
    // this one replaces everything.
    commit("98");
    EXPECT_EQ(edit->text(), "98");
    EXPECT_EQ(edit->Value(), dec("98"));
}

TEST_F(CurrencyEditTest, LowerBoundAboveZeroIsReachedOnLeaving)
{
    // The bounds are set while the focus is elsewhere, so the formatted text can be checked
    // directly.
    leave();
    edit->SetMinValue(dec("10"));
    edit->SetMaxValue(dec("100"));
    EXPECT_EQ(edit->text(), "10.00") << "the value is raised to the new bound at once";
    enter();
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text(), "5") << "a value below the lower bound may be typed on the way";
    // Text and value may differ during editing: the box shows 5 while Value() already reports the
    // lower bound, 10.
    EXPECT_EQ(edit->Value(), dec("10")) << "the value stays within the bounds";
    // The first 0 makes 50, which is allowed, and the second would make 500, which is not.
    QTest::keyClicks(edit, "00");
    EXPECT_EQ(edit->text(), "50") << "500 is beyond the upper bound";
    // Takes the text back to 5, below the lower bound, so that leaving has something to raise.
    QTest::keyClick(edit, Qt::Key_Backspace);
    leave();
    EXPECT_EQ(edit->text(), "10.00");
    EXPECT_EQ(edit->Value(), dec("10"));
}

TEST_F(CurrencyEditTest, NegativeBoundsAndNoBounds)
{
    edit->SetMinValue(dec("-100"));
    edit->SetMaxValue(dec("50"));
    enter();
    // "-15" is within the bounds; the final 0 would make -150, below -100, and is refused.
    QTest::keyClicks(edit, "-150");
    EXPECT_EQ(edit->text(), "-15");
    edit->selectAll();
    // 6 is accepted, but the 0 would make 60, above 50.
    QTest::keyClicks(edit, "60");
    EXPECT_EQ(edit->text(), "6");

    // Without bounds (both 0) every number goes in, negative ones too.
    edit->SetMinValue(Decimal{});
    edit->SetMaxValue(Decimal{});
    edit->selectAll();
    // The 7 would be a third decimal and is refused; the value is therefore cut at -1234.56 and
    // not rounded to -1234.57.
    QTest::keyClicks(edit, "-1234.567");
    EXPECT_EQ(edit->text(), "-1234.56") << "plain while editing, two places";
    leave();
    EXPECT_EQ(edit->text(), "-1,234.56");
    EXPECT_EQ(edit->Value(), dec("-1234.56"));
    enter();
    EXPECT_EQ(edit->text(), "-1234.56") << "back to the plain number for editing";
}

TEST_F(CurrencyEditTest, MaxLengthCountsTheNumberNotTheSeparators)
{
    edit->SetFormatOnEditing(true);
    edit->SetMaxLength(5);
    enter();
    QTest::keyClicks(edit, "1234567");
    // Five digits fit the limit although the text with its separator is six characters long.
    EXPECT_EQ(edit->text(), "12,345");
    leave();
    EXPECT_EQ(edit->text(), "12,345.00") << "the display text is not cut by the limit";
}

TEST_F(CurrencyEditTest, SetValueRoundsClampsAndFormats)
{
    makeAmountBox();
    // A value set by code is rounded to the four places, where a typed fifth decimal would be
    // refused.
    edit->SetValue(dec("1.23455"));
    EXPECT_EQ(edit->text(), "1.2346");
    EXPECT_EQ(edit->Value().toString(), "1.2346");
    // Out-of-range values are moved to the nearest bound without an error: -5 becomes 0, and the
    // larger one below becomes the upper bound.
    edit->SetValue(dec("-5"));
    EXPECT_EQ(edit->text(), "0.0000");
    edit->SetValue(dec("1000000000000"));
    EXPECT_EQ(edit->text(), "99,999,999,999.9999");
    edit->SetValue(2.675);
    EXPECT_EQ(edit->text(), "2.6750");

    edit->SetDecimalPlaces(2);
    edit->SetDisplayFormat(",0.00;-,0.00");
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. Going through the printed number 2.675 gives 2.68.
    edit->SetValue(2.675);
    EXPECT_EQ(edit->text(), "2.68") << "a double is read as the number it prints as";
    // Not-a-number has no decimal form; the box falls back to zero.
    edit->SetValue(std::nan(""));
    EXPECT_EQ(edit->text(), "0.00");

    edit->SetDisplayFormat("");
    edit->SetValue(dec("1234.5"));
    EXPECT_EQ(edit->text(), "1,234.50") << "an empty format follows the decimal places";
}

TEST_F(CurrencyEditTest, NoPointWithoutDecimalPlaces)
{
    edit->SetDecimalPlaces(0);
    edit->SetDisplayFormat(",0");
    enter();
    QTest::keyClicks(edit, "12.5");
    // Only the point is refused and the 5 still goes in, so "12.5" becomes 125 and not 12.
    EXPECT_EQ(edit->text(), "125");
    leave();
    EXPECT_EQ(edit->text(), "125");
}

TEST_F(CurrencyEditTest, ReadOnlyAndColorByName)
{
    // setProperty() on an undeclared name would merely add a dynamic property to the object, so
    // the test first makes sure that both names are declared ones.
    ASSERT_GE(edit->metaObject()->indexOfProperty("ReadOnly"), 0);
    ASSERT_GE(edit->metaObject()->indexOfProperty("Color"), 0);
    edit->SetValue(dec("7"));
    ASSERT_TRUE(edit->setProperty("ReadOnly", true));
    // A read-only box still takes the focus; it is the typing that has no effect.
    enter();
    QTest::keyClicks(edit, "123");
    EXPECT_EQ(edit->Value(), dec("7"));
    EXPECT_EQ(edit->property("ReadOnly").toBool(), true);

    ASSERT_TRUE(edit->setProperty("Color", QColor(240, 240, 240)));
    // The colour is the background of the text area, the palette's Base role, and reading the
    // property gives the same colour back.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(240, 240, 240));
    EXPECT_EQ(edit->property("Color").value<QColor>(), QColor(240, 240, 240));

    // Clearing the flag makes the same box editable again, which shows that the earlier keys were
    // stopped by it and nothing else.
    edit->setProperty("ReadOnly", false);
    edit->selectAll();
    QTest::keyClicks(edit, "123");
    EXPECT_EQ(edit->Value(), dec("123"));
}

} // namespace
