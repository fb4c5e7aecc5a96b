// "dovarn-host list" on 1,000,000 announcements: from a new list window to its first
// painted grid holding every row (the server's list, the rowset reading, the data set
// and the grid), beside a QSqlQueryModel that fetches all rows of the same query into
// a QTableView that paints; interleaved in one run, medians and their ratio. Both
// sides count their viewport's paint events and fail without one. The database is
// the one server_bench generates beside the binaries (made here when missing).

#include "bench/support/benchmain.h"
#include "bench/support/offscreenapp.h"
#include "bench/support/paintcount.h"
#include "bench/support/sampleserver.h"

#include "app/listhostwindow.h"
#include "host/lib/datetimepicker.h"
#include "module/ymDovarn.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace ym::server;

constexpr int kAnnouncements = 1'000'000;
const QDate kToday(2025, 6, 30); // as server_bench generates it

const char *const kListSql =
    "SELECT VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, "
    "EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, "
    "VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR, L_BBH "
    "FROM dovarn_announcement WHERE D_WYRQ BETWEEN '1900-01-01' AND '2100-12-31' "
    "ORDER BY D_WYRQ DESC, VC_ISIN, L_SCLB, L_CLBZ";

// Made on first use; main() takes it down before the program's static objects go.
std::unique_ptr<ym::bench::ServedSample> g_bench;

ym::bench::ServedSample &bench()
{
    if (g_bench)
        return *g_bench;
    ym::bench::offscreenApplication("listhost_bench");
    g_bench = std::make_unique<ym::bench::ServedSample>(ym::bench::serveSample(
        ym::bench::openSampleServer(QStringLiteral("server-bench-1m.sqlite"),
                                    SampleOptions{20160415, 3000, kAnnouncements, 10, kToday})));
    return *g_bench;
}

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Ours: a new list window, every row loaded, the grid painted. Answers the rows shown
// and the viewport's paint events.
std::pair<int, int> listWindow()
{
    ym::app::ListHostWindow window(&SHOW_Showdovarn_List);
    window.resize(1200, 700);
    // Every date (setting them from code reloads nothing).
    window.begin()->SetDateTime(QDateTime(QDate(1900, 1, 1), QTime()));
    window.end()->SetDateTime(QDateTime(QDate(2100, 12, 31), QTime()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) // a window not yet exposed paints nothing
        return {0, 0};
    window.refresh();
    auto *grid = window.frame()->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    if (grid == nullptr)
        return {0, 0};
    const ym::bench::PaintCounter paints({grid->viewport()});
    grid->viewport()->repaint();
    return {grid->model()->rowCount(), paints.paints()};
}

// The yardstick: QSqlQueryModel with every row fetched, in a view that paints.
std::pair<int, int> queryModel(const QString &path)
{
    const QString name = QStringLiteral("listhost-bench");
    int rows = 0, painted = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQueryModel model;
        model.setQuery(QSqlQuery(QString::fromLatin1(kListSql), db));
        while (model.canFetchMore())
            model.fetchMore();
        QTableView view;
        view.resize(1200, 700);
        view.setModel(&model);
        view.show();
        const ym::bench::PaintCounter paints({view.viewport()});
        if (QTest::qWaitForWindowExposed(&view))
            view.viewport()->repaint();
        rows = model.rowCount();
        painted = paints.paints();
    }
    QSqlDatabase::removeDatabase(name);
    return {rows, painted};
}

void BM_ListWindowFirstPaint_vs_QSqlQueryModel(benchmark::State &state)
{
    const ym::bench::ServedSample &b = bench();
    std::vector<double> ours, yardstick;
    std::pair<int, int> a, y;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        a = listWindow();
        const auto t1 = Clock::now();
        y = queryModel(b.sample.config.sqlitePath);
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double>(t1 - t0).count());
        yardstick.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(ours.back());
        if (a.second == 0 || y.second == 0) {
            state.SkipWithError(a.second == 0 ? "the list's grid was not painted"
                                              : "the QTableView was not painted");
            return;
        }
    }
    state.counters["ours_s"] = median(ours);
    state.counters["yardstick_s"] = median(yardstick);
    state.counters["ratio"] = median(ours) / median(yardstick);
    state.counters["rows"] = a.first;
    state.counters["rows_yardstick"] = y.first;
}

} // namespace

BENCHMARK(BM_ListWindowFirstPaint_vs_QSqlQueryModel)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(5);

int main(int argc, char **argv)
{
    return ym::bench::runBenchmarks(argc, argv, [] { g_bench.reset(); });
}
