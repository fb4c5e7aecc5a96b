#pragma once

// A database failure as a clerk reads it: in Chinese, what happened and what to do
// about it, decided by the failure's kind (PostgreSQL's SQLSTATE, its class where the
// code has no text of its own; libpq's text where a failed connection has no code;
// SQLite's result code). The server's own text goes along as the detail, for the
// administrator and the log, never alone.

#include <QString>

#include <string>
#include <string_view>

class QSqlError;

namespace ym::server {

enum class Dialect;

enum class ServerErrorKind {
    ConnectionLost, // refused, cut, or the server gone: the call may be repeated
    ServerRestart,  // the server shuts down, starts or recovers: try again shortly
    Authentication,
    Permission,
    Timeout,  // the statement timed out or was cancelled
    Conflict, // a serialization failure or a deadlock: nothing was changed
    DiskFull,
    ReadOnly,  // a standby, or a database set read-only
    Busy,      // another session holds a lock
    Resources, // out of memory, too many connections
    BadData,   // a value or a constraint the database refuses
    Schema,    // the database or its structure is missing
    Other,
};

struct ServerError
{
    ServerErrorKind kind = ServerErrorKind::Other;
    std::string message; // what happened and what to do, for the message box
    std::string detail;  // the server's own text, passwords masked; may be empty

    // What a box or a script shows: the message, then the detail.
    std::string text() const;
    // Whether the connection is gone (cut, or its backend ended by a shutdown or an
    // administrator), so that only a new one can go on.
    bool connectionLost() const
    {
        return kind == ServerErrorKind::ConnectionLost || kind == ServerErrorKind::ServerRestart;
    }
};

// PostgreSQL: `sqlState` as the server sent it (empty for a failure of the
// connection itself, then `serverText` decides).
ServerError describePostgresError(std::string_view sqlState, std::string_view serverText);
// SQLite: the extended result code and its text.
ServerError describeSqliteError(int resultCode, std::string_view serverText);
// A failure Qt's driver reports.
ServerError describeSqlError(const QSqlError &error, Dialect dialect);

// Writes the detail to the log and throws MethodError(DatabaseError) with text().
[[noreturn]] void failWith(const ServerError &error);

} // namespace ym::server
