// The main window on 100,000 announcements: RefreshData to the repainted grid (and,
// beside it, the server's answer and the rowset reading it is held against), one
// character typed into the code box (re-filter and repaint), and the Excel export.
// The naive Qt way beside ours: the rows copied into a QStandardItemModel and
// filtered by a QSortFilterProxyModel in a QTableView. The database is generated once
// beside the binary and reused.

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include "app/servedbackend.h"
#include "host/lib/datetimepicker.h"
#include "host/report/exportexcel.h"
#include "host/report/gridcells.h"
#include "host/server/sample.h"
#include "host/server/server.h"
#include "host/tb/recordsetxml.h"
#include "listframe/baselistframe.h"
#include "mainwindow/frmdovarn.h"
#include "module/ymDovarn.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include "bench/support/benchmain.h"
#include "bench/support/paintcount.h"
#include "bench/support/sampleserver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace ym::server;

constexpr int kAnnouncements = 100'000;
const QDate kToday(2025, 6, 30);
const std::string kParams =
    "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"1900-01-01\" dtpEnd=\"2100-12-31\"/>";

struct Bench
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<Server> server;
    std::unique_ptr<ym::app::ServedBackend> backend; // goes before the server
    std::unique_ptr<ym::mainwindow::TfrmDovarn> window;
    std::string xml;
};

// Made on first use; torn down by main while Qt still runs (widgets destroyed after
// main would outlive Qt's fonts).
std::unique_ptr<Bench> &instance()
{
    static std::unique_ptr<Bench> b;
    return b;
}

Bench &bench()
{
    if (instance())
        return *instance();
    instance() = std::make_unique<Bench>([] {
        Bench b;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "mainwindow_bench";
        static char *argv[] = {name, nullptr};
        b.app = std::make_unique<QApplication>(argc, argv);
        b.server =
            ym::bench::openSampleServer(QStringLiteral("mainwindow-bench-100k.sqlite"),
                                        SampleOptions{20160415, 3000, kAnnouncements, 10, kToday})
                .server;
        b.backend = std::make_unique<ym::app::ServedBackend>(*b.server);
        b.xml = b.server->call("ymDovarn_List", kParams).xml;
        b.window.reset(static_cast<ym::mainwindow::TfrmDovarn *>(Showdovarn(u"", 0, nullptr)));
        b.window->dtpBegin->SetDateTime(*ym::makeDate(1900, 1, 1));
        b.window->dtpEnd->SetDateTime(*ym::makeDate(2100, 12, 31));
        b.window->show();
        QCoreApplication::processEvents();
        std::fprintf(stderr, "rows loaded: %d\n",
                     b.window->CurrentFrame()->dsData->DataSet()->RecordCount());
        return b;
    }());
    return *instance();
}

ym::listframe::TBaseListFrame &frame()
{
    return *bench().window->CurrentFrame();
}

// The grid's viewport paints the frozen columns too.
void repaintGrid()
{
    frame().DBGridEh1->viewport()->repaint();
}

std::vector<QWidget *> gridViewports()
{
    return {frame().DBGridEh1->viewport()};
}

// --- the yardsticks: the server's answer and the rowset reading

void BM_ServerAnswer(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.server->call("ymDovarn_List", kParams));
    state.counters["rows"] = kAnnouncements;
}

void BM_RowsetRead(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlToRecordSet(b.xml));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(b.xml.size()));
}

// --- RefreshData to the repainted grid

void BM_RefreshToRepaint(benchmark::State &state)
{
    bench();
    ym::bench::PaintCounter paints(gridViewports());
    for (auto _ : state) {
        frame().RefreshData();
        repaintGrid();
    }
    paints.report(state);
    state.counters["rows"] = frame().dsData->DataSet()->RecordCount();
}

