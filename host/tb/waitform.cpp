#include "host/tb/waitform.h"

#include "host/tb/waitpanel.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

class TWaitForm final : public TWaitPanel
{
public:
    explicit TWaitForm(QWidget *owner)
        : TWaitPanel(owner)
    {
        setObjectName(QStringLiteral("frmWait"));
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    void setText(const QString &text)
    {
        textLabel()->setText(text);
        fitAndCentre();
    }
};

QPointer<TWaitForm> &current()
{
    static QPointer<TWaitForm> form;
    return form;
}

// A window left up when the application object goes is deleted with it, never
// after it.
void deleteAtExit()
{
    delete current().data();
}

} // namespace

void ShowWaitForm(const QString &text)
{
    // Widgets need a QApplication; in a program with none, or with just a QCoreApplication, the
    // call does nothing.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    TWaitForm *form = current();
    if (form == nullptr) {
        qAddPostRoutine(deleteAtExit);
        // The owner is fixed at creation and may be null if no window is active. If the owner is
        // destroyed, this window goes with it, and the next call makes a new one.
        form = new TWaitForm(QApplication::activeWindow());
        current() = form;
    }
    form->setText(text);
    form->show();
    form->raise();
    // Paint now: the caller is about to keep the event loop busy.
    form->repaint();
    // Lets the window system's pending events through so the window appears. User input stays
    // queued, so a click cannot re-enter the caller here, but other events, such as timers, can
    // still run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseWaitForm()
{
    if (current() == nullptr)
        return;
    qRemovePostRoutine(deleteAtExit);
    // Deleting clears the QPointer, so a second CloseWaitForm returns early.
    delete current().data();
}

// Null when no window is up. The pointer is only borrowed: CloseWaitForm deletes the window behind
// it.
QWidget *WaitForm()
{
    return current().data();
}
