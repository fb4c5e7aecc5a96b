// The data grid with 1,000 to 1,000,000 rows: open, scroll one page, repaint the
// viewport, sort 100,000 rows and repaint, each beside the same job at the same size
// done the naive Qt way (QStandardItemModel + QSortFilterProxyModel + QTableView);
// ours alone at 1,000,000 rows, where the naive way needs gigabytes. Runs on the
// offscreen platform; repaint() paints the viewport synchronously into the backing
// store, and every case counts the paint events it caused.

#include "bench/support/gridrows.h"
#include "bench/support/offscreenapp.h"
#include "bench/support/paintcount.h"
#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <QApplication>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ym;
using namespace ym::ui;

QApplication &app()
{
    return bench::offscreenApplication("ui_bench");
}

constexpr int kColumns = 10;

const ado::RecordSetPtr &rowsOf(int rows)
{
    return bench::sharedGridRows(rows, 10000000000ULL);
}

// Widgets need the application first: the first base of every grid below.
struct AppFirst
{
    AppFirst() { app(); }
};

// A grid sized for 40 data rows, set up as the list frame sets it up.
struct OurGrid : AppFirst
{
    TADODataSet ds;
    TDataSource source;
    TDBGridEh grid;

    OurGrid()
    {
        app();
        source.setDataSet(&ds);
        grid.setDataSource(&source);
        grid.setOptionsEh(grid.OptionsEh() | dghRowHighlight);
        const char *names[kColumns] = {"VC_ISIN",   "VC_ZQDM",   "VC_ZQJC", "L_SCLB", "D_WYRQ",
                                       "EN_YFBXJE", "EN_YFLXJE", "EN_SJJE", "L_SFWY", "VC_BZ"};
        for (const char *name : names) {
            TColumnEh *column = grid.AddColumn(name);
            column->setWidth(100);
            column->setTitleCaption(name);
        }
        grid.Column(3)->setKeyList({"1", "2", "3"});
        grid.Column(3)->setPickList({"上交所", "深交所", "银行间"});
        grid.Column(8)->setKeyList({"1", "0"});
        grid.Column(8)->setPickList({"否", "是"});
        grid.setFrozenCols(2);
        grid.OnGetCellParams = [](TDBGridEh &, TColumnEh &, TCellParams &params) {
            if (params.RecNo % 2 == 0)
                params.Background = QColor(240, 240, 255);
        };
        grid.resize(1040, 40 * grid.RowHeight() + grid.RowHeight() + 8);
        grid.show();
        app().processEvents();
    }

    void open(const ado::RecordSetPtr &rs)
    {
        ds.setRecordset(rs);
        for (const char *f : {"EN_YFBXJE", "EN_YFLXJE", "EN_SJJE"})
            ds.FieldByName(f)->setDisplayFormat("#,##0.0000");
    }
    void repaint() { grid.viewport()->repaint(); }
    QWidget *viewport() { return grid.viewport(); }
};

struct NaiveGrid : AppFirst
{
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QTableView view;

    NaiveGrid()
    {
        app();
        proxy.setSourceModel(&model);
        view.setModel(&proxy);
        view.resize(1040, 40 * 22 + 30);
        view.show();
        app().processEvents();
    }

    // Filled while detached from the proxy, the kindest way to load a standard model.
    void open(const ado::RecordSetPtr &rs)
    {
        proxy.setSourceModel(nullptr);
        model.clear();
        model.setColumnCount(kColumns);
        const std::size_t n = rs->recordCount();
        model.setRowCount(int(n));
        for (std::size_t r = 0; r < n; ++r) {
            const ado::Bookmark row = rs->rowAt(r);
            for (int c = 0; c < kColumns; ++c) {
                const Variant v = rs->valueAt(row, c);
                model.setItem(int(r), c, new QStandardItem(QString::fromStdString(v.toString())));
            }
        }
        proxy.setSourceModel(&model);
    }
    void repaint() { view.viewport()->repaint(); }
    QWidget *viewport() { return view.viewport(); }
};

// A record set the grid has not seen: ours opens a new view of its rows (the model
// reads them where they are), the naive way copies every cell into its model.
void BM_Open_Ours(benchmark::State &state)
{
    OurGrid grid;
    const auto &rs = rowsOf(int(state.range(0)));
    bench::PaintCounter paints({grid.viewport()});
    for (auto _ : state) {
        grid.open(rs->clone());
        grid.repaint();
    }
    paints.report(state);
}
BENCHMARK(BM_Open_Ours)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Open_Naive(benchmark::State &state)
{
    NaiveGrid grid;
    const auto &rs = rowsOf(int(state.range(0)));
    bench::PaintCounter paints({grid.viewport()});
    for (auto _ : state) {
        grid.open(rs);
        grid.repaint();
    }
    paints.report(state);
}
BENCHMARK(BM_Open_Naive)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

template<typename Grid> void scrollPage(benchmark::State &state)
{
    Grid grid;
    grid.open(rowsOf(int(state.range(0))));
    QScrollBar *bar = [&] {
        if constexpr (std::is_same_v<Grid, OurGrid>)
            return grid.grid.verticalScrollBar();
        else
            return grid.view.verticalScrollBar();
    }();
    bench::PaintCounter paints({grid.viewport()});
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        grid.repaint();
    }
    paints.report(state);
}
void BM_ScrollPage_Ours(benchmark::State &state)
{
    scrollPage<OurGrid>(state);
}
void BM_ScrollPage_Naive(benchmark::State &state)
{
    scrollPage<NaiveGrid>(state);
}
BENCHMARK(BM_ScrollPage_Ours)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage_Naive)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Repainting a 40-row viewport.
template<typename Grid> void repaintViewport(benchmark::State &state)
{
    Grid grid;
    grid.open(rowsOf(int(state.range(0))));
    bench::PaintCounter paints({grid.viewport()});
    for (auto _ : state)
        grid.repaint();
    paints.report(state);
}
void BM_Repaint_Ours(benchmark::State &state)
{
    repaintViewport<OurGrid>(state);
}
void BM_Repaint_Naive(benchmark::State &state)
{
    repaintViewport<NaiveGrid>(state);
}
BENCHMARK(BM_Repaint_Ours)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_Naive)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A title click's work: sort 100,000 rows by an amount and repaint.
void BM_SortRepaint_Ours(benchmark::State &state)
{
    OurGrid grid;
    grid.open(rowsOf(100000));
    bool descending = false;
    bench::PaintCounter paints({grid.viewport()});
    for (auto _ : state) {
        grid.ds.setSort(descending ? "EN_YFBXJE DESC" : "EN_YFBXJE ASC");
        descending = !descending;
        grid.repaint();
    }
    paints.report(state);
}
BENCHMARK(BM_SortRepaint_Ours)->Unit(benchmark::kMillisecond);

void BM_SortRepaint_Naive(benchmark::State &state)
{
    NaiveGrid grid;
    grid.open(rowsOf(100000));
    bool descending = false;
    bench::PaintCounter paints({grid.viewport()});
    for (auto _ : state) {
        grid.proxy.sort(5, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
        grid.repaint();
    }
    paints.report(state);
}
BENCHMARK(BM_SortRepaint_Naive)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
