// The print preview of the announcement list with 100,000 rows: from 打印 to the
// preview's first page painted on the screen, the way the list host window's list
// prints with the window's print action. Counters: the preview's pages, the page
// images it holds, and how much the process grew while the preview was open (the
// pages in view, not the rows). The list is loaded once, outside the timing.

#include "bench/report/reportsample.h"
#include "bench/support/benchmain.h"
#include "bench/support/offscreenapp.h"
#include "bench/support/sampleserver.h"

#include "app/listhostwindow.h"
#include "host/lib/datetimepicker.h"
#include "host/report/printaction.h"
#include "host/report/printpreview.h"
#include "host/report/reportui.h"
#include "module/ymDovarn.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <unistd.h>

namespace {

struct Bench
{
    ym::bench::ServedSample served;
    std::unique_ptr<ym::app::ListHostWindow> window;
};

std::unique_ptr<Bench> g_bench;

Bench &bench()
{
    if (g_bench)
        return *g_bench;
    ym::bench::offscreenApplication("printpreview_bench");
    g_bench = std::make_unique<Bench>();
    Bench &b = *g_bench;
    b.served = ym::bench::serveSample(ym::bench::openReportSample());
    b.window = std::make_unique<ym::app::ListHostWindow>(&SHOW_Showdovarn_List);
    b.window->resize(1200, 700);
    // Every date (setting them from code reloads nothing).
    b.window->begin()->SetDateTime(QDateTime(QDate(1900, 1, 1), QTime()));
    b.window->end()->SetDateTime(QDateTime(QDate(2100, 12, 31), QTime()));
    b.window->show();
    if (!QTest::qWaitForWindowExposed(b.window.get()))
        qFatal("the list window was never exposed");
    b.window->refresh();
    return b;
}

// The process's resident memory now, in megabytes.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_PrintPreview100k_FirstPage(benchmark::State &state)
{
    Bench &b = bench();
    int pages = 0;
    std::size_t kept = 0;
    double growth = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        std::chrono::steady_clock::time_point shown;
        ym::report::ScopedReportPresenter presenter(
            {{}, {}, [&](QDialog &dialog) {
                 auto *preview = qobject_cast<ym::report::ReportPreviewDialog *>(&dialog);
                 if (!preview)
                     return 0;
                 dialog.show();
                 if (!QTest::qWaitForWindowExposed(&dialog))
                     return 0;
                 preview->pageView()->viewport()->repaint(); // the first page, painted
                 shown = std::chrono::steady_clock::now();
                 pages = preview->pageCount();
                 kept = preview->renderedPages();
                 growth = std::max(growth, residentMegabytes() - before);
                 return 0;
             }});
        ym::report::TRepPrintAction print(b.window.get());
        print.setSource(b.window->frame());
        print.setTitle(QStringLiteral("债券违约公告"));
        print.setPreview(true);
        const auto start = std::chrono::steady_clock::now();
        print.Execute();
        if (pages == 0 || kept == 0) {
            state.SkipWithError("the preview showed no page");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
    state.counters["pages"] = pages;
    state.counters["page_images"] = double(kept);
    state.counters["growth_MB"] = growth;
}

} // namespace

BENCHMARK(BM_PrintPreview100k_FirstPage)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char **argv)
{
    return ym::bench::runBenchmarks(argc, argv, [] { g_bench.reset(); });
}
