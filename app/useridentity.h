#pragma once

// Who the host's commands act as. On the embedded database: the operating system's
// login name by default (and the creator of a new database file), or a sample user
// named with --user. On PostgreSQL: the role the server authenticates, so --user is
// refused there.

#include <QString>

namespace ym::app {

// From the login environment (USER, LOGNAME, USERNAME on Windows), else the
// system's account of the process; empty when neither tells.
QString osLoginName();

// Why --user and --pg exclude each other, for every command that takes both.
extern const char *const UserWithPgRefusal;

} // namespace ym::app
