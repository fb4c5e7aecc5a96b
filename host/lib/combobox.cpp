/*
 * Gives QComboBox a quiet way to be changed from code, a read-only state that swallows input
 * events, and items that carry a value and search keys beside the caption. Qt's change signals
 * lead to Change() unless an Updating guard is alive; the SetValue methods change the box under
 * that guard and then call Change() once themselves. Values, search texts and pinyin initials are
 * item data, so they move and vanish with their item. Characters typed in the open list go through
 * eventFilter and typeInList to FindTyped, which picks the row to highlight.
 */
#include "host/lib/combobox.h"

#include "platform/collation/pinyininitials.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Must stay Qt::UserRole: addItem() and insertItem() store their user data argument under that
// role, and ItemValue reads it back from here.
constexpr int ValueRole = Qt::UserRole;
constexpr int SearchRole = Qt::UserRole + 1;
// The pinyin initials of an item's caption (collation::InitialSet in a byte array),
// made on the first search that needs them and kept with the item.
constexpr int InitialsRole = Qt::UserRole + 2;

// Codes are at least this long in the captions (shorter ones are padded).
constexpr qsizetype CodeWidth = 8;

// isLetterOrNumber() is also true for Chinese characters, so the limit of 128 is what lets a
// Chinese name count as the end of a code.
bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

} // namespace

TymCustomComboBox::TymCustomComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The open list is a list of maxVisibleItems rows in every style: a style that
    // shows selection-only boxes as a menu ignores that count and opens the whole
    // list, as high as the screen.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating == 0)
            Change();
    });
    // Only the user's typing: a selection that rewrites the edit text leaves the
    // line edit unmodified, and has raised its own event above.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (m_updating == 0 && lineEdit() != nullptr && lineEdit()->isModified())
            Change();
    });
}

void TymCustomComboBox::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (lineEdit() != nullptr)
        lineEdit()->setReadOnly(readOnly);
}

QColor TymCustomComboBox::Color() const
{
    return palette().color(QPalette::Base);
}

void TymCustomComboBox::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    setPalette(p);
    if (lineEdit() != nullptr)
        lineEdit()->setPalette(p);
}

void TymCustomComboBox::showPopup()
{
    if (m_readOnly)
        return;
    // Captions wider than the box show whole in the open list (as far as the screen
    // allows): cut in the middle, items that differ only there look alike.
    QAbstractItemView *list = view();
    // Example: a widest caption of 300 pixels and a frame of 1 need 302; a scroll bar of 16 makes
    // that 318, and the screen's width caps the result.
    int needed = list->sizeHintForColumn(modelColumn()) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        needed += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    if (const QScreen *shown = screen())
        needed = std::min(needed, shown->availableGeometry().width());
    list->setMinimumWidth(std::max(needed, 0));
    QComboBox::showPopup();
}

void TymCustomComboBox::mousePressEvent(QMouseEvent *event)
{
    if (m_readOnly) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void TymCustomComboBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_readOnly) {
        event->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

void TymCustomComboBox::keyPressEvent(QKeyEvent *event)
{
    // Read-only keeps focus moves, copying and the keys that close a window.
    if (m_readOnly) {
        const int key = event->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape ||
            key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Ignoring the event hands it on to the parent widget, so a dialog still gets its
            // Enter and Escape; the keys accepted below go no further.
            event->ignore();
            return;
        }
        if (event->matches(QKeySequence::Copy) && lineEdit() != nullptr) {
            lineEdit()->copy();
            event->accept();
            return;
        }
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TymCustomComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TymCustomComboBox::SetValue(const QString &value)
{
    if (isEditable()) {
        if (currentText() == value)
            return;
        {
            // The inner block ends the guard before Change() runs, so the handler finds m_updating
            // restored and its own changes to the box can raise events again.
            const Updating updating(*this);
            setEditText(value);
        }
        Change();
        return;
    }
    const int index = findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == currentIndex())
        return;
    {
        const Updating updating(*this);
        setCurrentIndex(index);
    }
    Change();
}

QString TymCustomComboBox::GetValue() const
{
    return currentText();
}

void TymCustomComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= count())
        throw std::out_of_range("combo box item index " + std::to_string(index) +
                                " out of bounds (count " + std::to_string(count()) + ")");
    const Updating updating(*this);
    setCurrentIndex(index);
}

