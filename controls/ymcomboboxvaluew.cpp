/*
 * Implements a combo box whose captions live in QComboBox and whose values live in m_values,
 * paired by index. A pick by the user runs Click() and then Change(), typing runs Change(), and a
 * change of the value list runs ValuesChanged(); these can end in SetValue(), which looks for the
 * item and raises OnChange if the selection moves. The flags m_settingValue and m_updatingValues
 * keep that circle from feeding itself.
 */
#include "controls/ymcomboboxvaluew.h"

#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>

namespace ym::dovarn {

namespace {

// Sets a flag for its lifetime and puts the old state back on every way out.
class FlagScope final
{
public:
    explicit FlagScope(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        // m_old was read before this line, so scopes nest: an inner one finds true and puts true
        // back.
        m_flag = true;
    }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

bool isListKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_F4;
}

// Keys that carry a character but change no text; they go on to the dialog.
bool isDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TymComboBoxValueW::TymComboBoxValueW(QWidget *parent)
    : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    m_values.OnChange = [this] { ValuesChanged(); };
    view()->installEventFilter(this);
    // QComboBox emits activated for a choice by the user, even of the item already selected, and
    // not for setCurrentIndex() in code, so programmatic moves do not start this.
    connect(this, &QComboBox::activated, this, [this](int) {
        ym::ui::guarded(this, [this] {
            Click();
            Change();
        });
    });
    // m_style starts as csDropDownList, so this call creates the edit part. Inside the constructor
    // EditPartCreated() resolves to this class's empty version, not to a descendant's.
    SetStyle(TComboBoxStyle::csDropDown);
}

TymComboBoxValueW::~TymComboBoxValueW()
{
    m_values.OnChange = nullptr;
}

void TymComboBoxValueW::SetValues(const QStringList &values)
{
    m_values.Assign(values);
}

QStringList TymComboBoxValueW::Items() const
{
    QStringList captions;
    captions.reserve(count());
    for (int i = 0; i < count(); ++i)
        captions.append(itemText(i));
    return captions;
}

void TymComboBoxValueW::SetItems(const QStringList &captions)
{
    QComboBox::clear();
    addItems(captions);
    setCurrentIndex(-1);
}

int TymComboBoxValueW::IndexOfItem(const QString &caption) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TymComboBoxValueW::keepNoSelection(int before)
{
    // The platform selects the first item put into an empty list; ours does not.
    if (before < 0 && currentIndex() >= 0)
        setCurrentIndex(-1);
}

// The value goes to the end of its own list, so both lists must be equally long beforehand: with 3
// captions and 2 values the caption lands at index 3 and its value at 2.
void TymComboBoxValueW::AddItemValue(const QString &caption, const QString &value)
{
    InsertItem(count(), caption);
    m_values.Add(value);
}

void TymComboBoxValueW::InsertItem(int index, const QString &caption)
{
    const int before = currentIndex();
    // Qt writes the caption of the first item into the edit part, and clearing that selection
    // empties the text, so what was typed is kept here and put back. m_values is not touched.
    const QString text = HasEditPart() ? lineEdit()->text() : QString();
    insertItem(std::clamp(index, 0, count()), caption);
    keepNoSelection(before);
    if (before < 0 && HasEditPart() && lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TymComboBoxValueW::SetItemIndex(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TymComboBoxValueW::SetText(const QString &text)
{
    if (HasEditPart())
        lineEdit()->setText(text);
}

bool TymComboBoxValueW::FilterItems(const QString &)
{
    return true;
}

QString TymComboBoxValueW::GetItemValue(int index) const
{
    if (index >= 0 && index < m_values.Count() && !m_values.At(index).isEmpty())
        return m_values.At(index);
    if (index >= 0 && index < count())
        return itemText(index);
    return QString();
}

QString TymComboBoxValueW::GetValue() const
{
    int index = -1;
    if (!HasEditPart()) {
        index = ItemIndex();
    } else {
        // Typing leaves ItemIndex() alone, so the text decides. The current item is tried before
        // the search because captions may repeat: with captions A, A and values 1, 2, the second
        // item answers 2, while IndexOfItem() would find the first and answer 1.
        const QString text = Text();
        if (text.isEmpty())
            index = -1;
        else if (ItemIndex() >= 0 && itemText(ItemIndex()) == text)
            index = ItemIndex();
        else
            index = IndexOfItem(text);
    }
    // An item without a value entry has no value here (At answers empty text).
    return index < 0 ? QString() : m_values.At(index);
}

void TymComboBoxValueW::SetValue(const QString &value)
{
    FlagScope setting(m_settingValue);
    int index = ItemIndex();
    // The current item wins over an earlier one with the same value: if items 1 and 4 both have 7
    // and 4 is selected, it stays; from item 0 the search stops at 1.
    if (index < 0 || GetItemValue(index) != value) {
        index = -1;
        for (int i = 0; i < count(); ++i) {
            if (GetItemValue(i) == value) {
                index = i;
                break;
            }
        }
    }
    // An unchanged index is left alone, since setCurrentIndex() would write the caption over the
    // text being typed when Change() calls here.
    if (index != ItemIndex()) {
        SetItemIndex(index);
        fireChange();
    }
}

void TymComboBoxValueW::Clear()
{
    // Items go before values: the notification of m_values.Clear() then finds no item and no
    // selection, so OnChange stays silent. The other way round the selected item would lose its
    // value and be deselected with an event.
    QComboBox::clear();
    clearEditText();
    m_values.Clear();
}

void TymComboBoxValueW::ValuesChanged()
{
    // An OnChange handler that edits the values comes back here and is stopped. Changes made under
    // setUpdatingValues(true) are not caught up when the flag is cleared.
    if (m_updatingValues)
        return;
    FlagScope updating(m_updatingValues);
    SetValue(GetValue());
}

void TymComboBoxValueW::Change()
{
    if (!m_settingValue && !m_updatingValues)
        fireChange();
    // Read after the handler, which may have moved the selection. With this class's own SetValue()
    // the current item already matches, so no second OnChange follows.
    if (ItemIndex() >= 0)
        SetValue(GetItemValue(ItemIndex()));
}

void TymComboBoxValueW::Click()
{
    if (!m_settingValue && OnClick) {
        const Event handler = OnClick;
        handler(*this);
    }
    if (ItemIndex() >= 0)
        SetValue(GetItemValue(ItemIndex()));
}

void TymComboBoxValueW::fireChange()
{
    if (OnChange) {
        const Event handler = OnChange; // the handler may replace itself
        handler(*this);
    }
}

void TymComboBoxValueW::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    const bool edit = HasEditPart();
    if (edit == isEditable())
        return;
    setEditable(edit);
    if (edit)
        hookEditPart();
}

bool TymComboBoxValueW::HasEditPart() const
{
    return m_style == TComboBoxStyle::csDropDown || m_style == TComboBoxStyle::csSimple;
}

void TymComboBoxValueW::hookEditPart()
{
    QLineEdit *edit = lineEdit();
    edit->installEventFilter(this);
    // Each edit part is a new QLineEdit, so a read-only state set earlier, even under a list
    // style, has to be handed to it here.
    edit->setReadOnly(m_readOnly);
    connect(edit, &QLineEdit::textEdited, this,
            [this] { ym::ui::guarded(this, [this] { Change(); }); });
    EditPartCreated(edit);
}

void TymComboBoxValueW::EditPartCreated(QLineEdit *) {}

void TymComboBoxValueW::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    if (HasEditPart() && lineEdit())
        lineEdit()->setReadOnly(readOnly);
    update();
}

QColor TymComboBoxValueW::Color() const
{
    return palette().color(QPalette::Base);
}

void TymComboBoxValueW::SetColor(const QColor &color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    colours.setColor(QPalette::Button, color);
    setPalette(colours);
}

bool TymComboBoxValueW::DroppedDown() const
{
    return view()->isVisible();
}

void TymComboBoxValueW::SetDroppedDown(bool open)
{
    if (open == DroppedDown())
        return;
    if (open)
        showPopup();
    else
        hidePopup();
}

void TymComboBoxValueW::showPopup()
{
    ym::ui::guarded(this, [this] {
        // An open list gets no second drop-down notification, as on the platform.
        const bool wasOpen = DroppedDown();
        if (!wasOpen) {
            if (m_needRefill && count() == 0) {
                FilterItems(QString());
                m_needRefill = false;
            }
            if (OnDropDown) {
                const Event handler = OnDropDown;
                handler(*this);
            }
        }
        QComboBox::showPopup();
        if (m_dropDownAutoWidth && DroppedDown())
            applyAutoWidth();
    });
}

void TymComboBoxValueW::hidePopup()
{
    const bool wasOpen = DroppedDown();
    QComboBox::hidePopup();
    if (wasOpen && OnCloseUp) {
        ym::ui::guarded(this, [this] {
            const Event handler = OnCloseUp;
            handler(*this);
        });
    }
}

void TymComboBoxValueW::applyAutoWidth()
{
    // The list is as wide as the box or its widest caption plus 10 pixels: a box of 120 with a
    // caption of 190 gives 200, short captions leave 120.
    int width = this->width();
    const QFontMetrics metrics = fontMetrics();
    for (int i = 0; i < count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(itemText(i)) + 10);
    QWidget *popup = view()->window();
    popup->setMinimumWidth(0);
    popup->setMaximumWidth(QWIDGETSIZE_MAX);
    QRect geometry = popup->geometry();
    geometry.setWidth(width);
    popup->setGeometry(geometry);
}

bool TymComboBoxValueW::EditPartEvent(QEvent *)
{
    return false;
}

bool TymComboBoxValueW::ListEvent(QEvent *)
{
    return false;
}

bool TymComboBoxValueW::readOnlyRefuses(const QKeyEvent *key) const
{
    if (!HasEditPart())
        return true; // the list styles take no key at all
    // Alt comes before isListKey(), which would refuse Alt+F4 along with plain F4.
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (modifiers & Qt::AltModifier)
        return key->key() != Qt::Key_F4; // Alt+F4 closes the window
    if (isListKey(key->key()))
        return true;
    // Ctrl+C, Enter and Tab can carry a control character in text(), so they must be let through
    // before the last test; the left and right arrows carry none and still move the caret.
    if (key->matches(QKeySequence::Copy) || isDialogKey(key->key()))
        return false;
    return !key->text().isEmpty(); // characters, Backspace included
}

bool TymComboBoxValueW::eventFilter(QObject *watched, QEvent *event)
{
    // Keys and input-method events reach the box itself (it hands them to its edit
    // part); the edit part sees the mouse, so its context menu is asked for here.
    bool consumed = false;
    ym::ui::guarded(this, [&] {
        if (lineEdit() && watched == lineEdit() && event->type() == QEvent::ContextMenu)
            consumed = !m_readOnly && EditPartEvent(event);
        else if (watched == view())
            consumed = ListEvent(event);
    });
    return consumed || QComboBox::eventFilter(watched, event);
}

void TymComboBoxValueW::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    const bool completed = ym::ui::guarded(this, [&] {
        if (m_readOnly) {
            if (readOnlyRefuses(event)) {
                // Dropped; the keys a dialog or the window answers go on to them.
                const bool forWindow =
                    isDialogKey(event->key()) ||
                    (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier));
                // Qt offers an event left unaccepted to the parent widget, so Enter reaches the
                // dialog from a list style too, while a refused letter ends here.
                event->setAccepted(!forWindow);
                handled = true;
            }
            return;
        }
        handled = EditPartEvent(event);
    });
    // A key whose handling failed is not typed by the platform behind our back.
    if (handled || !completed)
        return;
    QComboBox::keyPressEvent(event);
}

void TymComboBoxValueW::inputMethodEvent(QInputMethodEvent *event)
{
    bool handled = false;
    const bool completed = ym::ui::guarded(this, [&] {
        if (m_readOnly)
            handled = !event->commitString().isEmpty();
        else
            handled = EditPartEvent(event);
    });
    if (handled || !completed)
        event->accept();
    else
        QComboBox::inputMethodEvent(event);
}

void TymComboBoxValueW::mousePressEvent(QMouseEvent *event)
{
    if (m_readOnly && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void TymComboBoxValueW::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click as this event, not as a press, so it needs the
    // same block.
    if (m_readOnly && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

void TymComboBoxValueW::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        // Ignored, the wheel event travels to the parent, so a scrolling area around the box still
        // scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace ym::dovarn
