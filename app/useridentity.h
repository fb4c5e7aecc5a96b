#pragma once

// Who the host's commands act as. On the embedded database: the operating system's
// login name by default (and the creator of a new database file), or a sample user
// named with --user. On PostgreSQL: the role the server authenticates, so --user is
// refused there.

#include <QString>

namespace ym::server {
struct ServerConfig;
}

namespace ym::app {

// From the login environment (USER, LOGNAME, USERNAME on Windows), else the
// system's account of the process; empty when neither tells.
QString osLoginName();

// Completes the connection a command line chose: on the embedded database the
// default file unless --database named one, and the login name as the creator of a
// new file and, unless --user named one, as the user. On PostgreSQL nothing: the
// server says who the user is. Answers why the options do not fit together
// (--database with --pg, or --user with --pg), empty when they do.
QString completeConnection(server::ServerConfig &config, QString &user, bool pg, bool databaseGiven,
                           bool userGiven);

// Why --user and --pg exclude each other, for every command that takes both.
extern const char *const UserWithPgRefusal;

} // namespace ym::app
