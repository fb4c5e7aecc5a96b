/*
 * Sets up the PostgreSQL database and changes who belongs to the register's group roles. Each
 * command hands its work to withConnection, which opens a connection for that one command and
 * turns the returned text, or an exception thrown on the way, into the outcome. Granting and
 * revoking open a write transaction first, then run the shared checks, and touch the membership
 * only if it differs from what is asked. Repeating a command is therefore harmless and is answered
 * with a text saying that nothing changed.
 */
#include "host/server/administration.h"

#include "host/server/connection.h"
#include "host/server/identity.h"
#include "host/server/methoderror.h"
#include "host/server/migrations.h"

#include <QSqlQuery>
#include <QVariant>

#include <functional>

namespace ym::server {

namespace {

// A role name as the register stores it ("modified by" holds at most this many).
constexpr qsizetype kMaxRoleLength = 32;

// Opens the PostgreSQL database and runs `work` on it; every refusal and failure
// becomes the outcome's text.
AdminOutcome withConnection(const ServerConfig &config,
                            const std::function<QString(Connection &)> &work)
{
    if (config.backend != ServerConfig::Backend::PostgreSQL)
        return {false, QStringLiteral("管理命令只用于 PostgreSQL 数据库（--pg）：嵌入式数据库的"
                                      "权限只是提示性的")};
    QString error;
    const std::unique_ptr<Connection> connection = Connection::open(config, &error);
    if (!connection)
        return {false, error};
    // The work reports refusals by throwing, so whatever text it returns counts as success,
    // including "nothing changed". The messages are built with toStdString, which yields UTF-8,
    // hence fromUtf8 on the way back.
    try {
        return {true, work(*connection)};
    } catch (const std::exception &e) {
        return {false, QString::fromUtf8(e.what())};
    }
}

// Asks about session_user, the role that logged in, which SET ROLE does not alter. No row counts
// as no.
bool isSuperuser(Connection &connection)
{
    QSqlQuery query =
        connection.prepare("SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user");
    exec(query);
    return query.next() && query.value(0).toBool();
}

// Passes a superuser, or a role that has CREATEROLE and is a member of dovarn_admin, directly or
// through another role. pg_has_role raises an error for an unknown role name, so before
// dovarn_admin exists a CREATEROLE login must reach ELSE and get the refusal below instead of a
// database error.
void requireRoleAdministrator(Connection &connection, const QString &user)
{
    QSqlQuery query =
        // CASE keeps the order: the group is asked about only once it is known to exist.
        connection.prepare("SELECT CASE WHEN rolsuper THEN true WHEN rolcreaterole AND EXISTS "
                           "(SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'dovarn_admin') "
                           "THEN pg_catalog.pg_has_role(session_user, 'dovarn_admin', 'MEMBER') "
                           "ELSE false END FROM pg_catalog.pg_roles WHERE rolname = session_user");
    exec(query);
    if (!query.next() || !query.value(0).toBool())
        fail(Status::NoRight, "角色“" + user.toStdString() +
                                  "”无权管理用户组：需要 PostgreSQL 超级用户，或具有 CREATEROLE "
                                  "权限的 dovarn_admin 成员");
}

bool roleExists(Connection &connection, const QString &role)
{
    QSqlQuery query = connection.prepare("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?");
    query.addBindValue(role);
    exec(query);
    return query.next();
}

// Sees direct memberships only: if A is in B and B is in dovarn_viewer, A is not reported as a
// member of dovarn_viewer. That matches REVOKE, which can only take away a direct grant.
bool isMember(Connection &connection, const QString &role, const QString &group)
{
    QSqlQuery query = connection.prepare(
        "SELECT 1 FROM pg_catalog.pg_auth_members m "
        "JOIN pg_catalog.pg_roles g ON g.oid = m.roleid "
        "JOIN pg_catalog.pg_roles u ON u.oid = m.member WHERE g.rolname = ? AND u.rolname = ?");
    query.addBindValue(group);
    query.addBindValue(role);
    exec(query);
    return query.next();
}

// The checks grant and revoke share: who asks, and that the group and the role are
// what they must be.
void checkMembershipChange(Connection &connection, const QString &role, const QString &group)
{
    const QString user = sessionUser(connection);
    requireRoleAdministrator(connection, user);
    // Must pass before grantGroup writes to the users table, which belongs to the schema.
    requireCurrentSchema(connection);
    if (!groupRoles().contains(group))
        fail(Status::BadParameter, "“" + group.toStdString() + "”不是用户组；用户组有 " +
                                       groupRoles().join(QStringLiteral("、")).toStdString());
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. The limit
    // also keeps grantGroup's casts from shortening the name, since an explicit cast to
    // VARCHAR(32) cuts silently.
    if (role.isEmpty() || role.size() > kMaxRoleLength)
        fail(Status::BadParameter, "角色名“" + role.toStdString() + "”应有 1 到 " +
                                       std::to_string(kMaxRoleLength) + " 个字符");
    // Keeps the groups from being nested: granting dovarn_admin to dovarn_viewer would make every
    // viewer an administrator. dovarn_owner is tested by itself because groupRoles() does not list
    // it.
    if (groupRoles().contains(role) || role == u"dovarn_owner")
        fail(Status::BadParameter, "“" + role.toStdString() + "”是本系统自己的角色，不是用户");
    if (!roleExists(connection, role))
        fail(Status::NotFound, "角色“" + role.toStdString() +
                                   "”不存在：请先在 PostgreSQL 中创建登录角色（例如 createuser " +
                                   role.toStdString() + "）");
}

// GRANT or REVOKE; the names are quoted by the database itself (format's %I).
void runMembershipStatement(Connection &connection, const char *pattern, const QString &group,
                            const QString &role)
{
    // GRANT and REVOKE take no bound parameters, so the statement is first rendered as text and
    // then run. With "GRANT %I TO %I", dovarn_viewer and North Desk it becomes GRANT dovarn_viewer
    // TO "North Desk". Both patterns name the group first. The casts give the parameters a type,
    // which format cannot infer.
    QSqlQuery statement = connection.prepare(
        "SELECT pg_catalog.format(CAST(? AS text), CAST(? AS text), CAST(? AS text))");
    statement.addBindValue(QString::fromLatin1(pattern));
    statement.addBindValue(group);
    statement.addBindValue(role);
    exec(statement);
    statement.next();
    connection.run(statement.value(0).toString().toUtf8().constData());
}

} // namespace

// The single list behind the check of a group argument, the ban on groups as members and the names
// shown in messages.
const QStringList &groupRoles()
{
    static const QStringList groups{
        QStringLiteral("dovarn_viewer"), QStringLiteral("dovarn_editor"),
        QStringLiteral("dovarn_auditor"), QStringLiteral("dovarn_admin")};
    return groups;
}

AdminOutcome initDatabase(const ServerConfig &config, bool sample)
{
    return withConnection(config, [sample](Connection &connection) {
        if (!isSuperuser(connection))
            fail(Status::NoRight, "角色“" + sessionUser(connection).toStdString() +
                                      "”无权初始化数据库：建立结构和角色需要 PostgreSQL 超级用户"
                                      "（例如 postgres）");
        const int latest = latestSchemaVersion();
        // Answers the version found before migrating, with 0 for a database that had no structure.
        // With latest at 5, a result of 5 means nothing was done, 0 a new database, and 3 an
        // upgrade from 3 to 5. Sample data is reported as written only in the case of 0.
        const int before = migrate(connection, sample);
        if (before == latest)
            return QStringLiteral("数据库结构已是最新（版本 %1），未作任何更改%2")
                .arg(latest)
                .arg(sample ? QStringLiteral("；已有结构的数据库不写入示例数据") : QString());
        if (before == 0)
            return QStringLiteral("已建立数据库结构（版本 %1）和角色 dovarn_owner、%2%3")
                .arg(latest)
                .arg(groupRoles().join(QStringLiteral("、")))
                .arg(sample ? QStringLiteral("，并写入了示例数据")
                            : QStringLiteral("；登记簿为空"));
        return QStringLiteral("数据库结构已从版本 %1 升级到 %2%3")
            .arg(before)
            .arg(latest)
            .arg(sample ? QStringLiteral("；已有结构的数据库不写入示例数据") : QString());
    });
}

AdminOutcome grantGroup(const ServerConfig &config, const QString &role, const QString &group)
{
    return withConnection(config, [&](Connection &connection) {
        // GRANT is transactional in PostgreSQL, so the users row and the membership are committed
        // together or not at all.
        Transaction transaction(connection, Transaction::Kind::Write);
        checkMembershipChange(connection, role, group);
        // The user list names who changed a record; a new user is listed by its role.
        // Groups are the cluster's, users each database's: a member may be new here.
        QSqlQuery user = connection.prepare(
            "INSERT INTO users (user_id, user_name) SELECT CAST(? AS VARCHAR(32)), "
            "CAST(? AS VARCHAR(50)) WHERE NOT EXISTS (SELECT 1 FROM users WHERE user_id = ?)");
        user.addBindValue(role);
        user.addBindValue(role);
        user.addBindValue(role);
        exec(user);
        // One row when the role was new to this database's users, none when it was already there.
        const bool listed = user.numRowsAffected() > 0;
        const bool member = isMember(connection, role, group);
        if (!member)
            runMembershipStatement(connection, "GRANT %I TO %I", group, role);
        transaction.commit();
        // The two-argument arg() fills both places in one pass, so a role name that itself
        // contains "%2" stays as it is.
        if (member && !listed)
            return QStringLiteral("角色“%1”已是 %2 的成员，未作更改").arg(role, group);
        if (member)
            return QStringLiteral("角色“%1”已是 %2 的成员，现已登记为本数据库的用户")
                .arg(role, group);
        return QStringLiteral("已将角色“%1”加入 %2").arg(role, group);
    });
}

AdminOutcome revokeGroup(const ServerConfig &config, const QString &role, const QString &group)
{
    return withConnection(config, [&](Connection &connection) {
        Transaction transaction(connection, Transaction::Kind::Write);
        checkMembershipChange(connection, role, group);
        // Nothing has been written at this point, so leaving without a commit loses nothing.
        if (!isMember(connection, role, group))
            return QStringLiteral("角色“%1”不是 %2 的成员，未作更改").arg(role, group);
        // Only the membership goes; the role's row in users stays.
        runMembershipStatement(connection, "REVOKE %I FROM %I", group, role);
        transaction.commit();
        return QStringLiteral("已将角色“%1”移出 %2").arg(role, group);
    });
}

} // namespace ym::server
