// The input key filter on real line edits: typed keys, the paste keys with the real
// clipboard, input-method commits, drops and the context menu.

#include "announcements/inputkeyfilter.h"
#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace ym::dovarn;

namespace {

// Exercises the input key filter from its plain functions up to real line edits. The first tests
// call the character, key and text checks directly; FilteredBoxes then installs the filter on two
// boxes in a shown window and sends them key, input-method, drag and menu events. Keys and commits
// are filtered character by character, whereas pastes and drops are taken whole or refused whole.
// The clipboard is shared state that the paste tests set before acting and TearDown clears.
const QString kPunctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
// Listed in the order they have in kPunctuation, so typing the whole set into a box with these
// exceptions leaves exactly this text.
const QString kDialogExceptions = QStringLiteral("#,-@");

TEST(InputKeyFilter, ThePunctuationSetIsTheThirtyTwoAsciiMarks)
{
    int count = 0;
    // Goes through the whole code point range up to 0x10FFFF. A count of 32 together with the loop
    // below, which finds the 32 listed marks in the set, leaves no room for any other character.
    for (char32_t c = 0; c < 0x110000; ++c)
        count += IsAsciiPunctuation(c) ? 1 : 0;
    EXPECT_EQ(count, 32);
    for (QChar c : kPunctuation)
        EXPECT_TRUE(IsAsciiPunctuation(c.unicode())) << c.toLatin1();
}

TEST(InputKeyFilter, FilterInputKeyDropsBlockedKeysOnly)
{
    const TKeyExceptions exceptions(kDialogExceptions);
    for (QChar c : kPunctuation) {
        char32_t key = c.unicode();
        // The key is changed in place: a blocked one becomes 0, a passing one keeps its value.
        // With these exceptions '#' stays '#' and '!' turns into 0.
        FilterInputKey(key, exceptions);
        EXPECT_EQ(key, kDialogExceptions.contains(c) ? char32_t(c.unicode()) : 0u) << c.toLatin1();
    }
    // Letters, digits, blanks, control keys and non-ASCII characters pass even without exceptions,
    // including full-width marks that look like blocked ones.
    for (char32_t passing :
         {char32_t('a'), char32_t('Z'), char32_t('7'), char32_t(' '), kKeyBackspace, kKeyEnter,
          char32_t(9), char32_t(U'债'), char32_t(U'，'), char32_t(U'（'), char32_t(U'😀')}) {
        char32_t key = passing;
        FilterInputKey(key, TKeyExceptions());
        EXPECT_EQ(key, passing);
    }
}

TEST(InputKeyFilter, TextAllowedJudgesWholeCharacters)
{
    const TKeyExceptions exceptions(kDialogExceptions);
    EXPECT_TRUE(TextAllowed(u"", TKeyExceptions()));
    EXPECT_TRUE(TextAllowed(u"AB-12,#3@x 债券违约（公告）。", exceptions));
    EXPECT_FALSE(TextAllowed(u"AB-12", TKeyExceptions()));
    // The ASCII parenthesis fails where the full-width pair above passes; likewise the ASCII full
    // stop in the next line against "。".
    EXPECT_FALSE(TextAllowed(u"债券(违约", exceptions));
    EXPECT_FALSE(TextAllowed(u"end.", exceptions));
    // A character outside the basic plane is one character, never two halves.
    EXPECT_TRUE(TextAllowed(u"𠀀😀", TKeyExceptions()));
    // Drops just the two parentheses; the hyphen is an exception and stays.
    EXPECT_EQ(WithoutBlocked(u"𠀀(😀)-", exceptions), QStringLiteral("𠀀😀-"));
    // Exceptions beyond ASCII punctuation are meaningless and ignored.
    const TKeyExceptions odd(u"a债(");
    EXPECT_TRUE(odd.contains(U'('));
    EXPECT_FALSE(odd.contains(U'a'));
    // 'a' is not an exception, yet it isn't blocked either, because only ASCII punctuation ever
    // is.
    EXPECT_FALSE(odd.blocks(U'a'));
}

// Two boxes as the module places them: one with the edit dialog's exceptions, one
// with none (the main window's filter box).
class FilteredBoxes : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        // The layout and both boxes are children of the window, so the unique_ptr frees them along
        // with it.
        auto *layout = new QVBoxLayout(window.get());
        dialogBox = new QLineEdit(window.get());
        plainBox = new QLineEdit(window.get());
        layout->addWidget(dialogBox);
        layout->addWidget(plainBox);
        // This box also suppresses its context menu; the plain one leaves that argument at its
        // default and does offer a menu.
        InstallInputKeyFilter(dialogBox, kDialogExceptions, TInputKeyFilter::ContextMenu::Suppress);
        InstallInputKeyFilter(plainBox, QString());
        window->show();
        // Keyboard tests need focus in the boxes, so the window is activated and the fixture waits
        // until it is on screen.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The clipboard outlives a test, so its content is cleared to keep it from reaching the next
    // one.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // Key presses carrying the text, one character each, as a keyboard (or an input
    // method that sends keys) delivers them.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        // Sends one UTF-16 unit per key press. Text for this helper has to stay within the basic
        // plane, as a character beyond it would arrive in two halves.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    static void paste(QLineEdit *box, const QKeySequence &keys = QKeySequence(Qt::CTRL | Qt::Key_V))
    {
        box->setFocus();
        QTest::keySequence(box, keys);
    }

