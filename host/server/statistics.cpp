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
#include <set>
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

// Each amount summed exactly in ten-thousandths, as a whole number: SQLite keeps
// amounts as doubles (each exact to its four places, but not a floating sum of many),
// PostgreSQL as numeric. A sum beyond a 64-bit count of ten-thousandths is refused by
// the engine (SQLite's integer overflow, PostgreSQL's bigint range).
QString sumColumns(Dialect dialect)
{
    QString columns;
    for (const char *amount : kSummed) {
        const QString a = QStringLiteral("a.") + QLatin1String(amount);
        columns += dialect == Dialect::PostgreSQL
                       ? QStringLiteral(", CAST(SUM(%1) * 10000 AS BIGINT)").arg(a)
                       : QStringLiteral(", SUM(CAST(ROUND(%1 * 10000) AS INTEGER))").arg(a);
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

struct Figures
{
    std::int64_t announcements = 0, bonds = 0, withdrawn = 0;
    std::array<std::int64_t, kSummed.size()> sums{}; // ten-thousandths

    // Adds another group's additive figures (distinct bonds are not: each level
    // counts its own).
    void add(const Figures &other)
    {
        bool overflow = __builtin_add_overflow(announcements, other.announcements, &announcements);
        overflow |= __builtin_add_overflow(withdrawn, other.withdrawn, &withdrawn);
        for (std::size_t i = 0; i < sums.size(); ++i)
            overflow |= __builtin_add_overflow(sums[i], other.sums[i], &sums[i]);
        if (overflow)
            fail(Status::DatabaseError, "金额合计超出可精确表示的范围，请缩小统计范围");
    }
};

// Aggregates in one pass of the engine over the range at the finest level asked
// (period and group); the coarser levels add those figures up, and only their
// distinct bonds need the engine again, in light statements of their own.
class Aggregator
{
public:
    Aggregator(Session &session, const Filters &filters, QString period, QString group)
        : m_session(session)
        , m_filters(filters)
        , m_period(std::move(period))
        , m_group(std::move(group))
    {}

    void run(bool split, const std::function<std::string(const std::string &)> &groupName)
    {
        const QString group = split ? m_group : QStringLiteral("''");
        const Level finest = split ? PeriodInGroup : PeriodTotal;
        QSqlQuery query =
            select(QStringLiteral("SELECT %1, %2, COUNT(*)%3, COUNT(a.D_CXWY)")
                       .arg(m_period, group, sumColumns(m_session.connection.dialect())),
                   QStringLiteral(" GROUP BY 1, 2"));
        while (query.next()) {
            Figures f;
            f.announcements = query.value(2).toLongLong();
            for (std::size_t i = 0; i < kSummed.size(); ++i)
                f.sums[i] = query.value(3 + int(i)).toLongLong();
            f.withdrawn = query.value(3 + int(kSummed.size())).toLongLong();
            m_levels[finest][{query.value(0).toString().toStdString(),
                              query.value(1).toString().toStdString()}] = f;
        }
        finish(query);
        if (split) {
            addUp(PeriodTotal, [](const Key &k) { return Key{k.first, {}}; });
            addUp(GroupTotal, [](const Key &k) { return Key{{}, k.second}; });
        }
        addUp(
            GrandTotal, [](const Key &) { return Key{}; }, PeriodTotal);
        countBonds(split, group);
        m_names = groupName;
    }

    std::string answer()
    {
        ado::RecordSetBuilder builder(answerFields());
        for (const auto &[level, rows] : m_levels)
            for (const auto &[key, f] : rows) {
                builder.appendRow();
                builder.setInt(0, level);
                builder.setText(1, key.first);
                builder.setText(2, key.second);
                builder.setText(3, m_names ? m_names(key.second) : key.second);
                builder.setInt(4, f.announcements);
                builder.setInt(5, f.bonds);
                for (std::size_t i = 0; i < kSummed.size(); ++i)
                    builder.setDecimalUnscaled(6 + int(i), f.sums[i]);
                builder.setInt(12, f.withdrawn);
            }
        return ado::writeRowsetXml(*builder.finish());
    }

private:
    using Key = std::pair<std::string, std::string>; // period, group

    QSqlQuery select(const QString &columns, const QString &grouping)
    {
        QSqlQuery query =
            m_session.connection.prepare(columns + QStringLiteral(" FROM dovarn_announcement a") +
                                         whereClause(m_filters) + grouping);
        query.setForwardOnly(true);
        bindFilters(query, m_filters);
        exec(query);
        return query;
    }

    static void finish(QSqlQuery &query)
    {
        if (query.lastError().isValid())
            databaseFailure(query.lastError());
    }

    // A coarser level's additive figures from the finer one's (the finest by default).
    void addUp(Level level, Key (*coarser)(const Key &), Level from = PeriodInGroup)
    {
        for (const auto &[key, f] : m_levels[from])
            m_levels[level][coarser(key)].add(f);
    }

    // The distinct bonds of every level from one pass over the range: the engine
    // answers each bond once per period and group, and the coarser levels count the
    // bonds of their periods or groups once.
    void countBonds(bool split, const QString &group)
    {
        QSqlQuery query =
            select(QStringLiteral("SELECT DISTINCT %1, %2, a.VC_ISIN").arg(m_period, group), {});
        std::set<Key> inPeriod, inGroup;
        std::set<std::string> anywhere;
        while (query.next()) {
            const std::string period = query.value(0).toString().toStdString();
            const std::string groupKey = query.value(1).toString().toStdString();
            const std::string bond = query.value(2).toString().toStdString();
            if (split) {
                ++m_levels[PeriodInGroup][{period, groupKey}].bonds;
                if (inGroup.emplace(groupKey, bond).second)
                    ++m_levels[GroupTotal][{{}, groupKey}].bonds;
            }
            if (inPeriod.emplace(period, bond).second)
                ++m_levels[PeriodTotal][{period, {}}].bonds;
            if (anywhere.insert(bond).second)
                ++m_levels[GrandTotal][{}].bonds;
        }
        finish(query);
    }

    Session &m_session;
    const Filters &m_filters;
    QString m_period, m_group;
    std::map<Level, std::map<Key, Figures>> m_levels;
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

    Aggregator aggregator(session, filters, periodExpression(session.connection.dialect(), by),
                          groupExpression(split));
    std::function<std::string(const std::string &)> names;
    if (split == "market")
        names = marketNames(session);
    else if (split == "kind")
        names = [](const std::string &key) {
            const int kind = key.empty() ? 0 : key[0] - '0';
            return kind >= 1 && kind <= 5 ? std::string(kKindNames[kind - 1]) : key;
        };
    aggregator.run(!split.empty(), names);
    return Answer{0, aggregator.answer(), {}};
}

} // namespace ym::server
