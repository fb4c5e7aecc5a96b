#include "host/server/connection.h"

#include "host/server/connectfailure.h"
#include "host/server/methoderror.h"
#include "host/server/pgconninfo.h"
#include "host/server/privatefiles.h"
#include "host/server/servererrors.h"
#include "platform/os/socket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <optional>
#include <thread>

namespace ym::server {

StatementCanceller::StatementCanceller(pg_cancel *pg, int socket, sqlite3 *sqlite)
    : m_pg(pg)
    , m_socket(socket)
    , m_sqlite(sqlite)
{}

StatementCanceller::~StatementCanceller()
{
    if (m_pg != nullptr)
        PQfreeCancel(m_pg);
}

void StatementCanceller::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (m_sqlite != nullptr)
        sqlite3_interrupt(m_sqlite);
    if (m_pg == nullptr || m_sending)
        return;
    m_sending = true;
    std::thread([self = shared_from_this()] {
        char reason[256];
        // A cancel that fails leaves the call to end by itself, or to be abandoned.
        PQcancel(self->m_pg, reason, sizeof reason);
        const std::lock_guard lock(self->m_mutex);
        self->m_sending = false;
    }).detach();
}

void StatementCanceller::abandon()
{
    const std::lock_guard lock(m_mutex);
    os::shutdownSocket(m_socket);
}

void StatementCanceller::forgetSocket()
{
    const std::lock_guard lock(m_mutex);
    m_socket = -1;
}

Connection::Connection(QString name, Dialect dialect)
    : m_name(std::move(name))
    , m_dialect(dialect)
{}

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3"; // and a NUL: the first 16 bytes

