/*
 * Keeps a server on its own thread and routes the data service's business calls to it. A worker
 * object living in that thread is the address for all work: runThere posts to it and blocks, while
 * the installed backend goes through WaitForCall so that a call can be cancelled. Teardown
 * reverses the setup: backend out, server closed on its thread, thread stopped.
 */
#include "app/session/serverthread.h"

#include "host/tb/callwait.h"
#include "host/tb/dataservice.h"

#include <QPointer>

#include <string>

namespace ym::app {

ServerThread::ServerThread()
    : m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("dovarn-server"));
    // Possible only because the worker has no parent; from here on, what is invoked on it runs in
    // the session's thread.
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

void ServerThread::runThere(const std::function<void()> &work)
{
    // The caller blocks until the work is done, so lambdas may capture its locals by reference.
    // Calling this from the session's own thread would deadlock.
    QMetaObject::invokeMethod(m_worker, work, Qt::BlockingQueuedConnection);
}

std::unique_ptr<ServerThread> ServerThread::open(const server::ServerConfig &config,
                                                 const QString &user, QString *error)
{
    std::unique_ptr<ServerThread> session(new ServerThread);
    ServerThread &self = *session;
    QString reason;
    self.runThere([&] {
        self.m_server = server::Server::open(config, &reason);
        if (self.m_server) {
            self.m_server->setCurrentUser(user);
            self.m_user = self.m_server->currentUser();
            self.m_readOnly = self.m_server->isReadOnly();
        }
    });
    // Returning here destroys the session, which also stops the thread already started.
    if (!self.m_server) {
        *error = reason;
        return nullptr;
    }
    self.m_serving = true;
    server::Server *server = self.m_server.get();
    QObject *worker = self.m_worker;
    // The backend holds plain pointers to the server and worker, so it must be removed before
    // either goes.
    SetBusinessBackend([server, worker](std::string_view method, std::string_view params) {
        return WaitForCall(
            worker,
            [server, method = std::string(method), params = std::string(params)] {
                server::Answer answer = server->call(method, params);
                return BusinessAnswer{answer.status, std::move(answer.xml),
                                      std::move(answer.error)};
            },
            [server] { server->cancel(); });
    });
    return session;
}

ServerThread::~ServerThread()
{
    // A session whose opening failed never installed a backend and so leaves the current one
    // alone.
    if (m_serving)
        SetBusinessBackend({});
    runThere([this] { m_server.reset(); });
    m_thread.quit();
    m_thread.wait();
}

void ServerThread::setConnectionObserver(QObject *context, server::ConnectionObserver observer)
{
    // The guarded pointer drops events once the context object is gone.
    runThere([this, target = QPointer<QObject>(context), observer = std::move(observer)] {
        m_server->setConnectionObserver([target, observer](const server::ConnectionEvent &event) {
            if (target)
                QMetaObject::invokeMethod(
                    target.data(), [observer, event] { observer(event); }, Qt::QueuedConnection);
        });
    });
}

} // namespace ym::app
