#pragma once

// A server on a database of the test's own: a temporary SQLite file, or a fresh
// PostgreSQL database (created on the server YM_TEST_PG names, initialised with the
// sample, dropped afterwards) so that tests run in parallel. The PostgreSQL half is
// skipped without YM_TEST_PG.
//
// Sessions are opened as one of the sample's users (admin, editor, auditor, viewer,
// nobody). On PostgreSQL, where the database says who the user is, each test makes
// login roles of its own for them (a unique prefix, since roles are shared by the
// whole cluster), members of the matching groups, and drops them at its end.

#include "host/server/server.h"

#include "platform/ado/recordset.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ym::server::test {

using Backend = ServerConfig::Backend;

// The answer, after a test failure when its XML does not pass a strict parser.
Answer checked(Answer answer);
// The answer's rows; fails the test when the call failed or the XML is unreadable.
ado::RecordSetPtr rowsOf(const Answer &answer);

// A session whose every answer must pass a strict XML parser.
class CheckedSession final
{
public:
    explicit CheckedSession(std::unique_ptr<Server> server)
        : m_server(std::move(server))
    {}
    Answer call(const std::string &method, const std::string &params);
    Server &server() { return *m_server; }

private:
    std::unique_ptr<Server> m_server;
};

class ServerTest : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    bool isPostgres() const { return GetParam() == Backend::PostgreSQL; }
    // PostgreSQL: the test's own database.
    const std::string &databaseName() const { return m_pgDatabase; }

    // Another session on the same database, as `user` (null when it did not open).
    std::unique_ptr<CheckedSession> openSession(const QString &user) const;
    // The name the database knows the sample user by: the test's role on PostgreSQL.
    std::string identity(const std::string &user) const;
    // The session's configuration as `user`.
    ServerConfig configFor(const QString &user) const;
    // PostgreSQL: a login role of the test's own in no group, dropped at the end; its
    // name.
    std::string createLoginRole(const std::string &suffix);

    // Runs a call on the main session; every answer must pass a strict XML parser.
    Answer call(const std::string &method, const std::string &params);

    // The answer's rows; fails the test when the call failed or the XML is unreadable.
    static ado::RecordSetPtr rows(const Answer &answer);
    ado::RecordSetPtr callRows(const std::string &method, const std::string &params);

    // Runs one statement on the test's database past the server (for rows the server
    // would never write); fails the test when it fails.
    void runSql(const QString &sql, const QVariantList &values = {}) const;

    ServerConfig config;
    std::unique_ptr<Server> server; // user "admin"

private:
    QTemporaryDir m_dir;
    std::string m_pgDatabase;
    std::string m_rolePrefix;
    std::vector<std::string> m_roles;
};

// "host=... dbname=postgres ..." of YM_TEST_PG, or empty.
QString testPgConnInfo();
// The conninfo with its dbname replaced.
QString withDatabase(const QString &connInfo, const std::string &dbname);
// The conninfo with one keyword's value replaced (or added).
QString withKeyword(const QString &connInfo, const QString &keyword, const QString &value);
// Runs one statement on the PostgreSQL server outside any transaction.
void runPgAdmin(const QString &connInfo, const std::string &sql);

// What one statement did on a connection of its own: whether it ran, how many rows
// it changed, the database's error.
struct RawOutcome
{
    bool ok = false;
    int rows = 0;
    std::string error;
};
RawOutcome runRaw(const QString &connInfo, const std::string &sql);
// The first value of a query, as text ("" for none).
std::string queryText(const QString &connInfo, const std::string &sql);

// What psql did with a script, as a clerk at a terminal would run it: its exit status
// (0 when every statement ran; it stops at the first failure), the values it printed
// (one row a line, "|" between values) and its errors.
struct PsqlOutcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};
PsqlOutcome runPsql(const QString &connInfo, const std::string &script);

// A readable name for the parameterised tests.
std::string backendName(const testing::TestParamInfo<Backend> &info);

} // namespace ym::server::test

namespace ym::server {
// The backend as the parameterised tests print it.
inline void PrintTo(ServerConfig::Backend backend, std::ostream *os)
{
    *os << (backend == ServerConfig::Backend::PostgreSQL ? "PostgreSQL" : "SQLite");
}
} // namespace ym::server

namespace ym::server::test {

// The attributes of a document, in order.
using Attributes = std::vector<std::pair<std::string, std::string>>;
std::string document(const std::string &root, const Attributes &attributes);

} // namespace ym::server::test
