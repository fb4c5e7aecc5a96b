/*
 * Shows trees of items through Qt menus and runs the chosen one. Each level is held twice, as a
 * vector that gives the indexes and as the actions of a QMenu, so additions and removals change
 * both. A choice in the open menu arrives by Qt's triggered signal and runs Click under guarded();
 * a key arrives by IsShortCut, which calls Click directly, so there an exception reaches the
 * caller. Linked items copy their action's state whenever it reports a change, and both Popup and
 * IsShortCut update actions before relying on that state.
 */
#include "platform/ui/popupmenu.h"

#include "platform/ui/action.h"
#include "platform/ui/guard.h"

#include <QSignalBlocker>

#include <algorithm>

namespace ym::ui {

namespace {

// Makes both Enter keys compare equal: keypad Enter with KeypadModifier becomes plain Key_Return.
QKeyCombination normalised(QKeyCombination key)
{
    Qt::Key k = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, k);
}

template<typename Items> int indexIn(const Items &items, const TMenuItem *item)
{
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : int(it - items.begin());
}

// Places `item` at `index` of `items` and of the Qt menu `menu` that shows them.
void insertInto(std::vector<TMenuItem *> &items, QMenu *menu, int index, TMenuItem *item)
{
    // With three items, index 9 becomes 3 and `before` is null, which makes insertAction append.
    // `before` must be read ahead of the insert, which shifts the positions.
    index = std::clamp(index, 0, int(items.size()));
    QAction *before = index < int(items.size()) ? items[size_t(index)] : nullptr;
    items.insert(items.begin() + index, item);
    menu->insertAction(before, item);
}

bool offerKey(const std::vector<TMenuItem *> &items, QKeyCombination key)
{
    for (TMenuItem *item : items) {
        if (!item->isVisible())
            continue;
        // An item with sub-items only passes the key down; its own shortcut is not tried.
        if (item->Count() > 0) {
            std::vector<TMenuItem *> children;
            for (int i = 0; i < item->Count(); ++i)
                children.push_back(item->Item(i));
            if (offerKey(children, key))
                return true;
            continue;
        }
        const QKeySequence shortcut = item->ShortCut();
        if (shortcut.count() != 1 || normalised(shortcut[0]) != normalised(key))
            continue;
        // The update may enable or disable the action, and the item copies that through the
        // changed signal, so isEnabled is read afterwards.
        if (TAction *action = item->Action())
            action->Update();
        // A disabled match does not end the search; a later item with the same shortcut can still
        // take the key.
        if (item->isEnabled()) {
            item->Click();
            return true;
        }
    }
    return false;
}

// Hidden items are updated too, since the update may be what makes them visible.
void updateActions(const std::vector<TMenuItem *> &items)
{
    for (TMenuItem *item : items) {
        if (TAction *action = item->Action())
            action->Update();
        std::vector<TMenuItem *> children;
        for (int i = 0; i < item->Count(); ++i)
            children.push_back(item->Item(i));
        updateActions(children);
    }
}

} // namespace

// --- TMenuItem -------------------------------------------------------------------

TMenuItem::TMenuItem(TPopupMenu *menu, const QString &name)
    : QAction(menu)
{
    setObjectName(name);
    setShortcutContext(Qt::WidgetShortcut);
    connect(this, &QAction::triggered, this, [this] {
        // Qt flips a checkable action before it reports the click; the mark stays
        // what the code set.
        {
            const QSignalBlocker blocker(this);
            QAction::setChecked(m_checked);
        }
        // The blocker's scope has ended, so changes the handler makes to this item are signalled
        // again.
        guarded(Menu() ? Menu()->PopupComponent() : nullptr, [this] { Click(); });
    });
}

TPopupMenu *TMenuItem::Menu() const
{
    return qobject_cast<TPopupMenu *>(parent());
}

void TMenuItem::setCaption(const QString &caption)
{
    m_ownCaption = true;
    const bool line = caption == QLatin1String("-");
    setSeparator(line);
    setText(line ? QString() : caption);
}

void TMenuItem::setShortCut(const QKeySequence &key)
{
    m_ownShortCut = true;
    setShortcut(key);
}

void TMenuItem::setChecked(bool checked)
{
    m_checked = checked;
    // The item stays checkable once it has been checked; only the mark goes.
    if (checked)
        setCheckable(true);
    QAction::setChecked(checked);
}

