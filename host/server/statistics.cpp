// Default statistics: counts and exact sums of the announcements of a market and a
// range of default dates, grouped by period and optionally by market, kind of default
// or issuer. The engine aggregates (GROUP BY over the market and date indexes), so a
// million announcements never travel to the client.

#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/rows.h"

#include "platform/ado/rowsetxml.h"
#include "platform/rtl/datetime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ym::server {

namespace {

const Field kSclb{"Sclb", "市场类别"};
const Field kBegin{"dtpBegin", "违约起始日期"};
const Field kEnd{"dtpEnd", "违约截止日期"};
const Field kSfwy{"Sfwy", "是否违约"};
const Field kBy{"By", "统计周期"};
const Field kSplit{"Split", "分组方式"};

// The amounts summed, in the answer's order.
constexpr std::array<const char *, 6> kSummed{"EN_YFLXJE", "EN_YFBJJE", "EN_SJJE",
                                              "EN_LXJE",   "EN_BJJE",   "EN_EWBCJE"};

// The levels of the answer's rows: a period within a group, a period over every
// group, a group over every period, everything.
enum Level { PeriodInGroup = 0, PeriodTotal = 1, GroupTotal = 2, GrandTotal = 3 };

// The kinds of default, from the progress code's text: "…利息违约", "…本金违约",
// "…本金和利息违约", "其他违约" and "撤销后未违约".
constexpr const char *kKindKey = "CASE WHEN VC_WYJD IN ('201', '204', '207') THEN '1' "
                                 "WHEN VC_WYJD IN ('202', '205', '208') THEN '2' "
                                 "WHEN VC_WYJD IN ('203', '206', '209') THEN '3' "
                                 "WHEN VC_WYJD = '801' THEN '4' ELSE '5' END";
constexpr std::array<const char *, 5> kKindNames{"利息违约", "本金违约", "本金和利息违约",
                                                 "其他违约", "撤销后未违约"};

// The issuer as the bond master names it; empty for a bond without one.
constexpr const char *kIssuerKey = "COALESCE((SELECT MIN(s.vc_fxr) FROM securities s "
                                   "WHERE s.vc_isin = a.VC_ISIN AND s.l_sclb = a.L_SCLB), '')";

QString periodExpression(Dialect dialect, const std::string &by)
{
    if (dialect == Dialect::PostgreSQL)
        return by == "year"    ? QStringLiteral("to_char(a.D_WYRQ, 'YYYY')")
               : by == "month" ? QStringLiteral("to_char(a.D_WYRQ, 'YYYY-MM')")
                               : QStringLiteral("to_char(a.D_WYRQ, 'YYYY\"Q\"Q')");
    // SQLite keeps dates as "yyyy-MM-dd".
    return by == "year"    ? QStringLiteral("substr(a.D_WYRQ, 1, 4)")
           : by == "month" ? QStringLiteral("substr(a.D_WYRQ, 1, 7)")
                           : QStringLiteral("substr(a.D_WYRQ, 1, 4) || 'Q' || "
                                            "((CAST(substr(a.D_WYRQ, 6, 2) AS INTEGER) + 2) / 3)");
}

QString groupExpression(const std::string &split)
{
    if (split == "market")
        return QStringLiteral("CAST(a.L_SCLB AS VARCHAR(12))");
    if (split == "kind")
        return QString::fromLatin1(kKindKey);
    if (split == "issuer")
        return QString::fromLatin1(kIssuerKey);
    return QStringLiteral("''");
}

// Each amount summed exactly as two whole numbers, its whole part and its
// ten-thousandths: SQLite keeps amounts as doubles (exact to their four places one
// by one, not in a floating sum), PostgreSQL as numeric.
QString sumColumns(Dialect dialect)
{
    QString columns;
    for (const char *amount : kSummed) {
        const QString a = QStringLiteral("a.") + QLatin1String(amount);
        if (dialect == Dialect::PostgreSQL)
            columns += QStringLiteral(", CAST(SUM(TRUNC(%1)) AS BIGINT), "
                                      "CAST(SUM((%1 - TRUNC(%1)) * 10000) AS BIGINT)")
                           .arg(a);
        else
            columns += QStringLiteral(", SUM(CAST(%1 AS INTEGER)), "
                                      "SUM(CAST(ROUND((%1 - CAST(%1 AS INTEGER)) * 10000) "
                                      "AS INTEGER))")
                           .arg(a);
    }
    return columns;
}

struct Filters
{
    std::int32_t sclb = 0;
    DateTime begin, end;
    std::optional<std::int32_t> sfwy;
};

QString whereClause(const Filters &filters)
{
    QString where = QStringLiteral(" WHERE a.D_WYRQ BETWEEN ? AND ?");
    if (filters.sclb != 0)
        where += QStringLiteral(" AND a.L_SCLB = ?");
    if (filters.sfwy)
        where += QStringLiteral(" AND a.L_SFWY = ?");
    return where;
}

void bindFilters(QSqlQuery &query, const Filters &filters)
{
    query.addBindValue(QString::fromStdString(formatDate(filters.begin)));
    query.addBindValue(QString::fromStdString(formatDate(filters.end)));
    if (filters.sclb != 0)
        query.addBindValue(filters.sclb);
    if (filters.sfwy)
        query.addBindValue(*filters.sfwy);
}

// The answer's fields: the level, the period's label, the group's key and name, the
// counts, the sums and the withdrawn count.
std::vector<ado::FieldDef> answerFields()
{
    std::vector<ado::FieldDef> defs;
    auto add = [&defs](const char *name, ado::FieldType type, int maxLength = 0) {
        ado::FieldDef def;
        def.name = name;
        def.type = type;
        def.maxLength = maxLength;
        if (type == ado::FieldType::Decimal) {
            def.precision = 19;
            def.scale = 4;
        }
        defs.push_back(std::move(def));
    };
    add("L_JB", ado::FieldType::Int32);
    add("VC_ZQ", ado::FieldType::Text, 10);
    add("VC_FZ", ado::FieldType::Text, 200);
    add("VC_FZMC", ado::FieldType::Text, 200);
    add("L_GGS", ado::FieldType::Int32);
    add("L_ZQS", ado::FieldType::Int32);
    for (const char *amount : kSummed)
        add(amount, ado::FieldType::Decimal);
    add("L_CXS", ado::FieldType::Int32);
    return defs;
}

// Whole part and ten-thousandths to one unscaled amount; a sum beyond what an exact
// amount holds is refused rather than rounded.
std::int64_t unscaledSum(const QVariant &whole, const QVariant &tenThousandths)
{
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(whole.toLongLong(), std::int64_t{10000}, &scaled) ||
        __builtin_add_overflow(scaled, tenThousandths.toLongLong(), &scaled))
        fail(Status::DatabaseError, "金额合计超出可精确表示的范围，请缩小统计范围");
    return scaled;
}