    static void commit(QLineEdit *box, const QString &text, const QString &preedit = {})
    {
        // The preedit text goes into the constructor and the commit string is set apart, so one
        // event can end a phrase and begin composing the next.
        QInputMethodEvent event(preedit, {});
        event.setCommitString(text);
        QApplication::sendEvent(box, &event);
    }

    // Finds the first visible menu among the top-level windows, or null. It can't tell two open
    // menus apart, so a test closes one before asking for another.
    static QMenu *openMenu()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *dialogBox = nullptr;
    QLineEdit *plainBox = nullptr;
};

TEST_F(FilteredBoxes, TypedPunctuationOutsideTheExceptionsIsRefused)
{
    type(dialogBox, kPunctuation);
    EXPECT_EQ(dialogBox->text(), "#,-@");
    type(plainBox, kPunctuation);
    EXPECT_EQ(plainBox->text(), "");

    const QString passing = QStringLiteral("Ab9 债券，（违约）");
    dialogBox->clear();
    type(dialogBox, passing);
    EXPECT_EQ(dialogBox->text(), passing);
    type(plainBox, passing);
    EXPECT_EQ(plainBox->text(), passing);
}

TEST_F(FilteredBoxes, BackspaceAndEnterAlwaysWork)
{
    // Uses the box without exceptions, the stricter of the two, to show that editing keys get
    // through regardless.
    type(plainBox, "ab");
    QSignalSpy entered(plainBox, &QLineEdit::returnPressed);
    QTest::keyClick(plainBox, Qt::Key_Backspace);
    EXPECT_EQ(plainBox->text(), "a");
    QTest::keyClick(plainBox, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1);
}

TEST_F(FilteredBoxes, TheFilterLooksAtTheKeyNotAtTheContent)
{
    // setText bypasses the keyboard, so the parentheses get in. Typing 'y' after them must still
    // work, because the filter judges the new key and not the text already there.
    plainBox->setText("(x)");
    plainBox->setCursorPosition(3);
    type(plainBox, "y");
    EXPECT_EQ(plainBox->text(), "(x)y");
}

// One clipboard text and, for each box, whether pasting it is expected to succeed.
struct PasteCase
{
    const char *name;
    // UTF-8, converted with fromUtf8 before use.
    const char *clipboard;
    bool intoDialogBox;
    bool intoPlainBox;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << c.name;
}

