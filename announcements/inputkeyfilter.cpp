#include "announcements/inputkeyfilter.h"

#include "platform/ui/guard.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace ym::dovarn {

namespace {

// Position of c among the 32 punctuation characters; -1 for any other character.
int punctuationIndex(char32_t c)
{
    if (c >= 33 && c <= 47)
        return int(c - 33);
    if (c >= 58 && c <= 64)
        return 15 + int(c - 58);
    if (c >= 91 && c <= 96)
        return 22 + int(c - 91);
    if (c >= 123 && c <= 126)
        return 28 + int(c - 123);
    return -1;
}

// Calls f for each code point of the text until f answers true; answers whether it did.
template<typename F> bool anyCodePoint(QStringView text, F &&f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (f(c))
            return true;
    }
    return false;
}

} // namespace

QAction *pasteAction(const QMenu &menu)
{
    // The line edit's standard menu names its actions only in newer Qt versions;
    // otherwise its paste action is the one with the line edit's own caption (and
    // the shortcut behind a tab).
    const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu.actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(u'\t', 0, 0) == caption)
            return action;
    }
    return nullptr;
}

bool IsAsciiPunctuation(char32_t c)
{
    return punctuationIndex(c) >= 0;
}

TKeyExceptions::TKeyExceptions(QStringView characters)
{
    anyCodePoint(characters, [this](char32_t c) {
        if (const int index = punctuationIndex(c); index >= 0)
            m_bits |= std::uint32_t(1) << index;
        return false;
    });
}

bool TKeyExceptions::contains(char32_t c) const
{
    const int index = punctuationIndex(c);
    return index >= 0 && (m_bits & (std::uint32_t(1) << index)) != 0;
}

bool TKeyExceptions::blocks(char32_t c) const
{
    return IsAsciiPunctuation(c) && !contains(c);
}

void FilterInputKey(char32_t &key, const TKeyExceptions &exceptions)
{
    if (key == kKeyBackspace || key == kKeyEnter)
        return;
    if (exceptions.blocks(key))
        key = 0;
    if (key == kKeyPaste && !ClipboardTextAllowed(exceptions))
        key = 0;
}

bool ClipboardTextAllowed(const TKeyExceptions &exceptions)
{
    // No clipboard, no data or no text format: nothing to refuse, the paste key passes.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return true;
    return TextAllowed(data->text(), exceptions);
}

bool TextAllowed(QStringView text, const TKeyExceptions &exceptions)
{
    return !anyCodePoint(text, [&](char32_t c) { return exceptions.blocks(c); });
}

QString WithoutBlocked(QStringView text, const TKeyExceptions &exceptions)
{
    QString kept;
    kept.reserve(text.size());
    anyCodePoint(text, [&](char32_t c) {
        if (!exceptions.blocks(c))
            kept.append(QChar::fromUcs4(c));
        return false;
    });
    return kept;
}

TInputKeyFilter::TInputKeyFilter(QLineEdit *edit, TKeyExceptions exceptions, ContextMenu menu)
    : QObject(edit)
    , m_edit(edit)
    , m_exceptions(exceptions)
    , m_menu(menu)
{
    edit->installEventFilter(this);
}

bool TInputKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    bool refused = false;
    ym::ui::guarded(m_edit, [&] { refused = filter(event); });
    return refused;
}

bool TInputKeyFilter::filter(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            char32_t c = kKeyPaste;
            FilterInputKey(c, m_exceptions);
            return c == 0;
        }
        // A key may carry more than one character (a compose sequence); each one is
        // judged on its own, and the box gets the key with the characters that pass.
        const QString text = key->text();
        QString kept;
        anyCodePoint(text, [&](char32_t c) {
            FilterInputKey(c, m_exceptions);
            if (c != 0)
                kept.append(QChar::fromUcs4(c));
            return false;
        });
        if (kept.size() == text.size())
            return false;
        if (!kept.isEmpty()) {
            QKeyEvent passing(key->type(), key->key(), key->modifiers(), kept, key->isAutoRepeat(),
                              key->count());
            QCoreApplication::sendEvent(m_edit, &passing);
        }
        return true;
    }
    case QEvent::InputMethod: {
        // The commit goes in without its blocked characters; what the input method is
        // still composing stays as it is.
        auto *input = static_cast<QInputMethodEvent *>(event);
        const QString kept = WithoutBlocked(input->commitString(), m_exceptions);
        if (kept.size() == input->commitString().size())
            return false;
        QInputMethodEvent passing(input->preeditString(), input->attributes());
        passing.setCommitString(kept, input->replacementStart(), input->replacementLength());
        QCoreApplication::sendEvent(m_edit, &passing);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        if (data && data->hasText() && !TextAllowed(data->text(), m_exceptions)) {
            drop->ignore();
            return true;
        }
        return false;
    }
    case QEvent::ContextMenu:
        return showContextMenu(event);
    default:
        return false;
    }
}

bool TInputKeyFilter::showContextMenu(QEvent *event)
{
    if (m_menu == ContextMenu::Suppress)
        return true;
    if (ClipboardTextAllowed(m_exceptions))
        return false; // the edit's own menu, as it is
    QMenu *menu = m_edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *paste = pasteAction(*menu))
        paste->setEnabled(false);
    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
}

TInputKeyFilter *InstallInputKeyFilter(QLineEdit *edit, const QString &exceptions,
                                       TInputKeyFilter::ContextMenu menu)
{
    return new TInputKeyFilter(edit, TKeyExceptions(exceptions), menu);
}

} // namespace ym::dovarn
