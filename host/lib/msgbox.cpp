/*
 * Turns the style bits of a message-box call into a QMessageBox and the pressed button back into
 * an answer code. ymMsgBox goes first to the presenter held in one function-local static and
 * builds the real box only when that is empty. The real path decodes buttons, icon and default
 * from separate bit fields, and without a QApplication it prints the text and answers the default
 * button at once.
 */
#include "host/lib/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

MsgBoxPresenter &presenter()
{
    // Built on first use, so it is ready even if a static initialiser in another file installs a
    // presenter.
    static MsgBoxPresenter instance;
    return instance;
}

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int answer;
};

// The order matters, as defaultIndex counts positions in this list. The list is never empty, so
// callers may index its first entry.
std::vector<ButtonSpec> buttonsFor(int flags)
{
    using QMB = QMessageBox;
    namespace A = MsgBoxAnswer;
    switch (flags & 0xF) {
    case MsgBoxFlags::OkCancel:
        return {{QMB::Ok, A::Ok}, {QMB::Cancel, A::Cancel}};
    case MsgBoxFlags::AbortRetryIgnore:
        return {{QMB::Abort, A::Abort}, {QMB::Retry, A::Retry}, {QMB::Ignore, A::Ignore}};
    case MsgBoxFlags::YesNoCancel:
        return {{QMB::Yes, A::Yes}, {QMB::No, A::No}, {QMB::Cancel, A::Cancel}};
    case MsgBoxFlags::YesNo:
        return {{QMB::Yes, A::Yes}, {QMB::No, A::No}};
    case MsgBoxFlags::RetryCancel:
        return {{QMB::Retry, A::Retry}, {QMB::Cancel, A::Cancel}};
    default:
        return {{QMB::Ok, A::Ok}};
    }
}

QMessageBox::Icon iconFor(int flags)
{
    // 289 is 0x121, so this mask leaves 0x20, the question icon.
    switch (flags & 0xF0) {
    case MsgBoxFlags::IconError:
        return QMessageBox::Critical;
    case MsgBoxFlags::IconQuestion:
        return QMessageBox::Question;
    case MsgBoxFlags::IconWarning:
        return QMessageBox::Warning;
    case MsgBoxFlags::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

std::size_t defaultIndex(int flags, std::size_t count)
{
    // 289 & 0x300 is 0x100, which gives index 1: Cancel in an OK/Cancel box. An index past the
    // buttons, such as 2 on a Yes/No box, falls back to the first.
    const std::size_t index = (flags & 0x300) >> 8;
    return index < count ? index : 0;
}

// The answer when the box is closed without a button: Cancel, else No, else the
// only button (OK).
int escapeAnswer(const std::vector<ButtonSpec> &buttons)
{
    for (int wanted : {MsgBoxAnswer::Cancel, MsgBoxAnswer::No}) {
        for (const ButtonSpec &b : buttons) {
            if (b.answer == wanted)
                return wanted;
        }
    }
    return buttons.size() == 1 ? buttons.front().answer : MsgBoxAnswer::Cancel;
}

int showRealBox(const QString &text, const QString &caption, int flags)
{
    const std::vector<ButtonSpec> buttons = buttonsFor(flags);
    // Widgets need a QApplication; a plain QCoreApplication fails this cast too.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        return buttons[defaultIndex(flags, buttons.size())].answer;
    }

    QMessageBox box(iconFor(flags), caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (const ButtonSpec &b : buttons)
        box.addButton(b.button);
    // Must follow the loop above, since a standard button can be the default only once the box
    // holds it.
    box.setDefaultButton(buttons[defaultIndex(flags, buttons.size())].button);
    box.exec();

    const QAbstractButton *clicked = box.clickedButton();
    for (const ButtonSpec &b : buttons) {
        if (clicked != nullptr && clicked == box.button(b.button))
            return b.answer;
    }
    return escapeAnswer(buttons);
}

} // namespace

int ymMsgBox(const QString &text, const QString &caption, int flags)
{
    // A copy, so that a presenter may replace itself while it runs.
    if (const MsgBoxPresenter current = presenter())
        return current(text, caption, flags);
    return showRealBox(text, caption, flags);
}

MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter replacement)
{
    return std::exchange(presenter(), std::move(replacement));
}
