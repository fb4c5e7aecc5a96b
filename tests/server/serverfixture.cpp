/*
 * Builds a separate database for each test and reaches it both through Server sessions and past
 * them, over raw Qt connections or psql. SetUp prepares the database and opens the main session as
 * admin; further sessions use configFor, which swaps the user in the conninfo on PostgreSQL.
 * TearDown closes the main session, then drops the database, then the roles. The raw SQL helpers
 * go through withPg or withSqlite, which open a connection for each call. Answers to calls made
 * through the fixture or a CheckedSession pass through checked, and rowsOf turns an answer into
 * records.
 */
#include "tests/server/serverfixture.h"

#include "host/server/administration.h"
#include "host/server/pgconninfo.h"
#include "tests/support/strictxml.h"

#include "platform/ado/rowsetxml.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <pugixml.hpp>

#include <sstream>

namespace ym::server::test {

QString testPgConnInfo()
{
    return qEnvironmentVariable("YM_TEST_PG");
}

QString withKeyword(const QString &connInfo, const QString &keyword, const QString &newValue)
{
    QString error;
    const auto pairs = splitConnInfo(connInfo, &error);
    QStringList out;
    bool replaced = false;
    // A conninfo that cannot be split counts as empty, leaving just the new pair. Otherwise the
    // order is kept and each value comes out quoted: host=/tmp dbname=postgres with dbname set to
    // dovarn becomes host='/tmp' dbname='dovarn'.
    for (auto [key, value] : pairs.value_or(std::vector<std::pair<QString, QString>>{})) {
        if (key == keyword) {
            value = newValue;
            replaced = true;
        }
        out << key + QStringLiteral("='") + value.replace(u'\'', QStringLiteral("\\'")) + u'\'';
    }
    if (!replaced)
        out << keyword + QStringLiteral("='") + newValue + u'\'';
    return out.join(u' ');
}

QString withDatabase(const QString &connInfo, const std::string &dbname)
{
    return withKeyword(connInfo, QStringLiteral("dbname"), QString::fromStdString(dbname));
}

namespace {

// Runs `work` on a QPSQL connection of its own.
template<typename Work> void withPg(const QString &connInfo, Work work)
{
    QString error;
    const std::optional<PgConnInfo> info = parsePgConnInfo(connInfo, &error);
    // ASSERT leaves this function but not its caller, which goes on with its defaults: runRaw
    // returns ok = false and queryText an empty string.
    ASSERT_TRUE(info) << error.toStdString();
    // addDatabase replaces a connection that has the same name, so every call needs a name of its
    // own.
    const QString name = QStringLiteral("pgraw-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        info->applyTo(db);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
    }
    // Qt wants no QSqlDatabase or query left on a connection being removed, hence the inner scope;
    // `work` must not keep either beyond its call.
    QSqlDatabase::removeDatabase(name);
}

// Runs `work` on a SQLite connection of its own.
template<typename Work> void withSqlite(const QString &path, Work work)
{
    const QString name = QStringLiteral("sqliteraw-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

RawOutcome runRaw(const QString &connInfo, const std::string &sql)
{
    RawOutcome outcome;
    withPg(connInfo, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // A failing statement is reported in the outcome and does not fail the test, unlike in
        // queryText and runPgAdmin, so a test can expect a refusal.
        outcome.ok = query.exec(QString::fromStdString(sql));
        outcome.rows = outcome.ok ? query.numRowsAffected() : 0;
        outcome.error = query.lastError().databaseText().toStdString();
    });
    return outcome;
}

std::string queryText(const QString &connInfo, const std::string &sql)
{
    std::string text;
    withPg(connInfo, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QString::fromStdString(sql)))
            << sql << ": " << query.lastError().text().toStdString();
        // No row, a NULL and an empty string all come back as "", so a query that must tell them
        // apart has to do so in SQL.
        if (query.next())
            text = query.value(0).toString().toStdString();
    });
    return text;
}

