#pragma once

// The real server on a temporary SQLite database with its sample, set as the data
// service's backend for one test. Every call passes through a recorder, so a test can
// read the documents the module sent; a test may also answer chosen calls itself
// (`answer`), for statuses the server never gives.

#include "host/server/server.h"
#include "host/tb/dataservice.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ym::test {

struct BusinessCall
{
    std::string method;
    std::string params;
};

class ServerFixture
{
public:
    explicit ServerFixture(const QString &user = QString())
    {
        ym::server::ServerConfig config;
        config.backend = ym::server::ServerConfig::Backend::SQLite;
        config.sqlitePath = m_dir.filePath(QStringLiteral("dovarn.sqlite"));
        QString error;
        m_server = ym::server::Server::open(config, &error);
        if (!m_server) {
            ADD_FAILURE() << "the server did not open: " << error.toStdString();
            return;
        }
        if (!user.isEmpty())
            m_server->setCurrentUser(user);
        SetBusinessBackend([this](std::string_view method, std::string_view params) {
            calls.push_back({std::string(method), std::string(params)});
            if (answer) {
                if (std::optional<BusinessAnswer> own = answer(method, params))
                    return *own;
            }
            const ym::server::Answer a = m_server->call(method, params);
            return BusinessAnswer{a.status, a.xml, a.error};
        });
    }
    ~ServerFixture() { SetBusinessBackend({}); }
    ServerFixture(const ServerFixture &) = delete;
    ServerFixture &operator=(const ServerFixture &) = delete;

    ym::server::Server &server() { return *m_server; }

    // The calls of one method, in order.
    std::vector<BusinessCall> callsOf(std::string_view method) const
    {
        std::vector<BusinessCall> found;
        for (const BusinessCall &call : calls) {
            if (call.method == method)
                found.push_back(call);
        }
        return found;
    }

    std::vector<BusinessCall> calls;
    std::function<std::optional<BusinessAnswer>(std::string_view method, std::string_view params)>
        answer;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ym::server::Server> m_server;
};

} // namespace ym::test