class PastedText : public FilteredBoxes, public testing::WithParamInterface<PasteCase>
{
};

TEST_P(PastedText, GoesInWholeOrNotAtAll)
{
    const PasteCase &c = GetParam();
    const QString text = QString::fromUtf8(c.clipboard);
    // Both paste shortcuts are tried with the same text. The boxes are emptied on each turn, so a
    // leftover from the first can't pass for a result of the second.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
        dialogBox->clear();
        plainBox->clear();
        QGuiApplication::clipboard()->setText(text);
        paste(dialogBox, keys);
        paste(plainBox, keys);
        // Either the full text or nothing: a refused paste must not leave the characters that
        // would have passed one by one.
        EXPECT_EQ(dialogBox->text(), c.intoDialogBox ? text : QString())
            << keys.toString().toStdString();
        EXPECT_EQ(plainBox->text(), c.intoPlainBox ? text : QString())
            << keys.toString().toStdString();
    }
}

// "abc-123" goes into the dialog box alone, since the hyphen is one of its exceptions. The case
// names become part of the test names, so they have to be letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(InputKeyFilter, PastedText,
                         testing::Values(PasteCase{"letters_digits_hyphen", "abc-123", true, false},
                                         PasteCase{"opening_parenthesis", "abc(123", false, false},
                                         PasteCase{"chinese_and_full_width", "债券违约（公告）",
                                                   true, true},
                                         PasteCase{"empty_text", "", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilteredBoxes, AClipboardWithAnImageOnlyLetsThePastePass)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    // Makes sure the clipboard really offers no text; otherwise the checks below would go down the
    // ordinary text path.
    ASSERT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
    // With no text there is nothing to judge, so the answer is yes and the paste key keeps its
    // value.
    EXPECT_TRUE(ClipboardTextAllowed(TKeyExceptions()));
    char32_t key = kKeyPaste;
    FilterInputKey(key, TKeyExceptions());
    EXPECT_EQ(key, kKeyPaste);

    plainBox->setText("ab");
    paste(plainBox);
    EXPECT_EQ(plainBox->text(), "ab") << "the box pastes what the system gives it: no text";
}

TEST_F(FilteredBoxes, PasteKeyFollowsTheClipboard)
{
    QGuiApplication::clipboard()->setText("a-b");
    char32_t key = kKeyPaste;
    FilterInputKey(key, TKeyExceptions(kDialogExceptions));
    EXPECT_EQ(key, kKeyPaste);
    // The key still holds the paste value after the first call, so the same variable can be
    // filtered again. "a-b" passes with the hyphen as an exception and is refused without, which
    // sets the key to 0.
    FilterInputKey(key, TKeyExceptions());
    EXPECT_EQ(key, 0u);
    EXPECT_TRUE(ClipboardTextAllowed(TKeyExceptions(u"-")));
    EXPECT_FALSE(ClipboardTextAllowed(TKeyExceptions(u"#")));
}