class Aggregator
{
public:
    Aggregator(Session &session, const Filters &filters, QString period, QString group)
        : m_session(session)
        , m_filters(filters)
        , m_period(std::move(period))
        , m_group(std::move(group))
        , m_builder(answerFields())
    {}

    // One level: the rows grouped by the period and group expressions given ("''"
    // for none).
    void run(Level level, const QString &period, const QString &group)
    {
        const QString sql =
            QStringLiteral("SELECT %1, %2, COUNT(*), COUNT(DISTINCT a.VC_ISIN)%3, "
                           "COUNT(a.D_CXWY) FROM dovarn_announcement a%4 GROUP BY 1, 2")
                .arg(period, group, sumColumns(m_session.connection.dialect()),
                     whereClause(m_filters));
        QSqlQuery query = m_session.connection.prepare(sql);
        bindFilters(query, m_filters);
        exec(query);
        while (query.next()) {
            m_builder.appendRow();
            m_builder.setInt(0, level);
            m_builder.setText(1, query.value(0).toString().toStdString());
            const std::string key = query.value(1).toString().toStdString();
            m_builder.setText(2, key);
            m_builder.setText(3, groupName(key));
            m_builder.setInt(4, query.value(2).toLongLong());
            m_builder.setInt(5, query.value(3).toLongLong());
            for (int i = 0; i < static_cast<int>(kSummed.size()); ++i)
                m_builder.setDecimalUnscaled(
                    6 + i, unscaledSum(query.value(4 + 2 * i), query.value(5 + 2 * i)));
            m_builder.setInt(12, query.value(16).toLongLong());
        }
        if (query.lastError().isValid())
            databaseFailure(query.lastError());
    }

