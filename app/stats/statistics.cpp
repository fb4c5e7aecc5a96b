/*
 * Fetches the default statistics from the server and shapes them into a table of periods by
 * groups. fetchStatistics sends the query as a parameter document and hands the answer to
 * StatsTable::fromAnswer, which sorts its rows into cells and totals. tableCaptions and tableRows
 * then lay that table out as columns and must agree on their order. Period labels tie the two
 * sides together: they are computed here from the dates, and the answer's rows are matched to them
 * by text.
 */
#include "app/stats/statistics.h"

#include "host/report/printaction.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "host/tb/xmloperator.h"

#include <QObject>

namespace ym::app::stats {

namespace {

// Indexed by the numeric value of Measure, so the order must follow that enumeration;
// tableCaptions walks it from first to last as well.
constexpr std::array<const char *, kMeasureCount> kMeasureCaptions{
    "公告数",   "债券数",   "应付利息额",   "应付本金额", "涉及金额",
    "利息金额", "本金金额", "额外补偿金额", "撤销数"};
// The answer's names of the summed amounts, in Figures::sums' order.
constexpr std::array<const char *, 6> kSumFields{"EN_YFLXJE", "EN_YFBJJE", "EN_SJJE",
                                                 "EN_LXJE",   "EN_BJJE",   "EN_EWBCJE"};

// The levels of the answer's rows.
enum Level { PeriodInGroup = 0, PeriodTotal = 1, GroupTotal = 2, GrandTotal = 3 };

const char *periodWord(Period by)
{
    return by == Period::Year ? "year" : by == Period::Quarter ? "quarter" : "month";
}

// No split is sent as an empty word.
const char *splitWord(Split split)
{
    switch (split) {
    case Split::Market:
        return "market";
    case Split::Kind:
        return "kind";
    case Split::Issuer:
        return "issuer";
    case Split::None:
        break;
    }
    return "";
}

// These texts are also lookup keys: fromAnswer finds a row's period by comparing the answer's text
// with them, so a changed format here would make it refuse the answer.
QString periodLabel(const QDate &date, Period by)
{
    switch (by) {
    case Period::Year:
        return QString::number(date.year());
    case Period::Quarter:
        // Rounds the month up to its quarter: May gives (5 + 2) / 3 = 2, so 2024-05-20 becomes
        // 2024Q2.
        return QStringLiteral("%1Q%2").arg(date.year()).arg((date.month() + 2) / 3);
    case Period::Month:
        break;
    }
    return date.toString(QStringLiteral("yyyy-MM"));
}

ado::FieldDef field(const char *name, ado::FieldType type)
{
    ado::FieldDef def;
    def.name = name;
    def.type = type;
    // The scale of 4 is the one tableRows rescales to before it stores unscaled values; the two
    // must change together.
    if (type == ado::FieldType::Decimal) {
        def.precision = 19;
        def.scale = 4;
    }
    if (type == ado::FieldType::Text)
        def.maxLength = 20;
    return def;
}

} // namespace

QString measureCaption(Measure measure)
{
    return QString::fromUtf8(kMeasureCaptions[static_cast<std::size_t>(measure)]);
}

// Tells amounts from counts, which decides whether tableRows makes the group columns decimal or
// integer.
bool isAmount(Measure measure)
{
    return measure != Measure::Announcements && measure != Measure::Bonds &&
           measure != Measure::Withdrawn;
}

Decimal Figures::value(Measure measure) const
{
    switch (measure) {
    case Measure::Announcements:
        // Counts are given scale 0, so their unscaled value is the count itself; tableRows relies
        // on this when it fills integer columns.
        return Decimal{announcements, 0};
    case Measure::Bonds:
        return Decimal{bonds, 0};
    case Measure::Withdrawn:
        return Decimal{withdrawn, 0};
    default:
        // The six amounts follow the two leading counts in Measure, so values 2 to 7 map to sums 0
        // to 5. A measure added among them would shift this mapping.
        return sums[static_cast<std::size_t>(measure) - 2];
    }
}

QString paramsDocument(const StatsQuery &query)
{
    const QString date = QStringLiteral("yyyy-MM-dd");
    // An unset Sfwy is sent as an empty text, which keeps "no choice" apart from the value 0.
    return QString::fromStdString(MakeParamDocument(
        "Params", {{"Sclb", query.market.toStdString()},
                   {"dtpBegin", query.from.toString(date).toStdString()},
                   {"dtpEnd", query.to.toString(date).toStdString()},
                   {"Sfwy", query.sfwy ? std::to_string(*query.sfwy) : std::string()},
                   {"By", periodWord(query.by)},
                   {"Split", splitWord(query.split)}}));
}

QStringList periodLabels(const QDate &from, const QDate &to, Period by)
{
    QStringList labels;
    // An invalid or reversed range gives no labels at all.
    if (!from.isValid() || !to.isValid() || from > to)
        return labels;
    // Integer division steps back to the start of the period: for 2024-05-20 by quarter, (5 - 1) /
    // 3 * 3 + 1 = 4, so the walk starts at 2024-04-01.
    const int monthsPerStep = by == Period::Year ? 12 : by == Period::Quarter ? 3 : 1;
    // The first day of the period holding `from`, then one period at a time.
    QDate start(from.year(),
                by == Period::Year ? 1 : (from.month() - 1) / monthsPerStep * monthsPerStep + 1, 1);
    // Starting on the first of a month means that adding months never has to shorten the day. From
    // 2024-05-20 to 2024-10-01 by quarter this yields 2024Q2, 2024Q3 and 2024Q4, the last one
    // because its first day is still in range.
    for (; start <= to; start = start.addMonths(monthsPerStep))
        labels << periodLabel(start, by);
    return labels;
}

std::optional<StatsTable> StatsTable::fromAnswer(const ado::RecordSet &answer,
                                                 const StatsQuery &query, QString *error)
{
    const int level = answer.fieldIndex("L_JB");
    const int period = answer.fieldIndex("VC_ZQ");
    const int key = answer.fieldIndex("VC_FZ");
    const int name = answer.fieldIndex("VC_FZMC");
    const int announcements = answer.fieldIndex("L_GGS");
    const int bonds = answer.fieldIndex("L_ZQS");
    const int withdrawn = answer.fieldIndex("L_CXS");
    std::array<int, 6> sums{};
    for (std::size_t i = 0; i < sums.size(); ++i)
        sums[i] = answer.fieldIndex(kSumFields[i]);
    // A negative index marks a missing field. All are checked before a row is read, so the loops
    // below can use them freely.
    for (const int f : {level, period, key, name, announcements, bonds, withdrawn})
        if (f < 0) {
            *error = QStringLiteral("服务器返回的统计数据缺少字段");
            return std::nullopt;
        }
    for (const int f : sums)
        if (f < 0) {
            *error = QStringLiteral("服务器返回的统计数据缺少字段");
            return std::nullopt;
        }

    StatsTable table;
    table.m_query = query;
    table.m_periods = periodLabels(query.from, query.to, query.by);
    std::map<QString, int> groupIndex;
    // Adds a group when its key is first seen; a repeated key keeps its first index and name.
    auto groupOf = [&](ado::Bookmark row) {
        const QString k = QString::fromUtf8(answer.textAt(row, key));
        auto [it, added] = groupIndex.emplace(k, int(table.m_groups.size()));
        if (added)
            table.m_groups.push_back({k, QString::fromUtf8(answer.textAt(row, name))});
        return it->second;
    };
    // Groups in the order their totals came (the server orders nothing): markets by
    // key, kinds by kind, issuers by name; a bond without an issuer last.
    for (std::size_t i = 0; i < answer.viewSize(); ++i) {
        const ado::Bookmark row = answer.rowAt(i);
        // Only group totals create groups, which leaves the period and grand total rows, having no
        // group of their own, out of the list.
        if (answer.int64At(row, level) == GroupTotal)
            groupOf(row);
    }
    std::sort(table.m_groups.begin(), table.m_groups.end(), [&](const Group &a, const Group &b) {
        // When just one of the two keys is empty, the other comes first.
        if (a.key.isEmpty() != b.key.isEmpty())
            return b.key.isEmpty();
        // Market keys compare as numbers, so 9 comes before 10; as text, "10" would come first.
        if (query.split == Split::Market)
            return a.key.toInt() < b.key.toInt();
        return a.key < b.key;
    });
    // The sort has moved the groups, so the indexes collected before it are stale and are built
    // again.
    groupIndex.clear();
    for (std::size_t g = 0; g < table.m_groups.size(); ++g) {
        groupIndex[table.m_groups[g].key] = int(g);
        if (table.m_groups[g].key.isEmpty())
            table.m_groups[g].name = QStringLiteral("（未登记发行人）");
    }

    std::map<QString, int> periodIndex;
    for (int p = 0; p < table.m_periods.size(); ++p)
        periodIndex[table.m_periods[p]] = p;
    for (std::size_t i = 0; i < answer.viewSize(); ++i) {
        const ado::Bookmark row = answer.rowAt(i);
        Figures figures;
        figures.announcements = answer.int64At(row, announcements);
        figures.bonds = answer.int64At(row, bonds);
        figures.withdrawn = answer.int64At(row, withdrawn);
        for (std::size_t s = 0; s < sums.size(); ++s)
            figures.sums[s] = answer.decimalAt(row, sums[s]);
        const auto rowLevel = answer.int64At(row, level);
        // Rows without a group are filed under -1, the index for all groups together. A row with a
        // group needs a group total with the same key somewhere in the answer, since at() throws
        // for an unknown one.
        const int group = rowLevel == PeriodInGroup || rowLevel == GroupTotal
                              ? groupIndex.at(QString::fromUtf8(answer.textAt(row, key)))
                              : -1;
        // Totals span every period, so they are kept by group alone and their period text is not
        // looked at.
        if (rowLevel == GroupTotal || rowLevel == GrandTotal) {
            table.m_totals[group] = figures;
            continue;
        }
        const auto found = periodIndex.find(QString::fromUtf8(answer.textAt(row, period)));
        // A period outside the computed labels rejects the whole answer, so that no figures are
        // dropped silently.
        if (found == periodIndex.end()) {
            *error = QStringLiteral("服务器返回的统计期间“%1”不在所选日期范围内")
                         .arg(QString::fromUtf8(answer.textAt(row, period)));
            return std::nullopt;
        }
        table.m_cells[{found->second, group}] = figures;
    }
    return table;
}

Figures StatsTable::figures(int period, int group) const
{
    // A pair the answer had no row for reads as zero figures, so quiet periods still get their
    // line in the table.
    const auto found = m_cells.find({period, group});
    return found == m_cells.end() ? Figures{} : found->second;
}

Figures StatsTable::total(int group) const
{
    const auto found = m_totals.find(group);
    return found == m_totals.end() ? Figures{} : found->second;
}

std::optional<StatsTable> fetchStatistics(const StatsQuery &query, QString *error)
{
    ym::Variant result;
    QString reason;
    // A negative result means the call failed; the server's own reason is preferred to the general
    // text.
    if (BussinessMethod(QStringLiteral("ymDovarn_Stats"), paramsDocument(query), result, reason) <
        0) {
        *error = reason.isEmpty() ? QStringLiteral("统计失败") : reason;
        return std::nullopt;
    }
    std::string unreadable;
    const ado::RecordSetPtr answer = XmlToRecordSet(result, &unreadable);
    if (!answer) {
        *error = QStringLiteral("服务器返回的统计数据无法读取：%1")
                     .arg(QString::fromStdString(unreadable));
        return std::nullopt;
    }
    return StatsTable::fromAnswer(*answer, query, error);
}

QStringList tableCaptions(const StatsTable &table, Measure splitMeasure)
{
    // The order is that of tableRows: the period, the nine measures, the withdrawn share, then one
    // column per group.
    QStringList captions{QStringLiteral("统计期间")};
    for (int m = 0; m < kMeasureCount; ++m)
        captions << measureCaption(static_cast<Measure>(m));
    captions << QStringLiteral("撤销占比（%）");
    for (const Group &group : table.groups())
        captions << measureCaption(splitMeasure) + QStringLiteral("：") + group.name;
    return captions;
}

ado::RecordSetPtr tableRows(const StatsTable &table, Measure splitMeasure)
{
    // The column numbers used below follow from this order: 0 the label, 1 and 2 the counts, 3 to
    // 8 the amounts, 9 the withdrawn count, 10 the share, and 11 onward the groups.
    std::vector<ado::FieldDef> fields{field("VC_ZQ", ado::FieldType::Text),
                                      field("L_GGS", ado::FieldType::Int32),
                                      field("L_ZQS", ado::FieldType::Int32)};
    for (const char *sum : kSumFields)
        fields.push_back(field(sum, ado::FieldType::Decimal));
    fields.push_back(field("L_CXS", ado::FieldType::Int32));
    fields.push_back(field("EN_CXZB", ado::FieldType::Float));
    const bool amountSplit = isAmount(splitMeasure);
    // Group columns are named by position, G_1, G_2 and so on, because a group's key may be empty.
    std::vector<std::string> groupFields;
    for (std::size_t g = 0; g < table.groups().size(); ++g)
        groupFields.push_back("G_" + std::to_string(g + 1));
    for (const std::string &name : groupFields)
        fields.push_back(
            field(name.c_str(), amountSplit ? ado::FieldType::Decimal : ado::FieldType::Int32));

    ado::RecordSetBuilder builder(std::move(fields));
    const int groups = int(table.groups().size());
    // Shared by the period lines and the total line; groupFigures gives the figures of a group
    // index for the line being built.
    auto addRow = [&](const QString &label, const Figures &all, auto groupFigures) {
        builder.appendRow();
        builder.setText(0, label.toStdString());
        builder.setInt(1, all.announcements);
        builder.setInt(2, all.bonds);
        // Amounts are brought to the field's scale before the bare integer is stored: 12.5 becomes
        // 125000.
        for (std::size_t s = 0; s < all.sums.size(); ++s)
            builder.setDecimalUnscaled(3 + int(s), all.sums[s].rescaled(4)->unscaled);
        builder.setInt(9, all.withdrawn);
        // Guards the division for a period without announcements. Otherwise 3 withdrawn of 40 give
        // 7.5.
        builder.setDouble(10, all.announcements == 0
                                  ? 0.0
                                  : 100.0 * double(all.withdrawn) / double(all.announcements));
        for (int g = 0; g < groups; ++g) {
            const Decimal v = groupFigures(g).value(splitMeasure);
            if (amountSplit)
                builder.setDecimalUnscaled(11 + g, v.rescaled(4)->unscaled);
            else
                builder.setInt(11 + g, v.unscaled);
        }
    };
    for (int p = 0; p < table.periods().size(); ++p)
        addRow(table.periods()[p], table.figures(p), [&](int g) { return table.figures(p, g); });
    // The closing line takes the totals the server sent; it does not add up the lines above.
    addRow(QStringLiteral("合计"), table.total(), [&](int g) { return table.total(g); });
    return builder.finish();
}

QString headLine(const StatsQuery &query, const QString &marketCaption)
{
    // Mind the sense of the value: 0 prints 是, any other value 否, and an unset one 全部.
    const QString sfwy = !query.sfwy        ? QStringLiteral("全部")
                         : *query.sfwy == 0 ? QStringLiteral("是")
                                            : QStringLiteral("否");
    const QString by = query.by == Period::Year      ? QStringLiteral("年")
                       : query.by == Period::Quarter ? QStringLiteral("季度")
                                                     : QStringLiteral("月");
    // Starts with the same head as the printed list and adds the two choices that only the
    // statistics have.
    return report::ListHeadLine(marketCaption, query.from, query.to) +
           QStringLiteral("  是否违约：%1  统计周期：%2").arg(sfwy, by);
}

} // namespace ym::app::stats
