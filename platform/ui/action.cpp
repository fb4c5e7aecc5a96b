/*
 * Runs commands from two entries, Qt's triggered() signal and a key press that reached a window
 * unaccepted, and refreshes their state when the event loop is about to wait. A key goes from the
 * application-wide filter to the window's FormActionLists and from there, list by list, to the
 * first matching action that runs. The entries catch exceptions through guarded(); Execute() and
 * the IsShortCut() methods let them pass. One FormActionLists child per window holds the order of
 * the lists and is synchronised on each access.
 */
#include "platform/ui/action.h"

#include "platform/ui/guard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace ym::ui {

namespace {

// The keypad's Enter is the same key as Return for a shortcut, and the keypad bit
// is no modifier a user thinks of.
QKeyCombination normalised(QKeyCombination key)
{
    Qt::Key k = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, k);
}

// A sequence of several chords never matches, and neither does an empty one, whose count is 0.
// Both sides are normalised, so keypad Enter triggers a shortcut set as Return.
bool matches(const QKeySequence &shortcut, QKeyCombination key)
{
    return shortcut.count() == 1 && normalised(shortcut[0]) == normalised(key);
}

// Offers keys that no widget took to the action lists of their window. One per
// application, parented by it and found again through it.
class ShortcutDispatcher final : public QObject
{
public:
    using QObject::QObject;

    // Called from the TActionList constructor, so the filter arrives with the first list. Without
    // a QApplication nothing happens, and the next list built tries again.
    static void ensure()
    {
        static const QString name = QStringLiteral("ymShortcutDispatcher");
        if (!qApp || qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return;
        auto *dispatcher = new ShortcutDispatcher(qApp);
        dispatcher->setObjectName(name);
        qApp->installEventFilter(dispatcher);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press travels from the focus widget up to its window while nobody
        // accepts it; seen at the window it is a key no widget wanted.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow())
            return false;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_unknown:
            return false;
        default:
            break;
        }
        bool handled = false;
        // If the action throws, the assignment is not reached and handled stays false, so the
        // window still gets the key.
        guarded(window, [&] {
            if (FormActionLists *lists = FormActionLists::of(window))
                handled = lists->IsShortCut(keyEvent->keyCombination());
        });
        if (handled)
            keyEvent->accept();
        return handled;
    }
};

constexpr int kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;

struct KeyCode
{
    int code;
    Qt::Key key;
};

// Searched in both directions, by code and by key, so neither may occur twice, or the round trip
// would break. Digits, letters and function keys are absent because their codes are computed.
constexpr std::array kNamedKeys{
    KeyCode{8, Qt::Key_Backspace}, KeyCode{9, Qt::Key_Tab},     KeyCode{13, Qt::Key_Return},
    KeyCode{27, Qt::Key_Escape},   KeyCode{32, Qt::Key_Space},  KeyCode{33, Qt::Key_PageUp},
    KeyCode{34, Qt::Key_PageDown}, KeyCode{35, Qt::Key_End},    KeyCode{36, Qt::Key_Home},
    KeyCode{37, Qt::Key_Left},     KeyCode{38, Qt::Key_Up},     KeyCode{39, Qt::Key_Right},
    KeyCode{40, Qt::Key_Down},     KeyCode{45, Qt::Key_Insert}, KeyCode{46, Qt::Key_Delete},
};

} // namespace

// --- TAction ---------------------------------------------------------------------

TAction::TAction(TActionList *list, const QString &name)
    : QAction(list)
{
    setObjectName(name);
    // Shortcuts go through the window's action lists, never through Qt's own map, so
    // two frames with the same keys do not make every key ambiguous.
    setShortcutContext(Qt::WidgetShortcut);
    connect(this, &QAction::triggered, this, [this] {
        guarded(ActionList() ? ActionList()->contextWidget() : nullptr, [this] { Execute(); });
    });
}

TActionList *TAction::ActionList() const
{
    // The list is the QObject parent, so this is null once the action is moved under another kind
    // of object.
    return qobject_cast<TActionList *>(parent());
}

void TAction::setCaption(const QString &caption)
{
    setText(caption);
    setIconText(caption);
}

void TAction::setHint(const QString &hint)
{
    m_hint = hint;
    setToolTip(GetShortHint(hint));
    setStatusTip(GetLongHint(hint));
}

QString GetShortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    // Only the first bar splits: "Open|Opens a|b" has the long part "Opens a|b".
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void TAction::setImageIndex(int index)
{
    // An update handler may set the index in each idle pass; an unchanged one must not emit
    // changed() and make bound views refresh again.
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    Q_EMIT changed();
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    // A copy: the handler may replace itself.
    Handler handler = OnUpdate;
    handler(*this);
    return true;
}

bool TAction::Execute()
{
    // The state is refreshed first, so a command that has become disabled since the last idle pass
    // does not run. Visibility is not looked at: a hidden action can still be executed from code.
    Update();
    if (!Enabled() || !OnExecute)
        return false;
    Handler handler = OnExecute;
    handler(*this);
    return true;
}

// --- TActionList -----------------------------------------------------------------

TActionList::TActionList(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
    ShortcutDispatcher::ensure();
    // This is the dispatcher of the list's own thread. If there is none yet, the list gets no idle
    // pass.
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { UpdateActions(); });
    }
}

TActionList::~TActionList()
{
    disconnect(m_idle);
}

