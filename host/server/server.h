#pragma once

// The host's server side: the business methods on a SQL database, either an embedded
// SQLite file (the default, one user) or a PostgreSQL server (many users).
//
// One Server is one session: it owns its own database connection (under a unique
// connection name, closed when the Server goes) and the session's current user, whose
// rights decide what the writing methods may do. A Server is used from the thread
// that opened it.
//
// Who the user is depends on the backend. On PostgreSQL it is the role the server
// authenticated (session_user), the rights come from that role's groups, and the
// database enforces them itself. On the embedded SQLite file the caller names the
// user (setCurrentUser) and the rights are the users table's: advisory, since whoever
// can read the file can change it.
//
// call() never throws. Each call runs in one transaction; a failed call changes
// nothing and answers a negative status with a Chinese error text naming the field
// and the problem:
//   -1 a parameter is missing or unreadable, or out of its range or code table
//   -2 the current user lacks the right
//   -3 the record to change or delete does not exist (any more)
//   -4 the record would duplicate an existing key
//   -5 the database failed
//   -6 no such method
// A successful call answers a status of 0 or more and, for reading methods, rowset
// XML (UTF-8) with typed fields.
//
// On PostgreSQL a call survives a lost connection (a server restart, a terminated
// backend, a network cut, a failover to a standby): the session connects again,
// with bounded attempts and back-off, and the call goes on when it cannot be
// applied twice. A read is repeated; a write lost before its COMMIT was sent never
// happened and is repeated; a write lost during its COMMIT may or may not have been
// applied, so the session looks the record up by its key and row version and
// answers which it was (applied: the write's own answer; not applied: a failure
// saying to save again).

#include <ymserver_export.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ym::server {

struct Session;

struct Answer
{
    std::int32_t status = 0;
    std::string xml;   // rowset XML on success (empty for the writing methods)
    std::string error; // UTF-8, empty on success
};

namespace Status {
inline constexpr std::int32_t BadParameter = -1;
inline constexpr std::int32_t NoRight = -2;
inline constexpr std::int32_t NotFound = -3;
inline constexpr std::int32_t Duplicate = -4;
inline constexpr std::int32_t DatabaseError = -5;
inline constexpr std::int32_t UnknownMethod = -6;
} // namespace Status

struct ServerConfig
{
    enum class Backend { SQLite, PostgreSQL };
    Backend backend = Backend::SQLite;
    // SQLite: the database file; created with the schema and the sample on first use.
    QString sqlitePath;
    // SQLite: the login that creates a new database file; it becomes a user with
    // every right on it. Empty: nobody is added.
    QString creator;
    // PostgreSQL: libpq connection keywords ("host=/run/pg port=5432 dbname=dovarn
    // user=ym"). Never a password: libpq takes it from PGPASSWORD or the password
    // file, so it is written neither to the configuration nor to any message.
    QString pgConnInfo;
    // SQLite: whether a database without the schema also gets the generated sample
    // (the dictionaries, users, securities and announcements) when the schema is
    // created. A PostgreSQL database is never changed by opening it: its schema
    // comes from the administration's init (host/server/administration.h).
    bool sampleOnCreate = true;
};

// What the session tells its user about its link to the server.
struct ConnectionEvent
{
    enum class Kind { Lost, Restored, Failed };
    Kind kind;
    QString text;
};
using ConnectionObserver = std::function<void(const ConnectionEvent &)>;

namespace ConnectionText {
inline constexpr const char *Lost = "与服务器的连接已断开，正在重新连接…";
inline constexpr const char *Restored = "已重新连接";
} // namespace ConnectionText

class YMSERVER_EXPORT Server final
{
public:
    // Opens the database. SQLite: brings its schema up to date and, when the schema
    // was just created, writes the sample and adds the creator. PostgreSQL: takes
    // the session user and refuses a database whose schema is missing or older than
    // this program's, saying to run init. Null with the reason in *error on failure.
    static std::unique_ptr<Server> open(const ServerConfig &config, QString *error);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // The embedded database's default file: the user's data folder +
    // "/dovarn/dovarn.sqlite".
    static QString defaultSqlitePath();

    // SQLite only: the user the session acts as. On PostgreSQL the user is the
    // session user and this does nothing.
    void setCurrentUser(const QString &user);
    QString currentUser() const;
    bool isPostgres() const;
    // Whether the database takes no changes (a file that cannot be written, a
    // PostgreSQL database set read-only): every writing method is refused.
    bool isReadOnly() const;

    Answer call(std::string_view method, std::string_view params);

    // Stops the call that runs now, from any thread, and returns at once: its
    // statement is cancelled on the server (or its reconnecting given up) and it
    // answers a failure that says so; nothing of it is kept. Asked again while a
    // server that hangs has not answered for 3 s, the call's connection is dropped.
    // A request while no call runs does nothing.
    void cancel();
    // Told, on the thread that runs the call, when the link is lost, restored or
    // given up.
    void setConnectionObserver(ConnectionObserver observer);
    // Runs `work` as call() runs a method, in one transaction of this session (a
    // writing one when `write`), committed only when `work` answers true. A
    // MethodError or other exception it throws rolls back and becomes the answer;
    // otherwise the answer is status 0. For work of many rows that reports progress
    // (the imports, host/server/importing.h).
    Answer transact(bool write, const std::function<bool(Session &)> &work);

    struct Impl;

private:
    explicit Server(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace ym::server
