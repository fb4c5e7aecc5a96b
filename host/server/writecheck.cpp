/*
 * Settles the fate of a write by rebuilding its key from the write's own parameters, reading the
 * row now at that key and comparing its version and modifier with what the write would have left.
 * checkWriteApplied picks the check by method name, and each check reads through findStored.
 * Nothing here changes data. An unlisted method, or an add or edit whose traces fit neither
 * outcome, gives Unknown.
 */
#include "host/server/writecheck.h"

#include "host/server/announcementfields.h"
#include "host/server/keyparams.h"
#include "host/server/params.h"

#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace ym::server {

namespace {

using namespace keyparams;

// A record made by hand, the only kind an add makes; the first row version.
constexpr int kManual = 1;
constexpr int kFirstVersion = 1;

struct Stored
{
    std::int32_t id;
    std::int32_t version;
    QString modifier;
};

// The fields are passed in because an edit looks under two keys, each read from different
// attributes of the same document. Nullopt means that no row has the key.
std::optional<Stored> findStored(Session &session, const Field &isin, const Field &sclb,
                                 const Field &wyrq, int clbz, const ParamDocument &params)
{
    QSqlQuery query = session.connection.prepare(
        "SELECT ID, L_BBH, VC_LLR FROM dovarn_announcement WHERE VC_ISIN = ? AND L_SCLB = ? "
        "AND D_WYRQ = ? AND L_CLBZ = ?");
    query.addBindValue(QString::fromStdString(readText(params, isin, kIsinLength, false)));
    query.addBindValue(readInteger(params, sclb));
    query.addBindValue(QString::fromStdString(formatDate(readDate(params, wyrq))));
    query.addBindValue(clbz);
    exec(query);
    if (!query.next())
        return std::nullopt;
    return Stored{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString()};
}

using Outcome = WriteCheck::Outcome;

WriteCheck checkAdd(Session &session, const ParamDocument &params)
{
    const std::optional<Stored> stored = findStored(session, kIsin, kSclb, kWyrq, kManual, params);
    if (!stored)
        return {Outcome::NotApplied};
    if (stored->version == kFirstVersion && stored->modifier == session.user)
        return {Outcome::Applied, stored->id};
    // Another user's record holds the key: this add would have been refused.
    if (stored->modifier != session.user)
        return {Outcome::NotApplied};
    // This user's record, but past the first version: at version 3 it may be this add edited twice
    // since, or an older record that blocked the add.
    return {Outcome::Unknown};
}

// An edit may move the record to another key, so the new key is tried, then the old one. Based on
// version 4, this user's row at version 5 under the new key means Applied, and a row still at 4
// under the old key means NotApplied; a row at 6 proves neither.
WriteCheck checkEdit(Session &session, const ParamDocument &params)
{
    if (!params.has(kBbh.attribute))
        return {Outcome::Unknown};
    const std::optional<std::int32_t> version = readOptionalInteger(params, kBbh);
    if (!version)
        return {Outcome::Unknown};
    const int clbz = readInteger(params, kClbz);
    if (const std::optional<Stored> now = findStored(session, kIsin, kSclb, kWyrq, clbz, params);
        now && now->version == *version + 1 && now->modifier == session.user)
        return {Outcome::Applied, now->id};
    if (const std::optional<Stored> before =
            findStored(session, kScdm, kOldSclb, kOldWyrq, clbz, params);
        before && before->version == *version)
        return {Outcome::NotApplied};
    return {Outcome::Unknown};
}

// A removed row leaves no version or user to compare, so presence alone decides.
WriteCheck checkDelete(Session &session, const ParamDocument &params)
{
    const int clbz = readInteger(params, kClbz);
    if (findStored(session, kIsin, kSclb, kWyrq, clbz, params))
        return {Outcome::NotApplied};
    return {Outcome::Applied, 0};
}

} // namespace

WriteCheck checkWriteApplied(Session &session, std::string_view method, const ParamDocument &params)
{
    if (method == "ymDovarn_Add")
        return checkAdd(session, params);
    if (method == "ymDovarn_Edit")
        return checkEdit(session, params);
    if (method == "ymDovarn_Del")
        return checkDelete(session, params);
    return {Outcome::Unknown};
}

} // namespace ym::server
