// The Excel export of an announcement-shaped list (10 columns: codes, Chinese names,
// a market shown through its pick list, a date, three amounts with four decimals, a
// flag through its pick list, a remark) with 100,000 rows: ours (WriteXlsx over the
// grid's cells: pick texts, display formats, fitted column widths, autofilter,
// frozen panes) beside a bare libxlsxwriter loop writing the same cells with the
// same formats straight from the record set's typed columns. Both write a real
// file in constant-memory mode; run with --benchmark_repetitions to get medians.

#include "bench/support/gridrows.h"
#include "bench/support/listgrid.h"
#include "bench/support/offscreenapp.h"
#include "host/report/exportexcel.h"
#include "host/report/gridcells.h"
#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <memory>
#include <string>

namespace {

using namespace ym;

QApplication &app()
{
    return bench::offscreenApplication("report_bench");
}

constexpr int kRows = 100000;
const auto &kFields = bench::kGridFields;
const char *kMarkets[] = {"上交所", "深交所", "银行间"};
const char *kFlags[] = {"是", "否"}; // keys 0, 1

ado::RecordSetPtr makeRows(int rows)
{
    return bench::makeGridRows(rows, 10000000000000ULL);
}

void BM_ExportExcel_Ours(benchmark::State &state)
{
    app();
    bench::ListGrid list(makeRows(kRows), 100, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ours.xlsx"));
    for (auto _ : state) {
        const report::GridCells cells(list.grid, true);
        const report::ExportResult result = report::WriteXlsx(
            cells, path, QStringLiteral("债券违约公告"), QStringLiteral("债券违约公告"));
        if (!result.ok)
            state.SkipWithError(result.error.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same cells written by hand: the title merged over the columns, the bold
// titles, then each row's texts, pick texts, dates and amounts with one format per
// column, the frozen panes; read straight from the record set's typed columns.
void BM_ExportExcel_BareLibxlsxwriter(benchmark::State &state)
{
    const ado::RecordSetPtr rows = makeRows(kRows);
    const QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bare.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(book, "债券违约公告");
        lxw_format *title = workbook_add_format(book);
        format_set_bold(title);
        lxw_format *header = workbook_add_format(book);
        format_set_bold(header);
        format_set_border(header, LXW_BORDER_THIN);
        lxw_format *text = workbook_add_format(book);
        format_set_border(text, LXW_BORDER_THIN);
        lxw_format *date = workbook_add_format(book);
        format_set_border(date, LXW_BORDER_THIN);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_format *amount = workbook_add_format(book);
        format_set_border(amount, LXW_BORDER_THIN);
        format_set_num_format(amount, "#,##0.0000");
        worksheet_freeze_panes(ws, 2, 4);
        worksheet_merge_range(ws, 0, 0, 0, 9, "债券违约公告", title);
        for (lxw_col_t c = 0; c < 10; ++c)
            worksheet_write_string(ws, 1, c, kFields[c], header);
        std::string buffer;
        const ado::RecordSet &rs = *rows;
        for (std::size_t i = 0; i < rs.viewSize(); ++i) {
            const ado::Bookmark r = rs.rowAt(i);
            const lxw_row_t row = lxw_row_t(i + 2);
            for (int c : {0, 1, 2, 9}) {
                const std::string_view v = rs.textAt(r, c);
                buffer.assign(v.data(), v.size());
                worksheet_write_string(ws, row, lxw_col_t(c), buffer.c_str(), text);
            }
            worksheet_write_string(ws, row, 3, kMarkets[rs.int64At(r, 3) - 1], text);
            worksheet_write_number(ws, row, 4, rs.dateAt(r, 4).days, date);
            for (int c : {5, 6, 7})
                worksheet_write_number(ws, row, lxw_col_t(c), rs.decimalAt(r, c).toDouble(),
                                       amount);
            worksheet_write_string(ws, row, 8, kFlags[rs.int64At(r, 8)], text);
        }
        workbook_close(book);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ExportExcel_BareLibxlsxwriter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExportExcel_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