// The naive way: every cell copied into a QStandardItemModel behind a proxy.
void BM_RefreshToRepaint_NaiveQt(benchmark::State &state)
{
    Bench &b = bench();
    QTableView view;
    view.resize(1044, 400);
    view.show();
    QCoreApplication::processEvents(); // exposed: a repaint paints
    QSortFilterProxyModel proxy;
    view.setModel(&proxy);
    ym::bench::PaintCounter paints({view.viewport()});
    for (auto _ : state) {
        Answer a = b.server->call("ymDovarn_List", kParams);
        ym::ado::RecordSetPtr rs = XmlToRecordSet(a.xml);
        auto model = std::make_unique<QStandardItemModel>(int(rs->recordCount()), rs->fieldCount());
        int r = 0;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++r)
            for (int c = 0; c < rs->fieldCount(); ++c)
                model->setItem(r, c,
                               new QStandardItem(QString::fromStdString(rs->value(c).toString())));
        proxy.setSourceModel(model.get());
        view.viewport()->repaint();
        proxy.setSourceModel(nullptr);
    }
    paints.report(state);
}

// --- one keystroke in the code box: re-filter and repaint; range 0: 1 when the list
// is sorted by default date, newest first, as users keep it

void BM_CodeBoxKeystroke(benchmark::State &state)
{
    Bench &b = bench();
    frame().RefreshData();
    ym::ui::TADODataSet *dataSet = frame().dsData->DataSet();
    if (state.range(0))
        dataSet->setSort(QStringLiteral("D_WYRQ DESC"));
    QLineEdit *box = b.window->cbbCodePos;
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("12")};
    int i = 0;
    ym::bench::PaintCounter paints(gridViewports());
    for (auto _ : state) {
        box->setText(texts[i++ % 2]); // textChanged: ApplyCodeFilter
        repaintGrid();
    }
    paints.report(state);
    state.counters["shown"] = dataSet->RecordCount();
    box->clear();
    dataSet->setSort(QString());
}

void BM_CodeBoxKeystroke_NaiveQt(benchmark::State &state)
{
    Bench &b = bench();
    ym::ado::RecordSetPtr rs = XmlToRecordSet(b.xml);
    QStandardItemModel model(int(rs->recordCount()), 2);
    int r = 0;
    const int code = rs->fieldIndex("VC_ZQDM");
    const int date = rs->fieldIndex("D_WYRQ");
    for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++r) {
        model.setItem(r, 0, new QStandardItem(QString::fromStdString(rs->value(code).toString())));
        model.setItem(r, 1, new QStandardItem(QString::fromStdString(rs->value(date).toString())));
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterKeyColumn(0);
    if (state.range(0))
        proxy.sort(1, Qt::DescendingOrder);
    QTableView view;
    view.resize(1044, 400);
    view.setModel(&proxy);
    view.show();
    QCoreApplication::processEvents(); // exposed: a repaint paints
    const QString texts[] = {QStringLiteral("^1"), QStringLiteral("^12")};
    int i = 0;
    ym::bench::PaintCounter paints({view.viewport()});
    for (auto _ : state) {
        proxy.setFilterRegularExpression(texts[i++ % 2]);
        view.viewport()->repaint();
    }
    paints.report(state);
}

// --- the Excel export of every row

void BM_ExcelExport(benchmark::State &state)
{
    bench();
    frame().RefreshData();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) {
        const ym::report::GridCells cells(*frame().DBGridEh1, true);
        const auto result = ym::report::WriteXlsx(cells, path, QStringLiteral("债券违约公告"),
                                                  QStringLiteral("债券违约公告"), {},
                                                  [](std::size_t, std::size_t) { return true; });
        if (!result.ok)
            state.SkipWithError(result.error.toStdString().c_str());
    }
    state.counters["rows"] = frame().dsData->DataSet()->RecordCount();
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}

} // namespace

BENCHMARK(BM_ServerAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsetRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshToRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshToRepaint_NaiveQt)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CodeBoxKeystroke)->Arg(0)->Arg(1)->ArgName("sorted")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeBoxKeystroke_NaiveQt)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sorted")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExcelExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The benchmarks' own main: the window and the application go before Qt's statics.
int main(int argc, char **argv)
{
    return ym::bench::runBenchmarks(argc, argv, [] { instance().reset(); });
}