// What an existing SQLite file must be before it is opened: not empty, and an SQLite
// database. A damaged file is never taken for a new one (which would get the sample).
bool checkExistingSqliteFile(const QString &path, QString *error)
{
    QFile file(path);
    if (file.size() == 0) {
        *error = QStringLiteral("数据库文件 %1 是空文件（0 字节），不是本程序的数据库；"
                                "请恢复备份，或指定一个不存在的文件以新建数据库")
                     .arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取数据库文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    if (file.read(sizeof kSqliteHeader) != QByteArray(kSqliteHeader, sizeof kSqliteHeader)) {
        *error = QStringLiteral("文件 %1 不是 SQLite 数据库，不是本程序的数据库").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool Connection::openSqlite(const ServerConfig &config, QString *error)
{
    const QString &path = config.sqlitePath;
    if (path.isEmpty()) {
        *error = QStringLiteral("未指定数据库文件");
        return false;
    }
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    m_path = info.absoluteFilePath();
    m_newFile = !info.exists();
    if (m_newFile) {
        // Private from the start: SQLite gives its journal files the database's mode.
        if (!makePrivateFolder(folder)) {
            *error = QStringLiteral("无法创建数据库文件夹 %1").arg(folder);
            return false;
        }
        QString reason;
        if (!createPrivateFile(path, &reason)) {
            *error = QStringLiteral("无法创建数据库文件 %1：%2").arg(path, reason);
            return false;
        }
    } else if (!checkExistingSqliteFile(path, error)) {
        return false;
    }

    // A file that cannot be written (its permissions, its folder's, a read-only
    // mount) is opened read-only, so that it can still be read. Without a writable
    // folder SQLite cannot make the shared-memory file WAL mode reads through, so such
    // a file is opened as immutable: nobody can change it there either.
    const bool folderWritable = QFileInfo(folder).isWritable();
    m_readOnly = !m_newFile && (!info.isWritable() || !folderWritable);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
    QString name = path;
    if (m_readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        if (!folderWritable) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            name = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                   QStringLiteral("?immutable=1");
        }
    }
    m_db.setDatabaseName(name);
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        *error = QStringLiteral("无法打开数据库：%1").arg(m_db.lastError().text());
        return false;
    }
    // An existing file must hold this program's schema before anything changes it
    // (even the journal mode is written into the file).
    if (!m_newFile) {
        QSqlQuery schema =
            prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
        exec(schema);
        if (!schema.next()) {
            *error =
                QStringLiteral("文件 %1 是 SQLite 数据库，但不是本程序的数据库（没有结构版本表）")
                    .arg(path);
            return false;
        }
    }
    if (!m_readOnly)
        run("PRAGMA journal_mode=WAL");
    run("PRAGMA foreign_keys=ON");
    // Lists read many rows by index: mapped pages and in-memory sorting save a system
    // call per page and a temporary file per sort.
    run("PRAGMA mmap_size=1073741824");
    run("PRAGMA temp_store=MEMORY");
    return true;
}

namespace {

// The driver's own handles, whose type Qt names by the C library's struct.
PGconn *pgHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Limits a site's connection string leaves open: a server that does not answer is
// given up after 10 s, and a link that died without a word (a network cut) is found
// within about half a minute, by keep-alive probes while the client waits and by the
// TCP user timeout while what it sent goes unacknowledged.
constexpr std::pair<const char *, const char *> kConnectionDefaults[] = {
    {"connect_timeout", "10"},
    {"keepalives_idle", "20"},
    {"keepalives_interval", "5"},
    {"keepalives_count", "3"},
    {"tcp_user_timeout", "30000"}};

// No statement runs longer than this unless the site says otherwise
// (options='-c statement_timeout=…'): a call never waits on the server for ever.
constexpr const char *kStatementTimeout = "SET statement_timeout = '2min'";

} // namespace

bool Connection::openPostgres(const ServerConfig &config, QString *error)
{
    std::optional<PgConnInfo> pg = parsePgConnInfo(config.pgConnInfo, error);
    if (!pg)
        return false;
    for (const auto &[keyword, value] : kConnectionDefaults)
        if (!pg->has(QString::fromLatin1(keyword)))
            pg->keywords.emplace_back(QLatin1String(keyword), QLatin1String(value));
    pg->applyTo(m_db);
    if (!m_db.open()) {
        *error = describeConnectFailure(m_db.lastError().text());
        return false;
    }
    run("SET client_encoding TO 'UTF8'");
    // A statement timeout of the site's own (in the connection's options, or set for
    // the role, the database or the server) stands; without one, ours.
    QSqlQuery timeout(m_db);
    if (timeout.exec(QStringLiteral("SELECT current_setting('statement_timeout')")) &&
        timeout.next() && timeout.value(0).toString() == u"0")
        run(kStatementTimeout);
    // A database set read-only, or a standby server, takes no writes at all.
    QSqlQuery readOnly(m_db);
    if (readOnly.exec(QStringLiteral("SELECT current_setting('transaction_read_only')")) &&
        readOnly.next())
        m_readOnly = readOnly.value(0).toString() == u"on";
    return true;
}

void Connection::noteFileIdentity()
{
    if (m_dialect == Dialect::SQLite)
        m_identity = os::fileIdentity(m_path.toStdString());
}

QString Connection::fileChangedReason() const
{
    if (m_dialect != Dialect::SQLite || !m_identity)
        return {};
    const std::optional<os::FileIdentity> now = os::fileIdentity(m_path.toStdString());
    if (now == m_identity)
        return {};
    return QStringLiteral("数据库文件 %1 %2，本次修改没有保存（否则会写进一个已不在该位置的文件）。"
                          "请关闭程序，把数据库文件恢复到原处（例如从备份恢复）后重新打开。")
        .arg(QDir::toNativeSeparators(m_path),
             now ? QStringLiteral("已被替换为另一个文件") : QStringLiteral("已被删除或移走"));
}

bool Connection::isBroken() const
{
    if (m_dialect != Dialect::PostgreSQL)
        return false;
    PGconn *conn = pgHandle(m_db);
    return conn == nullptr || PQstatus(conn) == CONNECTION_BAD;
}

std::unique_ptr<Connection> Connection::open(const ServerConfig &config, QString *error)
{
    const bool sqlite = config.backend == ServerConfig::Backend::SQLite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = QStringLiteral("数据库驱动 %1 不可用").arg(driver);
        return nullptr;
    }
    std::unique_ptr<Connection> connection(new Connection(
        QStringLiteral("ymserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces),
        sqlite ? Dialect::SQLite : Dialect::PostgreSQL));
    connection->m_db = QSqlDatabase::addDatabase(driver, connection->m_name);
    try {
        if (sqlite ? connection->openSqlite(config, error)
                   : connection->openPostgres(config, error)) {
            QSqlDatabase &db = connection->m_db;
            PGconn *pg = sqlite ? nullptr : pgHandle(db);
            connection->m_canceller = std::make_shared<StatementCanceller>(
                pg != nullptr ? PQgetCancel(pg) : nullptr, pg != nullptr ? PQsocket(pg) : -1,
                sqlite ? sqliteHandle(db) : nullptr);
            return connection;
        }
    } catch (const MethodError &e) {
        *error = QString::fromStdString(e.what());
    }
    return nullptr;
}

Connection::~Connection()
{
    if (m_canceller)
        m_canceller->forgetSocket();
    m_kept.clear(); // the statements go before their connection
    m_keptNative.clear();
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
        databaseFailure(query.lastError(), m_dialect);
    return query;
}

QSqlQuery &Connection::prepareKept(const char *sql)
{
    const auto found = m_kept.find(sql);
    if (found != m_kept.end())
        return found->second;
    return m_kept.emplace(sql, prepare(sql)).first->second;
}

void Connection::Finalize::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

sqlite3_stmt *Connection::prepareKeptNative(const char *sql)
{
    const auto found = m_keptNative.find(sql);
    if (found != m_keptNative.end())
        return found->second.get();
    sqlite3 *db = sqliteHandle(m_db);
    if (db == nullptr)
        fail(Status::DatabaseError, "数据库错误：无法取得 SQLite 连接");
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        failWith(describeSqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
    return m_keptNative.emplace(sql, statement).first->second.get();
}

NativeUse::~NativeUse()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void Connection::run(const char *sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(QString::fromUtf8(sql)))
        databaseFailure(query.lastError(), m_dialect);
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        databaseFailure(query.lastError(), query.driver()->dbmsType() == QSqlDriver::SQLite
                                               ? Dialect::SQLite
                                               : Dialect::PostgreSQL);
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

void databaseFailure(const QSqlError &error, Dialect dialect)
{
    failWith(describeSqlError(error, dialect));
}

void databaseFailure(const QSqlError &error)
{
    // SQLite's codes are numbers of at most four digits; a SQLSTATE has five characters.
    const QString code = error.nativeErrorCode();
    bool isNumber = false;
    code.toInt(&isNumber);
    databaseFailure(error, isNumber && code.size() < 5 ? Dialect::SQLite : Dialect::PostgreSQL);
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
    // A connection that is gone has rolled back on the server already.
    if (!m_open || m_connection.isBroken())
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
