/*
 * Opens a server on a SQLite file in a temporary folder and installs a business backend that leads
 * to `call`, which answers, checks and records. Extra records take three steps: a first server
 * creates the schema and is closed at once, a Qt SQL transaction writes the records, and then the
 * session's own server opens. A failure on the way leaves the server null and no backend
 * installed. Queries go past the server, on a short-lived connection of their own to the same
 * file.
 */
#include "tests/support/serverfixture.h"

#include "tests/support/strictxml.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace ym::test {

namespace {

// Runs `work` on a Qt SQL connection of its own to the database file; false with a
// test failure when the database cannot be opened.
bool withDatabase(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    // A fresh UUID keeps the name unique, since addDatabase replaces an existing connection of the
    // same name.
    const QString name = QStringLiteral("serverfixture-") + QUuid::createUuid().toString();
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        opened = db.open();
        if (opened)
            work(db);
        else
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": "
                          << db.lastError().text().toStdString();
    }
    // Qt wants a connection removed only after the last QSqlDatabase using it is gone, hence the
    // inner block above.
    QSqlDatabase::removeDatabase(name);
    return opened;
}

// Runs the statement on the query's connection; false with a test failure when it
// fails.
bool run(QSqlQuery &query, const Statement &statement)
{
    bool ok = query.prepare(statement.sql);
    for (const QVariant &value : statement.values)
        query.addBindValue(value);
    // A failed prepare skips exec, so lastError still tells of the prepare.
    ok = ok && query.exec();
    if (!ok)
        ADD_FAILURE() << statement.sql.toStdString() << ": "
                      << query.lastError().text().toStdString();
    return ok;
}

std::unique_ptr<ym::server::Server> openServer(const QString &path)
{
    ym::server::ServerConfig config;
    config.backend = ym::server::ServerConfig::Backend::SQLite;
    config.sqlitePath = path;
    config.sampleOnCreate = true;
    QString error;
    std::unique_ptr<ym::server::Server> server = ym::server::Server::open(config, &error);
    if (!server)
        ADD_FAILURE() << "the server did not open: " << error.toStdString();
    return server;
}

} // namespace

ServerFixture::ServerFixture(const std::vector<Statement> &before, const QString &user)
    : m_path(m_dir.filePath(QStringLiteral("dovarn.sqlite")))
{
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no temporary folder: " << m_dir.errorString().toStdString();
        return;
    }
    if (!before.empty()) {
        // The first session creates the schema and the sample; the records go in
        // between it and the test's session.
        if (!openServer(m_path))
            return;
        bool written = false;
        const bool opened = withDatabase(m_path, [&](QSqlDatabase &db) {
            written = db.transaction();
            if (!written)
                ADD_FAILURE() << "no transaction: " << db.lastError().text().toStdString();
            for (const Statement &statement : before) {
                QSqlQuery query(db);
                // After the first failure the remaining statements are skipped, and the
                // transaction is rolled back below.
                written = written && run(query, statement);
            }
            if (written)
                db.commit();
            else
                db.rollback();
        });
        if (!opened || !written)
            return;
    }
    m_server = openServer(m_path);
    if (!m_server)
        return;
    m_server->setCurrentUser(user);
    // Installed last, so the backend can reach `call` only once m_server is set.
    m_backend = std::make_unique<ScopedBusinessBackend>(
        [this](std::string_view method, std::string_view params) { return call(method, params); });
}

ServerFixture::ServerFixture(const QString &user)
    : ServerFixture(std::vector<Statement>{}, user)
{}

// Members go in reverse order, so the earlier backend is back before the server that `call` uses
// is destroyed.
ServerFixture::~ServerFixture() = default;

BusinessAnswer ServerFixture::call(std::string_view method, std::string_view params)
{
    // An unset `answer`, or one that returns nullopt, passes the call on to the server.
    std::optional<BusinessAnswer> given = answer ? answer(method, params) : std::nullopt;
    if (!given) {
        const ym::server::Answer fromServer = m_server->call(method, params);
        // Whatever the database holds, every answer must be XML a strict parser reads.
        if (!fromServer.xml.empty()) {
            EXPECT_EQ(xmlWellFormednessError(fromServer.xml), "") << method;
        }
        given = BusinessAnswer{fromServer.status, fromServer.xml, fromServer.error};
    }
    // An answer the test gave is recorded like the server's, though it skipped the XML check
    // above.
    m_calls.push_back(
        {std::string(method), std::string(params), given->status, given->xml, given->error});
    return *given;
}

std::vector<AnsweredCall> ServerFixture::callsOf(std::string_view method) const
{
    std::vector<AnsweredCall> found;
    for (const AnsweredCall &call : m_calls) {
        if (call.method == method)
            found.push_back(call);
    }
    return found;
}

// Failure to open, a failed statement and a query without rows all give an empty list; the first
// two also fail the test.
QVariantList ServerFixture::queryRow(const QString &sql, const QVariantList &values) const
{
    QVariantList row;
    withDatabase(m_path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (run(query, {sql, values}) && query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
        }
    });
    return row;
}

QVariant ServerFixture::queryValue(const QString &sql, const QVariantList &values) const
{
    const QVariantList row = queryRow(sql, values);
    return row.isEmpty() ? QVariant() : row.front();
}

} // namespace ym::test
