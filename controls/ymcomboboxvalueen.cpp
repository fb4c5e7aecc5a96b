/*
 * Turns typing into a candidate list. Key, input-method and menu events enter through
 * EditPartEvent, or through ListEvent while the list has focus, and change the edit text by hand.
 * search or afterPasteOrCut then calls refilter, which loads or filters the data set, rebuilds
 * captions and values from it, and opens the list or closes it when nothing matched. Captions and
 * values are parallel lists, so whatever changes one must change the other at the same index.
 * Setting a value takes a second path, SetValue to LocateValue, which adds at most one record to
 * the list instead of rebuilding it.
 */
#include "controls/ymcomboboxvalueen.h"

#include "platform/ado/searchcriteria.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace ym::dovarn {

namespace {

// The line edit's standard menu action with the line edit's own caption ("&Paste").
QAction *standardAction(const QMenu &menu, const char *caption)
{
    // The caption is looked up in QLineEdit's own translation context, so the match also holds in
    // a translated interface. Action texts may carry a shortcut after a tab: "&Paste\tCtrl+V" is
    // compared as "&Paste".
    const QString text = QCoreApplication::translate("QLineEdit", caption);
    for (QAction *action : menu.actions())
        if (action->text().section(u'\t', 0, 0) == text)
            return action;
    return nullptr;
}

// Sets the control's updating flag while it lives and puts the old state back.
class UpdatingScope final
{
public:
    // The caller passes the state to return to, so scopes nest: an inner one that began with true
    // leaves true behind, and the outermost one restores false. Copying is deleted because a
    // second destructor would restore the state too early.
    UpdatingScope(bool was, std::function<void(bool)> set)
        : m_was(was)
        , m_set(std::move(set))
    {
        m_set(true);
    }
    ~UpdatingScope() { m_set(m_was); }
    UpdatingScope(const UpdatingScope &) = delete;
    UpdatingScope &operator=(const UpdatingScope &) = delete;

private:
    bool m_was;
    std::function<void(bool)> m_set;
};

} // namespace

TymComboBoxValueEn::TymComboBoxValueEn(QWidget *parent)
    : TymComboBoxValueW(parent)
    , m_dataSet(new ym::ui::TADODataSet(this))
{
    // The base constructor created the edit part before this class existed.
    if (lineEdit())
        EditPartCreated(lineEdit());
    // Without this attribute the open list would get no input-method events, and ListEvent would
    // have none to pass on to the box.
    view()->setAttribute(Qt::WA_InputMethodEnabled);
    SetText(QString());
}

TymComboBoxValueEn::~TymComboBoxValueEn() = default;

void TymComboBoxValueEn::EditPartCreated(QLineEdit *edit)
{
    edit->setCompleter(nullptr); // the search replaces the platform's auto-complete
}

QString TymComboBoxValueEn::FilterExpression(const QString &text) const
{
    // An empty result means no restriction. Two display fields give "clause1 or clause2", and
    // empty field names are skipped without leaving a stray " or ".
    if (text.isEmpty())
        return QString();
    // Each field finds the text anywhere in it, or a name by its pinyin initials.
    const std::string typed = text.toStdString();
    QString expression;
    for (const QString &field : DisplayFields) {
        if (field.isEmpty())
            continue;
        const QString clause =
            QString::fromStdString(ym::ado::nameSearchCriteria(field.toStdString(), typed));
        expression += expression.isEmpty() ? clause : QStringLiteral(" or ") + clause;
    }
    return expression;
}

bool TymComboBoxValueEn::FilterItems(const QString &text)
{
    if (!m_dataSet)
        return true;
    if (!m_connectDBQuery) {
        // A filtered data set applies a new filter text at once: one scan per key.
        const QString expression = FilterExpression(text);
        if (m_dataSet->Filtered()) {
            m_dataSet->setFilter(expression);
        } else {
            // The text is set before filtering is switched on, so the records are not filtered
            // once by a previous expression and then again by this one.
            m_dataSet->setFilter(expression);
            m_dataSet->setFiltered(true);
        }
    }
    FillFromDataSet();
    return true;
}