void TymCustomComboBox::Change()
{
    if (OnChange)
        ym::ui::guarded(this, [this] { OnChange(this); });
}

TymComboBoxValue::TymComboBoxValue(QWidget *parent)
    : TymCustomComboBox(parent)
{
    // While the list is open its view gets the keys, not the box. Qt runs the filter installed
    // last first, so typed characters are seen here before QComboBox's own handling.
    view()->installEventFilter(this);
}

bool TymComboBoxValue::eventFilter(QObject *watched, QEvent *event)
{
    // An editable box's open list passes typing on to the edit part.
    if (watched == view() && event->type() == QEvent::KeyPress && !isEditable()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Arrow keys and Enter carry no printable text and fall through to the base class; a space
        // is printable and counts as typed text.
        if (!shortcut && !text.isEmpty() && text.front().isPrint()) {
            bool handled = false;
            ym::ui::guarded(this, [&] { handled = typeInList(text); });
            return handled;
        }
    }
    return TymCustomComboBox::eventFilter(watched, event);
}

bool TymComboBoxValue::typeInList(const QString &text)
{
    // Each key restarts the clock, so the pause is measured from the last key: 6 and 0 typed
    // quickly search for 6 and then 60, while a 0 after a longer pause searches for 0 alone.
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_typed += text;
    m_typedAt.start();
    const int row = FindTyped(m_typed);
    if (row >= 0) {
        const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
        // Moves the highlight in the open list; the box's selection stays as it is until the user
        // picks the row, so typing alone raises no change event.
        view()->setCurrentIndex(index);
        view()->scrollTo(index);
    }
    // True even without a match, which keeps the view's own keyboard search from also acting on
    // the key.
    return true;
}

// Makes up to four passes over the list, from the strictest test to the loosest, so a caption in
// the last row that begins with the text beats one in the first row that merely contains it. Items
// without a search text give an empty string, which cannot start with the typed text.
int TymComboBoxValue::FindTyped(const QString &typed) const
{
    if (typed.isEmpty())
        return -1;
    const auto first = [&](auto matches) {
        for (int i = 0; i < count(); ++i) {
            if (matches(i))
                return i;
        }
        return -1;
    };
    int row = first([&](int i) { return itemText(i).startsWith(typed, Qt::CaseInsensitive); });
    if (row < 0)
        row =
            first([&](int i) { return ItemSearchText(i).startsWith(typed, Qt::CaseInsensitive); });
    if (row < 0)
        row = first([&](int i) { return itemText(i).contains(typed, Qt::CaseInsensitive); });
    const std::string letters = typed.toStdString();
    if (row < 0 && ym::collation::isInitialsText(letters))
        row = first([&](int i) {
            using ym::collation::InitialSet;
            const QModelIndex index = model()->index(i, modelColumn(), rootModelIndex());
            // Initials are computed once per item and written into the model, although this method
            // is const; later searches read them back. A caption that yields none stores an empty
            // but valid value, so it is not computed again.
            QVariant stored = index.data(InitialsRole);
            if (!stored.isValid()) {
                std::vector<InitialSet> sets;
                ym::collation::PinyinInitials::instance().append(itemText(i).toStdString(), sets);
                stored = QByteArray(reinterpret_cast<const char *>(sets.data()),
                                    qsizetype(sets.size() * sizeof(InitialSet)));
                model()->setData(index, stored, InitialsRole);
            }
            const QByteArray bytes = stored.toByteArray();
            // The bytes are copied into a vector because a byte array promises no alignment for
            // InitialSet. That type must stay trivially copyable for the round trip to work.
            std::vector<InitialSet> sets(std::size_t(bytes.size()) / sizeof(InitialSet));
            std::memcpy(sets.data(), bytes.constData(), sets.size() * sizeof(InitialSet));
            return ym::collation::containsInitials(sets.data(), sets.size(), letters);
        });
    return row;
}

