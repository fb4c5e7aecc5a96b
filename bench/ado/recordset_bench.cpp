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
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Typing: each filter narrows the one before, the list unsorted (range 1 = 0) or
// sorted by default date, newest first (1).
void typingBench(benchmark::State &state, std::initializer_list<const char *> typed)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    if (state.range(1))
        rs->setSort("D_WYRQ DESC");
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const char *filter : typed)
            rs->setFilter(filter);
        state.PauseTiming();
        rows = rs->recordCount();
        rs->setFilter("");
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Into the code box: "a", "ab", "abc" at the start.
void BM_FilterLikePrefix(benchmark::State &state)
{
    typingBench(state, {"VC_ZQDM like 'a%'", "VC_ZQDM like 'ab%'", "VC_ZQDM like 'abc%'"});
}

// A Chinese name searched anywhere ("违", "违约", "违约公").
void BM_FilterLikeContains(benchmark::State &state)
{
    typingBench(state, {"VC_ZQJC like '%违%'", "VC_ZQJC like '%违约%'", "VC_ZQJC like '%违约公%'"});
}

void BM_FilterAmountsAndDates(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    for (auto _ : state)
        rs->setFilter("EN_SJJE >= 50000000000.5 AND (D_CXWY = NULL OR L_SCLB = 2)");
    state.counters["rows"] = static_cast<double>(rs->recordCount());
}

// The heap a clone with its filter holds is measured once, outside the timing: a heap
// walk per iteration of a millisecond would cost more than the iterations on a large
// heap.
void BM_CloneWithFilter(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs;
    const std::size_t before = heapInUse();
    RecordSetPtr measured = rs->clone();
    measured->setFilter("L_SCLB = 2");
    const std::size_t memory = heapInUse() - before;
    measured.reset();
    for (auto _ : state) {
        RecordSetPtr c = rs->clone();
        c->setFilter("L_SCLB = 2");
        benchmark::DoNotOptimize(c->recordCount());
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

// The naive way of the same typing: a proxy over the loaded model, sorted by the
// default date column when range 1 is 1.
void qtFilterBench(benchmark::State &state, int column, const std::vector<QString> &typed)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&qtModel(state.range(0)));
    proxy.setFilterKeyColumn(column);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    if (state.range(1))
        proxy.sort(6, Qt::DescendingOrder);
    int n = 0;
    for (auto _ : state) {
        for (const QString &pattern : typed)
            proxy.setFilterRegularExpression(pattern);
        n = proxy.rowCount();
        state.PauseTiming();
        proxy.setFilterRegularExpression(QString());
        state.ResumeTiming();
    }
    state.counters["rows"] = n;
}

void BM_Qt_FilterLikePrefix(benchmark::State &state)
{
    qtFilterBench(state, 1, {QStringLiteral("^a"), QStringLiteral("^ab"), QStringLiteral("^abc")});
}

void BM_Qt_FilterLikeContains(benchmark::State &state)
{
    qtFilterBench(state, 2,
                  {QStringLiteral("违"), QStringLiteral("违约"), QStringLiteral("违约公")});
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
    for (const std::int64_t sorted : {0, 1}) {
        auto *prefix = benchmark::RegisterBenchmark("FilterLikePrefix", BM_FilterLikePrefix);
        auto *contains = benchmark::RegisterBenchmark("FilterLikeContains", BM_FilterLikeContains);
        for (auto *b : {prefix, contains}) {
            b->Args({kSmall, sorted})->ArgNames({"rows", "sorted"})->Unit(benchmark::kMillisecond);
            if (large)
                b->Args({kLarge, sorted});
        }
        benchmark::RegisterBenchmark("Qt_FilterLikePrefix", BM_Qt_FilterLikePrefix)
            ->Args({kSmall, sorted})
            ->ArgNames({"rows", "sorted"})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Qt_FilterLikeContains", BM_Qt_FilterLikeContains)
            ->Args({kSmall, sorted})
            ->ArgNames({"rows", "sorted"})
            ->Unit(benchmark::kMillisecond);
    }
    ours("FilterAmountsAndDates", BM_FilterAmountsAndDates);
    ours("CloneWithFilter", BM_CloneWithFilter);
    ours("FindByKey", BM_FindByKey);
}

const int kRegistered = (registerAll(), 0);

} // namespace
