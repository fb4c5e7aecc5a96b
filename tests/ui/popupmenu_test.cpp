// Popup menus: items linked to actions, own captions and shortcuts, the default item,
// sub-items, check marks and the popup handler.

#include "platform/ui/action.h"
#include "platform/ui/popupmenu.h"

#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ym::ui {
namespace {

// A menu of two items linked to actions, where the edit item also has a shortcut of its own. The
// actions note their runs in ran. Owner is declared first, so it outlives the list, the actions
// and the menu built on it.
struct PopupTest : ::testing::Test
{
    QWidget owner;
    TActionList list{&owner};
    TAction open{&list, "acOpen"};
    TAction edit{&list, "acEdit"};
    TPopupMenu menu{&owner, "PopupMenu1"};
    TMenuItem *nOpen = new TMenuItem(&menu, "NacOpen");
    TMenuItem *nEdit = new TMenuItem(&menu, "NacEdit");
    QStringList ran;

    void SetUp() override
    {
        open.setCaption("查看");
        edit.setCaption("编辑");
        open.OnExecute = [this](TAction &) { ran << "open"; };
        edit.OnExecute = [this](TAction &) { ran << "edit"; };
        nOpen->setAction(&open);
        nEdit->setAction(&edit);
        nEdit->setShortCut(QKeySequence(Qt::Key_F2));
        menu.Add(nOpen);
        menu.Add(nEdit);
    }
};

TEST_F(PopupTest, LinkedItemsFollowTheirActionUnlessGivenTheirOwn)
{
    EXPECT_EQ(nOpen->Caption(), "查看");
    open.setVisible(false);
    EXPECT_FALSE(nOpen->Visible());
    open.setCaption("浏览");
    EXPECT_EQ(nOpen->Caption(), "浏览");
    // An own caption cuts the link for the caption: later changes to the action's caption no
    // longer show.
    nOpen->setCaption("撤回");
    open.setCaption("查看");
    EXPECT_EQ(nOpen->Caption(), "撤回");
    // The item was given F2 in SetUp, so the action's new shortcut does not replace it.
    edit.setShortCut(QKeySequence(Qt::Key_F9));
    EXPECT_EQ(nEdit->ShortCut(), QKeySequence(Qt::Key_F2));
}

// A menu that shows how it will draw an item.
struct DrawnMenu : TPopupMenu
{
    using TPopupMenu::TPopupMenu;
    QStyleOptionMenuItem optionFor(const QAction *item)
    {
        QStyleOptionMenuItem option;
        // initStyleOption is protected in QMenu, which is why a derived class is needed to reach
        // it.
        initStyleOption(&option, item);
        return option;
    }
};

TEST(PopupMenu, ALineIsDrawnAsASeparatorWithoutText)
{
    // Fusion draws a separator's text as a section title.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QWidget owner;
    DrawnMenu menu(&owner, "PopupMenu1");
    // setStyle does not take ownership. The style is declared before the menu and so is destroyed
    // after it.
    menu.setStyle(fusion.get());
    auto *line = new TMenuItem(&menu, "N_Sep1");
    line->setCaption("-");
    menu.Add(line);
    EXPECT_TRUE(line->IsLine());
    // The item keeps "-" as its caption; only the drawn text is empty.
    EXPECT_EQ(line->Caption(), "-");
    const QStyleOptionMenuItem option = menu.optionFor(line);
    EXPECT_EQ(option.menuItemType, QStyleOptionMenuItem::Separator);
    EXPECT_TRUE(option.text.isEmpty()) << option.text.toStdString();

    // Being a line follows from the caption alone, so a new caption turns the item back into an
    // ordinary one.
    line->setCaption("刷新");
    EXPECT_FALSE(line->IsLine());
    EXPECT_EQ(menu.optionFor(line).text, "刷新");
}

TEST_F(PopupTest, OneDefaultItemPerMenu)
{
    EXPECT_EQ(menu.DefaultItem(), nullptr);
    nEdit->setDefault(true);
    // Making a second item the default takes the mark from the first.
    nOpen->setDefault(true);
    EXPECT_EQ(menu.DefaultItem(), nOpen);
    EXPECT_FALSE(nEdit->Default());
    menu.DefaultItem()->Click();
    EXPECT_EQ(ran, QStringList{"open"});
}

TEST_F(PopupTest, ShortcutOfAnItemRunsItsAction)
{
    // IsShortCut does more than answer: on a match it also runs the item, which is why ran holds
    // "edit" at the end.
    EXPECT_TRUE(menu.IsShortCut(QKeyCombination(Qt::Key_F2)));
    EXPECT_FALSE(menu.IsShortCut(QKeyCombination(Qt::Key_F3)));
    // The action's update handler runs before the key is accepted. It disables the action here, so
    // the second F2 is refused and ran keeps its single entry.
    edit.OnUpdate = [](TAction &a) { a.setEnabled(false); };
    EXPECT_FALSE(menu.IsShortCut(QKeyCombination(Qt::Key_F2)));
    EXPECT_EQ(ran, QStringList{"edit"});
}

TEST_F(PopupTest, SubItemsCheckMarksAndClickHandlers)
{
    auto *show = new TMenuItem(&menu);
    show->setCaption("显示");
    menu.Add(show);
    auto *column = new TMenuItem(&menu);
    column->setCaption("日期");
    show->Add(column);
    EXPECT_EQ(show->Count(), 1);
    EXPECT_EQ(column->Parent(), show);
    bool checkedWhenClicked = false;
    // Reads the mark during the click, since a flip that was undone afterwards would not show in
    // the later checks.
    column->OnClick = [&](TMenuItem &item) { checkedWhenClicked = item.Checked(); };
    column->setChecked(true);
    column->trigger(); // as the user's click
    EXPECT_TRUE(checkedWhenClicked);
    EXPECT_TRUE(column->Checked()); // a click never flips the mark
    EXPECT_TRUE(column->isChecked());

    auto *separator = new TMenuItem(&menu);
    separator->setCaption("-");
    // The items stand at 0, 1 and 2, with show last. Inserting at its index gives the separator
    // place 2 and moves show to 3.
    menu.Insert(menu.IndexOf(show), separator);
    EXPECT_TRUE(separator->IsLine());
    EXPECT_EQ(menu.Item(2), separator);
    // The menu's own item order and Qt's list of actions must agree.
    EXPECT_EQ(menu.actions().indexOf(separator), 2);
}

TEST_F(PopupTest, PopupRunsTheHandlerAndKnowsItsControl)
{
    int popups = 0;
    menu.OnPopup = [&](TPopupMenu &sender) {
        ++popups;
        // Checked inside the handler: the control has to be set before OnPopup runs, so that the
        // handler can rely on it.
        EXPECT_EQ(sender.PopupComponent(), &owner);
    };
    menu.Popup(QPoint(10, 10), &owner);
    EXPECT_EQ(popups, 1);
    // Popup returns while the menu is still open, so the test hides it itself.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

} // namespace
} // namespace ym::ui
