/*
 * Turns a caught exception into a message and shows it through an installed presenter or, without
 * one, a message box. Showing can happen at once or from the event loop, and both ways end in
 * showException, which lets no exception out.
 */
#include "platform/ui/guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <set>

namespace ym::ui {

namespace {

// The application-wide exception handler and the messages on screen right now.
// Only the user-interface thread ever touches them.
struct ExceptionHandling
{
    // Empty means that the message box is used.
    ExceptionPresenter presenter;
    std::set<QString> showing;
};

ExceptionHandling &handling()
{
    static ExceptionHandling instance;
    return instance;
}

void presentWithMessageBox(QWidget *context, const QString &message)
{
    // The box belongs to the top-level window, or to the active one when no context is given.
    QWidget *parent = context ? context->window() : QApplication::activeWindow();
    QString title = QGuiApplication::applicationDisplayName();
    QMessageBox::critical(parent, title, message);
}

} // namespace

ExceptionPresenter setExceptionPresenter(ExceptionPresenter presenter)
{
    // Returns the previous presenter, so a caller can put it back later.
    return std::exchange(handling().presenter, std::move(presenter));
}

QString exceptionMessage(std::exception_ptr error)
{
    try {
        // A null pointer skips the rethrow and ends at the general text, as does an exception not
        // derived from std::exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("未知的异常");
}

void showException(QWidget *context, std::exception_ptr error) noexcept
{
    try {
        const QString message = exceptionMessage(error);
        auto &state = handling();
        // A presenter may run a nested event loop in which the same failure recurs; the repeat is
        // dropped while its message is still showing.
        if (!state.showing.insert(message).second)
            return;
        struct Shown
        {
            QString message;
            // Also runs when the presenter throws, so the message can be shown again later.
            ~Shown() { handling().showing.erase(message); }
        } shown{message};
        if (state.presenter) {
            // A copy: the presenter may replace itself while it runs.
            ExceptionPresenter presenter = state.presenter;
            presenter(message);
        } else {
            presentWithMessageBox(context, message);
        }
    } catch (...) {
        // The presenter itself failed; nothing is left to show it with.
        std::fputs("ymplatform: an exception could not be shown\n", stderr);
    }
}

void showExceptionLater(QWidget *context, std::exception_ptr error) noexcept
{
    try {
        // The widget may be destroyed before the timer fires; the pointer is then null and
        // showException runs without a context.
        QPointer<QWidget> guardedContext(context);
        QTimer::singleShot(
            0, qApp, [guardedContext, error] { showException(guardedContext.data(), error); });
    } catch (...) {
        std::fputs("ymplatform: an exception could not be shown\n", stderr);
    }
}

} // namespace ym::ui