void TMenuItem::setAction(TAction *action)
{
    if (m_action == action)
        return;
    // Without this the former action would still trigger syncFromAction. Unlinking with null keeps
    // the caption and state copied last.
    disconnect(m_actionChanged);
    m_action = action;
    if (action) {
        m_actionChanged = connect(action, &QAction::changed, this, [this] { syncFromAction(); });
        syncFromAction();
    }
}

void TMenuItem::syncFromAction()
{
    if (!m_action)
        return;
    if (!m_ownCaption)
        setText(m_action->text());
    if (!m_ownShortCut)
        setShortcut(m_action->shortcut());
    QAction::setEnabled(m_action->isEnabled());
    QAction::setVisible(m_action->isVisible());
    setToolTip(m_action->toolTip());
    setStatusTip(m_action->statusTip());
    if (!m_action->icon().isNull())
        setIcon(m_action->icon());
    // Goes through the item's own setChecked so that m_checked follows the action and a click
    // restores the action's mark.
    if (m_action->isCheckable())
        setChecked(m_action->isChecked());
}

QMenu *TMenuItem::levelMenu() const
{
    if (m_parent)
        return m_parent->m_subMenu;
    return Menu();
}

bool TMenuItem::Default() const
{
    QMenu *menu = levelMenu();
    return menu && menu->defaultAction() == this;
}

void TMenuItem::setDefault(bool isDefault)
{
    QMenu *menu = levelMenu();
    if (!menu)
        return;
    if (isDefault)
        menu->setDefaultAction(this);
    else if (menu->defaultAction() == this)
        menu->setDefaultAction(nullptr);
}

void TMenuItem::Click()
{
    if (m_action) {
        m_action->Execute();
        return;
    }
    if (OnClick) {
        // Runs a copy, so a handler that replaces or clears OnClick does not destroy the function
        // it is running in.
        ClickHandler handler = OnClick;
        handler(*this);
    }
}

TMenuItem *TMenuItem::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)] : nullptr;
}

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    return indexIn(m_items, item);
}

QMenu *TMenuItem::subMenu()
{
    if (!m_subMenu) {
        m_subMenu = new QMenu(Menu());
        setMenu(m_subMenu);
    }
    return m_subMenu;
}

void TMenuItem::Add(TMenuItem *item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    // An item already placed is ignored; Remove it from its level first.
    if (!item || item == this || item->m_parent ||
        (item->Menu() && item->Menu()->IndexOf(item) >= 0))
        return;
    item->m_parent = this;
    insertInto(m_items, subMenu(), index, item);
}

void TMenuItem::Remove(TMenuItem *item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    // A found item came through Insert, which made m_subMenu, so the pointer is not null here.
    m_subMenu->removeAction(item);
    item->m_parent = nullptr;
}

// --- TPopupMenu ------------------------------------------------------------------

TPopupMenu::TPopupMenu(QWidget *parent, const QString &name)
    : QMenu(parent)
{
    setObjectName(name);
    setSeparatorsCollapsible(true);
}

TMenuItem *TPopupMenu::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)] : nullptr;
}

int TPopupMenu::IndexOf(const TMenuItem *item) const
{
    return indexIn(m_items, item);
}

void TPopupMenu::Add(TMenuItem *item)
{
    Insert(Count(), item);
}

void TPopupMenu::Insert(int index, TMenuItem *item)
{
    if (!item || item->m_parent || IndexOf(item) >= 0)
        return;
    // Moves ownership here, and Menu() then answers this menu.
    if (item->parent() != this)
        item->setParent(this);
    insertInto(m_items, this, index, item);
}

void TPopupMenu::Remove(TMenuItem *item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    removeAction(item);
}

TMenuItem *TPopupMenu::DefaultItem() const
{
    return qobject_cast<TMenuItem *>(defaultAction());
}

void TPopupMenu::Popup(const QPoint &globalPos, QWidget *component)
{
    // Set first so OnPopup can read it; the updates run after OnPopup so they cover items it adds
    // or links.
    m_component = component;
    if (OnPopup) {
        PopupHandler handler = OnPopup;
        handler(*this);
    }
    updateActions(m_items);
    popup(globalPos);
}

bool TPopupMenu::IsShortCut(QKeyCombination key)
{
    return offerKey(m_items, key);
}

} // namespace ym::ui
