// Fitting the list's ten columns to 100,000 loaded rows after a load: ours (one pass
// per column over the typed cells, character advances cached, pick texts measured
// once per code) beside the naive way, every cell's display text made as a QString
// and measured with QFontMetrics.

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
    static int argc = 1;
    static char name[] = "columnfit_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

constexpr int kRows = 100000;
const char *kNames[] = {"华夏银行股份有限公司", "中国国际金融", "违约担保机构", "某某城投"};

ado::RecordSetPtr makeRows(int rows)
{
    using ado::FieldType;
    std::vector<ado::FieldDef> fields = {
        {"VC_ISIN", FieldType::Text},
        {"VC_ZQDM", FieldType::Text},
        {"VC_ZQJC", FieldType::Text},
        {"L_SCLB", FieldType::Int32},
        {"D_WYRQ", FieldType::Date},
        {"EN_YFBXJE", FieldType::Decimal, 18, 4},
        {"EN_YFLXJE", FieldType::Decimal, 18, 4},
        {"EN_SJJE", FieldType::Decimal, 18, 4},
        {"L_SFWY", FieldType::Int32},
        {"VC_BZ", FieldType::Text},
    };
    ado::RecordSetBuilder builder(fields);
    builder.reserve(std::size_t(rows));
    const double day0 = makeDate(2020, 1, 1)->days;
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < rows; ++i) {
        builder.appendRow();
        builder.setText(0, "SH" + std::to_string(100000 + i));
        builder.setText(1, std::to_string(600000 + next() % 100000));
        builder.setText(2, kNames[next() % 4]);
        builder.setInt(3, int(next() % 3) + 1);
        builder.setDate(4, DateTime{day0 + double(next() % 2000)});
        for (int f = 5; f <= 7; ++f)
            builder.setDecimalUnscaled(f, std::int64_t(next() % 10000000000000ULL));
        builder.setInt(8, int(next() % 2));
        builder.setText(9, "备注" + std::to_string(i % 97));
    }
    return builder.finish();
}

struct ListGrid
{
    ui::TADODataSet ds;
    ui::TDataSource source;
    ui::TDBGridEh grid;

    ListGrid()
    {
        ds.setEnableBCD(false);
        source.setDataSet(&ds);
        grid.setDataSource(&source);
        for (const char *name : {"VC_ISIN", "VC_ZQDM", "VC_ZQJC", "L_SCLB", "D_WYRQ", "EN_YFBXJE",
                                 "EN_YFLXJE", "EN_SJJE", "L_SFWY", "VC_BZ"}) {
            ui::TColumnEh *column = grid.AddColumn(name);
            column->setWidth(80);
            column->setTitleCaption(name);
        }
        grid.Column(3)->setKeyList({"1", "2", "3"});
        grid.Column(3)->setPickList({"上交所", "深交所", "银行间"});
        grid.Column(8)->setKeyList({"0", "1"});
        grid.Column(8)->setPickList({"是", "否"});
        ds.setRecordset(makeRows(kRows));
        for (const char *f : {"EN_YFBXJE", "EN_YFLXJE", "EN_SJJE"})
            ds.FieldByName(f)->setDisplayFormat("#,##0.0000");
        grid.ColumnFitting().applyPending();
    }
};

void BM_FitColumns_Ours(benchmark::State &state)
{
    app();
    ListGrid list;
    for (auto _ : state)
        list.grid.ColumnFitting().fitAll();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FitColumns_NaiveQFontMetrics(benchmark::State &state)
{
    app();
    ListGrid list;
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
