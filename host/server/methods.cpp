#include "host/server/methods.h"

#include "host/server/identity.h"
#include "host/server/methoderror.h"

#include <QSqlQuery>
#include <QVariant>

#include <array>

namespace ym::server {

namespace {

using Kind = Transaction::Kind;

constexpr std::array kMethods{
    Method{"ymDovarn_List", announcementList, Kind::Read},
    Method{"ymDovarn_Item", announcementItem, Kind::Read},
    Method{"ymDovarn_Add", announcementAdd, Kind::Write},
    Method{"ymDovarn_Edit", announcementEdit, Kind::Write},
    Method{"ymDovarn_Del", announcementDelete, Kind::Write},
    Method{"ymDovarn_History", announcementHistory, Kind::Read},
    Method{"ymDovarn_HistoryList", announcementHistoryList, Kind::Read},
    Method{"ymDovarn_Stats", announcementStatistics, Kind::Read},
    Method{"ymDovarnStock_Info_Item", bondInfo, Kind::Read},
    Method{"Stockzt_Info_Item", securityInfo, Kind::Read},
    Method{"Stock_List", securityList, Kind::Read},
    Method{"Host_Dictionary", hostDictionary, Kind::Read},
    Method{"Host_DatabaseDate", hostDatabaseDate, Kind::Read},
    Method{"Host_UserRights", hostUserRights, Kind::Read},
    Method{"Host_Users", hostUsers, Kind::Read},
};

} // namespace

const Method *findMethod(std::string_view name)
{
    for (const Method &method : kMethods)
        if (method.name == name)
            return &method;
    return nullptr;
}

int userRights(Session &session, const QString &module)
{
    if (session.user.isEmpty())
        return 0;
    if (session.connection.dialect() == Dialect::PostgreSQL)
        return module == QLatin1String(kModule) ? databaseRights(session.connection) : 0;
    QSqlQuery query = session.connection.prepare(
        "SELECT rights FROM user_rights WHERE user_id = ? AND module = ?");
    query.addBindValue(session.user);
    query.addBindValue(module);
    exec(query);
    return query.next() ? query.value(0).toInt() : 0;
}

void requireRight(Session &session, int right, const char *action)
{
    if (session.user.isEmpty())
        fail(Status::NoRight, std::string("当前会话没有登录用户，没有") + action + "的权限");
    if ((userRights(session, QString::fromLatin1(kModule)) & right) == 0)
        fail(Status::NoRight, "用户“" + session.user.toStdString() + "”没有" + action + "的权限");
}

void requireMarket(Session &session, std::int32_t sclb, const Field &field)
{
    QSqlQuery &query = session.connection.prepareKept(
        "SELECT 1 FROM dictionary WHERE dict_name = ? AND entry_key = ?");
    query.addBindValue(QStringLiteral("交易市场"));
    query.addBindValue(QString::number(sclb));
    exec(query);
    const bool found = query.next();
    query.finish();
    if (!found)
        fail(Status::BadParameter,
             named(field) + "的值“" + std::to_string(sclb) + "”不是“交易市场”中的市场");
}

} // namespace ym::server