QList<TAction *> TActionList::Actions() const
{
    return findChildren<TAction *>(QString(), Qt::FindDirectChildrenOnly);
}

TAction *TActionList::ActionByName(const QString &name) const
{
    return findChild<TAction *>(name, Qt::FindDirectChildrenOnly);
}

QWidget *TActionList::contextWidget() const
{
    for (QObject *o = parent(); o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    }
    return nullptr;
}

void TActionList::UpdateActions()
{
    QWidget *context = contextWidget();
    for (const QPointer<TAction> action : Actions()) {
        guarded(context, [&] {
            if (action)
                action->Update();
        });
    }
}

bool TActionList::IsShortCut(QKeyCombination key)
{
    for (const QPointer<TAction> action : Actions()) {
        if (!action || !matches(action->shortcut(), key))
            continue;
        action->Update();
        // The update handler may have deleted the action, hence the second null test. Execute()
        // updates once more and answers false without an OnExecute; the search then goes on to the
        // next action with the same key.
        if (action && action->Enabled() && action->Visible() && action->Execute())
            return true;
    }
    return false;
}

// --- FormActionLists -------------------------------------------------------------

FormActionLists::FormActionLists(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("FormActionLists"));
}

FormActionLists *FormActionLists::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // Created on first use as a child of the window, so the order set by move() lasts between
    // calls and goes with the window.
    auto *lists = window->findChild<FormActionLists *>(QString(), Qt::FindDirectChildrenOnly);
    if (!lists)
        lists = new FormActionLists(window);
    lists->sync();
    return lists;
}

void FormActionLists::sync()
{
    // The search covers frames at any depth. Departed lists are erased, new ones appended, and
    // survivors keep their places: with C, A known and A, B, C present the result is C, A, B.
    const QList<TActionList *> present = m_window->findChildren<TActionList *>();
    std::erase_if(m_lists, [&](const QPointer<TActionList> &list) {
        return !list || !present.contains(list.data());
    });
    for (TActionList *list : present) {
        auto known = std::find(m_lists.begin(), m_lists.end(), list);
        if (known == m_lists.end())
            m_lists.emplace_back(list);
    }
}

int FormActionLists::count()
{
    sync();
    return int(m_lists.size());
}

TActionList *FormActionLists::at(int index)
{
    sync();
    return index >= 0 && index < int(m_lists.size()) ? m_lists[size_t(index)].data() : nullptr;
}

int FormActionLists::indexOf(TActionList *list)
{
    sync();
    auto it = std::find(m_lists.begin(), m_lists.end(), list);
    return it == m_lists.end() ? -1 : int(it - m_lists.begin());
}

void FormActionLists::move(int from, int to)
{
    sync();
    const int n = int(m_lists.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    QPointer<TActionList> list = m_lists[size_t(from)];
    // The target counts positions after the removal: moving 0 to 2 in A, B, C leaves B, C and
    // inserts A at the end. It never exceeds the shortened size.
    m_lists.erase(m_lists.begin() + from);
    m_lists.insert(m_lists.begin() + to, list);
}

QList<TActionList *> FormActionLists::lists()
{
    sync();
    QList<TActionList *> result;
    for (const auto &list : m_lists)
        result.append(list.data());
    return result;
}

bool FormActionLists::IsShortCut(QKeyCombination key)
{
    // A copy: an action may open a dialog or change the window's frames.
    for (const QPointer<TActionList> list : lists()) {
        if (list && list->IsShortCut(key))
            return true;
    }
    return false;
}

// --- shortcut codes --------------------------------------------------------------

QKeySequence shortCutFromCode(int code)
{
    if (code <= 0)
        return {};
    Qt::KeyboardModifiers mods;
    if (code & kShift)
        mods |= Qt::ShiftModifier;
    if (code & kCtrl)
        mods |= Qt::ControlModifier;
    if (code & kAlt)
        mods |= Qt::AltModifier;
    // For 16454 the Ctrl bit is set and the low byte is 70, the letter F. Qt's key values for
    // digits and capital letters equal these codes, so they are used directly.
    const int vk = code & 0xFF;
    Qt::Key key = Qt::Key_unknown;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = Qt::Key(vk);
    else if (vk >= 112 && vk <= 135)
        key = Qt::Key(Qt::Key_F1 + (vk - 112));
    else {
        for (const KeyCode &named : kNamedKeys) {
            if (named.code == vk)
                key = named.key;
        }
    }
    if (key == Qt::Key_unknown)
        return {};
    return QKeySequence(QKeyCombination(mods, key));
}

int shortCutToCode(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return 0;
    // Keypad Enter becomes Return here; the table has no entry for Enter, so it would otherwise
    // get no code.
    const QKeyCombination combination = normalised(sequence[0]);
    const Qt::Key key = combination.key();
    int vk = 0;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        vk = int(key);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        vk = 112 + (key - Qt::Key_F1);
    else {
        for (const KeyCode &named : kNamedKeys) {
            if (named.key == key)
                vk = named.code;
        }
    }
    if (vk == 0)
        return 0;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    if (mods & Qt::ShiftModifier)
        vk |= kShift;
    if (mods & Qt::ControlModifier)
        vk |= kCtrl;
    if (mods & Qt::AltModifier)
        vk |= kAlt;
    return vk;
}

} // namespace ym::ui
