#pragma once

// The input key filter of the module's free-text boxes: they refuse the 32 printable
// ASCII punctuation characters (! " # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \ ] ^ _
// ` { | } ~), except those a box accepts, whether typed, pasted, committed by an
// input method or dropped. Letters, digits, blanks, control characters and every
// character beyond ASCII (Chinese text, full-width punctuation) always pass.
//
// Text is judged by whole characters (code points), so a character outside the
// basic plane or the second half of a double-byte character can never be mistaken
// for an ASCII punctuation mark.

#include <QObject>
#include <QString>
#include <QStringView>

#include <cstdint>

class QAction;
class QLineEdit;
class QMenu;

namespace ym::dovarn {

// The punctuation characters a box accepts. Only ASCII punctuation matters; any
// other character given is ignored, since it would pass anyway.
class TKeyExceptions
{
public:
    TKeyExceptions() = default; // none: every punctuation character is blocked
    explicit TKeyExceptions(QStringView characters);

    bool contains(char32_t c) const;
    // Punctuation that is not an exception.
    bool blocks(char32_t c) const;

private:
    std::uint32_t m_bits = 0; // bit i: the i-th punctuation character (see index())
};

bool IsAsciiPunctuation(char32_t c);

// Character codes with a meaning of their own.
inline constexpr char32_t kKeyBackspace = 8;
inline constexpr char32_t kKeyEnter = 13;
inline constexpr char32_t kKeyPaste = 22; // Ctrl+V as a character

// For a key-press handler: sets key to 0 when the box must not take it. Backspace
// and Enter always pass; a blocked character is dropped; the paste key is dropped
// when the clipboard's text holds a blocked character.
void FilterInputKey(char32_t &key, const TKeyExceptions &exceptions);

// True when the clipboard holds no text, or a text without blocked characters.
bool ClipboardTextAllowed(const TKeyExceptions &exceptions);

// True when no character of the text is blocked (an empty text too).
bool TextAllowed(QStringView text, const TKeyExceptions &exceptions);

// The text without its blocked characters, as typing it key by key would leave it.
QString WithoutBlocked(QStringView text, const TKeyExceptions &exceptions);

// The filter as an event filter of one line edit; it lives as the edit's child.
// Typed keys and input-method commits are filtered character by character: the
// blocked characters are dropped and the others go in (a commit of "担保(甲)" leaves
// "担保甲"). The paste keys (Ctrl+V, Shift+Insert and whatever the platform binds to
// paste) and dropped text are refused as a whole when they hold a blocked character.
class TInputKeyFilter final : public QObject
{
    Q_OBJECT

public:
    enum class ContextMenu {
        Suppress, // no context menu at all (so no paste through it)
        Filtered, // the edit's own menu, its paste disabled while the clipboard's text is refused
    };

    TInputKeyFilter(QLineEdit *edit, TKeyExceptions exceptions,
                    ContextMenu menu = ContextMenu::Filtered);

    const TKeyExceptions &exceptions() const { return m_exceptions; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filter(QEvent *event); // true: the event is refused
    bool showContextMenu(QEvent *event);

    QLineEdit *m_edit;
    TKeyExceptions m_exceptions;
    ContextMenu m_menu;
};

// The paste action of a line edit's standard context menu; null when it has none.
QAction *pasteAction(const QMenu &menu);

// Installs the filter on the edit; the edit owns it.
TInputKeyFilter *
InstallInputKeyFilter(QLineEdit *edit, const QString &exceptions,
                      TInputKeyFilter::ContextMenu menu = TInputKeyFilter::ContextMenu::Filtered);

} // namespace ym::dovarn
