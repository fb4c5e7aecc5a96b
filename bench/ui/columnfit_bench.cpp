// Fitting the list's ten columns to 100,000 loaded rows after a load: ours (one pass
// per column over the typed cells, character advances cached, pick texts measured
// once per code) beside the naive way, every cell's display text made as a QString
// and measured with QFontMetrics.

#include "bench/support/gridrows.h"
#include "bench/support/listgrid.h"
#include "bench/support/offscreenapp.h"
#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <QApplication>
#include <QFontMetrics>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using namespace ym;

QApplication &app()
{
    return bench::offscreenApplication("columnfit_bench");
}

constexpr int kRows = 100000;

ado::RecordSetPtr makeRows(int rows)
{
    return bench::makeGridRows(rows, 10000000000000ULL);
}

void BM_FitColumns_Ours(benchmark::State &state)
{
    app();
    bench::ListGrid list(makeRows(kRows), 80);
    for (auto _ : state)
        list.grid.ColumnFitting().fitAll();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FitColumns_NaiveQFontMetrics(benchmark::State &state)
{
    app();
    bench::ListGrid list(makeRows(kRows), 80);
    for (auto _ : state) {
        const QFontMetrics metrics(list.grid.font());
        const ado::RecordSet &rs = *list.ds.Recordset();
        for (int c = 0; c < list.grid.ColumnCount(); ++c) {
            ui::TColumnEh &column = *list.grid.Column(c);
            const ui::TField &field = *column.Field();
            int widest = metrics.horizontalAdvance(column.TitleCaption());
            for (std::size_t i = 0; i < rs.viewSize(); ++i) {
                const QString text = column.KeyList().isEmpty()
                                         ? field.DisplayTextAt(rs.rowAt(i))
                                         : column.PickText(field.TextAt(rs.rowAt(i)));
                widest = std::max(widest, metrics.horizontalAdvance(text));
            }
            benchmark::DoNotOptimize(widest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_FitColumns_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitColumns_NaiveQFontMetrics)->Unit(benchmark::kMillisecond);

} // namespace