QString TymComboBoxValueEn::DisplayTextAt(ym::ado::Bookmark row) const
{
    QString text;
    for (const QString &name : DisplayFields) {
        if (name.isEmpty())
            continue;
        const QString part = m_dataSet->FieldByName(name)->TextAt(row);
        // A blank is added once some text exists, so the parts "", "x", "", "y" give "x", then "x
        // ", then "x  y": a leading empty field leaves nothing, a middle one leaves its blank.
        if (text.isEmpty())
            text = part;
        else
            text += u' ' + part;
    }
    return text;
}

void TymComboBoxValueEn::FillFromDataSet()
{
    const bool wasUpdating = UpdatingValues();
    Values().BeginUpdate();
    try {
        // The scope closes inside the try block, so the flag is back to its old state before
        // either EndUpdate reports the change, also when an exception is passing through.
        const UpdatingScope updating(wasUpdating, [this](bool on) { setUpdatingValues(on); });
        QComboBox::clear();
        Values().Clear();
        SetItemIndex(-1);
        SetValue(QString()); // nothing: an empty value never selects

        if (m_dataSet->Active() && !m_dataSet->IsEmpty()) {
            const ym::ui::TField *key = m_dataSet->FieldByName(KeyField);
            const auto &records = *m_dataSet->Recordset();
            // A limit of zero or below counts as 1. With 250 visible records and a limit of 100,
            // the first 100 are listed.
            const std::size_t limit = std::size_t(std::max(1, m_viewRecordCount));
            const std::size_t n = std::min(records.viewSize(), limit);
            QStringList captions;
            QStringList keys;
            captions.reserve(qsizetype(n));
            keys.reserve(qsizetype(n));
            for (std::size_t i = 0; i < n; ++i) {
                const ym::ado::Bookmark row = records.rowAt(i);
                keys.append(key->TextAt(row));
                captions.append(DisplayTextAt(row));
            }
            addItems(captions);
            // QComboBox makes the first item current when items are added to an empty box, so the
            // selection is cleared again.
            SetItemIndex(-1);
            Values().Assign(keys);
        }
    } catch (...) {
        Values().EndUpdate();
        throw;
    }
    Values().EndUpdate(); // one change: the selection is resolved once
}

void TymComboBoxValueEn::SetValue(const QString &value)
{
    // The SettingValue test stops a call that arrives while the base class is still setting a
    // value.
    if (value.isEmpty() || SettingValue())
        return;
    if (!m_connectDBQuery && (!LocalSource || m_dataSet->IsEmpty()))
        return;
    const UpdatingScope updating(UpdatingValues(), [this](bool on) { setUpdatingValues(on); });
    // In query mode the answer replaces the records but not the listed items. Without a handler,
    // the records already held are searched.
    if (m_connectDBQuery && OnQuery)
        takeQueryResult(value, 1);
    LocateValue(value);
}

