// The default statistics on 1,000,000 announcements on SQLite, by month and kind of
// default, over every year of the register:
//   BM_Stats_vs_CApi      ymDovarn_Stats as a client calls it (parameter check, the
//                         one grouped pass, the four levels, the answer written as
//                         rowset XML) beside the same statement stepped through
//                         SQLite's C API and its rows folded into the same four levels,
//                         interleaved in one run, medians and their ratio;
//   BM_StatsWindowFirstChart  the window "违约统计" from its creation to its first
//                         painted chart (the chart view's paint events counted).
// The window opens on its default range (the last twelve months, 315,761 counted
// defaults of the million). The database is generated once beside the binary, its
// amounts scaled to a thousandth so that a million of them sum within what an exact
// amount holds.

#include "app/servedbackend.h"
#include "app/stats/statswindow.h"
#include "bench/support/offscreenapp.h"
#include "bench/support/paintcount.h"
#include "bench/support/sampleserver.h"

#include "host/server/connection.h"
#include "host/server/sample.h"

#include <QChartView>
#include <QDate>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using namespace ym::server;

constexpr int kAnnouncements = 1'000'000;
const QDate kToday(2025, 6, 30); // fixed, so a reused database still fits the range
const QDate kFrom(2015, 1, 1);

// The method's statement by month and kind: one pass over the range in the statistics
// index's order, each day, market and progress code giving its counts, sums and bonds.
#define YM_KIND                                                                                    \
    "CASE WHEN VC_WYJD IN ('201', '204', '207') THEN '1' "                                         \
    "WHEN VC_WYJD IN ('202', '205', '208') THEN '2' "                                              \
    "WHEN VC_WYJD IN ('203', '206', '209') THEN '3' WHEN VC_WYJD = '801' THEN '4' ELSE '5' END"
#define YM_SUM(a) ", SUM(CAST(ROUND(" a " * 10000) AS INTEGER))"
const char *const kStatisticsSql =
    "SELECT substr(D_WYRQ, 1, 7), " YM_KIND ", COUNT(*)" YM_SUM("EN_YFLXJE") YM_SUM("EN_YFBJJE")
        YM_SUM("EN_SJJE") YM_SUM("EN_LXJE") YM_SUM("EN_BJJE")
            YM_SUM("EN_EWBCJE") ", COUNT(D_CXWY), json_group_array(VC_ISIN) FROM "
                                "dovarn_announcement WHERE D_WYRQ BETWEEN ? AND ? AND +L_SFWY = 0 "
                                "GROUP BY D_WYRQ, L_SFWY, L_SCLB, VC_WYJD";

struct Bench
{
    ym::bench::SampleServer sample;
    sqlite3 *db = nullptr;
    std::string params;
};

