/*
 * Settles which database a command opens and whom it acts as. completeConnection refuses
 * conflicting options before it changes anything, then fills in defaults, with osLoginName
 * supplying the name.
 */
#include "app/useridentity.h"

#include "host/server/server.h"
#include "platform/os/account.h"

#include <QtGlobal>

namespace ym::app {

const char *const UserWithPgRefusal =
    "--user cannot be used with --pg: on PostgreSQL the user is the role the server "
    "authenticates (the conninfo's user, with its password from ~/.pgpass or PGPASSWORD, "
    "or peer or certificate authentication)";

QString osLoginName()
{
    // The first variable that is not blank after trimming wins, so a USER of spaces falls through
    // to LOGNAME.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    // A session without those variables (a service, a bare container) still has an
    // account.
    return QString::fromStdString(os::accountName());
}

QString completeConnection(server::ServerConfig &config, QString &user, bool pg, bool databaseGiven,
                           bool userGiven)
{
    if (pg && databaseGiven)
        return QStringLiteral("--database and --pg exclude each other");
    if (pg && userGiven)
        return QString::fromLatin1(UserWithPgRefusal);
    config.backend =
        pg ? server::ServerConfig::Backend::PostgreSQL : server::ServerConfig::Backend::SQLite;
    // sqlitePath, creator and user stay as the caller passed them.
    if (pg)
        return {};
    if (!databaseGiven)
        config.sqlitePath = server::Server::defaultSqlitePath();
    // The creator is the login name even when --user names someone else to act as.
    config.creator = osLoginName();
    if (!userGiven)
        user = config.creator;
    return {};
}

} // namespace ym::app
