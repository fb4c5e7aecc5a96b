#pragma once

// The window's server session on a thread of its own, as the data service's
// backend while it lives: every business method runs there (the connection belongs
// to that thread), and the window's thread waits for it without freezing, with the
// wait form and its 取消 (host/tb/callwait.h), which cancels the call on the server.

#include "host/server/server.h"

#include <QThread>

#include <memory>

class QObject;

namespace ym::app {

class ServerThread final
{
public:
    // Opens the server on the new thread, as `user` (embedded database only); null
    // with the reason in *error.
    static std::unique_ptr<ServerThread> open(const server::ServerConfig &config,
                                              const QString &user, QString *error);
    ~ServerThread(); // disconnects the service, closes the server on its thread
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    QString currentUser() const { return m_user; }
    // Whether the database only reads (as it was when the session opened).
    bool isReadOnly() const { return m_readOnly; }
    // Tells `observer`, on `context`'s thread, what the session says about its link
    // to the server.
    void setConnectionObserver(QObject *context, server::ConnectionObserver observer);

private:
    ServerThread();
    // Runs `work` on the session's thread and waits for it.
    void runThere(const std::function<void()> &work);

    QThread m_thread;
    QObject *m_worker; // lives in m_thread
    std::unique_ptr<server::Server> m_server;
    QString m_user;
    bool m_readOnly = false;
    bool m_serving = false; // installed as the data service's backend
};

} // namespace ym::app
