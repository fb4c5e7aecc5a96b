#include "tests/server/serverfixture.h"

#include "tests/support/strictxml.h"

#include "host/server/pgconninfo.h"

#include "platform/ado/rowsetxml.h"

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

QString withDatabase(const QString &connInfo, const std::string &dbname)
{
    QString error;
    const auto pairs = splitConnInfo(connInfo, &error);
    QStringList out;
    bool replaced = false;
    for (const auto &[key, value] : pairs.value_or(std::vector<std::pair<QString, QString>>{})) {
        if (key == u"dbname") {
            out << QStringLiteral("dbname=") + QString::fromStdString(dbname);
            replaced = true;
        } else {
            out << key + QStringLiteral("='") +
                       QString(value).replace(u'\'', QStringLiteral("\\'")) + u'\'';
        }
    }
    if (!replaced)
        out << QStringLiteral("dbname=") + QString::fromStdString(dbname);
    return out.join(u' ');
}

void runPgAdmin(const QString &connInfo, const std::string &sql)
{
    QString error;
    const std::optional<PgConnInfo> info = parsePgConnInfo(connInfo, &error);
    ASSERT_TRUE(info) << error.toStdString();
    const QString name = QStringLiteral("pgadmin-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(info->host);
        db.setPort(info->port);
        db.setDatabaseName(info->dbname);
        db.setUserName(info->user);
        db.setConnectOptions(info->connectOptions);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QString::fromStdString(sql)))
            << sql << ": " << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

void ServerTest::runSql(const QString &sql, const QVariantList &values) const
{
    const QString name = QStringLiteral("runsql-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db;
        if (isPostgres()) {
            QString error;
            const std::optional<PgConnInfo> info = parsePgConnInfo(config.pgConnInfo, &error);
            ASSERT_TRUE(info) << error.toStdString();
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(info->host);
            db.setPort(info->port);
            db.setDatabaseName(info->dbname);
            db.setUserName(info->user);
            db.setConnectOptions(info->connectOptions);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(config.sqlitePath);
        }
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        // Statements without values run unprepared: PostgreSQL prepares no ALTER.
        bool ok = values.isEmpty();
        if (ok) {
            ok = query.exec(sql);
        } else {
            ok = query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = ok && query.exec();
        }
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

void ServerTest::SetUp()
{
    config.backend = GetParam();
    if (isPostgres()) {
        const QString admin = testPgConnInfo();
        if (admin.isEmpty())
            GTEST_SKIP() << "YM_TEST_PG is not set: no PostgreSQL server to test on";
        m_pgDatabase = "ymtest_" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
        runPgAdmin(admin, "CREATE DATABASE " + m_pgDatabase);
        config.pgConnInfo = withDatabase(admin, m_pgDatabase);
    } else {
        ASSERT_TRUE(m_dir.isValid());
        config.sqlitePath = m_dir.filePath(QStringLiteral("dovarn.sqlite"));
    }
    QString error;
    server = Server::open(config, &error);
    ASSERT_TRUE(server) << error.toStdString();
    server->setCurrentUser(QStringLiteral("admin"));
}

void ServerTest::TearDown()
{
    server.reset();
    if (!m_pgDatabase.empty())
        runPgAdmin(testPgConnInfo(), "DROP DATABASE IF EXISTS " + m_pgDatabase + " WITH (FORCE)");
}

std::unique_ptr<CheckedSession> ServerTest::openSession(const QString &user) const
{
    ServerConfig again = config;
    again.sampleOnCreate = false;
    QString error;
    std::unique_ptr<Server> session = Server::open(again, &error);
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
    return records ? records : ado::RecordSet::create({});
}

ado::RecordSetPtr ServerTest::callRows(const std::string &method, const std::string &params)
{
    return rows(call(method, params));
}

std::string backendName(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

std::string document(const std::string &root, const Attributes &attributes)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(root.c_str());
    for (const auto &[name, value] : attributes)
        node.append_attribute(name.c_str()).set_value(value.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace ym::server::test
