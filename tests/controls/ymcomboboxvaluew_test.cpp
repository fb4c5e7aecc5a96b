// The value combo box on a real window: the pairing of captions and values, the
// change and click notifications, read-only input filtering, the drop-down hooks.

#include "controls/ymcomboboxvaluew.h"

#include "testinput.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace ym::dovarn;
using namespace controls_test;

namespace {

// Counts the key presses that reach the window itself.
class Window final : public QWidget
{
public:
    // Raised by an Alt+F4 that the focused box has let pass on to its parent.
    int altF4 = 0;

protected:
    // The base class is not called, so the keys are counted or dropped here and have no further
    // effect on the window.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier)
            ++altF4;
    }
};

// Gives each test a fresh, focused box and writes its notifications into one string, so that a
// single comparison such as "click;change;" checks their number and their order.
class ValueBox : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<Window>();
        auto *layout = new QVBoxLayout(window.get());
        box = new TymComboBoxValueW(window.get());
        box->setFixedWidth(120);
        layout->addWidget(box);
        box->OnChange = [this](TymComboBoxValueW &) { events += "change;"; };
        box->OnClick = [this](TymComboBoxValueW &) { events += "click;"; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        box->setFocus();
    }

    // Pairs captions and values by index. The log is emptied last, so events raised while filling
    // never count in the test.
    void fill(const QStringList &captions, const QStringList &values)
    {
        box->SetItems(captions);
        box->SetValues(values);
        events.clear();
    }

    std::unique_ptr<Window> window;
    TymComboBoxValueW *box = nullptr;
    std::string events;
};

TEST_F(ValueBox, FreshBoxHasSixteenRowsAndNoSelection)
{
    EXPECT_EQ(box->DropDownCount(), 16);
    fill({"A", "B"}, {"1", "2"});
    EXPECT_EQ(box->ItemIndex(), -1) << "filling the list selects nothing";
    EXPECT_EQ(box->GetValue(), "");
}

TEST_F(ValueBox, AnItemWithoutValueFallsBackToItsCaption)
{
    for (TComboBoxStyle style : {TComboBoxStyle::csDropDownList, TComboBoxStyle::csDropDown}) {
        box->SetStyle(style);
        fill({"A", "B", "C"}, {"1", "", "3"});
        // The entry at 1 is empty, so GetItemValue gives the caption "B", and SetValue("B") finds
        // the item by it. Index 3 lies past the last item and gives an empty string.
        EXPECT_EQ(box->GetItemValue(1), "B");
        EXPECT_EQ(box->GetItemValue(2), "3");
        EXPECT_EQ(box->GetItemValue(3), "");
        box->SetValue("B");
        EXPECT_EQ(box->ItemIndex(), 1);
        EXPECT_EQ(box->GetValue(), "") << "GetValue reads the value entry itself";
    }
    // Fewer values than items: the value of an item beyond them is empty, not an error.
    fill({"A", "B"}, {"1"});
    box->SetItemIndex(1);
    EXPECT_EQ(box->GetValue(), "");
}

TEST_F(ValueBox, TwoItemsWithOneValue)
{
    fill({"A", "B", "C"}, {"x", "x", "y"});
    box->SetItemIndex(2);
    // From item 2 the search starts at the top and takes item 0. From item 1, which already holds
    // "x", the selection stays, although item 0 comes first.
    box->SetValue("x");
    EXPECT_EQ(box->ItemIndex(), 0) << "the first item with the value";
    box->SetItemIndex(1);
    box->SetValue("x");
    EXPECT_EQ(box->ItemIndex(), 1) << "the current item already has it";
}

TEST_F(ValueBox, SetValueRaisesTheChangeEventOnlyWhenTheSelectionMoves)
{
    fill({"A", "B"}, {"1", "2"});
    box->SetValue("2");
    EXPECT_EQ(events, "change;");
    events.clear();
    box->SetValue("2");
    EXPECT_EQ(events, "") << "the value of the current item changes nothing";
    // No item has the value "9", so the selection moves from 1 to -1, which counts as a change.
    // The log is not cleared before the second try and still shows one event.
    box->SetValue("9");
    EXPECT_EQ(events, "change;");
    EXPECT_EQ(box->ItemIndex(), -1);
    box->SetValue("9");
    EXPECT_EQ(events, "change;") << "no item, still no item: no event";
}

TEST_F(ValueBox, TypingACaptionInAnyCaseGivesItsValue)
{
    fill({"Alpha", "Beta"}, {"a", "b"});
    box->lineEdit()->clear();
    // The typed text matches the caption "Beta" whatever its case, so the value is "b"; "Gamma"
    // matches no caption and leaves the value empty.
    typeText("BETA");
    EXPECT_EQ(box->Text().toUpper(), "BETA");
    EXPECT_EQ(box->GetValue(), "b");
    EXPECT_NE(events.find("change;"), std::string::npos) << "editing raises the change event";
    box->lineEdit()->selectAll();
    typeText("Gamma");
    EXPECT_EQ(box->GetValue(), "");
}

// While the values are missing, the typed "beta" selects nothing. Assigning them compares the text
// with the captions again and finds item 1.
TEST_F(ValueBox, AssigningValuesResolvesTheSelectionAgain)
{
    fill({"Alpha", "Beta"}, {});
    typeText("beta");
    ASSERT_EQ(box->ItemIndex(), -1);
    box->SetValues({"a", "b"});
    EXPECT_EQ(box->ItemIndex(), 1) << "the typed caption now has a value: its item is selected";
    EXPECT_EQ(events.find("change;") != std::string::npos, true);
}

