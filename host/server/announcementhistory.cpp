// The change history as answers: one record's (ymDovarn_History, by the key
// ymDovarn_Item takes, with or without the processing flag) and a period's (ymDovarn_HistoryList).
// One row per changed field, newest change first, fields in the list's order. Reading needs no
// right beyond reading the list.

#include "host/server/connection.h"
#include "host/server/keyparams.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/rows.h"

#include "platform/rtl/datetime.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <string>

namespace ym::server {

namespace {

using namespace keyparams;

const Field kBegin{"dtpBegin", "起始日期"};
const Field kEnd{"dtpEnd", "截止日期"};

// The embedded file keeps the time of a change in the local time of the machine it
// lives on; PostgreSQL keeps the server's clock in UTC.
template<Kind TimeKind>
constexpr std::array<OutField, 10> kHistoryFields{{{"D_XGSJ", TimeKind},
                                                   {"VC_XGR", Kind::Text, 64},
                                                   {"VC_CZLX", Kind::Text, 2},
                                                   {"VC_ZD", Kind::Text, 20},
                                                   {"VC_XGQ", Kind::Text, 200},
                                                   {"VC_XGH", Kind::Text, 200},
                                                   {"VC_ISIN", Kind::Text, 32},
                                                   {"L_SCLB", Kind::Int},
                                                   {"D_WYRQ", Kind::Date},
                                                   {"L_CLBZ", Kind::Int}}};

#define YM_HISTORY_SELECT                                                                          \
    "SELECT h.D_XGSJ, h.VC_XGR, CASE h.L_CZLX WHEN 1 THEN '新增' WHEN 2 THEN '修改' "          \
    "ELSE '删除' END, h.VC_ZD, h.VC_XGQ, h.VC_XGH, h.VC_ISIN, h.L_SCLB, h.D_WYRQ, h.L_CLBZ "     \
    "FROM dovarn_history h "
#define YM_HISTORY_ORDER " ORDER BY h.D_XGSJ DESC, h.L_BGH DESC, h.L_XH"

QString dateText(DateTime date)
{
    return QString::fromStdString(formatDate(date));
}

std::string historyAnswer(Session &session, QSqlQuery &query)
{
    return session.connection.dialect() == Dialect::PostgreSQL
               ? answerRows(query, kHistoryFields<Kind::UtcDateTime>)
               : answerRows(query, kHistoryFields<Kind::DateTime>);
}

// Where a local day starts, as the history's time column holds it.
QString dayStart(Session &session, DateTime day)
{
    if (session.connection.dialect() != Dialect::PostgreSQL)
        return dateText(day);
    const QDate date = QDate::fromString(dateText(day), Qt::ISODate);
    return date.startOfDay().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

Answer announcementHistory(Session &session, const ParamDocument &params)
{
    const QString isin = QString::fromStdString(readText(params, kIsin, 32, false));
    const std::int32_t sclb = readInteger(params, kSclb);
    requireMarket(session, sclb, kSclb);
    const QString wyrq = dateText(readDate(params, kWyrq));
    // With the processing flag only that record's history: the hand-made and the
    // automatic record of the same bond and day are two records.
    const bool byFlag = params.has(kClbz.attribute);
    const int clbz = byFlag ? readChoice(params, kClbz, {1, 2}) : 0;

    // The whole history of every record that holds the key now or held it once
    // (deleted or moved to another key since), also of what it did under other keys.
    // Every row of a change carries the same key; on SQLite the key index holds only
    // each change's first row (its ID is the change's number), so the search names it.
    const std::string key = byFlag ? "VC_ISIN = ? AND L_SCLB = ? AND D_WYRQ = ? AND L_CLBZ = ?"
                                   : "VC_ISIN = ? AND L_SCLB = ? AND D_WYRQ = ?";
    const char *firstRows =
        session.connection.dialect() == Dialect::SQLite ? " AND ID = L_BGH" : "";
    QSqlQuery query = session.connection.prepare(
        (YM_HISTORY_SELECT "WHERE h.ANN_ID IN (SELECT ID FROM dovarn_announcement WHERE " + key +
         " UNION SELECT ANN_ID FROM dovarn_history WHERE " + key + firstRows + ")" YM_HISTORY_ORDER)
            .c_str());
    for (int i = 0; i < 2; ++i) {
        query.addBindValue(isin);
        query.addBindValue(sclb);
        query.addBindValue(wyrq);
        if (byFlag)
            query.addBindValue(clbz);
    }
    exec(query);
    return Answer{0, historyAnswer(session, query), {}};
}

Answer announcementHistoryList(Session &session, const ParamDocument &params)
{
    const DateTime begin = readDate(params, kBegin);
    const DateTime end = readDate(params, kEnd);
    if (end.days < begin.days)
        fail(Status::BadParameter, named(kEnd) + "早于" + named(kBegin));

    QSqlQuery query = session.connection.prepare(
        YM_HISTORY_SELECT "WHERE h.D_XGSJ >= ? AND h.D_XGSJ < ?" YM_HISTORY_ORDER);
    query.addBindValue(dayStart(session, begin));
    query.addBindValue(dayStart(session, DateTime{end.days + 1}));
    exec(query);
    return Answer{0, historyAnswer(session, query), {}};
}

} // namespace ym::server
