#pragma once

// The real server on a temporary SQLite database with its sample, as the data
// service's backend for the fixture's lifetime (the backend before it comes back at
// its end). Records the sample lacks are written with Qt SQL before the session
// opens. Every call and its answer are recorded, so a test can read the documents a
// library sent and compare what it made of an answer with the answer itself; a test
// may also answer chosen calls itself (`answer`), for statuses the server never gives.

#include "host/server/server.h"
#include "tests/support/scopedbackend.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ym::test {

// One SQL statement with its bound values.
struct Statement
{
    QString sql;
    QVariantList values;
};

struct AnsweredCall
{
    std::string method;
    std::string params;
    std::int32_t status = 0;
    std::string xml;
    std::string error;
};

class ServerFixture final
{
public:
    // The session opens as `user` (none when empty). A failure fails the test and
    // leaves the fixture closed.
    explicit ServerFixture(const QString &user = {});
    // `before` runs in one transaction on the database that holds the schema and the
    // sample, then the session opens as `user`.
    explicit ServerFixture(const std::vector<Statement> &before, const QString &user = {});
    ~ServerFixture();
    ServerFixture(const ServerFixture &) = delete;
    ServerFixture &operator=(const ServerFixture &) = delete;

    bool isOpen() const { return m_server != nullptr; }
    // The database file the session holds open.
    const QString &databasePath() const { return m_path; }
    ym::server::Server &server() { return *m_server; }

    // Every call so far, in order, and the calls of one method.
    const std::vector<AnsweredCall> &calls() const { return m_calls; }
    std::vector<AnsweredCall> callsOf(std::string_view method) const;
    void clearCalls() { m_calls.clear(); }

    // The first row of a query on the database, past the server (empty when there is
    // none), and its first column (invalid when there is none).
    QVariantList queryRow(const QString &sql, const QVariantList &values = {}) const;
    QVariant queryValue(const QString &sql, const QVariantList &values = {}) const;

    // Answers the calls it gives an answer for in place of the server (recorded all
    // the same).
    std::function<std::optional<BusinessAnswer>(std::string_view method, std::string_view params)>
        answer;

private:
    BusinessAnswer call(std::string_view method, std::string_view params);

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<ym::server::Server> m_server;
    std::vector<AnsweredCall> m_calls;
    std::unique_ptr<ScopedBusinessBackend> m_backend; // last: goes first
};

} // namespace ym::test
