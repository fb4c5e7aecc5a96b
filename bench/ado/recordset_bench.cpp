// The record set's hot paths on announcement-shaped data, with the naive Qt way beside
// each: QDomDocument into a QStandardItemModel, QSortFilterProxyModel sorting and
// filtering.
//
// 100,000 records run by default; set YM_BENCH_LARGE=1 to add the 1,000,000-record
// cases (about 0.8 GB of XML; ours only, the Qt way would need over 12 GB).

#include "platform/ado/recordset.h"
#include "platform/ado/rowsetxml.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QDate>
#include <QDomDocument>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <malloc.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ym::ado;

// 24 fields: 8 texts (a Chinese name of up to 100 and reasons of up to 200
// characters), 4 dates (one mostly Null), 7 decimals with scale 4, 5 small codes.
std::vector<FieldDef> announcementFields()
{
    std::vector<FieldDef> f;
    auto text = [&](const char *n, int len) {
        f.push_back({.name = n, .type = FieldType::Text, .maxLength = len});
    };
    auto code = [&](const char *n) { f.push_back({.name = n, .type = FieldType::Int32}); };
    auto date = [&](const char *n) { f.push_back({.name = n, .type = FieldType::Date}); };
    auto amount = [&](const char *n) {
        f.push_back({.name = n, .type = FieldType::Decimal, .precision = 15, .scale = 4});
    };
    text("VC_ISIN", 20);
    text("VC_ZQDM", 20);
    text("VC_ZQJC", 100);
    code("L_SCLB");
    date("D_YWRQ");
    date("D_FBRQ");
    date("D_WYRQ");
    date("D_CXWY");
    text("VC_WYJD", 10);
    for (const char *n :
         {"EN_YFBXJE", "EN_YFLXJE", "EN_YFBJJE", "EN_SJJE", "EN_LXJE", "EN_BJJE", "EN_EWBCJE"})
        amount(n);
    text("VC_FZRWYYY", 200);
    text("VC_DBJGBLYYY", 200);
    code("L_SFWY");
    code("L_SFZTGZ");
    text("VC_BZ", 200);
    code("L_CLBZ");
    code("L_LLR");
    return f;
}

std::string chinese(std::mt19937 &rng, int minChars, int maxChars)
{
    static const char *const pool[] = {"债", "券", "违", "约", "公", "告", "发", "行", "人", "未",
                                       "能", "按", "期", "兑", "付", "本", "息", "担", "保", "机",
                                       "构", "履", "行", "代", "偿", "义", "务", "资", "金", "紧"};
    const int n = minChars + static_cast<int>(rng() % (maxChars - minChars + 1));
    std::string s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += pool[rng() % 30];
    return s;
}

RecordSetPtr makeAnnouncements(std::size_t rows)
{
    std::mt19937 rng(42);
    RecordSetBuilder b(announcementFields());
    b.reserve(rows);
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t r = 0; r < rows; ++r) {
        b.appendRow();
        std::string code(6, ' ');
        for (char &c : code)
            c = letters[rng() % 36];
        b.setText(0, "CN" + code + "0001");
        b.setText(1, code);
        b.setText(2, chinese(rng, 4, 100));
        b.setInt(3, 1 + rng() % 5);
        const double day = 43000 + rng() % 2000;
        b.setDate(4, {day});
        b.setDate(5, {day + rng() % 10});
        b.setDate(6, {day - rng() % 30});
        if (rng() % 10 == 0)
            b.setDate(7, {day + 100 + rng() % 300});
        b.setText(8, std::to_string(1 + rng() % 11));
        for (int a = 9; a < 16; ++a)
            b.setDecimalUnscaled(
                a, static_cast<std::int64_t>(((std::uint64_t{rng()} << 32) | rng()) %
                                             1000000000000000ULL)); // up to 99999999999.9999
        b.setText(16, chinese(rng, 10, 200));
        b.setText(17, chinese(rng, 0, 60));
        b.setInt(18, rng() % 2);
        b.setInt(19, rng() % 2);
        b.setText(20, chinese(rng, 0, 40));
        b.setInt(21, 1 + rng() % 2);
        b.setInt(22, rng() % 50);
    }
    return b.finish();
}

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