PsqlOutcome runPsql(const QString &connInfo, const std::string &script)
{
    QProcess psql;
    // -X ignores the user's psqlrc, -At prints bare values without headers or padding, and
    // ON_ERROR_STOP makes a failing statement end the script with a non-zero status.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                connInfo});
    PsqlOutcome outcome;
    if (!psql.waitForStarted()) {
        outcome.err = "psql did not start";
        return outcome;
    }
    psql.write(QByteArray::fromStdString(script));
    // End of input is what makes psql exit after the last statement.
    psql.closeWriteChannel();
    psql.waitForFinished(60000);
    // A crashed psql has no meaningful exit code, so it is reported as -1, the same as one that
    // did not start.
    outcome.exitCode = psql.exitStatus() == QProcess::NormalExit ? psql.exitCode() : -1;
    outcome.out = psql.readAllStandardOutput().trimmed().toStdString();
    outcome.err = psql.readAllStandardError().toStdString();
    return outcome;
}

void runPgAdmin(const QString &connInfo, const std::string &sql)
{
    // No transaction is begun here, because PostgreSQL refuses CREATE DATABASE and DROP DATABASE
    // inside one.
    withPg(connInfo, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QString::fromStdString(sql)))
            << sql << ": " << query.lastError().text().toStdString();
    });
}

namespace {

// The sample's users and the groups their roles join on PostgreSQL.
const std::pair<const char *, const char *> kSampleUsers[] = {{"admin", "dovarn_admin"},
                                                              {"editor", "dovarn_editor"},
                                                              {"auditor", "dovarn_auditor"},
                                                              {"viewer", "dovarn_viewer"},
                                                              {"nobody", nullptr}};

} // namespace

void ServerTest::runSql(const QString &sql, const QVariantList &values) const
{
    const auto run = [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // Statements without values run unprepared: PostgreSQL prepares no ALTER.
        bool ok = values.isEmpty();
        if (ok) {
            ok = query.exec(sql);
        } else {
            // Values bind by position, so their order must follow the placeholders; exec is not
            // tried when prepare failed.
            ok = query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = ok && query.exec();
        }
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    };
    if (isPostgres())
        withPg(config.pgConnInfo, run);
    else
        withSqlite(config.sqlitePath, run);
}

void ServerTest::SetUp()
{
    config.backend = GetParam();
    if (isPostgres()) {
        const QString admin = testPgConnInfo();
        // Skipping leaves SetUp but TearDown still runs; it then finds no session, no database
        // name and no roles, and does nothing.
        if (admin.isEmpty())
            GTEST_SKIP() << "YM_TEST_PG is not set: no PostgreSQL server to test on";
        // Id128 gives 32 lower-case hex digits without dashes, usable in unquoted names. An id
        // starting 0123456789 gives roles such as ymt0123456789_editor. Lower case matters because
        // PostgreSQL folds unquoted names while identity() returns them as written.
        const std::string id = QUuid::createUuid().toString(QUuid::Id128).toStdString();
        // Stored before the database is created, so TearDown cleans up even when a later step of
        // SetUp fails.
        m_pgDatabase = "ymtest_" + id;
        m_rolePrefix = "ymt" + id.substr(0, 10) + "_";
        runPgAdmin(admin, "CREATE DATABASE " + m_pgDatabase);
        config.pgConnInfo = withDatabase(admin, m_pgDatabase);
        const AdminOutcome init = initDatabase(config, true);
        ASSERT_TRUE(init.ok) << init.text.toStdString();
        for (const auto &[user, group] : kSampleUsers) {
            const std::string role = m_rolePrefix + user;
            runPgAdmin(admin, "CREATE ROLE " + role + " LOGIN");
            m_roles.push_back(role);
            // "nobody" has no group and so remains a bare login role.
            if (group != nullptr)
                runPgAdmin(admin, "GRANT " + std::string(group) + " TO " + role);
        }
    } else {
        ASSERT_TRUE(m_dir.isValid());
        // Just the path is set; the directory is new, so no file exists until the session below
        // opens it.
        config.sqlitePath = m_dir.filePath(QStringLiteral("dovarn.sqlite"));
    }
    QString error;
    server = Server::open(configFor(QStringLiteral("admin")), &error);
    ASSERT_TRUE(server) << error.toStdString();
    // On SQLite configFor changes nothing, so this call is what tells the session its user.
    server->setCurrentUser(QStringLiteral("admin"));
}

