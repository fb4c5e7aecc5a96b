/*
 * Drives the two combo boxes both through their own calls and through real key presses, so that
 * changes from code and changes by the user can be told apart. Most tests fill a box with captions
 * and matching values, act on it, then compare the selected index, the value and the number of
 * events raised. Tests that need the event count use a box already wired to a counter. The tests
 * of the open list show a real window first, because row heights, widths and scrolling can be read
 * only once the list is laid out.
 */
#include "host/lib/combobox.h"
#include "host/lib/msgbox.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>
#include <ostream>

#include <memory>
#include <string>

namespace {

// Pairs a box with a count of its change events. The handler captures this object's address, so
// the object has to stay where it was built while the box can still raise events.
struct CountingBox
{
    TymComboBoxValue box;
    int changes = 0;

    CountingBox()
    {
        box.OnChange = [this](QObject *sender) {
            // Runs for every event in every test that uses the struct, so a wrong sender fails the
            // test even where only the count is compared.
            EXPECT_EQ(sender, &box);
            ++changes;
        };
    }
};

TEST(TymComboBoxValue, ItemsAndValuesStayParallel)
{
    TymComboBoxValue box;
    box.SetItems({"上海", "深圳"}, {"1", "2"});
    box.AddItemValue("银行间", "3");
    // Inserting at 0 shifts captions and values by the same step, so "1", "2", "3" become "0",
    // "1", "2", "3" and each caption keeps its own value.
    box.InsertItemValue(0, "<全部>", "0");
    EXPECT_EQ(box.Items(), QStringList({"<全部>", "上海", "深圳", "银行间"}));
    EXPECT_EQ(box.Values(), QStringList({"0", "1", "2", "3"}));
    box.DeleteItem(1);
    EXPECT_EQ(box.Items(), QStringList({"<全部>", "深圳", "银行间"}));
    EXPECT_EQ(box.Values(), QStringList({"0", "2", "3"}));

    // An item added the plain Qt way gets an empty value, never a neighbour's.
    box.insertItem(0, "外部");
    EXPECT_EQ(box.Values(), QStringList({"", "0", "2", "3"}));

    // Three refusals at their limits: two values for one caption, index 9 in a list of four, and
    // index 4 where the last valid one is 3. The bounds therefore have to be checked before either
    // list is touched.
    EXPECT_THROW(box.SetItems({"a"}, {"1", "2"}), std::invalid_argument);
    EXPECT_THROW(box.InsertItemValue(9, "x", "9"), std::out_of_range);
    EXPECT_THROW(box.SetItemIndex(4), std::out_of_range);
    EXPECT_EQ(box.count(), 4) << "a refused change leaves the lists as they were";
}

TEST(TymComboBoxValue, GetAndSetValue)
{
    CountingBox b;
    b.box.SetItems({"<全部>", "上海", "深圳"}, {"0", "1", "2"});
    // Filling the box selects nothing, so the value reads as empty and not as the first item's
    // "0". A plain Qt list box would select its first item here.
    EXPECT_EQ(b.box.ItemIndex(), -1);
    EXPECT_EQ(b.box.GetValue(), "");

    // The text is looked up among the values, not the captions: "2" stands at index 2, whose
    // caption is 深圳. Unlike SetItemIndex, this call raises the event although it comes from code.
    b.box.SetValue("2");
    EXPECT_EQ(b.box.ItemIndex(), 2);
    EXPECT_EQ(b.box.GetValue(), "2");
    EXPECT_EQ(b.box.currentText(), "深圳");
    EXPECT_EQ(b.changes, 1);

    b.box.SetValue("2");
    EXPECT_EQ(b.changes, 1) << "the same value changes nothing";

    // Going from index 2 to -1 is a change like any other, so the count rises from 1 to 2.
    b.box.SetValue("9");
    EXPECT_EQ(b.box.ItemIndex(), -1);
    EXPECT_EQ(b.changes, 2) << "an unknown value clears the selection and says so";
}

TEST(TymComboBoxValue, ChangesFromCodeRaiseNoEvent)
{
    CountingBox b;
    b.box.SetItems({"a", "b"}, {"1", "2"});
    // With b selected, the insert and the delete at index 0 happen in front of the selected item,
    // and the clear removes it. None of these shifts may reach OnChange.
    b.box.SetItemIndex(1);
    b.box.AddItemValue("c", "3");
    b.box.InsertItemValue(0, "z", "0");
    b.box.DeleteItem(0);
    b.box.ClearItems();
    EXPECT_EQ(b.changes, 0);
}

TEST(TymComboBoxValue, UserSelectionRaisesTheEvent)
{
    CountingBox b;
    b.box.SetItems({"a", "b", "c"}, {"1", "2", "3"});
    // Sets a known starting point without an event, so the single event counted below belongs to
    // the Down key that moves from index 0 to 1.
    b.box.SetItemIndex(0);
    b.box.show();
    b.box.setFocus();
    QTest::keyClick(&b.box, Qt::Key_Down);
    EXPECT_EQ(b.box.GetValue(), "2");
    EXPECT_EQ(b.changes, 1);
}

TEST(TymComboBoxValue, AnExceptionInTheHandlerIsShownNotThrown)
{
    QStringList shown;
    // The presenter stays set until it is replaced, and this one refers to a local list. It is put
    // back on the last line, before that list goes out of scope.
    const auto previous =
        ym::ui::setExceptionPresenter([&](const QString &text) { shown << text; });
    TymComboBoxValue box;
    box.SetItems({"a", "b"}, {"1", "2"});
    box.OnChange = [](QObject *) { throw std::runtime_error("处理失败"); };
    // Nothing is selected yet, so choosing "1" is a real change and the throwing handler does run.
    EXPECT_NO_THROW(box.SetValue("1"));
    EXPECT_EQ(shown, QStringList({"处理失败"}));
    ym::ui::setExceptionPresenter(previous);
}

struct PrefixCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // that GoogleTest accepts there.
    const char *name;
    const char *value;
    bool option;
    // The index to be selected, or -1 when no item may match.
    int expected;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const PrefixCase &c, std::ostream *os)
{
    *os << c.name;
}

