/*
 * Shows one small "please wait" window while the caller keeps the event loop busy. ShowWaitForm
 * creates the window on first use and later just changes its text, and CloseWaitForm deletes it.
 * The one instance is held in a QPointer, which turns null when the window is deleted, be it by
 * CloseWaitForm, by its owner or at application exit. These are widgets, so the calls belong in
 * the GUI thread.
 */
#include "host/tb/waitform.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace {

class TWaitForm final : public QFrame
{
public:
    explicit TWaitForm(QWidget *owner)
        : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
        , m_label(new QLabel(this))
    {
        setObjectName(QStringLiteral("frmWait"));
        // Keeps the keyboard focus in the window the user was working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xF4, 0xF8, 0xFC));
        p.setColor(QPalette::WindowText, QColor(0x20, 0x2A, 0x36));
        p.setColor(QPalette::Light, QColor(0x6A, 0x8C, 0xB4));
        p.setColor(QPalette::Dark, QColor(0x6A, 0x8C, 0xB4));
        p.setColor(QPalette::Mid, QColor(0x6A, 0x8C, 0xB4));
        setPalette(p);

        auto *icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()
                            ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                            .pixmap(size, size));
        m_label->setObjectName(QStringLiteral("lblText"));
        m_label->setWordWrap(true);
        m_label->setMinimumWidth(240);

        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(18, 16, 22, 16);
        layout->setSpacing(14);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        layout->addWidget(m_label, 1, Qt::AlignVCenter);
    }

    // The order matters: the new text decides the size, and centring needs the final size.
    void setText(const QString &text)
    {
        m_label->setText(text);
        adjustSize();
        centre();
    }

    QString text() const { return m_label->text(); }

private:
    // Centres on the owner if it is visible, otherwise on the primary screen. With neither, the
    // window stays where it is.
    void centre()
    {
        QRect area;
        if (const QWidget *owner = parentWidget(); owner != nullptr && owner->isVisible())
            area = owner->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // Gives the top-left corner. An owner of 800 x 600 at (100, 100) has its centre at (499,
        // 399); a form of 300 x 80 has its own at (149, 39), so it moves to (350, 360).
        if (area.isValid())
            move(area.center() - rect().center());
    }

    QLabel *m_label;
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
