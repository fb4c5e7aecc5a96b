/*
 * Answers who is using the database and what that user may do, and checks that the schema fits the
 * program. Three of the functions ask PostgreSQL itself: the authenticated role, its rights bits,
 * and whether its schema version equals the one this program was built with. The fourth writes the
 * embedded database's first user together with its rights.
 */
#include "host/server/identity.h"

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/migrations.h"

#include <QSqlQuery>
#include <QVariant>

namespace ym::server {

namespace {

// Without a row the result is an invalid QVariant, which the callers turn into an empty string, 0
// or a skipped check. A failing statement throws from prepare or exec.
QVariant firstValue(Connection &connection, const char *sql)
{
    QSqlQuery query = connection.prepare(sql);
    exec(query);
    return query.next() ? query.value(0) : QVariant();
}

} // namespace

QString sessionUser(Connection &connection)
{
    return firstValue(connection, "SELECT session_user").toString();
}

int databaseRights(Connection &connection)
{
    return firstValue(connection, "SELECT public.dovarn_rights()").toInt();
}

void requireCurrentSchema(Connection &connection)
{
    // A role outside the groups may read nothing: say so rather than "permission denied".
    const QVariant readable = firstValue(
        connection, "SELECT pg_catalog.has_table_privilege(c.oid, 'SELECT') FROM "
                    "pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
                    "c.relnamespace WHERE n.nspname = 'public' AND c.relname = 'schema_version'");
    // This must come before schemaVersion, whose SELECT would fail for a role that may not read
    // the table. If the table does not exist the query has no row, the value is invalid, and the
    // case is reported below as version 0.
    if (readable.isValid() && !readable.toBool())
        fail(Status::NoRight, "角色“" + sessionUser(connection).toStdString() +
                                  "”不是债券违约公告任何用户组的成员，不能使用登记簿：请管理员运行"
                                  "“dovarn-host admin --pg 连接参数 grant 角色 用户组”");
    const int version = schemaVersion(connection);
    const int latest = latestSchemaVersion();
    const std::string init = "请由数据库管理员运行“dovarn-host admin --pg 连接参数 init”";
    if (version == 0)
        fail(Status::DatabaseError, "数据库中没有债券违约公告的数据结构：" + init + "建立");
    if (version < latest)
        fail(Status::DatabaseError, "数据库的结构版本 " + std::to_string(version) +
                                        " 旧于本程序的版本 " + std::to_string(latest) + "：" +
                                        init + "升级");
    if (version > latest)
        fail(Status::DatabaseError, "数据库的结构版本 " + std::to_string(version) +
                                        " 比本程序支持的版本 " + std::to_string(latest) +
                                        " 新，请升级程序");
}

// Can be repeated for the same login: the user is inserted only if absent, and the old rights row
// is deleted before the new one goes in. With all three statements in one transaction, a failure
// after the delete brings the old rights back.
void addCreator(Connection &connection, const QString &login)
{
    Transaction transaction(connection, Transaction::Kind::Write);
    QSqlQuery user =
        connection.prepare("INSERT INTO users (user_id, user_name) SELECT CAST(? AS VARCHAR(32)), "
                           "CAST(? AS VARCHAR(50)) WHERE NOT EXISTS "
                           "(SELECT 1 FROM users WHERE user_id = ?)");
    user.addBindValue(login);
    user.addBindValue(login);
    user.addBindValue(login);
    exec(user);
    QSqlQuery remove =
        connection.prepare("DELETE FROM user_rights WHERE user_id = ? AND module = ?");
    remove.addBindValue(login);
    remove.addBindValue(QString::fromLatin1(kModule));
    exec(remove);
    QSqlQuery rights =
        connection.prepare("INSERT INTO user_rights (user_id, module, rights) VALUES (?, ?, ?)");
    rights.addBindValue(login);
    rights.addBindValue(QString::fromLatin1(kModule));
    // The two bits combine to 1 | 2 = 3.
    rights.addBindValue(Right::AddEdit | Right::Delete);
    exec(rights);
    transaction.commit();
}

} // namespace ym::server