class CaptionPrefix : public testing::TestWithParam<PrefixCase>
{
};

TEST_P(CaptionPrefix, FindsTheBondByItsCode)
{
    const PrefixCase &c = GetParam();
    TymComboBoxValue box;
    // The captions put the code's end in different places: before a blank, directly before the
    // name, and at the end of the caption. No code is also a value, so a match by code can come
    // only from the caption.
    box.SetItems({"600000  浦发转债(SH)", "6000001 长代码债(SZ)", "XS1234567890中国美元债(YH)",
                  "12345678", "US000"},
                 {"101", "102", "103", "104", "105"});
    box.SetMatchCaptionPrefix(c.option);
    box.SetValue(QString::fromUtf8(c.value));
    EXPECT_EQ(box.ItemIndex(), c.expected);
}

// Items 0 and 1 both begin with 600000, but only item 0 has a blank after it; 60000 is followed by
// another digit and finds nothing. The twelve characters of XS1234567890 match without a blank,
// while its first eight do not. The empty value must be refused expressly, since every caption
// begins with an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionPrefix,
    testing::Values(PrefixCase{"ValueWins", "102", true, 1},
                    PrefixCase{"CodeThenBlank", "600000", true, 0},
                    PrefixCase{"LongerCodeThenBlank", "6000001", true, 1},
                    PrefixCase{"PartOfACode", "60000", true, -1},
                    PrefixCase{"TwelveCharacterCodeThenName", "XS1234567890", true, 2},
                    PrefixCase{"EightCharactersInsideALongerCode", "XS123456", true, -1},
                    PrefixCase{"WholeCaption", "12345678", true, 3},
                    PrefixCase{"EmptyValue", "", true, -1},
                    PrefixCase{"OptionOff", "600000", false, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TymComboBoxValue, SecondListsKeepWhatWasPut)
{
    TymComboBoxValue box;
    box.SecondValues() << "101"
                       << "102";
    box.SecondItems() << "甲"
                      << "乙";
    // The second lists need not match the items in length: two entries stay in each while the box
    // holds one item and then none.
    box.SetItems({"x"}, {"1"});
    box.ClearItems();
    EXPECT_EQ(box.SecondValues(), QStringList({"101", "102"}));
    EXPECT_EQ(box.SecondItems(), QStringList({"甲", "乙"}));
}

// A long selection-only list opens with its drop-down count of rows, whatever the
// widget style (a menu-style popup would be as high as the screen).
TEST(TymComboBoxValue, TheOpenListShowsTheDropDownCountInEveryStyle)
{
    QStringList captions;
    QStringList values;
    for (int i = 0; i < 200; ++i) {
        // The one argument replaces both %1 marks, so i = 7 gives "SH000007  债券000007(SH)".
        captions << QStringLiteral("SH%1  债券%1(SH)").arg(i, 6, 10, QLatin1Char('0'));
        values << QString::number(i);
    }
    for (const QString &name : QStyleFactory::keys()) {
        SCOPED_TRACE(name.toStdString());
        // A widget does not own the style set on it. Declared before the window, the style is
        // destroyed after the window and its child box.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        QWidget window;
        auto *box = new TymComboBoxValue(&window);
        box->setStyle(style.get());
        box->setEditable(false);
        box->setMaxVisibleItems(16);
        box->SetItems(captions, values);
        // Row 100 lies far outside the first 16 rows, so the list must scroll to it when it opens.
        box->SetItemIndex(100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(list->isVisible());
        const int rowHeight = list->sizeHintForRow(0);
        ASSERT_GT(rowHeight, 0);
        const int rows = list->viewport()->height() / rowHeight;
        EXPECT_EQ(rows, 16);
        EXPECT_EQ(list->currentIndex().row(), 100); // scrolled to the selected item
        box->hidePopup();
    }
}

// A box narrower than its captions opens a list wide enough to show them whole, so
// items that differ only in the middle (bond codes before a common name ending) can be
// told apart; a short list keeps the box's width.
TEST(TymComboBoxValue, TheOpenListIsAsWideAsItsLongestCaption)
{
    const QString longest =
        QStringLiteral("CN0098295812甲市城建投资集团有限公司公司债券(第一期)(SH)");
    struct Case
    {
        QStringList captions;
        bool widens;
    };
    const Case cases[] = {
        {{longest, QStringLiteral("CN0009153494乙省交通控股公司债券(第二期)(SZ)")}, true},
        {{QStringLiteral("是"), QStringLiteral("否")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.captions.join(' ').toStdString());
        QWidget window;
        window.resize(800, 300);
        auto *box = new TymComboBoxValue(&window);
        box->setEditable(false);
        box->setGeometry(10, 10, 200, 24);
        box->SetItems(c.captions, {"1", "2"});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(list->isVisible());
        // The longest caption stands first in its case, so measuring the front one in the list's
        // font is enough. The wide case compares the viewport, the room left for text; the narrow
        // one compares the whole popup with the box.
        const int needed = list->fontMetrics().horizontalAdvance(c.captions.front());
        if (c.widens)
            EXPECT_GE(list->viewport()->width(), needed);
        else
            EXPECT_EQ(list->window()->width(), box->width());
        box->hidePopup();
    }
}

// Keys typed in the open list: the caption's start first, then the search texts'
// start, then anywhere in the caption; Enter takes the item found.
TEST(TymComboBoxValue, TypingInTheOpenListFindsByCaptionSearchTextOrPart)
{
    CountingBox b;
    b.box.SetItems({"SH100001浦发转债(SH)", "SZ200002平安转债(SZ)", "SH100003 国债(SH)"},
                   {"11", "12", "13"});
    b.box.SetSearchTexts({"110059", "127001", "019666"});
    // The search texts must match the items one for one. The refused call leaves the three texts
    // above in place, and the finds below depend on them.
    EXPECT_THROW(b.box.SetSearchTexts({"x"}), std::invalid_argument);
    struct Case
    {
        const char *typed;
        int found;
    };
    // Each text is tried by one rule after another, and within a rule the lowest row wins:
    // "SH1000" begins captions 0 and 2 and gives 0. Initials match anywhere in their run, so "ZZ"
    // is found inside those of 浦发转债, but the letters must be adjacent, which rules out "afz".
    const Case cases[] = {
        {"sz2", 1},               // the caption's start, letter case ignored
        {"0196", 2},              // the search text's start
        {"平安", 1},              // inside the caption
        {"转债", 0},              // the first that holds it
        {"999", -1},              // nothing
        {"SH1000", 0},            // the caption's start comes before a search text
        {"pazz", 1},              // the pinyin initials of 平安转债
        {"ZZ", 0},                // of 浦发转债 first
        {"gz", 2},                // 国债, after no caption holding the letters themselves
        {"pa", 1},     {"sz", 1}, // the caption's start before any initials
        {"afz", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(b.box.FindTyped(QString::fromUtf8(c.typed)), c.found) << c.typed;

    b.box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.box));
    b.box.setFocus();
    b.box.showPopup();
    ASSERT_TRUE(b.box.view()->isVisible());
    // The keys must add up to one text: "1" alone fits 110059 in row 0, and only "12" leads on to
    // 127001 in row 1.
    for (const char key : std::string("12700")) // the keys of one quick burst
        QTest::keyClick(b.box.view(), key);
    EXPECT_EQ(b.box.view()->currentIndex().row(), 1);
    EXPECT_EQ(b.changes, 0) << "finding is not choosing";
    QTest::keyClick(b.box.view(), Qt::Key_Return);
    EXPECT_FALSE(b.box.view()->isVisible());
    EXPECT_EQ(b.box.GetValue(), "12");
    EXPECT_EQ(b.changes, 1);
}

TEST(TymCustomComboBox, SetValueShowsTheText)
{
    TymCustomComboBox editable;
    editable.setEditable(true);
    int changes = 0;
    editable.OnChange = [&](QObject *) { ++changes; };
    editable.SetValue("中国银行");
    EXPECT_EQ(editable.GetValue(), "中国银行");
    EXPECT_EQ(changes, 1);

    // The user's typing raises the event too.
    editable.show();
    editable.setFocus();
    QTest::keyClicks(&editable, "X");
    EXPECT_EQ(changes, 2);

    // A box that is not editable can show only its own items, so SetValue looks for the caption
    // and an unknown text clears the selection.
    TymCustomComboBox list;
    list.addItems({"是", "否"});
    list.SetValue("否");
    EXPECT_EQ(list.currentIndex(), 1);
    list.SetValue("未知");
    EXPECT_EQ(list.currentIndex(), -1);
}

} // namespace

// View mode sets the published properties by name, as forms do at run time.
TEST(TymComboBoxValue, ReadOnlyByPropertyRefusesTheUserButNotCode)
{
    CountingBox b;
    b.box.SetItems({"a", "b", "c"}, {"1", "2", "3"});
    b.box.SetItemIndex(0);
    b.box.show();
    b.box.setFocus();
    // setProperty answers true only for a property the class declares, so the two assertions also
    // prove that both names exist.
    ASSERT_TRUE(b.box.setProperty("ReadOnly", true));
    ASSERT_TRUE(b.box.setProperty("Color", QColor(240, 240, 240)));

    // On a writable box this key would move to "2".
    QTest::keyClick(&b.box, Qt::Key_Down);
    QTest::mouseClick(&b.box, Qt::LeftButton);
    EXPECT_EQ(b.box.GetValue(), "1");
    EXPECT_EQ(b.changes, 0);
    EXPECT_EQ(b.box.property("Color").value<QColor>(), QColor(240, 240, 240));

    b.box.SetValue("3");
    EXPECT_EQ(b.box.GetValue(), "3");

    // Up from index 2 reaches index 1, which shows that the keys work again once the property is
    // cleared.
    b.box.setProperty("ReadOnly", false);
    QTest::keyClick(&b.box, Qt::Key_Up);
    EXPECT_EQ(b.box.GetValue(), "2");
}
