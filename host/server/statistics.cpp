// Default statistics: counts and exact sums of the announcements of a market and a
// range of default dates, grouped by period and optionally by market, kind of default
// or issuer. The engine aggregates (GROUP BY over the statistics index, in its order),
// so a million announcements never travel to the client.

#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/rows.h"

#include "platform/ado/rowsetxml.h"
#include "platform/rtl/datetime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// The issuer as the bond master names it; empty for a bond without one. The master
// is joined once, grouped by bond: looked up for every announcement, it would be read
// through for each of them (nothing indexes it by code and market).
constexpr const char *kIssuerKey = "COALESCE(s.fxr, '')";
constexpr const char *kIssuerJoin =
    " LEFT JOIN (SELECT vc_isin, l_sclb, MIN(vc_fxr) AS fxr FROM securities "
    "GROUP BY vc_isin, l_sclb) s ON s.vc_isin = a.VC_ISIN AND s.l_sclb = a.L_SCLB";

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

// The filters on the columns the statistics index holds after the default date are
// written as expressions (+column): SQLite then reads the range from that index in its
// order and filters as it goes. As plain equalities its planner would take the market
// for the index of the market's list (looking every row up in the table) and 是否违约
// for a constant of the grouping, and sort the rows again in a temporary b-tree.
QString whereClause(const Filters &filters)
{
    QString where = QStringLiteral(" WHERE a.D_WYRQ BETWEEN ? AND ?");
    if (filters.sclb != 0)
        where += QStringLiteral(" AND +a.L_SCLB = ?");
    if (filters.sfwy)
        where += QStringLiteral(" AND +a.L_SFWY = ?");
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

// What the engine groups by: the leading columns of the statistics index that the
// period and the group are made from, so that SQLite aggregates the range as it reads
// it in the index's order (the period and the group follow from each row's columns,
// and C++ adds up the rows of one period and group). The issuer is no column of the
// index: grouped by period and issuer, the engine sorts.
QString groupingColumns(const std::string &split)
{
    if (split.empty())
        return QStringLiteral("a.D_WYRQ");
    if (split == "market")
        return QStringLiteral("a.D_WYRQ, a.L_SFWY, a.L_SCLB");
    if (split == "kind")
        return QStringLiteral("a.D_WYRQ, a.L_SFWY, a.L_SCLB, a.VC_WYJD");
    return QStringLiteral("1, 2");
}

// The bonds of a group as a JSON array of their codes: the engine writes any code,
// however odd its characters, as one string of the array.
QString bondList(Dialect dialect)
{
    return dialect == Dialect::PostgreSQL ? QStringLiteral("json_agg(a.VC_ISIN)")
                                          : QStringLiteral("json_group_array(a.VC_ISIN)");
}

// Calls `each` with every string of a JSON array of strings as it is written, escapes
// kept: the engine writes equal codes alike and different codes differently, so the
// written form tells the bonds apart as well as the decoded one.
template<typename Each> void forEachJsonString(std::string_view array, const Each &each)
{
    for (std::size_t begin = array.find('"'); begin != std::string_view::npos;) {
        std::size_t end = begin + 1;
        while (end < array.size() && array[end] != '"')
            end += array[end] == '\\' ? 2 : 1;
        if (end >= array.size())
            fail(Status::DatabaseError, "数据库答出的债券列表无法读取");
        each(array.substr(begin + 1, end - begin - 1));
        begin = array.find('"', end + 1);
    }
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

// Texts numbered in the order first seen, so that the bonds of every level are
// counted in sets of numbers rather than of texts.
class Numbering
{
public:
    std::uint32_t number(std::string_view text)
    {
        const auto found = m_numbers.find(text);
        if (found != m_numbers.end())
            return found->second;
        const auto added = m_numbers.emplace(std::string(text), std::uint32_t(m_texts.size()));
        m_texts.push_back(&added.first->first);
        return added.first->second;
    }
    const std::string &text(std::uint32_t number) const { return *m_texts[number]; }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> m_numbers;
    std::vector<const std::string *> m_texts; // the map's keys, which stay where they are
};

// Aggregates in one pass of the engine over the range (groupingColumns): each row
// brings the counts and sums of its announcements and their bonds, which C++ adds up
// into the four levels and counts once per level.
class Aggregator
{
public:
    Aggregator(Session &session, const Filters &filters)
        : m_session(session)
        , m_filters(filters)
    {}

    void run(const std::string &by, const std::string &split,
             const std::function<std::string(const std::string &)> &groupName)
    {
        const Dialect dialect = m_session.connection.dialect();
        QSqlQuery query = m_session.connection.prepare(
            QStringLiteral("SELECT %1, %2, COUNT(*)%3, COUNT(a.D_CXWY), %4 "
                           "FROM dovarn_announcement a%5")
                .arg(periodExpression(dialect, by), groupExpression(split), sumColumns(dialect),
                     bondList(dialect),
                     split == "issuer" ? QLatin1String(kIssuerJoin) : QLatin1String()) +
            whereClause(m_filters) + QStringLiteral(" GROUP BY ") + groupingColumns(split));
        query.setForwardOnly(true);
        bindFilters(query, m_filters);
        exec(query);
        constexpr int kBonds = 4 + int(kSummed.size());
        std::string bonds;
        while (query.next()) {
            const std::uint32_t period = m_periods.number(query.value(0).toString().toStdString());
            const std::uint32_t group =
                split.empty() ? kEvery : m_groups.number(query.value(1).toString().toStdString());
            Figures f;
            f.announcements = query.value(2).toLongLong();
            for (std::size_t i = 0; i < kSummed.size(); ++i)
                f.sums[i] = query.value(3 + int(i)).toLongLong();
            f.withdrawn = query.value(kBonds - 1).toLongLong();
            bonds = query.value(kBonds).toString().toStdString();
            if (split.empty())
                add(f, bonds, std::array<Place, 2>{{{period, kEvery}, {kEvery, kEvery}}});
            else
                add(f, bonds,
                    std::array<Place, 4>{
                        {{period, group}, {period, kEvery}, {kEvery, group}, {kEvery, kEvery}}});
        }
        if (query.lastError().isValid())
            databaseFailure(query.lastError());
        m_names = groupName;
    }

    std::string answer() const
    {
        // In the answer's order: by level, then by period and group.
        std::map<std::tuple<Level, std::string, std::string>, const Figures *> ordered;
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            const auto [period, group] = m_places[i];
            const Level level = period == kEvery ? (group == kEvery ? GrandTotal : GroupTotal)
                                                 : (group == kEvery ? PeriodTotal : PeriodInGroup);
            ordered.emplace(std::tuple(level, period == kEvery ? "" : m_periods.text(period),
                                       group == kEvery ? "" : m_groups.text(group)),
                            &m_figures[i]);
        }
        ado::RecordSetBuilder builder(answerFields());
        for (const auto &[key, f] : ordered) {
            const auto &[level, period, group] = key;
            builder.appendRow();
            builder.setInt(0, level);
            builder.setText(1, period);
            builder.setText(2, group);
            builder.setText(3, m_names ? m_names(group) : group);
            builder.setInt(4, f->announcements);
            builder.setInt(5, f->bonds);
            for (std::size_t i = 0; i < kSummed.size(); ++i)
                builder.setDecimalUnscaled(6 + int(i), f->sums[i]);
            builder.setInt(12, f->withdrawn);
        }
        return ado::writeRowsetXml(*builder.finish());
    }

private:
    // A period and a group by their numbers, kEvery standing for all of them.
    static constexpr std::uint32_t kEvery = UINT32_MAX;
    using Place = std::pair<std::uint32_t, std::uint32_t>;

    // Adds one row's figures to each of its places, and counts each of its bonds in a
    // place the first time the place sees it.
    template<std::size_t count>
    void add(const Figures &f, std::string_view bonds, const std::array<Place, count> &places)
    {
        std::array<std::uint32_t, count> numbers;
        for (std::size_t i = 0; i < count; ++i) {
            const auto [found, added] =
                m_placeNumbers.try_emplace(std::uint64_t(places[i].first) << 32 | places[i].second,
                                           std::uint32_t(m_places.size()));
            if (added) {
                m_places.push_back(places[i]);
                m_figures.emplace_back();
            }
            numbers[i] = found->second;
            m_figures[numbers[i]].add(f);
        }
        forEachJsonString(bonds, [&](std::string_view code) {
            const std::uint32_t bond = m_bonds.number(code);
            for (const std::uint32_t place : numbers)
                if (m_seen.insert(std::uint64_t(place) << 32 | bond).second)
                    ++m_figures[place].bonds;
        });
    }

    Session &m_session;
    const Filters &m_filters;
    Numbering m_periods, m_groups, m_bonds;
    // The places in the order first seen, numbered by their period and group, and
    // their figures.
    std::unordered_map<std::uint64_t, std::uint32_t> m_placeNumbers;
    std::vector<Place> m_places;
    std::vector<Figures> m_figures;
    std::unordered_set<std::uint64_t> m_seen; // place number and bond number: counted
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

    Aggregator aggregator(session, filters);
    std::function<std::string(const std::string &)> names;
    if (split == "market")
        names = marketNames(session);
    else if (split == "kind")
        names = [](const std::string &key) {
            const int kind = key.empty() ? 0 : key[0] - '0';
            return kind >= 1 && kind <= 5 ? std::string(kKindNames[kind - 1]) : key;
        };
    aggregator.run(by, split, names);
    return Answer{0, aggregator.answer(), {}};
}

} // namespace ym::server