// An input method commits a whole phrase at once; its characters are judged one by
// one, as if typed, so a blocked mark drops out and the rest goes in.
TEST_F(FilteredBoxes, InputMethodCommitsAreFilteredCharacterByCharacter)
{
    struct Case
    {
        const char *name;
        bool dialog; // the dialog's box (with exceptions) or the plain one
        const char *commit;
        const char *preedit;
        const char *text; // the box's text afterwards
    };
    const Case cases[] = {
        {"all pass", true, "债券违约", "", "债券违约"},
        {"brackets drop out", true, "担保(甲)", "", "担保甲"},
        {"exceptions stay", true, "A-1,#@b;", "gong", "A-1,#@b"},
        {"none pass", true, "();", "", ""},
        {"no exceptions", false, "a;b-c", "zhai", "abc"},
        {"full-width marks pass", false, "（甲）", "", "（甲）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit *box = c.dialog ? dialogBox : plainBox;
        box->clear();
        box->setFocus();
        // In "A-1,#@b;" only the semicolon is blocked for the dialog box, so "A-1,#@b" goes in;
        // the preedit text is not part of text().
        commit(box, QString::fromUtf8(c.commit), QString::fromUtf8(c.preedit));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    }
    // A commit that replaces text before the cursor keeps its replacement range.
    plainBox->setText("abc");
    plainBox->setCursorPosition(3);
    QInputMethodEvent replace(QString(), {});
    // Start -2 and length 2 replace "bc" before the cursor. The parenthesis drops out of "x(y",
    // leaving "a" + "xy"; if filtering lost the range, "abc" would still be there.
    replace.setCommitString(QStringLiteral("x(y"), -2, 2);
    QApplication::sendEvent(plainBox, &replace);
    EXPECT_EQ(plainBox->text(), "axy");
}

TEST_F(FilteredBoxes, AKeyWithSeveralCharactersKeepsThoseThatPass)
{
    plainBox->setFocus();
    // A single key event may carry several characters. "a(b" goes in as "ab", and the "()" that
    // follows leaves nothing to insert.
    QTest::sendKeyEvent(QTest::Click, plainBox, Qt::Key_unknown, QStringLiteral("a(b"),
                        Qt::NoModifier);
    EXPECT_EQ(plainBox->text(), "ab");
    QTest::sendKeyEvent(QTest::Click, plainBox, Qt::Key_unknown, QStringLiteral("()"),
                        Qt::NoModifier);
    EXPECT_EQ(plainBox->text(), "ab");
}

TEST_F(FilteredBoxes, DroppedTextIsCheckedLikeAPaste)
{
    auto drop = [](QLineEdit *box, const QString &text) {
        QMimeData data;
        data.setText(text);
        // A drop is preceded by a drag-enter event, as in a real drag. The mime data lives on the
        // stack, which works because sendEvent returns only after delivery.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        // True only if the box accepted both events, so refusing at either stage counts as a
        // refusal.
        return enter.isAccepted() && drop.isAccepted();
    };
    EXPECT_FALSE(drop(plainBox, "a(b"));
    EXPECT_EQ(plainBox->text(), "");
    EXPECT_TRUE(drop(plainBox, "ab"));
    EXPECT_EQ(plainBox->text(), "ab");
}

TEST_F(FilteredBoxes, ContextMenuSuppressedOrItsPasteFiltered)
{
    QGuiApplication::clipboard()->setText("a(b");
    const auto requestMenu = [](QLineEdit *box) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &event);
        // Lets pending events run, so that a menu opened in response is visible before it is
        // looked for.
        QApplication::processEvents();
        return openMenu();
    };

    EXPECT_EQ(requestMenu(dialogBox), nullptr) << "the dialog's boxes offer no context menu";

    QMenu *menu = requestMenu(plainBox);
    ASSERT_NE(menu, nullptr);
    // The qualified name is needed: the local variable hides the function of the same name, even
    // within its own initialiser.
    QAction *pasteAction = ym::dovarn::pasteAction(*menu);
    ASSERT_NE(pasteAction, nullptr);
    EXPECT_FALSE(pasteAction->isEnabled()) << "the clipboard's text is refused";
    // Closed and its events processed before the next request; otherwise openMenu could return
    // this old menu.
    menu->close();
    QApplication::processEvents();

    QGuiApplication::clipboard()->setText("ab");
    // A fresh menu is requested after the clipboard has changed, so its paste action is checked
    // against "ab".
    menu = requestMenu(plainBox);
    ASSERT_NE(menu, nullptr);
    pasteAction = ym::dovarn::pasteAction(*menu);
    ASSERT_NE(pasteAction, nullptr);
    EXPECT_TRUE(pasteAction->isEnabled());
    // Triggering the action pastes for real, which shows that the enabled entry still works
    // through the filter.
    pasteAction->trigger();
    EXPECT_EQ(plainBox->text(), "ab");
    menu->close();
    QApplication::processEvents();
}

} // namespace
