#pragma once

// Popup menus whose items can be linked to actions, carry a tag and a check mark,
// hold sub-items, and of which one per level is the default item: drawn bold, and
// the one a double click on the control runs (the control asks DefaultItem()).
//
// Items are QActions in the Qt menus; a linked item shows its action's caption,
// shortcut, state and hint unless it was given a caption or shortcut of its own.
// A check mark is only ever changed by code: a click does not toggle it, so a click
// handler reads the state the user saw.

#include <ymplatform_export.h>

#include "platform/ui/action.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <vector>

namespace ym::ui {

class TPopupMenu;

class YMPLATFORM_EXPORT TMenuItem : public QAction
{
    Q_OBJECT

public:
    using ClickHandler = std::function<void(TMenuItem &sender)>;

    // Items are owned by their menu; add them to it (or to an item) to show them.
    explicit TMenuItem(TPopupMenu *menu, const QString &name = {});

    QString Caption() const { return isSeparator() ? QStringLiteral("-") : text(); }
    // "-" makes the item a separator line. A line carries no text of its own: a
    // style draws the text of a separator as a section title.
    void setCaption(const QString &caption);
    bool IsLine() const { return isSeparator(); }

    TAction *Action() const { return m_action; }
    void setAction(TAction *action);

    QKeySequence ShortCut() const { return shortcut(); }
    void setShortCut(const QKeySequence &key);

    bool Visible() const { return isVisible(); }
    void setVisible(bool visible) { QAction::setVisible(visible); }
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool enabled) { QAction::setEnabled(enabled); }
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool Default() const;
    // One default item per level: making this one the default takes it from the other.
    void setDefault(bool isDefault);

    ClickHandler OnClick;

    // What choosing the item does: the linked action's Execute, otherwise OnClick.
    // Exceptions pass to the caller.
    void Click();

    // Sub-items.
    int Count() const { return int(m_items.size()); }
    TMenuItem *Item(int index) const;
    int IndexOf(const TMenuItem *item) const;
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    void Remove(TMenuItem *item); // the item stays owned by the menu
    TMenuItem *Parent() const { return m_parent; }
    TPopupMenu *Menu() const;

private:
    friend class TPopupMenu;
    void syncFromAction();
    QMenu *levelMenu() const; // the Qt menu this item sits in
    QMenu *subMenu();         // the Qt menu of its sub-items, made on demand

    QPointer<TAction> m_action;
    QMetaObject::Connection m_actionChanged;
    bool m_ownCaption = false;
    bool m_ownShortCut = false;
    bool m_checked = false;
    int m_tag = 0;
    TMenuItem *m_parent = nullptr;
    QMenu *m_subMenu = nullptr;
    std::vector<TMenuItem *> m_items;
};

class YMPLATFORM_EXPORT TPopupMenu : public QMenu
{
    Q_OBJECT

public:
    using PopupHandler = std::function<void(TPopupMenu &sender)>;

    explicit TPopupMenu(QWidget *parent = nullptr, const QString &name = {});

    // The top-level items.
    int Count() const { return int(m_items.size()); }
    TMenuItem *Item(int index) const;
    int IndexOf(const TMenuItem *item) const;
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    void Remove(TMenuItem *item);
    std::vector<TMenuItem *> Items() const { return m_items; }

    TMenuItem *DefaultItem() const;

    // Runs before the menu shows, each time it opens.
    PopupHandler OnPopup;

    // The control that opened the menu last (kept while that control lives).
    QWidget *PopupComponent() const { return m_component; }

    // Opens the menu at a screen position for a control: runs OnPopup and the update
    // handlers of the linked actions, then shows the menu (without waiting for it).
    void Popup(const QPoint &globalPos, QWidget *component);

    // Offers a key to the items (sub-items too): the first visible item with that
    // shortcut whose action, after its update handler, is enabled is clicked.
    bool IsShortCut(QKeyCombination key);

private:
    friend class TMenuItem;
    std::vector<TMenuItem *> m_items;
    QPointer<QWidget> m_component;
};

} // namespace ym::ui