// ---- reading

void BM_PugixmlParseOnly(benchmark::State &state)
{
    const std::string &xml = data(state.range(0)).xml;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(xml.data(), xml.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

// Times load(xml) and answers the heap its result held, the result freed untimed.
template<typename Load>
std::size_t timeLoads(benchmark::State &state, const std::string &xml, Load load)
{
    std::size_t memory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        auto loaded = load(xml);
        state.PauseTiming();
        memory = heapInUse() - before;
        loaded.reset();
        state.ResumeTiming();
    }
    return memory;
}

void BM_ReadRowsetXml(benchmark::State &state)
{
    const std::string &xml = data(state.range(0)).xml;
    const std::size_t memory =
        timeLoads(state, xml, [](const std::string &text) { return readRowsetXml(text); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
    state.counters["xml_MB"] = static_cast<double>(xml.size()) / 1e6;
    state.counters["set_MB"] = static_cast<double>(memory) / 1e6;
    state.counters["set/xml"] = static_cast<double>(memory) / static_cast<double>(xml.size());
}

std::unique_ptr<QStandardItemModel> qtLoad(const std::string &xml)
{
    QDomDocument doc;
    doc.setContent(QByteArray::fromRawData(xml.data(), static_cast<int>(xml.size())));
    const QDomNodeList rows = doc.elementsByTagName("z:row");
    const std::vector<FieldDef> fields = announcementFields();
    auto model = std::make_unique<QStandardItemModel>(rows.size(), static_cast<int>(fields.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QDomElement e = rows.at(r).toElement();
        for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
            const QString name = QString::fromStdString(fields[c].name);
            if (!e.hasAttribute(name))
                continue;
            const QString v = e.attribute(name);
            auto *item = new QStandardItem;
            switch (fields[c].type) {
            case FieldType::Int32:
                item->setData(v.toInt(), Qt::DisplayRole);
                break;
            case FieldType::Decimal:
                item->setData(v.toDouble(), Qt::DisplayRole);
                break;
            case FieldType::Date:
                item->setData(QDate::fromString(v, Qt::ISODate), Qt::DisplayRole);
                break;
            default:
                item->setData(v, Qt::DisplayRole);
            }
            model->setItem(r, c, item);
        }
    }
    return model;
}

void BM_Qt_DomIntoItemModel(benchmark::State &state)
{
    const std::string &xml = data(state.range(0)).xml;
    const std::size_t memory = timeLoads(state, xml, qtLoad);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
    state.counters["model_MB"] = static_cast<double>(memory) / 1e6;
    state.counters["model/xml"] = static_cast<double>(memory) / static_cast<double>(xml.size());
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

// Typing into the code box: each filter narrows the one before ("a", "ab", "abc"), the
// list unsorted (range 1 = 0) or sorted by default date, newest first (1).
void BM_FilterLikePrefix(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    if (state.range(1))
        rs->setSort("D_WYRQ DESC");
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const char *typed : {"VC_ZQDM like 'a%'", "VC_ZQDM like 'ab%'", "VC_ZQDM like 'abc%'"})
            rs->setFilter(typed);
        state.PauseTiming();
        rows = rs->recordCount();
        rs->setFilter("");
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The same with a Chinese name searched anywhere ("违", "违约", "违约公").
void BM_FilterLikeContains(benchmark::State &state)
{
    const RecordSetPtr rs = data(state.range(0)).rs->clone();
    if (state.range(1))
        rs->setSort("D_WYRQ DESC");
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const char *typed :
             {"VC_ZQJC like '%违%'", "VC_ZQJC like '%违约%'", "VC_ZQJC like '%违约公%'"})
            rs->setFilter(typed);
        state.PauseTiming();
        rows = rs->recordCount();
        rs->setFilter("");
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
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
    ours("PugixmlParseOnly", BM_PugixmlParseOnly);
    ours("ReadRowsetXml", BM_ReadRowsetXml);
    qt("Qt_DomIntoItemModel", BM_Qt_DomIntoItemModel);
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
