// The default statistics on 1,000,000 announcements on SQLite, by month and kind of
// default, over every year of the register:
//   BM_Stats_vs_CApi      ymDovarn_Stats as a client calls it (parameter check, the
//                         four GROUP BY levels, the answer written as rowset XML)
//                         beside the same four statements stepped through SQLite's C
//                         API, interleaved in one run, medians and their ratio;
//   BM_StatsWindowFirstChart  the window "违约统计" from its creation to its first
//                         painted chart (the chart view's paint events counted).
// The window opens on its default range (the last twelve months, about 100,000 of
// the million). The database is generated once beside the binary, its amounts scaled to a
// thousandth so that a million of them sum within what an exact amount holds.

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
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ym::server;

constexpr int kAnnouncements = 1'000'000;
const QDate kToday(2025, 6, 30); // fixed, so a reused database still fits the range
const QDate kFrom(2015, 1, 1);

// The method's statements by month and kind: the counts and sums per month and kind
// in one pass, then each bond once per month and kind, from which the distinct bonds
// of every level are counted.
#define YM_KIND                                                                                    \
    "CASE WHEN VC_WYJD IN ('201', '204', '207') THEN '1' "                                         \
    "WHEN VC_WYJD IN ('202', '205', '208') THEN '2' "                                              \
    "WHEN VC_WYJD IN ('203', '206', '209') THEN '3' WHEN VC_WYJD = '801' THEN '4' ELSE '5' END"
#define YM_SUM(a) ", SUM(CAST(ROUND(" a " * 10000) AS INTEGER))"
#define YM_RANGE " FROM dovarn_announcement WHERE D_WYRQ BETWEEN ? AND ? AND L_SFWY = 0"
const char *const kFiguresSql =
    "SELECT substr(D_WYRQ, 1, 7), " YM_KIND ", COUNT(*)" YM_SUM("EN_YFLXJE") YM_SUM("EN_YFBJJE")
        YM_SUM("EN_SJJE") YM_SUM("EN_LXJE") YM_SUM("EN_BJJE")
            YM_SUM("EN_EWBCJE") ", COUNT(D_CXWY)" YM_RANGE " GROUP BY 1, 2";
const char *const kBondsSql = "SELECT DISTINCT substr(D_WYRQ, 1, 7), " YM_KIND ", VC_ISIN" YM_RANGE;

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

// The yardstick: the same two statements stepped with the C API, every value read,
// and the distinct bonds per month, per kind and over the range counted alike.
std::size_t cApiStatistics(sqlite3 *db)
{
    const std::string from = kFrom.toString(Qt::ISODate).toStdString();
    const std::string to = kToday.toString(Qt::ISODate).toStdString();
    auto step = [&](const char *sql, const auto &row) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, from.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, to.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
    };
    auto text = [](sqlite3_stmt *s, int i) {
        return std::string(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                           std::size_t(sqlite3_column_bytes(s, i)));
    };
    std::size_t values = 0;
    step(kFiguresSql, [&](sqlite3_stmt *s) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            benchmark::DoNotOptimize(sqlite3_column_int64(s, i));
            ++values;
        }
    });
    std::set<std::pair<std::string, std::string>> inMonth, inKind;
    std::set<std::string> anywhere;
    step(kBondsSql, [&](sqlite3_stmt *s) {
        const std::string bond = text(s, 2);
        inMonth.emplace(text(s, 0), bond);
        inKind.emplace(text(s, 1), bond);
        anywhere.insert(bond);
        ++values;
    });
    return values + inMonth.size() + inKind.size() + anywhere.size();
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
        const std::size_t values = cApiStatistics(b.db);
        const auto t2 = Clock::now();
        if (answer.status < 0 || values == 0) {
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
