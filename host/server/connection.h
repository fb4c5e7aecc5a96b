#pragma once

// One session's database connection: a QSqlDatabase under a name of its own (never
// the default connection), removed again when the Connection goes. Also the few
// places where SQLite and PostgreSQL need different statements.

#include <ymserver_export.h>

#include "host/server/server.h"
#include "platform/os/fileidentity.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

class QSqlError;
struct pg_cancel;
struct sqlite3;
struct sqlite3_stmt;

namespace ym::server {

enum class Dialect { SQLite, PostgreSQL };

// Stops the statement a connection runs, from any thread: PostgreSQL cancels it on the
// server (the statement then fails with query_canceled), SQLite interrupts it. A
// request while nothing runs does nothing.
class YMSERVER_EXPORT StatementCanceller final
    : public std::enable_shared_from_this<StatementCanceller>
{
public:
    StatementCanceller(pg_cancel *pg, int socket, sqlite3 *sqlite);
    ~StatementCanceller();
    StatementCanceller(const StatementCanceller &) = delete;
    StatementCanceller &operator=(const StatementCanceller &) = delete;

    // Returns at once: PostgreSQL's request goes from a thread of its own, since a
    // server that hangs may never answer it.
    void cancel();
    // PostgreSQL: gives the link up (its socket shut down), so that a statement no
    // cancel reaches (a server that hangs) fails at once as a lost connection.
    void abandon();
    // The connection is closing: its socket number is no longer its own.
    void forgetSocket();

private:
    std::mutex m_mutex;
    pg_cancel *m_pg;
    int m_socket;
    sqlite3 *m_sqlite;
    bool m_sending = false;
};

class YMSERVER_EXPORT Connection final
{
public:
    // Null with the reason in *error. SQLite: creates the file's folder, WAL mode,
    // foreign keys on, memory-mapped reads, waits up to 5 s for another writer; an
    // existing file must be an SQLite database (an empty one is refused), and one
    // that cannot be written is opened read-only.
    static std::unique_ptr<Connection> open(const ServerConfig &config, QString *error);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase &db() { return m_db; }
    // PostgreSQL: whether the link to the server is gone (a restart, a terminated
    // backend, a network cut). Only a new connection helps then.
    bool isBroken() const;
    // What stops this connection's statements from another thread; shared so that it
    // may outlive the connection.
    std::shared_ptr<StatementCanceller> canceller() const { return m_canceller; }
    Dialect dialect() const { return m_dialect; }
    // SQLite: whether the file did not exist before this connection made it.
    bool isNewFile() const { return m_newFile; }
    // Whether the connection only reads. SQLite: the file, its folder or its volume
    // cannot be written. PostgreSQL: the database is set read-only (or the server
    // is a standby).
    bool isReadOnly() const { return m_readOnly; }

    // SQLite: takes note of which file the database is (once it exists on disk), so
    // that a write can tell when the path has come to name no file or another one.
    void noteFileIdentity();
    // SQLite: why nothing may be written any more: the file the connection holds was
    // deleted, moved away or replaced since it was opened, so a write would go into
    // a file nobody will open again. Empty while the path still names that file (and
    // always on PostgreSQL).
    QString fileChangedReason() const;

    // A statement prepared on this connection; throws MethodError(DatabaseError).
    QSqlQuery prepare(const char *sql);
    QSqlQuery prepare(const QString &sql);
    // Runs a statement without parameters; throws MethodError(DatabaseError).
    void run(const char *sql);
    // A statement prepared once on this connection and kept for its lifetime, for
    // the small statements every write repeats; `sql` is a literal that outlives the
    // connection. Call finish() on it after use. Throws MethodError(DatabaseError).
    QSqlQuery &prepareKept(const char *sql);
    // SQLite: the same on the library's own handle, for the writes that many rows of
    // one call repeat: values are bound as they are (UTF-8 texts, integers), without
    // a QVariant and a placeholder name each. Reset it after use (NativeUse).
    // Throws MethodError(DatabaseError).
    sqlite3_stmt *prepareKeptNative(const char *sql);

private:
    Connection(QString name, Dialect dialect);
    bool openSqlite(const ServerConfig &config, QString *error);
    bool openPostgres(const ServerConfig &config, QString *error);

    QString m_name;
    Dialect m_dialect;
    QSqlDatabase m_db;
    bool m_newFile = false;
    bool m_readOnly = false;
    QString m_path; // SQLite: the database file, absolute
    std::optional<os::FileIdentity> m_identity;
    std::shared_ptr<StatementCanceller> m_canceller;
    std::unordered_map<const char *, QSqlQuery> m_kept;
    struct Finalize
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    std::unordered_map<const char *, std::unique_ptr<sqlite3_stmt, Finalize>> m_keptNative;
};

// One use of a kept native statement: reset and its values cleared when the use
// ends, however it ends, so that it holds no read of the database in between.
class YMSERVER_EXPORT NativeUse final
{
public:
    explicit NativeUse(sqlite3_stmt *statement)
        : m_statement(statement)
    {}
    ~NativeUse();
    NativeUse(const NativeUse &) = delete;
    NativeUse &operator=(const NativeUse &) = delete;

private:
    sqlite3_stmt *m_statement;
};

// Why a write to a read-only database was refused.
inline constexpr const char *kReadOnlyText =
    "数据库是只读的（文件、所在文件夹或磁盘不可写，或数据库设为只读），只能查看，不能修改数据";

// Runs a prepared statement; throws MethodError(DatabaseError) with the failure as the
// clerk reads it (servererrors.h).
void exec(QSqlQuery &query);
// Whether the statement failed on a unique key.
bool isUniqueViolation(const QSqlError &error, Dialect dialect);
// Throws MethodError(DatabaseError) with the failure as the clerk reads it; without
// the dialect it is told by the error's code.
[[noreturn]] void databaseFailure(const QSqlError &error, Dialect dialect);
[[noreturn]] void databaseFailure(const QSqlError &error);

// One transaction, rolled back unless committed. A writing transaction on SQLite
// takes the write lock at once (BEGIN IMMEDIATE), so two writers wait for each
// other instead of failing half-way.
class YMSERVER_EXPORT Transaction final
{
public:
    enum class Kind { Read, Write };
    Transaction(Connection &connection, Kind kind);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_open = false;
};

} // namespace ym::server
