#pragma once

// The host's waiting window: a small modeless window with a text, shown while a
// long operation runs on the user-interface thread. ShowWaitForm paints it before
// it returns, so it is on screen before the work starts; called while the window
// is up it changes the text. Without a QApplication both calls do nothing.

#include <ymtblib_export.h>

#include <QString>

class QWidget;

void ShowWaitForm(const QString &text);
void CloseWaitForm();
// The window while it is up, else null.
QWidget *WaitForm();

// Shows the waiting window for one scope and closes it on every way out.
class YMTBLIB_EXPORT WaitFormScope final
{
public:
    explicit WaitFormScope(const QString &text) { ShowWaitForm(text); }
    ~WaitFormScope() { CloseWaitForm(); }
    WaitFormScope(const WaitFormScope &) = delete;
    WaitFormScope &operator=(const WaitFormScope &) = delete;
};
