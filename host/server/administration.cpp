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
        return {false,
                QStringLiteral("管理命令只用于 PostgreSQL 数据库（--pg）：嵌入式数据库的"
                               "权限只是提示性的"),
                {}};
    QString error;
    const std::unique_ptr<Connection> connection = Connection::open(config, &error);
    if (!connection)
        return {false, error, {}};
    try {
        return {true, work(*connection), {}};
    } catch (const std::exception &e) {
        return {false, QString::fromUtf8(e.what()), {}};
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

void requireRoleAdministrator(Connection &connection, const QString &user)
{
    QSqlQuery query =
        // CASE keeps the order: the group is asked about only once it is known to exist.
        connection.prepare("SELECT CASE WHEN rolsuper THEN true WHEN EXISTS "
                           "(SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'dovarn_admin') "
                           "THEN pg_catalog.pg_has_role(session_user, 'dovarn_admin', 'MEMBER') "
                           "ELSE false END FROM pg_catalog.pg_roles WHERE rolname = session_user");
    exec(query);
    if (!query.next() || !query.value(0).toBool())
        fail(Status::NoRight, "角色“" + user.toStdString() +
                                  "”无权管理用户组：需要 dovarn_admin 的成员，或 PostgreSQL "
                                  "超级用户");
}

// What the database knows of a role that is to become a member of a group.
struct RoleFacts
{
    bool exists = false;
    bool builtIn = false; // the bootstrap superuser, pg_* roles
    bool canLogin = false;
};

RoleFacts roleFacts(Connection &connection, const QString &role)
{
    QSqlQuery query = connection.prepare(
        "SELECT oid < 16384 OR rolname LIKE 'pg\\_%', rolcanlogin FROM pg_catalog.pg_roles "
        "WHERE rolname = ?");
    query.addBindValue(role);
    exec(query);
    if (!query.next())
        return {};
    return {true, query.value(0).toBool(), query.value(1).toBool()};
}

// The checks grant and revoke share: who asks, and that the group and the role are
// what they must be.
void checkMembershipChange(Connection &connection, const QString &role, const QString &group)
{
    const QString user = sessionUser(connection);
    requireRoleAdministrator(connection, user);
    requireCurrentSchema(connection);
    if (!groupRoles().contains(group))
        fail(Status::BadParameter, "“" + group.toStdString() + "”不是用户组；用户组有 " +
                                       groupRoles().join(QStringLiteral("、")).toStdString());
    if (role.isEmpty() || role.size() > kMaxRoleLength)
        fail(Status::BadParameter, "角色名“" + role.toStdString() + "”应有 1 到 " +
                                       std::to_string(kMaxRoleLength) + " 个字符");
    if (groupRoles().contains(role) || role == u"dovarn_owner")
        fail(Status::BadParameter, "“" + role.toStdString() + "”是本系统自己的角色，不是用户");
    const RoleFacts facts = roleFacts(connection, role);
    if (!facts.exists)
        fail(Status::NotFound, "角色“" + role.toStdString() +
                                   "”不存在：请先在 PostgreSQL 中创建登录角色（例如 createuser " +
                                   role.toStdString() + "）");
    if (facts.builtIn)
        fail(Status::BadParameter,
             "“" + role.toStdString() + "”是 PostgreSQL 自带的角色，不是用户");
    if (!facts.canLogin)
        fail(Status::BadParameter,
             "角色“" + role.toStdString() + "”不能登录（NOLOGIN），不是用户：用户组只给登录角色");
}

// Hands the group to the role or takes it away, through the database's own functions
// (they run as dovarn_granter, which may change the four groups' members and nothing
// else, and check the role once more). Answers whether the membership changed.
bool changeMembership(Connection &connection, const char *function, const QString &role,
                      const QString &group)
{
    QSqlQuery change = connection.prepare(QStringLiteral("SELECT public.%1(CAST(? AS text), "
                                                         "CAST(? AS text))")
                                              .arg(QLatin1String(function)));
    change.addBindValue(role);
    change.addBindValue(group);
    exec(change);
    return change.next() && change.value(0).toBool();
}

// Members of the groups whose own rights reach past the database's checks: CREATEROLE
// lets a role make itself a member of dovarn_owner, and the owner may change the
// history or switch its trigger off. One line per such role.
QStringList riskyMembers(Connection &connection)
{
    QSqlQuery query = connection.prepare(
        "SELECT u.rolname, u.rolcreaterole, "
        "pg_catalog.pg_has_role(u.oid, 'dovarn_owner', 'MEMBER') FROM pg_catalog.pg_roles u "
        "WHERE NOT u.rolsuper AND u.rolname NOT LIKE 'dovarn\\_%' AND u.rolname NOT LIKE "
        "'pg\\_%' AND (pg_catalog.pg_has_role(u.oid, 'dovarn_viewer', 'MEMBER') OR "
        "pg_catalog.pg_has_role(u.oid, 'dovarn_editor', 'MEMBER') OR "
        "pg_catalog.pg_has_role(u.oid, 'dovarn_auditor', 'MEMBER') OR "
        "pg_catalog.pg_has_role(u.oid, 'dovarn_admin', 'MEMBER')) AND (u.rolcreaterole OR "
        "pg_catalog.pg_has_role(u.oid, 'dovarn_owner', 'MEMBER')) ORDER BY u.rolname");
    exec(query);
    QStringList warnings;
    while (query.next()) {
        const QString role = query.value(0).toString();
        if (query.value(1).toBool())
            warnings << QStringLiteral("警告：用户组成员“%1”有 CREATEROLE 权限，可以把自己加入 "
                                       "dovarn_owner，绕过数据库的权限检查；请执行 ALTER ROLE "
                                       "%1 NOCREATEROLE（管理用户组不需要 CREATEROLE）")
                            .arg(role);
        if (query.value(2).toBool())
            warnings << QStringLiteral("警告：用户组成员“%1”是 dovarn_owner 的成员，可以删改修改"
                                       "记录或停用它的触发器；请执行 REVOKE dovarn_owner FROM %1")
                            .arg(role);
    }
    return warnings;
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
    QStringList warnings;
    AdminOutcome outcome = withConnection(config, [sample, &warnings](Connection &connection) {
        if (!isSuperuser(connection))
            fail(Status::NoRight, "角色“" + sessionUser(connection).toStdString() +
                                      "”无权初始化数据库：建立结构和角色需要 PostgreSQL 超级用户"
                                      "（例如 postgres）");
        const int latest = latestSchemaVersion();
        const int before = migrate(connection, sample);
        warnings = riskyMembers(connection);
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
    outcome.warnings = warnings;
    return outcome;
}

AdminOutcome grantGroup(const ServerConfig &config, const QString &role, const QString &group)
{
    return withConnection(config, [&](Connection &connection) {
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
        const bool listed = user.numRowsAffected() > 0;
        const bool member = !changeMembership(connection, "dovarn_grant_group", role, group);
        transaction.commit();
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
        if (!changeMembership(connection, "dovarn_revoke_group", role, group))
            return QStringLiteral("角色“%1”不是 %2 的成员，未作更改").arg(role, group);
        transaction.commit();
        return QStringLiteral("已将角色“%1”移出 %2").arg(role, group);
    });
}

} // namespace ym::server