Bench &bench()
{
    ym::bench::offscreenApplication("stats_bench");
    static Bench b = [] {
        Bench b;
        b.sample = ym::bench::openSampleServer(
            QStringLiteral("stats-bench-1m.sqlite"),
            SampleOptions{20160415, 3000, kAnnouncements, 10, kToday}, [](Connection &c) {
                c.run("UPDATE dovarn_announcement SET EN_YFBXJE = ROUND(EN_YFBXJE / 1000, 4), "
                      "EN_YFLXJE = ROUND(EN_YFLXJE / 1000, 4), EN_YFBJJE = ROUND(EN_YFBJJE / "
                      "1000, 4), EN_SJJE = ROUND(EN_SJJE / 1000, 4), EN_LXJE = ROUND(EN_LXJE / "
                      "1000, 4), EN_BJJE = ROUND(EN_BJJE / 1000, 4), EN_EWBCJE = "
                      "ROUND(EN_EWBCJE / 1000, 4)");
            });
        sqlite3_open_v2(b.sample.config.sqlitePath.toUtf8().constData(), &b.db,
                        SQLITE_OPEN_READONLY, nullptr);
        b.params = "<Params Sclb=\"0\" dtpBegin=\"" + kFrom.toString(Qt::ISODate).toStdString() +
                   "\" dtpEnd=\"" + kToday.toString(Qt::ISODate).toStdString() +
                   "\" Sfwy=\"0\" By=\"month\" Split=\"kind\"/>";
        return b;
    }();
    return b;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The yardstick: the same statement stepped with the C API, every value read, each
// row's figures added into its month and kind, its month, its kind and the whole, and
// each listed bond counted once in each of them (bonds, months and kinds numbered as
// first seen, the sets holding numbers).
std::size_t cApiStatistics(sqlite3 *db)
{
    const std::string from = kFrom.toString(Qt::ISODate).toStdString();
    const std::string to = kToday.toString(Qt::ISODate).toStdString();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, kStatisticsSql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, from.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, to.c_str(), -1, SQLITE_STATIC);
    auto text = [](sqlite3_stmt *s, int i) {
        return std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                std::size_t(sqlite3_column_bytes(s, i)));
    };
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view t) const
        {
            return std::hash<std::string_view>{}(t);
        }
    };
    using Numbers = std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>>;
    auto number = [](Numbers &numbers, std::string_view t) {
        const auto found = numbers.find(t);
        return found != numbers.end()
                   ? found->second
                   : numbers.emplace(std::string(t), std::uint32_t(numbers.size())).first->second;
    };
    constexpr std::uint32_t kEvery = UINT32_MAX;
    Numbers months, kinds, bonds;
    std::unordered_map<std::uint64_t, std::array<std::int64_t, 9>> figures; // + the bonds
    std::unordered_set<std::uint64_t> seen[4];
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::uint32_t month = number(months, text(statement, 0));
        const std::uint32_t kind = number(kinds, text(statement, 1));
        const std::uint64_t places[4] = {std::uint64_t(month) << 32 | kind,
                                         std::uint64_t(month) << 32 | kEvery,
                                         std::uint64_t(kEvery) << 32 | kind, ~std::uint64_t(0)};
        // The count, the six sums and the withdrawn count.
        std::int64_t row[8];
        for (int i = 0; i < 8; ++i)
            row[i] = sqlite3_column_int64(statement, 2 + i);
        std::array<std::int64_t, 9> *targets[4];
        for (int p = 0; p < 4; ++p) {
            targets[p] = &figures[places[p]];
            for (int i = 0; i < 8; ++i)
                (*targets[p])[std::size_t(i)] += row[i];
        }
        const std::string_view list = text(statement, 10);
        for (std::size_t b = list.find('"'); b != std::string_view::npos;) {
            std::size_t e = b + 1;
            while (e < list.size() && list[e] != '"')
                e += list[e] == '\\' ? 2 : 1;
            const std::uint64_t bond = number(bonds, list.substr(b + 1, e - b - 1));
            // Month and kind within 24 bits each here, a bond within 16.
            const std::uint64_t keys[4] = {
                std::uint64_t(month) << 40 | std::uint64_t(kind) << 16 | bond,
                std::uint64_t(month) << 16 | bond, std::uint64_t(kind) << 16 | bond, bond};
            for (int p = 0; p < 4; ++p)
                if (seen[p].insert(keys[p]).second)
                    ++(*targets[p])[8];
            b = list.find('"', e + 1);
        }
    }
    sqlite3_finalize(statement);
    // Nothing counted when the bonds did not fit their 16 bits, or no bond was listed.
    return bonds.size() <= 1u << 16 && !bonds.empty() ? figures.size() : 0;
}

void BM_Stats_vs_CApi(benchmark::State &state)
{
    Bench &b = bench();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, yardstick;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const Answer answer = b.sample.server->call("ymDovarn_Stats", b.params);
        const auto t1 = Clock::now();
        const std::size_t places = cApiStatistics(b.db);
        const auto t2 = Clock::now();
        if (answer.status < 0 || places == 0) {
            state.SkipWithError(answer.error.empty() ? "no rows" : answer.error.c_str());
            return;
        }
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        yardstick.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(ours.back() / 1000.0);
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["yardstick_ms"] = median(yardstick);
    state.counters["ratio"] = median(yardstick) > 0 ? median(ours) / median(yardstick) : 0;
}

void BM_StatsWindowFirstChart(benchmark::State &state)
{
    Bench &b = bench();
    const ym::app::ServedBackend backend(*b.sample.server);
    for (auto _ : state) {
        ym::app::stats::StatsWindow window;
        ym::app::stats::StatsQuery query;
        // The window's own default: the twelve months up to the register's last day.
        query.from = QDate(kToday.year() - 1, kToday.month() + 1, 1);
        query.to = kToday;
        query.split = ym::app::stats::Split::Kind;
        window.setQuery(query);
        ym::bench::PaintCounter paints({window.chartView()->viewport()});
        window.show();
        if (!window.reload()) {
            state.SkipWithError("the statistics did not load");
            return;
        }
        while (paints.paints() == 0)
            QCoreApplication::processEvents();
        state.PauseTiming();
        paints.report(state);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Stats_vs_CApi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_StatsWindowFirstChart)->Unit(benchmark::kMillisecond)->Iterations(5);
