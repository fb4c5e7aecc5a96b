/*
 * Turns a command line's database flags into a backend choice and a user name, or into a refusal
 * text; only the SQLite path consults the login lookup.
 */
#include "app/useridentity.h"

#include "host/server/server.h"
#include "platform/os/account.h"

#include <QtGlobal>

namespace ym::app {

const char *const UserWithPgRefusal =
    "--user 不能与 --pg 同用：PostgreSQL 上的用户是服务器认证的登录角色（连接参数中的 user，"
    "密码来自 ~/.pgpass 或 PGPASSWORD，或对等认证、证书认证）";

QString osLoginName()
{
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        // Trimming makes a blank variable count as unset: USER=" " falls through to LOGNAME.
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
    // Both refusals precede the first write, so a refused call leaves config and user untouched.
    if (pg && databaseGiven)
        return QStringLiteral("--database 与 --pg 不能同用");
    if (pg && userGiven)
        return QString::fromUtf8(UserWithPgRefusal);
    config.backend =
        pg ? server::ServerConfig::Backend::PostgreSQL : server::ServerConfig::Backend::SQLite;
    // The backend is already set here; sqlitePath, creator and user keep the caller's values.
    if (pg)
        return {};
    if (!databaseGiven)
        config.sqlitePath = server::Server::defaultSqlitePath();
    config.creator = osLoginName();
    // With --user the two names may differ: creator is still the login name.
    if (!userGiven)
        user = config.creator;
    return {};
}

} // namespace ym::app
