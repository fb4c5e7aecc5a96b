#pragma once

// Commands with their look and their handlers (TAction), grouped per owner
// (TActionList). An action is a QAction, so tool buttons and menus bind to it the Qt
// way; on top it carries the image index of the tool bar that shows it and two
// events: OnExecute runs the command, OnUpdate decides its state.
//
// Idle updates: every action list runs the update handlers of its actions when the
// event loop is about to wait for new events (QAbstractEventDispatcher::aboutToBlock),
// i.e. once after each burst of input, timers and repaints, and in nested loops
// (modal dialogs, open menus) too. That is the moment the platform's application runs
// its idle updates; a zero-timer would instead wake the loop once more after every
// event and could never tell when a burst is over.
//
// Shortcut keys: a key that no widget took is offered to the action lists of the
// window it was typed in, in the window's order (FormActionLists); the first enabled,
// visible action with that shortcut runs. A frame brought to the front moves its lists
// to the front of that order, so it has the first say when several frames of one
// window use the same keys.

#include <ymplatform_export.h>

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace ym::ui {

class TActionList;

class YMPLATFORM_EXPORT TAction : public QAction
{
    Q_OBJECT

public:
    using Handler = std::function<void(TAction &sender)>;

    explicit TAction(TActionList *list, const QString &name = {});

    TActionList *ActionList() const;

    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    // A hint is "short|long": the short part (before the first bar) is the tool tip,
    // the long part (after it) the status text; a hint without a bar is both.
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);

    // The index into the images of the tool bar or menu that shows the action; -1
    // for none. QAction::icon() is there for views that carry their own pictures.
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    QKeySequence ShortCut() const { return shortcut(); }
    void setShortCut(const QKeySequence &key) { setShortcut(key); }

    // The enabled flag as set: QAction::isEnabled() also reads false while the action
    // is hidden, but hiding an action does not disable it.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        QAction::setEnabled(enabled);
    }
    bool Visible() const { return isVisible(); }
    void setVisible(bool visible) { QAction::setVisible(visible); }

    // An unassigned OnExecute makes the command do nothing.
    Handler OnExecute;
    Handler OnUpdate;

    // Runs OnUpdate, then OnExecute when the action is enabled afterwards. Answers
    // whether OnExecute ran. Exceptions pass to the caller; the entries from the event
    // loop (a click on a bound button or menu item, a shortcut key, the idle pass)
    // catch them in the guard.
    bool Execute();
    // Runs OnUpdate if there is one; answers whether there was.
    bool Update();

private:
    QString m_hint;
    int m_imageIndex = -1;
    bool m_enabled = true;
};

// The two parts of a hint "short|long"; a hint without a bar is both.
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);

class YMPLATFORM_EXPORT TActionList : public QObject
{
    Q_OBJECT

public:
    // The owner (usually the frame or form holding the actions) also parents the list.
    explicit TActionList(QObject *owner, const QString &name = {});
    ~TActionList() override;

    // The actions in creation order.
    QList<TAction *> Actions() const;
    TAction *ActionByName(const QString &name) const;

    // Runs every update handler; a failing one is shown by the guard and the others
    // still run.
    void UpdateActions();

    // Offers a key to the actions: the first whose shortcut is the key and which is
    // enabled and visible after its update handler ran is executed. Answers whether one
    // ran (exceptions pass to the caller).
    bool IsShortCut(QKeyCombination key);

    // The widget an exception of one of these actions is shown over.
    QWidget *contextWidget() const;

private:
    friend class TAction;
    QMetaObject::Connection m_idle;
};

// The action lists of one window, in the order in which they get shortcut keys: the
// window's own and those of the frames inside it. Lists created inside the window are
// appended as they are found; lists that went away or left the window drop out.
class YMPLATFORM_EXPORT FormActionLists : public QObject
{
    Q_OBJECT

public:
    // The lists of the window that holds `widget` (none for no widget).
    static FormActionLists *of(QWidget *widget);

    int count();
    TActionList *at(int index);
    int indexOf(TActionList *list);
    void move(int from, int to);
    QList<TActionList *> lists();

    // Offers a key to the lists in order; answers whether an action ran.
    bool IsShortCut(QKeyCombination key);

private:
    explicit FormActionLists(QWidget *window);
    void sync();

    QWidget *m_window;
    std::vector<QPointer<TActionList>> m_lists;
};

// Shortcut codes of the platform: a virtual-key code with the modifier bits Shift
// 0x2000, Ctrl 0x4000 and Alt 0x8000 (Insert is 45, F5 116, Ctrl+F 16454).
QKeySequence shortCutFromCode(int code);
int shortCutToCode(const QKeySequence &key); // 0 when the key has no code

} // namespace ym::ui
