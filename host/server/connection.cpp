#include "host/server/connection.h"

#include "host/server/methoderror.h"
#include "host/server/pgconninfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

namespace ym::server {

Connection::Connection(QString name, Dialect dialect)
    : m_name(std::move(name))
    , m_dialect(dialect)
{}

std::unique_ptr<Connection> Connection::open(const ServerConfig &config, QString *error)
{
    const bool sqlite = config.backend == ServerConfig::Backend::SQLite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = QStringLiteral("数据库驱动 %1 不可用").arg(driver);
        return nullptr;
    }

    std::optional<PgConnInfo> pg;
    if (sqlite) {
        if (config.sqlitePath.isEmpty()) {
            *error = QStringLiteral("未指定数据库文件");
            return nullptr;
        }
        const QString folder = QFileInfo(config.sqlitePath).absolutePath();
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("无法创建数据库文件夹 %1").arg(folder);
            return nullptr;
        }
    } else {
        pg = parsePgConnInfo(config.pgConnInfo, error);
        if (!pg)
            return nullptr;
    }

    std::unique_ptr<Connection> connection(new Connection(
        QStringLiteral("ymserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces),
        sqlite ? Dialect::SQLite : Dialect::PostgreSQL));
    QSqlDatabase &db = connection->m_db;
    db = QSqlDatabase::addDatabase(driver, connection->m_name);
    if (sqlite) {
        db.setDatabaseName(config.sqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setHostName(pg->host);
        db.setPort(pg->port);
        db.setDatabaseName(pg->dbname);
        db.setUserName(pg->user);
        db.setConnectOptions(pg->connectOptions);
    }
    if (!db.open()) {
        *error = QStringLiteral("无法打开数据库：%1").arg(db.lastError().text());
        return nullptr;
    }
    try {
        if (sqlite) {
            connection->run("PRAGMA journal_mode=WAL");
            connection->run("PRAGMA foreign_keys=ON");
            // Lists read many rows by index: mapped pages and in-memory sorting save
            // a system call per page and a temporary file per sort.
            connection->run("PRAGMA mmap_size=1073741824");
            connection->run("PRAGMA temp_store=MEMORY");
        } else {
            connection->run("SET client_encoding TO 'UTF8'");
        }
    } catch (const MethodError &e) {
        *error = QString::fromStdString(e.what());
        return nullptr;
    }
    return connection;
}

Connection::~Connection()
{
    m_kept.clear(); // the statements go before their connection
    m_db.close();
    m_db = QSqlDatabase(); // the last handle must be gone before the name is removed
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery Connection::prepare(const char *sql)
{
    return prepare(QString::fromUtf8(sql));
}

QSqlQuery Connection::prepare(const QString &sql)
{
    QSqlQuery query(m_db);
    // PostgreSQL's numeric values come as text, so amounts stay exact.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        databaseFailure(query.lastError());
    return query;
}

QSqlQuery &Connection::prepareKept(const char *sql)
{
    const auto found = m_kept.find(sql);
    if (found != m_kept.end())
        return found->second;
    return m_kept.emplace(sql, prepare(sql)).first->second;
}

void Connection::run(const char *sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(QString::fromUtf8(sql)))
        databaseFailure(query.lastError());
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        databaseFailure(query.lastError());
}

bool isUniqueViolation(const QSqlError &error, Dialect dialect)
{
    const QString code = error.nativeErrorCode();
    if (dialect == Dialect::PostgreSQL)
        return code == u"23505";
    // SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY, or the plain
    // constraint code with SQLite's own wording.
    return code == u"2067" || code == u"1555" ||
           (code == u"19" && error.databaseText().contains(u"UNIQUE"));
}

void databaseFailure(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    fail(Status::DatabaseError, "数据库错误：" + text.toStdString());
}

Transaction::Transaction(Connection &connection, Kind kind)
    : m_connection(connection)
{
    const bool immediate = kind == Kind::Write && connection.dialect() == Dialect::SQLite;
    connection.run(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    QSqlQuery query(m_connection.db());
    query.exec(QStringLiteral("ROLLBACK")); // nothing more to do when even this fails
}

void Transaction::commit()
{
    m_connection.run("COMMIT");
    m_open = false;
}

} // namespace ym::server
