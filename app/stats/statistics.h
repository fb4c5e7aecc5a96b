#pragma once

// Default statistics as the window, the workbook and the report show them: what the
// user asks (StatsQuery), the figures the server aggregated (StatsTable), and the
// table the grid shows: one row per period of the range, empty periods as zeros,
// then the total row.

#include "platform/ado/recordset.h"
#include "platform/rtl/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace ym::app::stats {

enum class Period { Month, Quarter, Year };
enum class Split { None, Market, Kind, Issuer };

// What a chart draws and a split column counts.
enum class Measure {
    Announcements,
    Bonds,
    InterestPayable,
    PrincipalPayable,
    Involved,
    Interest,
    Principal,
    Compensation,
    Withdrawn,
};
inline constexpr int kMeasureCount = 9;

// The measure's caption ("公告数", "应付利息额", …).
QString measureCaption(Measure measure);
bool isAmount(Measure measure);

struct StatsQuery
{
    QString market = QStringLiteral("0"); // a key of 交易市场; "0" every market
    QDate from, to;
    std::optional<int> sfwy = 0; // 是否违约: 0 yes, 1 no, none every record
    Period by = Period::Month;
    Split split = Split::None;
};

// The business method's parameter document for the query.
QString paramsDocument(const StatsQuery &query);
// The periods of the range in order, as labels: "2024-03", "2024Q1", "2024".
QStringList periodLabels(const QDate &from, const QDate &to, Period by);

struct Figures
{
    qint64 announcements = 0;
    qint64 bonds = 0;              // distinct bonds
    std::array<Decimal, 6> sums{}; // the amounts of the measures InterestPayable…
    qint64 withdrawn = 0;

    // The measure's value: counts exact, amounts as their decimal.
    Decimal value(Measure measure) const;
};

struct Group
{
    QString key, name;
};

class StatsTable final
{
public:
    // Reads the server's answer; nullopt (with the reason) for one it cannot read.
    static std::optional<StatsTable> fromAnswer(const ado::RecordSet &answer,
                                                const StatsQuery &query, QString *error);

    const StatsQuery &query() const { return m_query; }
    const QStringList &periods() const { return m_periods; }
    const std::vector<Group> &groups() const { return m_groups; }

    // The figures of a period (an index into periods()) in a group (an index into
    // groups(), or -1 for every group); zeros where nothing was counted.
    Figures figures(int period, int group = -1) const;
    // The figures of a group over the whole range (-1: everything).
    Figures total(int group = -1) const;

private:
    StatsQuery m_query;
    QStringList m_periods;
    std::vector<Group> m_groups;
    std::map<std::pair<int, int>, Figures> m_cells; // (period, group), group -1: all
    std::map<int, Figures> m_totals;                // group, -1: all
};

// Runs the statistics through the host's data service; nullopt with the server's
// reason in *error.
std::optional<StatsTable> fetchStatistics(const StatsQuery &query, QString *error);

// The table as a record set for the grid, the workbook and the report: the period's
// label, the counts, the sums, the withdrawn count and share; with a split, one
// column per group with that group's value of `splitMeasure`. The last row is the
// total ("合计").
ado::RecordSetPtr tableRows(const StatsTable &table, Measure splitMeasure);

// Captions of tableRows' fields, in order.
QStringList tableCaptions(const StatsTable &table, Measure splitMeasure);

// The line under a statistics report's title: its market, range and filters.
QString headLine(const StatsQuery &query, const QString &marketCaption);

} // namespace ym::app::stats