void TymComboBoxValueEn::LocateValue(const QString &value)
{
    if (!m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    const ym::ui::TField *key = m_dataSet->FieldByName(KeyField);
    const auto &records = *m_dataSet->Recordset();
    // The scan covers every visible record, not just the listed ones, so a record beyond
    // ViewRecordCount is found too. The first match wins; with no match, list and selection stay
    // untouched.
    for (std::size_t i = 0; i < records.viewSize(); ++i) {
        const ym::ado::Bookmark row = records.rowAt(i);
        const QString text = key->TextAt(row);
        if (text != value)
            continue;
        if (Values().IndexOf(value) < 0) {
            // The caption goes in before its value because inserting the value can report a
            // change, and both lists must already line up when the selection is resolved.
            InsertItem(0, DisplayTextAt(row));
            Values().Insert(0, text);
        }
        // The base version is named explicitly: the override would come back here and recurse
        // without end.
        TymComboBoxValueW::SetValue(value);
        return;
    }
}

void TymComboBoxValueEn::takeQueryResult(const QString &text, int mode)
{
    // The local copy keeps the callable alive if the handler assigns a new OnQuery while it runs.
    // Callers check that OnQuery is set, as calling an empty std::function throws.
    const QueryEvent handler = OnQuery;
    m_dataSet->setRecordset(handler(*this, text, mode));
}

bool TymComboBoxValueEn::EditPartEvent(QEvent *event)
{
    if (!HasEditPart() || ReadOnly())
        return false;
    // Typing searches in the drop-down style only; in the simple style the edit part
    // takes keys, commits and its menu as they are, and only Enter still accepts the
    // highlighted candidate of an open list.
    const bool searching = Style() == TComboBoxStyle::csDropDown;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return DroppedDown() && acceptHighlighted();
        return searching && keyPress(key);
    }
    case QEvent::InputMethod:
        return searching && inputMethod(static_cast<QInputMethodEvent *>(event));
    case QEvent::ContextMenu:
        return searching && showContextMenu(event);
    default:
        return false;
    }
}

bool TymComboBoxValueEn::ListEvent(QEvent *event)
{
    if (!HasEditPart() || !lineEdit())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Escape:
        case Qt::Key_F4:
            return false; // the list's own keys
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return acceptHighlighted();
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab closes the list and is still forwarded below, so the box handles it as it would
            // with the list closed.
            hidePopup();
            break;
        default:
            break;
        }
        // Typing goes on in the box while the list is open.
        QCoreApplication::sendEvent(this, event);
        return true;
    }
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        QCoreApplication::sendEvent(this, event);
        return true;
    default:
        return false;
    }
}

bool TymComboBoxValueEn::keyPress(QKeyEvent *event)
{
    QLineEdit *edit = lineEdit();
    const bool paste = event->matches(QKeySequence::Paste);
    if (paste || event->matches(QKeySequence::Cut)) {
        if (paste)
            edit->paste();
        else
            edit->cut();
        afterPasteOrCut(paste);
        return true;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        if (AutoDropDown() && DroppedDown())
            hidePopup();
        return false;
    }

    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Ctrl and Alt together pass as typing, since AltGr characters can arrive with both modifiers
    // set; either one alone is a shortcut.
    if (text.isEmpty() || ctrl != alt) // no character, or a Ctrl or Alt shortcut
        return false;
    const char16_t c = text.front().unicode();
    if (c == 8) {
        int start = 0;
        int end = 0;
        const QString old = edit->text();
        if (edit->hasSelectedText()) {
            start = edit->selectionStart();
            end = start + int(edit->selectedText().size());
        } else {
            end = edit->cursorPosition();
            if (end > 0) {
                // The caret steps back over a whole grapheme. For "a", "e" and a combining accent
                // with the caret at 3, the previous boundary is 1, so two code units go and "a"
                // remains.
                QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, old);
                characters.setPosition(end);
                start = std::max(0, int(characters.toPreviousBoundary()));
            }
        }
        // Clearing the index can overwrite the edit text, which is why the old text was read
        // beforehand and the new text is set afterwards.
        SetItemIndex(-1);
        edit->setText(QString(old).remove(start, end - start));
        edit->setCursorPosition(start);
        Change();
        search(start);
        return true;
    }
    if (c < 32 || c == 127)
        return false; // control characters go to the edit part as they are
    if (c == u'"' || c == u'\'')
        return true; // a quote is never typed into the search
    insertTyped(text);
    return true;
}

bool TymComboBoxValueEn::inputMethod(QInputMethodEvent *event)
{
    QString commit = event->commitString();
    commit.remove(u'"').remove(u'\'');
    // A commit made up of quotes alone passes this test and is consumed below with nothing
    // inserted.
    if (commit.isEmpty() && event->commitString().isEmpty())
        return false; // composing only: the edit part shows it
    if (!event->preeditString().isEmpty()) {
        // This event carries no commit text, so if it reaches this method again it is declined and
        // the edit part draws the composition itself.
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QCoreApplication::sendEvent(lineEdit(), &composing);
    }
    if (!commit.isEmpty())
        insertTyped(commit); // one commit of several characters goes in at once
    return true;
}

