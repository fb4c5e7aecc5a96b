#pragma once

// The table of business methods and the helpers they share. Each method reads its
// parameter document strictly, runs inside the transaction Server::call opened for
// it, and answers or throws MethodError.

#include "host/server/connection.h"
#include "host/server/params.h"
#include "host/server/server.h"

#include <QString>

#include <string_view>

namespace ym::server {

struct Session
{
    Connection &connection;
    const QString &user;
    // Off only where a measurement compares writes without the history.
    bool writeHistory = true;
};

struct Method
{
    std::string_view name;
    Answer (*run)(Session &, const ParamDocument &);
    Transaction::Kind kind;
};

// Null for a name that is no method (names match exactly).
const Method *findMethod(std::string_view name);

// The methods, by their files.
Answer announcementList(Session &, const ParamDocument &);
Answer announcementItem(Session &, const ParamDocument &);
Answer announcementAdd(Session &, const ParamDocument &);
Answer announcementEdit(Session &, const ParamDocument &);
Answer announcementDelete(Session &, const ParamDocument &);
Answer announcementHistory(Session &, const ParamDocument &);
Answer announcementHistoryList(Session &, const ParamDocument &);
Answer announcementStatistics(Session &, const ParamDocument &);
Answer bondInfo(Session &, const ParamDocument &);
Answer securityInfo(Session &, const ParamDocument &);
Answer securityList(Session &, const ParamDocument &);
Answer hostDictionary(Session &, const ParamDocument &);
Answer hostDatabaseDate(Session &, const ParamDocument &);
Answer hostUserRights(Session &, const ParamDocument &);
Answer hostUsers(Session &, const ParamDocument &);

// The module whose rights guard the announcements.
inline constexpr const char *kModule = "ymDovarn";
namespace Right {
inline constexpr int AddEdit = 1;
inline constexpr int Delete = 2;
} // namespace Right

// The current user's rights bits on a module: on PostgreSQL those of its group
// roles, on SQLite its rights row; 0 without a user or a rights row.
int userRights(Session &session, const QString &module);
// Throws MethodError(NoRight) unless the current user has `right` on the module;
// `action` names what was refused ("新增债券违约公告").
void requireRight(Session &session, int right, const char *action);
// Throws MethodError(BadParameter) unless the code is a market of "交易市场".
void requireMarket(Session &session, std::int32_t sclb, const Field &field);

} // namespace ym::server