void TymComboBoxValue::SetSearchTexts(const QStringList &texts)
{
    if (texts.size() != count())
        throw std::invalid_argument("value combo box: " + std::to_string(texts.size()) +
                                    " search texts for " + std::to_string(count()) + " items");
    for (int i = 0; i < count(); ++i)
        setItemData(i, texts[i], SearchRole);
}

QString TymComboBoxValue::ItemSearchText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemData(index, SearchRole).toString();
}

QStringList TymComboBoxValue::Items() const
{
    QStringList captions;
    captions.reserve(count());
    for (int i = 0; i < count(); ++i)
        captions.append(itemText(i));
    return captions;
}

QStringList TymComboBoxValue::Values() const
{
    QStringList values;
    values.reserve(count());
    for (int i = 0; i < count(); ++i)
        values.append(ItemValue(i));
    return values;
}

void TymComboBoxValue::SetItems(const QStringList &captions, const QStringList &values)
{
    if (captions.size() != values.size())
        throw std::invalid_argument("value combo box: " + std::to_string(captions.size()) +
                                    " captions but " + std::to_string(values.size()) + " values");
    const Updating updating(*this);
    clear();
    for (qsizetype i = 0; i < captions.size(); ++i)
        addItem(captions[i], values[i]);
    // QComboBox selects the first item added to an empty box by itself, so the selection has to be
    // cleared after the loop.
    setCurrentIndex(-1);
}

void TymComboBoxValue::AddItemValue(const QString &caption, const QString &value)
{
    const Updating updating(*this);
    addItem(caption, value);
}

void TymComboBoxValue::InsertItemValue(int index, const QString &caption, const QString &value)
{
    if (index < 0 || index > count())
        throw std::out_of_range("combo box insert position " + std::to_string(index) +
                                " out of bounds (count " + std::to_string(count()) + ")");
    const Updating updating(*this);
    insertItem(index, caption, value);
}

void TymComboBoxValue::DeleteItem(int index)
{
    if (index < 0 || index >= count())
        throw std::out_of_range("combo box item index " + std::to_string(index) +
                                " out of bounds (count " + std::to_string(count()) + ")");
    // Removing the selected item makes Qt change the selection; the guard keeps that silent, so
    // the owner has to read the new value itself.
    const Updating updating(*this);
    removeItem(index);
}

void TymComboBoxValue::ClearItems()
{
    const Updating updating(*this);
    clear();
}

QString TymComboBoxValue::ItemValue(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemData(index, ValueRole).toString();
}

int TymComboBoxValue::IndexOfValue(const QString &value) const
{
    // With duplicate values the first item wins, so SetValue(GetValue()) on a later duplicate
    // moves the selection to the first one and raises the change event.
    for (int i = 0; i < count(); ++i) {
        if (ItemValue(i) == value)
            return i;
    }
    return -1;
}

QString TymComboBoxValue::GetValue() const
{
    return ItemValue(currentIndex());
}

void TymComboBoxValue::SetValue(const QString &value)
{
    int index = IndexOfValue(value);
    if (index < 0 && m_matchCaptionPrefix)
        index = captionPrefixIndex(value);
    if (index == currentIndex())
        return;
    {
        const Updating updating(*this);
        setCurrentIndex(index);
    }
    Change();
}

int TymComboBoxValue::captionPrefixIndex(const QString &value) const
{
    if (value.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QString caption = itemText(i);
        if (!caption.startsWith(value))
            continue;
        if (caption.size() == value.size())
            return i;
        // The caption is longer than the value here, so at() stays in range. The value 600000
        // matches the caption "600000  浦发银行(SH)" because a blank follows; 6000 does not, since the
        // next character is 0 and the value is shorter than CodeWidth. An eight-character value
        // matches when a Chinese name follows it directly, but not when a ninth digit does.
        const QChar next = caption.at(value.size());
        if (next.unicode() <= 32 || (value.size() >= CodeWidth && !isAsciiAlnum(next)))
            return i;
    }
    return -1;
}
