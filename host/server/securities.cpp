// The securities: the list the dialog's market-code box is filled from, and the
// look-ups of one security by its internal number.

#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/rows.h"

#include <QSqlQuery>
#include <QVariant>

#include <array>

namespace ym::server {

namespace {

// Answers the read-only questions about securities as rowset XML: one security by its internal
// number, or a list narrowed by class, by market, by both or by neither. Every query selects the
// same columns through one macro and passes its rows to answerRows with this field table, so a
// list row and a single look-up have the same fields. Parameters are read and checked before a
// statement is prepared.
constexpr std::array<OutField, 10> kSecurityFields{{{"l_zqnm", Kind::Int},
                                                    {"vc_zqdm", Kind::Text, 20},
                                                    {"vc_isin", Kind::Text, 32},
                                                    {"vc_zqmc", Kind::Text, 200},
                                                    {"vc_zqjc", Kind::Text, 100},
                                                    {"l_sclb", Kind::Int},
                                                    {"vc_scbm", Kind::Text, 10},
                                                    {"ZQLB", Kind::Int},
                                                    {"vc_jsbz", Kind::Text, 10},
                                                    {"vc_fxr", Kind::Text, 200}}};

// The columns stand in the order of kSecurityFields. A macro lets the compiler join them with the
// literals around them, so each statement stays one fixed string.
#define YM_SECURITY_COLUMNS                                                                        \
    "l_zqnm, vc_zqdm, vc_isin, vc_zqmc, vc_zqjc, l_sclb, vc_scbm, zqlb, vc_jsbz, vc_fxr"

const Field kItemId{"ItemID", "证券内码"};
const Field kClass{"ZQLB", "证券类别"};
const Field kMarket{"SCLB", "市场类别"};

// A number that no security has is no failure here: the query gives no row and the status is still
// 0.
Answer securityByNumber(Session &session, const ParamDocument &params)
{
    const std::int32_t zqnm = readInteger(params, kItemId);
    QSqlQuery query = session.connection.prepare("SELECT " YM_SECURITY_COLUMNS
                                                 " FROM securities WHERE l_zqnm = ?");
    query.addBindValue(zqnm);
    exec(query);
    return Answer{0, answerRows(query, kSecurityFields), {}};
}

} // namespace

// The class of the security is not looked at, so a number of any class is answered.
Answer bondInfo(Session &session, const ParamDocument &params)
{
    return securityByNumber(session, params);
}

Answer securityInfo(Session &session, const ParamDocument &params)
{
    return securityByNumber(session, params);
}

Answer securityList(Session &session, const ParamDocument &params)
{
    // An absent filter and a filter of 0 differ: 0 is bound and compared, while only an absent one
    // drops the condition.
    const std::optional<std::int32_t> zqlb = readOptionalInteger(params, kClass);
    if (zqlb && *zqlb < 0)
        fail(Status::BadParameter, named(kClass) + "的值“" + std::to_string(*zqlb) + "”无效");
    const std::optional<std::int32_t> sclb = readOptionalInteger(params, kMarket);
    if (sclb)
        requireMarket(session, *sclb, kMarket);

    // One fixed statement per combination of filters.
    static const char *const statements[2][2] = {
        {"SELECT " YM_SECURITY_COLUMNS " FROM securities ORDER BY l_sclb, vc_zqdm",
         "SELECT " YM_SECURITY_COLUMNS
         " FROM securities WHERE l_sclb = ? ORDER BY l_sclb, vc_zqdm"},
        {"SELECT " YM_SECURITY_COLUMNS " FROM securities WHERE zqlb = ? ORDER BY l_sclb, vc_zqdm",
         "SELECT " YM_SECURITY_COLUMNS
         " FROM securities WHERE zqlb = ? AND l_sclb = ? ORDER BY l_sclb, vc_zqdm"}};
    // The first index says whether a class was given, the second whether a market was: class 2
    // without a market takes statements[1][0]. The values below must be bound class first, as in
    // the statement with both conditions.
    QSqlQuery query = session.connection.prepare(statements[zqlb ? 1 : 0][sclb ? 1 : 0]);
    if (zqlb)
        query.addBindValue(*zqlb);
    if (sclb)
        query.addBindValue(*sclb);
    exec(query);
    return Answer{0, answerRows(query, kSecurityFields), {}};
}

} // namespace ym::server