TEST_F(ValueBox, PickingAnItemClicksThenChanges)
{
    box->SetStyle(TComboBoxStyle::csDropDownList);
    fill({"A", "B"}, {"1", "2"});
    box->SetItemIndex(0);
    press(Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 1);
    // The log is not cleared after SetItemIndex(0), so the exact match also shows that setting the
    // index from code raised no event.
    EXPECT_EQ(events, "click;change;");
    EXPECT_EQ(box->GetValue(), "2");
}

TEST_F(ValueBox, ReadOnlyBlocksMouseAndKeysButCopiesAndLetsAltF4Through)
{
    fill({"Alpha", "Beta", "Gamma"}, {"a", "b", "c"});
    box->SetValue("b");
    box->SetReadOnly(true);
    EXPECT_TRUE(box->lineEdit()->isReadOnly());
    ASSERT_TRUE(box->property("ReadOnly").toBool());

    // These keys would otherwise move the selection or open the list; F4 is tried here without
    // Alt, in contrast to the Alt+F4 below.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_F4})
        press(key);
    press(Qt::Key_Down, {}, Qt::AltModifier);
    typeText("x");
    press(Qt::Key_Backspace, "\b");
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Text(), "Beta");

    // Five pixels from the right edge, at half the height, is where the drop-down button lies.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
    EXPECT_FALSE(box->DroppedDown()) << "the button opens no list";

    // The clipboard is emptied first, so the "Beta" found afterwards must come from this copy.
    QGuiApplication::clipboard()->clear();
    box->lineEdit()->selectAll();
    press(Qt::Key_C, "\x03", Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Beta");

    press(Qt::Key_F4, {}, Qt::AltModifier);
    EXPECT_EQ(window->altF4, 1) << "the window-closing key reaches the window";

    box->SetReadOnly(false);
    // The same key that did nothing above now opens the list, so turning read-only off gives the
    // box its keys back.
    press(Qt::Key_F4);
    EXPECT_TRUE(box->DroppedDown());
    box->hidePopup();
}

// Without an edit part, Down and a typed "B" would both move the selection to item 1; in read-only
// mode the index stays 0 and nothing is raised.
TEST_F(ValueBox, ReadOnlyListStyleTakesNoKeys)
{
    box->SetStyle(TComboBoxStyle::csDropDownList);
    fill({"A", "B"}, {"1", "2"});
    box->SetItemIndex(0);
    box->SetReadOnly(true);
    press(Qt::Key_Down);
    typeText("B");
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(events, "");
}

TEST_F(ValueBox, DropDownAutoWidthFitsTheWidestItem)
{
    const QString wide = QStringLiteral("一个比下拉框宽得多的选项文字 with some more text");
    fill({"A", wide}, {"1", "2"});
    box->SetDropDownAutoWidth(true);
    box->showPopup();
    ASSERT_TRUE(box->DroppedDown());
    // The list is as wide as the longest caption in the box's font plus 10 pixels. With short
    // captions the box's own width is the lower limit.
    EXPECT_EQ(box->view()->window()->width(), box->fontMetrics().horizontalAdvance(wide) + 10);
    box->hidePopup();

    fill({"A", "B"}, {"1", "2"});
    box->showPopup();
    EXPECT_EQ(box->view()->window()->width(), box->width()) << "never narrower than the box";
    box->hidePopup();
}

// A descendant that fills its list only when asked.
class RefillingBox final : public TymComboBoxValueW
{
public:
    using TymComboBoxValueW::TymComboBoxValueW;
    int calls = 0;
    // The box calls this when a refill is due. The text it passes is empty because nothing has
    // been typed, and the items are set from inside the call.
    bool FilterItems(const QString &text) override
    {
        ++calls;
        EXPECT_EQ(text, "");
        SetItems({"one", "two"});
        return true;
    }
};

TEST_F(ValueBox, DropDownRefillsAnEmptyListOnce)
{
    // The fixture's window owns this box. A child added to a window already on screen stays hidden
    // until it is shown itself.
    auto *refilling = new RefillingBox(window.get());
    refilling->show();
    int dropDowns = 0;
    refilling->OnDropDown = [&](TymComboBoxValueW &) { ++dropDowns; };
    refilling->SetNeedRefill(true);
    // Opening the list runs the whole sequence: the empty list and the set flag lead to one
    // FilterItems call, the flag is reset, and OnDropDown is raised once.
    refilling->showPopup();
    EXPECT_EQ(refilling->calls, 1);
    EXPECT_FALSE(refilling->NeedRefill());
    EXPECT_EQ(refilling->ItemCount(), 2);
    EXPECT_EQ(dropDowns, 1);
    refilling->hidePopup();
    refilling->showPopup();
    EXPECT_EQ(refilling->calls, 1) << "no refill while the list has items or no refill is due";
    refilling->hidePopup();
}

TEST_F(ValueBox, ClearEmptiesItemsTextAndValues)
{
    fill({"A", "B"}, {"1", "2"});
    box->SetValue("2");
    // The values go together with the items, so that no old value can pair with a caption added
    // later.
    box->Clear();
    EXPECT_EQ(box->ItemCount(), 0);
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->Values().Count(), 0);
}

} // namespace