    void setGroupNames(std::function<std::string(const std::string &)> names)
    {
        m_names = std::move(names);
    }

    std::string answer() { return ado::writeRowsetXml(*m_builder.finish()); }

private:
    std::string groupName(const std::string &key) const { return m_names ? m_names(key) : key; }

    Session &m_session;
    const Filters &m_filters;
    QString m_period, m_group;
    ado::RecordSetBuilder m_builder;
    std::function<std::string(const std::string &)> m_names;
};

std::string readWord(const ParamDocument &params, const Field &field,
                     std::initializer_list<const char *> allowed)
{
    const std::string_view value = params.require(field);
    for (const char *word : allowed)
        if (value == word)
            return std::string(value);
    std::string list;
    for (const char *word : allowed)
        list += std::string(list.empty() ? "" : "、") + (*word ? word : "（空）");
    fail(Status::BadParameter, named(field) + "的值" + quoted(value) + "不是" + list + "之一");
}

// The markets' captions of the dictionary "交易市场".
std::function<std::string(const std::string &)> marketNames(Session &session)
{
    QSqlQuery query =
        session.connection.prepare("SELECT entry_key, caption FROM dictionary WHERE dict_name = ?");
    query.addBindValue(QStringLiteral("交易市场"));
    exec(query);
    std::map<std::string, std::string> names;
    while (query.next())
        names[query.value(0).toString().toStdString()] = query.value(1).toString().toStdString();
    return [names = std::move(names)](const std::string &key) {
        const auto found = names.find(key);
        return found == names.end() ? key : found->second;
    };
}

} // namespace

Answer announcementStatistics(Session &session, const ParamDocument &params)
{
    Filters filters;
    filters.sclb = readInteger(params, kSclb);
    if (filters.sclb != 0)
        requireMarket(session, filters.sclb, kSclb);
    filters.begin = readDate(params, kBegin);
    filters.end = readDate(params, kEnd);
    if (filters.begin.days > filters.end.days)
        fail(Status::BadParameter, named(kBegin) + "晚于" + named(kEnd));
    filters.sfwy = params.has(kSfwy.attribute) ? readOptionalInteger(params, kSfwy) : 0;
    if (filters.sfwy && *filters.sfwy != 0 && *filters.sfwy != 1)
        fail(Status::BadParameter, named(kSfwy) + "的值" + quoted(params.require(kSfwy)) +
                                       "不是 0（是）、1（否）或空（全部）");
    const std::string by = readWord(params, kBy, {"month", "quarter", "year"});
    const std::string split = params.has(kSplit.attribute)
                                  ? readWord(params, kSplit, {"", "market", "kind", "issuer"})
                                  : std::string();

    const QString period = periodExpression(session.connection.dialect(), by);
    const QString group = groupExpression(split);
    const QString none = QStringLiteral("''");
    Aggregator aggregator(session, filters, period, group);
    if (split == "market")
        aggregator.setGroupNames(marketNames(session));
    else if (split == "kind")
        aggregator.setGroupNames([](const std::string &key) {
            const int kind = key.empty() ? 0 : key[0] - '0';
            return kind >= 1 && kind <= 5 ? std::string(kKindNames[kind - 1]) : key;
        });
    if (!split.empty()) {
        aggregator.run(PeriodInGroup, period, group);
        aggregator.run(GroupTotal, none, group);
    }
    aggregator.run(PeriodTotal, period, none);
    aggregator.run(GrandTotal, none, none);
    return Answer{0, aggregator.answer(), {}};
}

} // namespace ym::server
