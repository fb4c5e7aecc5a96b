#pragma once

// The host's message box. The flags are the platform's message-box style bits:
// the low four bits pick the buttons, the next four the icon and bits 8-9 the
// default button; the answer is the code of the pressed button. The module uses
// 16 (error icon, OK), 48 (warning icon, OK) and 289 (question icon, OK and Cancel,
// Cancel the default); OK answers 1 and Cancel 2.
//
// The one seam for tests and for hosts without a screen: a presenter replaces the
// real QMessageBox for every call while it is set. Tests answer boxes through it
// and record each text, caption and flags shown.

#include <ymlib_export.h>

#include <QString>

#include <functional>

namespace MsgBoxFlags {
// Buttons.
inline constexpr int Ok = 0x0;
inline constexpr int OkCancel = 0x1;
inline constexpr int AbortRetryIgnore = 0x2;
inline constexpr int YesNoCancel = 0x3;
inline constexpr int YesNo = 0x4;
inline constexpr int RetryCancel = 0x5;
// Icons.
inline constexpr int IconError = 0x10;
inline constexpr int IconQuestion = 0x20;
inline constexpr int IconWarning = 0x30;
inline constexpr int IconInformation = 0x40;
// Default button (the first when none is given).
inline constexpr int DefaultButton2 = 0x100;
inline constexpr int DefaultButton3 = 0x200;

// The combinations the module shows.
inline constexpr int Error = IconError | Ok;                             // 16
inline constexpr int Warning = IconWarning | Ok;                         // 48
inline constexpr int Confirm = IconQuestion | OkCancel | DefaultButton2; // 289
} // namespace MsgBoxFlags

namespace MsgBoxAnswer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgBoxAnswer

// Shows a modal message box over the active window and answers the pressed
// button's code. Closing the box (Escape, the title bar) answers Cancel when the
// box has a Cancel button, No for Yes/No boxes and OK for OK-only boxes. Without a
// QApplication the text goes to standard error and the default button answers.
int ymMsgBox(const QString &text, const QString &caption, int flags);

using MsgBoxPresenter = std::function<int(const QString &text, const QString &caption, int flags)>;

// Installs a presenter (an empty one restores the real box) and answers the one
// it replaces.
MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter);

// Installs a presenter for one scope and puts the previous one back at its end.
class YMLIB_EXPORT ScopedMsgBoxPresenter final
{
public:
    explicit ScopedMsgBoxPresenter(MsgBoxPresenter presenter)
        : m_previous(SetMsgBoxPresenter(std::move(presenter)))
    {}
    ~ScopedMsgBoxPresenter() { SetMsgBoxPresenter(std::move(m_previous)); }
    ScopedMsgBoxPresenter(const ScopedMsgBoxPresenter &) = delete;
    ScopedMsgBoxPresenter &operator=(const ScopedMsgBoxPresenter &) = delete;

private:
    MsgBoxPresenter m_previous;
};
