// The record set's hot paths on announcement-shaped data, with the naive Qt way beside
// each: QSortFilterProxyModel sorting and filtering. Reading rowset XML has
// benchmarks of its own (rowsetreader_bench.cpp).
//
// 100,000 records run by default; set YM_BENCH_LARGE=1 to add the 1,000,000-record
// cases (about 0.8 GB of XML; ours only, the Qt way would need over 12 GB).

#include "bench/ado/announcementrows.h"
#include "platform/ado/recordset.h"
#include "platform/ado/rowsetxml.h"

#include <benchmark/benchmark.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <malloc.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace ym::ado;
using ym::bench::makeAnnouncements;
using ym::bench::qtLoad;

struct Data
{
    std::string xml;
    RecordSetPtr rs;
};

const Data &data(std::size_t rows)
{
    static std::map<std::size_t, Data> cache;
    auto it = cache.find(rows);
    if (it == cache.end()) {
        Data d;
        d.xml = writeRowsetXml(*makeAnnouncements(rows));
        d.rs = readRowsetXml(d.xml);
        it = cache.emplace(rows, std::move(d)).first;
    }
    return it->second;
}

std::size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void BM_WriteRowsetXml(benchmark::State &state)
{
    const RecordSet &rs = *data(state.range(0)).rs;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRowsetXml(rs));
}

// ---- sorting and filtering

void sortBench(benchmark::State &state, const char *sort)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    for (auto _ : state) {
        rs->setSort(sort);
        state.PauseTiming();
        rs->setSort("");
        state.ResumeTiming();
    }
}

void BM_SortText(benchmark::State &state)
{
    sortBench(state, "VC_ZQJC");
}
void BM_SortDecimal(benchmark::State &state)
{
    sortBench(state, "EN_SJJE DESC");
}
void BM_SortCodeThenDate(benchmark::State &state)
{
    sortBench(state, "L_SCLB, D_WYRQ DESC");
}

void BM_FilterLikePrefix(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    for (auto _ : state)
        rs->setFilter("VC_ZQDM like 'abc%'");
    state.counters["rows"] = static_cast<double>(rs->recordCount());
}

void BM_FilterAmountsAndDates(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    for (auto _ : state)
        rs->setFilter("EN_SJJE >= 50000000000.5 AND (D_CXWY = NULL OR L_SCLB = 2)");
    state.counters["rows"] = static_cast<double>(rs->recordCount());
}

void BM_CloneWithFilter(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs;
    std::size_t memory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        RecordSetPtr c = rs->clone();
        c->setFilter("L_SCLB = 2");
        state.PauseTiming();
        memory = heapInUse() - before;
        c.reset();
        state.ResumeTiming();
    }
    state.counters["clone_MB"] = static_cast<double>(memory) / 1e6;
}

void BM_FindByKey(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    const Bookmark last = rs->rowAt(rs->viewSize() - 1);
    const std::vector<int> fields = {rs->fieldIndex("VC_ISIN"), rs->fieldIndex("L_SCLB"),
                                     rs->fieldIndex("D_WYRQ")};
    const std::vector<ym::Variant> values = {
        rs->valueAt(last, fields[0]), rs->valueAt(last, fields[1]), rs->valueAt(last, fields[2])};
    for (auto _ : state)
        benchmark::DoNotOptimize(rs->find(fields, values, true));
}

// The Qt way keeps one model loaded per size; building it is not part of the timing.
QStandardItemModel &qtModel(std::size_t rows)
{
    static std::map<std::size_t, std::unique_ptr<QStandardItemModel>> cache;
    auto &m = cache[rows];
    if (!m)
        m = qtLoad(data(rows).xml);
    return *m;
}

void qtSortBench(benchmark::State &state, int column, Qt::SortOrder order)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&qtModel(state.range(0)));
    for (auto _ : state) {
        proxy.sort(column, order);
        state.PauseTiming();
        proxy.sort(-1);
        state.ResumeTiming();
    }
}

void BM_Qt_ProxySortText(benchmark::State &state)
{
    qtSortBench(state, 2, Qt::AscendingOrder);
}
void BM_Qt_ProxySortDecimal(benchmark::State &state)
{
    qtSortBench(state, 12, Qt::DescendingOrder);
}

void BM_Qt_ProxyFilterPrefix(benchmark::State &state)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&qtModel(state.range(0)));
    proxy.setFilterKeyColumn(1);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    int n = 0;
    for (auto _ : state) {
        proxy.setFilterRegularExpression(QString());
        proxy.setFilterRegularExpression(QStringLiteral("^abc"));
        n = proxy.rowCount();
    }
    state.counters["rows"] = n;
}

constexpr std::int64_t kSmall = 100000;
constexpr std::int64_t kLarge = 1000000;

void registerAll()
{
    const bool large = std::getenv("YM_BENCH_LARGE") != nullptr;
    auto ours = [&](const char *name, void (*fn)(benchmark::State &)) {
        auto *b =
            benchmark::RegisterBenchmark(name, fn)->Arg(kSmall)->Unit(benchmark::kMillisecond);
        if (large)
            b->Arg(kLarge);
    };
    auto qt = [&](const char *name, void (*fn)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, fn)->Arg(kSmall)->Unit(benchmark::kMillisecond);
    };
    ours("WriteRowsetXml", BM_WriteRowsetXml);
    ours("SortText", BM_SortText);
    qt("Qt_ProxySortText", BM_Qt_ProxySortText);
    ours("SortDecimal", BM_SortDecimal);
    qt("Qt_ProxySortDecimal", BM_Qt_ProxySortDecimal);
    ours("SortCodeThenDate", BM_SortCodeThenDate);
    ours("FilterLikePrefix", BM_FilterLikePrefix);
    qt("Qt_ProxyFilterPrefix", BM_Qt_ProxyFilterPrefix);
    ours("FilterAmountsAndDates", BM_FilterAmountsAndDates);
    ours("CloneWithFilter", BM_CloneWithFilter);
    ours("FindByKey", BM_FindByKey);
}

const int kRegistered = (registerAll(), 0);

} // namespace