void TymComboBoxValueEn::insertTyped(const QString &typed)
{
    QLineEdit *edit = lineEdit();
    if (AutoDropDown() && !DroppedDown())
        showPopup();
    const QString old = edit->text();
    int start = edit->cursorPosition();
    int length = 0;
    if (edit->hasSelectedText()) {
        start = edit->selectionStart();
        length = int(edit->selectedText().size());
    }
    // With "bc" selected in "abcd", typing "x" gives start 1 and length 2, so the text becomes
    // "axd" and the caret goes to 2.
    edit->setText(old.left(start) + typed + old.mid(start + length));
    const int caret = start + int(typed.size());
    edit->setCursorPosition(caret);
    search(caret);
}

void TymComboBoxValueEn::refilter(const QString &text, bool query)
{
    if (query && m_connectDBQuery && OnQuery)
        takeQueryResult(text, 0);
    FilterItems(text);
    // A search that found nothing closes the list; opening it again lists everything.
    if (count() > 0)
        showPopup();
    else
        hidePopup();
    SetNeedRefill(true);
    if (!text.isEmpty() && count() > 0) {
        SetItemIndex(0);
        // Highlighting the first row lets Enter accept it without an arrow key. An empty search
        // text highlights nothing.
        view()->setCurrentIndex(model()->index(0, modelColumn(), rootModelIndex()));
    }
    // Selecting an item writes its caption into the edit part, so the searched text is put back
    // last.
    lineEdit()->setText(text);
}

void TymComboBoxValueEn::search(int caret)
{
    QLineEdit *edit = lineEdit();
    refilter(edit->text(), true);
    // refilter ends with setText, which moves the caret to the end.
    if (caret > 0)
        edit->setCursorPosition(caret);
}

void TymComboBoxValueEn::afterPasteOrCut(bool paste)
{
    // A menu action fires after showContextMenu has returned, and by then the box may be read-only
    // or have lost its edit part.
    if (ReadOnly() || !HasEditPart())
        return;
    QLineEdit *edit = lineEdit();
    const int caret = edit->cursorPosition();
    const int selection = int(edit->selectedText().size());
    // A cut does not ask OnQuery: in query mode it lists the records already held, while in local
    // mode it filters like a paste.
    refilter(edit->text(), paste);
    if (caret > 0) {
        edit->setCursorPosition(caret);
        if (selection > 0)
            edit->setSelection(caret, selection);
    }
}

bool TymComboBoxValueEn::acceptHighlighted()
{
    if (!DroppedDown() || count() == 0)
        return false;
    // The row is read while the list is still open, falling back to the current item when nothing
    // is highlighted.
    int row = view()->currentIndex().row();
    if (row < 0)
        row = ItemIndex();
    hidePopup();
    if (row < 0)
        return true;
    if (Item(row) != Text() || ItemIndex() != row) {
        // The caption is written first, so it shows even where SetValue returns early, as for an
        // empty value. Accepting the row that is already selected and shown raises no change.
        lineEdit()->setText(Item(row));
        SetValue(Values().At(row));
        Change();
    }
    return true;
}

bool TymComboBoxValueEn::showContextMenu(QEvent *event)
{
    // The edit part's own menu, with a paste or cut from it searching like the keys do.
    QMenu *menu = lineEdit()->createStandardContextMenu();
    // popup returns at once and the caller owns the menu, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *paste = standardAction(*menu, "&Paste"))
        connect(paste, &QAction::triggered, this,
                [this] { ym::ui::guarded(this, [this] { afterPasteOrCut(true); }); });
    if (QAction *cut = standardAction(*menu, "Cu&t"))
        connect(cut, &QAction::triggered, this,
                [this] { ym::ui::guarded(this, [this] { afterPasteOrCut(false); }); });
    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
}

} // namespace ym::dovarn