void ServerTest::TearDown()
{
    // The session goes first so that SQLite's file is closed before m_dir removes the directory.
    server.reset();
    // FORCE ends connections that are still open, such as that of a killed psql. The roles come
    // afterwards because PostgreSQL will not drop a role that a database still depends on.
    if (!m_pgDatabase.empty())
        runPgAdmin(testPgConnInfo(), "DROP DATABASE IF EXISTS " + m_pgDatabase + " WITH (FORCE)");
    for (const std::string &role : m_roles)
        runPgAdmin(testPgConnInfo(), "DROP ROLE IF EXISTS " + role);
}

std::string ServerTest::createLoginRole(const std::string &suffix)
{
    // The shared prefix lets identity() and configFor() find the role by its suffix. The suffix
    // must not repeat a sample user, whose role already exists.
    const std::string role = m_rolePrefix + suffix;
    runPgAdmin(testPgConnInfo(), "CREATE ROLE " + role + " LOGIN");
    m_roles.push_back(role);
    return role;
}

std::string ServerTest::identity(const std::string &user) const
{
    if (!isPostgres())
        return user;
    // An empty user maps to the role of "nobody", since a PostgreSQL connection needs some role to
    // log in as.
    return m_rolePrefix + (user.empty() ? std::string("nobody") : user);
}

ServerConfig ServerTest::configFor(const QString &user) const
{
    ServerConfig again = config;
    if (isPostgres())
        again.pgConnInfo = withKeyword(config.pgConnInfo, QStringLiteral("user"),
                                       QString::fromStdString(identity(user.toStdString())));
    return again;
}

std::unique_ptr<CheckedSession> ServerTest::openSession(const QString &user) const
{
    QString error;
    std::unique_ptr<Server> session = Server::open(configFor(user), &error);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // null returned; callers must check before calling the session.
    EXPECT_TRUE(session) << error.toStdString();
    if (!session)
        return nullptr;
    session->setCurrentUser(user);
    return std::make_unique<CheckedSession>(std::move(session));
}

Answer CheckedSession::call(const std::string &method, const std::string &params)
{
    return checked(m_server->call(method, params));
}

Answer ServerTest::call(const std::string &method, const std::string &params)
{
    return checked(server->call(method, params));
}

Answer checked(Answer answer)
{
    // An answer without XML passes unchecked; for the rest, an empty error string means
    // well-formed.
    if (!answer.xml.empty()) {
        EXPECT_EQ(ym::test::xmlWellFormednessError(answer.xml), "");
    }
    return answer;
}

ado::RecordSetPtr ServerTest::rows(const Answer &answer)
{
    return rowsOf(answer);
}

ado::RecordSetPtr rowsOf(const Answer &answer)
{
    EXPECT_GE(answer.status, 0) << answer.error;
    std::string error;
    ado::RecordSetPtr records = ado::tryReadRowsetXml(answer.xml, &error);
    EXPECT_TRUE(records) << error;
    // An unreadable answer becomes an empty record set instead of null, so callers such as
    // firstBond can use the result directly after the recorded failure.
    return records ? records : ado::RecordSet::create({});
}

ado::RecordSetPtr ServerTest::callRows(const std::string &method, const std::string &params)
{
    return rows(call(method, params));
}

std::string backendName(const testing::TestParamInfo<Backend> &info)
{
    // GoogleTest accepts just letters, digits and underscores in these names, and they must differ
    // within a suite.
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

std::string document(const std::string &root, const Attributes &attributes)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(root.c_str());
    // Attributes are written in the vector's order, and pugixml escapes their values, so callers
    // pass plain text.
    for (const auto &[name, value] : attributes)
        node.append_attribute(name.c_str()).set_value(value.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace ym::server::test
