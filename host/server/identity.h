#pragma once

// Who the session's user is and what it may do, where that depends on the backend:
// PostgreSQL's authenticated session user and the rights of its group roles, or the
// embedded database's creator.

#include <QString>

namespace ym::server {

class Connection;

// PostgreSQL: the role the server authenticated for this connection.
QString sessionUser(Connection &connection);

// PostgreSQL: the session user's rights bits from its groups (dovarn_rights()).
int databaseRights(Connection &connection);

// Throws MethodError(DatabaseError) unless the database holds this program's schema
// version, with a text that says to run init.
void requireCurrentSchema(Connection &connection);

// SQLite: makes `login` a user with every right on the module, in a transaction of
// its own. Throws MethodError.
void addCreator(Connection &connection, const QString &login);

} // namespace ym::server
