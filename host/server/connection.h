#pragma once

// One session's database connection: a QSqlDatabase under a name of its own (never
// the default connection), removed again when the Connection goes. Also the few
// places where SQLite and PostgreSQL need different statements.

#include <ymserver_export.h>

#include "host/server/server.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <unordered_map>

class QSqlError;

namespace ym::server {

enum class Dialect { SQLite, PostgreSQL };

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
    Dialect dialect() const { return m_dialect; }
    // SQLite: whether the file did not exist before this connection made it.
    bool isNewFile() const { return m_newFile; }
    // SQLite: whether the file, its folder or its volume cannot be written, so
    // the connection only reads.
    bool isReadOnly() const { return m_readOnly; }

    // A statement prepared on this connection; throws MethodError(DatabaseError).
    QSqlQuery prepare(const char *sql);
    QSqlQuery prepare(const QString &sql);
    // Runs a statement without parameters; throws MethodError(DatabaseError).
    void run(const char *sql);
    // A statement prepared once on this connection and kept for its lifetime, for
    // the small statements every write repeats; `sql` is a literal that outlives the
    // connection. Call finish() on it after use. Throws MethodError(DatabaseError).
    QSqlQuery &prepareKept(const char *sql);

private:
    Connection(QString name, Dialect dialect);
    bool openSqlite(const ServerConfig &config, QString *error);
    bool openPostgres(const ServerConfig &config, QString *error);

    QString m_name;
    Dialect m_dialect;
    QSqlDatabase m_db;
    bool m_newFile = false;
    bool m_readOnly = false;
    std::unordered_map<const char *, QSqlQuery> m_kept;
};

// Why a write to a read-only database was refused.
inline constexpr const char *kReadOnlyText =
    "数据库是只读的（文件、所在文件夹或磁盘不可写，或数据库设为只读），只能查看，不能修改数据";

// Runs a prepared statement; throws MethodError(DatabaseError) with the driver's text.
void exec(QSqlQuery &query);
// Whether the statement failed on a unique key.
bool isUniqueViolation(const QSqlError &error, Dialect dialect);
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
