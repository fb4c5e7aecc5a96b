#include "host/tb/callwait.h"

#include "host/tb/waitpanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

constexpr int kCancelRepeatMs = 300;

// The answer, handed over from the worker.
struct Pending
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    BusinessAnswer answer;
    QEventLoop *loop = nullptr; // set while the user-interface thread waits in it

    bool isDone()
    {
        const std::lock_guard lock(mutex);
        return done;
    }
};

class TCallWaitForm final : public TWaitPanel
{
public:
    TCallWaitForm(QWidget *owner, std::function<void()> cancel)
        : TWaitPanel(owner)
        , m_cancel(std::move(cancel))
        , m_button(new QPushButton(QStringLiteral("取消"), this))
    {
        setObjectName(QStringLiteral("frmCallWait"));
        setWindowModality(Qt::ApplicationModal);
        textLabel()->setText(QStringLiteral("正在等待服务器响应，请稍候…"));
        m_button->setObjectName(QStringLiteral("btnCancel"));
        panelLayout()->addWidget(m_button, 0, Qt::AlignRight);

        // A cancel that reaches the server between two statements finds nothing to
        // stop: it is asked again until the call ends.
        m_repeat.setInterval(kCancelRepeatMs);
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] { m_cancel(); });
        QObject::connect(m_button, &QPushButton::clicked, this, [this] {
            m_button->setEnabled(false);
            textLabel()->setText(QStringLiteral("正在取消…"));
            m_cancel();
            m_repeat.start();
        });
        fitAndCentre();
    }

private:
    std::function<void()> m_cancel;
    QPushButton *m_button;
    QTimer m_repeat;
};

QPointer<QWidget> &currentForm()
{
    static QPointer<QWidget> form;
    return form;
}

// Keeps every window open while a call waits, since the code that waits may belong
// to it, and closes it once the call is over.
class CloseDeferrer final : public QObject
{
public:
    ~CloseDeferrer() override
    {
        for (const QPointer<QWidget> &window : m_refused)
            if (window)
                QCoreApplication::postEvent(window.data(), new QCloseEvent);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType() ||
            watched == currentForm().data())
            return false;
        event->ignore();
        auto *window = static_cast<QWidget *>(watched);
        if (!m_refused.contains(window))
            m_refused << window;
        return true;
    }

private:
    QList<QPointer<QWidget>> m_refused;
};

// Whether the user-interface thread is waiting for a call now.
bool &waiting()
{
    static bool flag = false;
    return flag;
}

} // namespace

QWidget *CallWaitForm()
{
    return currentForm().data();
}

BusinessAnswer WaitForCall(QObject *worker, std::function<BusinessAnswer()> work,
                           std::function<void()> cancel)
{
    if (QThread::currentThread() == worker->thread())
        return work();
    const bool onGuiThread =
        qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onGuiThread && waiting())
        return {BusinessServiceBusy, {}, "正在等待服务器完成上一个操作，请稍候再试"};

    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        worker,
        [pending, work = std::move(work)] {
            BusinessAnswer answer;
            try {
                answer = work();
            } catch (const std::exception &e) {
                answer = {BusinessServiceFailure, {}, std::string("业务方法调用失败：") + e.what()};
            } catch (...) {
                answer = {BusinessServiceFailure, {}, "业务方法调用失败：未知错误"};
            }
            const std::lock_guard lock(pending->mutex);
            pending->answer = std::move(answer);
            pending->done = true;
            if (pending->loop != nullptr)
                QMetaObject::invokeMethod(pending->loop, &QEventLoop::quit, Qt::QueuedConnection);
            pending->finished.notify_all();
        },
        Qt::QueuedConnection);

    // Most calls are over before anyone could notice: they are waited for as they
    // always were, and only a longer one turns the loop and shows the wait form. So no
    // event is handled inside a short call (the idle-time updates ask for rights in
    // every pass).
    QEventLoop loop;
    {
        std::unique_lock lock(pending->mutex);
        if (!onGuiThread) {
            pending->finished.wait(lock, [&] { return pending->done; });
            return std::move(pending->answer);
        }
        if (pending->finished.wait_for(lock, std::chrono::milliseconds(kCallWaitFormDelayMs),
                                       [&] { return pending->done; }))
            return std::move(pending->answer);
        pending->loop = &loop;
    }
    waiting() = true;
    QPointer<TCallWaitForm> form = new TCallWaitForm(QApplication::activeWindow(), cancel);
    currentForm() = form.data();
    {
        CloseDeferrer deferrer;
        qApp->installEventFilter(&deferrer);
        form->show();
        while (!pending->isDone())
            loop.exec();
        qApp->removeEventFilter(&deferrer);
        delete form.data();
    }
    waiting() = false;
    const std::lock_guard lock(pending->mutex);
    pending->loop = nullptr;
    return std::move(pending->answer);
}
