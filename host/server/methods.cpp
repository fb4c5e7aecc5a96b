/*
 * Finds a business method by its name and holds the checks that methods share. The lookup answers
 * a table row that carries the function to run and the kind of transaction it needs. The checks on
 * rights and on the market code work by throwing: they return only when the call may go on, and
 * otherwise leave through fail with a status and a text for the user. Both query through the
 * session's own connection.
 */
#include "host/server/methods.h"

#include "host/server/connection.h"
#include "host/server/identity.h"
#include "host/server/methoderror.h"
#include "host/server/servererrors.h"

#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <string>

#include <sqlite3.h>

namespace ym::server {

namespace {

using Kind = Transaction::Kind;

// A new method needs a row here besides its declaration, since the lookup knows no other source.
// The kind must suit what the function does: one that changes data needs Write.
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
    // The table has static storage, so the pointer handed out stays valid as long as the program
    // runs.
    for (const Method &method : kMethods)
        if (method.name == name)
            return &method;
    return nullptr;
}

int userRights(Session &session, const QString &module)
{
    if (session.user.isEmpty())
        return 0;
    // On PostgreSQL no rights table is asked, and a module other than kModule has no rights at
    // all.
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
    // Rights are bits: a user holding 1 (AddEdit) who asks for 2 (Delete) gives 1 & 2 = 0 and is
    // refused, while 3 passes both.
    if ((userRights(session, QString::fromLatin1(kModule)) & right) == 0)
        fail(Status::NoRight, "用户“" + session.user.toStdString() + "”没有" + action + "的权限");
}

namespace {

// Whether the market is in the dictionary. SQLite asks on its own handle: every add
// asks, an import once per row.
bool marketExists(Session &session, std::int32_t sclb)
{
    if (session.connection.dialect() == Dialect::SQLite) {
        sqlite3_stmt *query = session.connection.prepareKeptNative(
            "SELECT 1 FROM dictionary WHERE dict_name = '交易市场' AND entry_key = ?");
        const NativeUse use(query);
        const std::string key = std::to_string(sclb);
        // SQLITE_STATIC makes SQLite read the bytes of key without copying them, so key must stay
        // alive and unchanged until the step is done.
        int rc =
            sqlite3_bind_text(query, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(query);
        // A row and the end of the rows are both answers. Any other code, also that of a failed
        // bind that skipped the step, goes on to the error below.
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return rc == SQLITE_ROW;
        sqlite3 *db = sqlite3_db_handle(query);
        failWith(describeSqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
    }
    QSqlQuery &query = session.connection.prepareKept(
        "SELECT 1 FROM dictionary WHERE dict_name = ? AND entry_key = ?");
    query.addBindValue(QStringLiteral("交易市场"));
    query.addBindValue(QString::number(sclb));
    exec(query);
    const bool found = query.next();
    // The statement is kept by the connection and outlives this call, so its result is released by
    // hand, after found was taken from it.
    query.finish();
    return found;
}

} // namespace

void requireMarket(Session &session, std::int32_t sclb, const Field &field)
{
    if (!marketExists(session, sclb))
        fail(Status::BadParameter,
             named(field) + "的值“" + std::to_string(sclb) + "”不是“交易市场”中的市场");
}

} // namespace ym::server
