#pragma once

// The one way into our code from Qt's event loop. Slots, event handlers, action
// handlers and timers run their work through guarded(): an exception that would
// otherwise unwind into Qt (and end the host's process) is caught there and shown the
// way the application shows an unhandled exception, an error message box with the
// exception's text, and the loop goes on.

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace ym::ui {

// Shows the text of an exception that reached the event loop. The default presenter
// is QMessageBox::critical over the guard's context window. Tests (and a host that
// logs instead) install their own; this is the application-wide handler, like the
// platform application's own exception event, and the only seam for it.
using ExceptionPresenter = std::function<void(const QString &message)>;

// Installs a presenter; an empty one brings back the message box. Answers the
// presenter that was installed before, so a test can put it back.
ExceptionPresenter setExceptionPresenter(ExceptionPresenter presenter);

// The text shown for an exception: what() read as UTF-8 for std::exception, a fixed
// text for anything else.
QString exceptionMessage(std::exception_ptr error);

// Shows the exception now. While a message is on screen, the same message raised
// again (a handler that fails on every idle pass or every paint) is not stacked.
void showException(QWidget *context, std::exception_ptr error) noexcept;

// Shows the exception once the event loop is back at the top, for failures inside a
// paint event, where a modal box must not open.
void showExceptionLater(QWidget *context, std::exception_ptr error) noexcept;

// Runs f; an exception is shown and swallowed. Answers whether f completed.
template<typename F> bool guarded(QWidget *context, F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        showException(context, std::current_exception());
        return false;
    }
}

// The same for code that runs inside a paint event: the message is shown later.
template<typename F> bool guardedPaint(QWidget *context, F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        showExceptionLater(context, std::current_exception());
        return false;
    }
}

} // namespace ym::ui
