// The main window's list sorted by default date, as users keep it, with 100,000 and
// 1,000,000 announcements: each key typed into the filter bar's box ("证券代码" starts
// with, "证券名称" contains), clearing the box, and a title click on the Chinese name,
// each to the repainted grid viewport. Beside each the yardstick: the fastest plain way
// to the same rows on screen — for a code, a scan of the sorted order; for a name, one
// pass of memmem over the name column's contiguous text in storage order into a
// bitmap of hits and then a walk of the sorted order; for the title click, a sort of a
// permutation by memcmp of ICU sort keys made beforehand — into a columnar model whose
// table view repaints. Building the sort keys is measured on its own.
//
// The rows are announcements of the server's own sample (on a temporary SQLite
// database) repeated to the size, with random default dates; the list's business
// method answers them as rowset XML through the host's data service.

#include "bench/support/benchmain.h"
#include "bench/support/columnarview.h"
#include "bench/support/paintcount.h"

#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "host/server/connection.h"
#include "host/server/sample.h"
#include "host/server/server.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "listframe/baselistframe.h"
#include "mainwindow/frmdovarn.h"
#include "module/ymDovarn.h"
#include "platform/ado/rowsetxml.h"
#include "platform/collation/pinyincollator.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string.h> // memmem

namespace {

using namespace ym;
using ym::listframe::TBaseListFrame;
using ym::mainwindow::TfrmDovarn;

constexpr int kSmall = 100'000;
constexpr int kLarge = 1'000'000;
const char kListParams[] =
    "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"1900-01-01\" dtpEnd=\"2100-12-31\"/>";

// One text column's values end to end in storage order, each row's text from
// starts[row] to starts[row + 1].
struct ContiguousColumn
{
    std::string text;
    std::vector<std::size_t> starts;
};

struct Yardstick
{
    std::unique_ptr<bench::ColumnarView> view;
    std::vector<ado::Bookmark> order; // the rows in the grid's sort order
    ado::RecordSetPtr rows;
    std::map<std::string, ContiguousColumn> columns; // by field, made on first use
};

// One main window per size, loaded once and kept, so that interleaved repetitions do
// not reload.
struct Bench
{
    std::unique_ptr<QApplication> app;
    QTemporaryDir dir;
    std::unique_ptr<server::Server> server;
    ado::RecordSetPtr sample; // the server's list of its sample
    std::string answer;       // the list's XML while a window loads
    std::map<int, std::unique_ptr<TfrmDovarn>> windows;
    std::map<int, Yardstick> yardsticks; // destroyed first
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
    std::unique_ptr<Bench> &b = instance();
    if (b)
        return *b;
    b = [] {
        auto b = std::make_unique<Bench>();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "sortedlist_bench";
        static char *argv[] = {name, nullptr};
        b->app = std::make_unique<QApplication>(argc, argv);
        server::ServerConfig config;
        config.sqlitePath = b->dir.filePath(QStringLiteral("sample.sqlite"));
        config.sampleOnCreate = false;
        QString error;
        b->server = server::Server::open(config, &error);
        if (!b->server)
            qFatal("%s", qPrintable(error));
        {
            auto connection = server::Connection::open(config, &error);
            server::Transaction transaction(*connection, server::Transaction::Kind::Write);
            server::writeSample(
                *connection, server::SampleOptions{20160415, 3000, 20000, 5, QDate(2025, 6, 30)});
            transaction.commit();
        }
        b->server->setCurrentUser(QStringLiteral("admin"));
        b->sample = XmlToRecordSet(b->server->call("ymDovarn_List", kListParams).xml);
        server::Server *srv = b->server.get();
        SetBusinessBackend([b = b.get(), srv](std::string_view method, std::string_view params) {
            if (method == "ymDovarn_List")
                return BusinessAnswer{0, b->answer, {}};
            server::Answer a = srv->call(method, params);
            return BusinessAnswer{a.status, std::move(a.xml), std::move(a.error)};
        });
        return b;
    }();
    return *b;
}

// The sample's announcements repeated to `count` rows, default dates spread at random
// over five years.
std::string listXml(int count)
{
    const ado::RecordSet &sample = *bench().sample;
    ado::RecordSetBuilder builder(sample.fields());
    builder.reserve(std::size_t(count));
    const int date = sample.fieldIndex("D_WYRQ");
    const double day0 = makeDate(2020, 7, 1)->days;
    std::mt19937 rng(17);
    const std::size_t size = sample.viewSize();
    for (int i = 0; i < count; ++i) {
        builder.appendRow();
        const ado::Bookmark from = sample.rowAt(std::size_t(i) % size);
        for (int f = 0; f < sample.fieldCount(); ++f)
            if (f == date)
                builder.setDate(f, DateTime{day0 + double(rng() % 1826)});
            else if (!sample.isNull(from, f))
                builder.setValue(f, sample.valueAt(from, f));
    }
    return ado::writeRowsetXml(*builder.finish());
}

TfrmDovarn &window(int rows)
{
    Bench &b = bench();
    auto &w = b.windows[rows];
    if (!w) {
        b.answer = listXml(rows);
        w.reset(static_cast<TfrmDovarn *>(Showdovarn(u"", 0, nullptr)));
        w->dtpBegin->SetDateTime(*makeDate(1900, 1, 1));
        w->dtpEnd->SetDateTime(*makeDate(2100, 12, 31));
        w->resize(1280, 900);
        w->show();
        QCoreApplication::processEvents();
        w->CurrentFrame()->RefreshData();
        std::string().swap(b.answer);
        // Sorted by default date, newest first: two clicks on its title.
        TBaseListFrame &frame = *w->CurrentFrame();
        for (int click = 0; click < 2; ++click)
            frame.SortGridByField(frame.DBGridEh1, QStringLiteral("D_WYRQ"));
        QCoreApplication::processEvents();
    }
    return *w;
}

TBaseListFrame &frameOf(TfrmDovarn &w)
{
    return *w.CurrentFrame();
}

ui::TADODataSet &dataSetOf(TfrmDovarn &w)
{
    return *frameOf(w).dsData->DataSet();
}

// The grid's viewport, which paints the frozen columns too.
std::vector<QWidget *> viewportsOf(TfrmDovarn &w)
{
    return {frameOf(w).DBGridEh1->viewport()};
}

void repaintGrid(TfrmDovarn &w)
{
    frameOf(w).DBGridEh1->viewport()->repaint();
}

// --- the yardstick: the same rows, a plain columnar model in a table view laid out
// like the grid

Yardstick &yardstick(int rowCount)
{
    Yardstick &y = bench().yardsticks[rowCount];
    if (y.view)
        return y;
    TfrmDovarn &w = window(rowCount);
    ui::TDBGridEh *grid = frameOf(w).DBGridEh1;
    y.rows = dataSetOf(w).Recordset()->clone(true);
    y.rows->setSort("D_WYRQ DESC");
    y.order.resize(y.rows->viewSize());
    for (std::size_t i = 0; i < y.order.size(); ++i)
        y.order[i] = y.rows->rowAt(i);
    std::vector<int> fields, widths;
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        ui::TColumnEh *column = grid->Column(c);
        const int field = y.rows->fieldIndex(column->FieldName().toStdString());
        if (field < 0 || !column->Visible())
            continue;
        fields.push_back(field);
        widths.push_back(column->Width());
    }
    y.view = std::make_unique<bench::ColumnarView>(y.rows, fields, widths, grid->size(),
                                                   grid->RowHeight());
    QCoreApplication::processEvents();
    return y;
}

// --- typing into the filter bar's box

struct Typing
{
    const char *kind;  // the box's search kind: 1 code, 2 name
    const char *field; // the field it searches
    bool anywhere;     // contains (true) or starts with
};
const Typing kCode{"1", "VC_ZQDM", false};
const Typing kName{"2", "VC_ZQJC", true};

// What the user types, key by key: the first characters of a code and of a name's
// Chinese part from the data.
QString typedText(const Typing &typing, int keys)
{
    const ado::RecordSet &sample = *bench().sample;
    const std::string_view value = sample.textAt(sample.rowAt(0), sample.fieldIndex(typing.field));
    QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
    if (typing.anywhere)
        text = text.mid(2); // past the year: the issuer's name
    return text.left(keys);
}

const ContiguousColumn &contiguous(Yardstick &y, const char *field)
{
    ContiguousColumn &c = y.columns[field];
    if (!c.starts.empty())
        return c;
    const int f = y.rows->fieldIndex(field);
    std::vector<ado::Bookmark> stored(y.order);
    std::sort(stored.begin(), stored.end());
    const std::size_t rows = stored.empty() ? 0 : stored.back() + 1;
    c.starts.assign(rows + 1, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        c.starts[r] = c.text.size();
        c.text += y.rows->textAt(ado::Bookmark(r), f);
    }
    c.starts[rows] = c.text.size();
    return c;
}

// The rows the box shows for `text`. A code: a plain scan of the sorted order (the
// standard library's prefix test). A name: memmem over the column's contiguous text,
// each hit marking its row (a hit across two rows' texts does not count), then the
// sorted order walked for the marked rows.
std::vector<ado::Bookmark> scan(Yardstick &y, const Typing &typing, const QString &text)
{
    const QByteArray needle = text.toUtf8();
    const std::string_view pattern(needle.constData(), std::size_t(needle.size()));
    std::vector<ado::Bookmark> out;
    if (!typing.anywhere) {
        const int field = y.rows->fieldIndex(typing.field);
        for (const ado::Bookmark r : y.order)
            if (y.rows->textAt(r, field).starts_with(pattern))
                out.push_back(r);
        return out;
    }
    const ContiguousColumn &c = contiguous(y, typing.field);
    std::vector<std::uint8_t> hits(c.starts.size() - 1, 0);
    const char *begin = c.text.data(), *end = begin + c.text.size();
    std::size_t row = 0;
    for (const char *at = begin; at < end;) {
        const void *found = memmem(at, std::size_t(end - at), pattern.data(), pattern.size());
        if (!found)
            break;
        const auto pos = std::size_t(static_cast<const char *>(found) - begin);
        while (c.starts[row + 1] <= pos)
            ++row;
        if (pos + pattern.size() <= c.starts[row + 1]) {
            hits[row] = 1;
            at = begin + c.starts[row + 1]; // the next row's text
        } else {
            at = static_cast<const char *>(found) + 1;
        }
    }
    for (const ado::Bookmark r : y.order)
        if (hits[r])
            out.push_back(r);
    return out;
}

void setBox(TfrmDovarn &w, const Typing &typing, const QString &text)
{
    if (w.cbbPosType->GetValue() != QLatin1String(typing.kind))
        w.cbbPosType->SetValue(QLatin1String(typing.kind));
    w.cbbCodePos->setText(text); // textChanged: the filter
}

// The list shows what a plain scan shows, in the same order.
void checkShown(benchmark::State &state, TfrmDovarn &w, const std::vector<ado::Bookmark> &expected)
{
    const ado::RecordSet &rs = *dataSetOf(w).Recordset();
    bool same = rs.viewSize() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        same = rs.rowAt(i) == expected[i];
    if (!same)
        state.SkipWithError("the list does not show the rows of a plain scan");
    state.counters["shown"] = double(rs.viewSize());
}

// Range 0: rows; range 1: the key typed (1 = the first).
void typeKey(benchmark::State &state, const Typing &typing)
{
    const int rows = int(state.range(0));
    const int key = int(state.range(1));
    TfrmDovarn &w = window(rows);
    const QString before = typedText(typing, key - 1), after = typedText(typing, key);
    setBox(w, typing, before);
    bench::PaintCounter paints(viewportsOf(w));
    for (auto _ : state) {
        state.PauseTiming();
        paints.pause();
        setBox(w, typing, before);
        QCoreApplication::processEvents();
        paints.resume();
        state.ResumeTiming();
        setBox(w, typing, after);
        repaintGrid(w);
    }
    paints.report(state);
    checkShown(state, w, scan(yardstick(rows), typing, after));
    setBox(w, typing, QString());
}

void typeKeyYardstick(benchmark::State &state, const Typing &typing)
{
    Yardstick &y = yardstick(int(state.range(0)));
    const int key = int(state.range(1));
    const std::vector<ado::Bookmark> before = scan(y, typing, typedText(typing, key - 1));
    const QString after = typedText(typing, key);
    bench::PaintCounter paints({y.view->view.viewport()});
    for (auto _ : state) {
        // From the rows the key before showed, as the list goes.
        state.PauseTiming();
        paints.pause();
        y.view->model.show(before);
        y.view->repaint();
        paints.resume();
        state.ResumeTiming();
        y.view->model.show(scan(y, typing, after));
        y.view->repaint();
    }
    paints.report(state);
    state.counters["shown"] = double(y.view->model.rowCount());
}

void BM_TypeCode_Ours(benchmark::State &state)
{
    typeKey(state, kCode);
}
void BM_TypeCode_Yardstick(benchmark::State &state)
{
    typeKeyYardstick(state, kCode);
}
void BM_TypeName_Ours(benchmark::State &state)
{
    typeKey(state, kName);
}
void BM_TypeName_Yardstick(benchmark::State &state)
{
    typeKeyYardstick(state, kName);
}

// Clearing the box after a whole code: every row again, in the sorted order.
constexpr int kCodeKeys = 4;
constexpr int kNameKeys = 3;

void BM_ClearFilter_Ours(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TfrmDovarn &w = window(rows);
    const QString typed = typedText(kCode, kCodeKeys);
    bench::PaintCounter paints(viewportsOf(w));
    for (auto _ : state) {
        state.PauseTiming();
        paints.pause();
        setBox(w, kCode, typed);
        QCoreApplication::processEvents();
        paints.resume();
        state.ResumeTiming();
        setBox(w, kCode, QString());
        repaintGrid(w);
    }
    paints.report(state);
    checkShown(state, w, yardstick(rows).order);
}

void BM_ClearFilter_Yardstick(benchmark::State &state)
{
    Yardstick &y = yardstick(int(state.range(0)));
    const std::vector<ado::Bookmark> typed = scan(y, kCode, typedText(kCode, kCodeKeys));
    bench::PaintCounter paints({y.view->view.viewport()});
    for (auto _ : state) {
        // From the rows of the whole code, as the list goes: every row comes back.
        state.PauseTiming();
        paints.pause();
        y.view->model.show(typed);
        y.view->repaint();
        paints.resume();
        state.ResumeTiming();
        y.view->model.show(y.order);
        y.view->repaint();
    }
    paints.report(state);
}

// --- a title click on the Chinese name (the direction flips on every click)

void BM_SortName_Ours(benchmark::State &state)
{
    TfrmDovarn &w = window(int(state.range(0)));
    TBaseListFrame &frame = frameOf(w);
    ui::TColumnEh *name = frame.FindColumn(QStringLiteral("VC_ZQJC"), false);
    bench::PaintCounter paints(viewportsOf(w));
    for (auto _ : state) {
        frame.GridTitleBtnClick(*name);
        repaintGrid(w);
    }
    paints.report(state);
    // Back to the date order the other cases expect, from the stored order: a sort
    // keeps the order of the sort before among equal keys, and equal dates should not
    // stay in name order.
    dataSetOf(w).setSort(QString());
    frame.SortGridByField(frame.DBGridEh1, QStringLiteral("D_WYRQ"));
    if (dataSetOf(w).Sort() != QLatin1String("D_WYRQ DESC"))
        frame.SortGridByField(frame.DBGridEh1, QStringLiteral("D_WYRQ"));
}

// ICU's sort keys of every stored row's text, as the yardstick sorts by them.
std::vector<std::string> sortKeys(const ado::RecordSet &rs, const char *field, std::size_t rows)
{
    const collation::PinyinCollator collator;
    const int f = rs.fieldIndex(field);
    std::vector<std::string> keys(rows);
    for (std::size_t r = 0; r < rows; ++r)
        keys[r] = collator.sortKey(rs.textAt(ado::Bookmark(r), f));
    return keys;
}

void BM_SortName_Yardstick(benchmark::State &state)
{
    Yardstick &y = yardstick(int(state.range(0)));
    std::vector<ado::Bookmark> stored(y.order);
    std::sort(stored.begin(), stored.end());
    const std::vector<std::string> keys =
        sortKeys(*y.rows, "VC_ZQJC", stored.empty() ? 0 : stored.back() + 1);
    bench::PaintCounter paints({y.view->view.viewport()});
    bool descending = false;
    for (auto _ : state) {
        std::vector<ado::Bookmark> perm(stored);
        std::sort(perm.begin(), perm.end(), [&](ado::Bookmark a, ado::Bookmark b) {
            const int r = keys[a].compare(keys[b]); // memcmp, then the length
            if (r == 0)
                return a < b;
            return descending ? r > 0 : r < 0;
        });
        y.view->model.show(std::move(perm));
        y.view->repaint();
        descending = !descending;
    }
    paints.report(state);
}

// Making the sort keys, on their own: ours number the distinct names and place each
// in pinyin order once (on a fresh copy of the list's rows, by a first sort);
// ICU's key of every row's text beside it.
void BM_SortKeys_Ours(benchmark::State &state)
{
    Yardstick &y = yardstick(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ado::RecordSetBuilder builder({{.name = "VC_ZQJC", .type = ado::FieldType::Text}});
        const int f = y.rows->fieldIndex("VC_ZQJC");
        builder.reserve(y.order.size());
        for (std::size_t r = 0; r < y.order.size(); ++r) {
            builder.appendRow();
            builder.setText(0, y.rows->textAt(ado::Bookmark(r), f));
        }
        const ado::RecordSetPtr names = builder.finish();
        state.ResumeTiming();
        names->setSort("VC_ZQJC");
        benchmark::DoNotOptimize(names->rowAt(0));
    }
}

void BM_SortKeys_Yardstick(benchmark::State &state)
{
    Yardstick &y = yardstick(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sortKeys(*y.rows, "VC_ZQJC", y.order.size()));
}

// --- the repaint alone, the part of every case above that is not the filter or sort

void BM_Repaint_Ours(benchmark::State &state)
{
    TfrmDovarn &w = window(int(state.range(0)));
    bench::PaintCounter paints(viewportsOf(w));
    for (auto _ : state)
        repaintGrid(w);
    paints.report(state);
}

void BM_Repaint_Yardstick(benchmark::State &state)
{
    Yardstick &y = yardstick(int(state.range(0)));
    y.view->model.show(y.order);
    bench::PaintCounter paints({y.view->view.viewport()});
    for (auto _ : state)
        y.view->repaint();
    paints.report(state);
}

void keyArgs(benchmark::internal::Benchmark *b, int keys)
{
    for (const int rows : {kSmall, kLarge})
        for (int key = 1; key <= keys; ++key)
            b->Args({rows, key});
    b->ArgNames({"rows", "key"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_TypeCode_Ours)->Apply([](auto *b) { keyArgs(b, kCodeKeys); });
BENCHMARK(BM_TypeCode_Yardstick)->Apply([](auto *b) { keyArgs(b, kCodeKeys); });
BENCHMARK(BM_TypeName_Ours)->Apply([](auto *b) { keyArgs(b, kNameKeys); });
BENCHMARK(BM_TypeName_Yardstick)->Apply([](auto *b) { keyArgs(b, kNameKeys); });
BENCHMARK(BM_ClearFilter_Ours)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFilter_Yardstick)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortName_Ours)->Arg(kSmall)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortName_Yardstick)->Arg(kSmall)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortKeys_Ours)->Arg(kSmall)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortKeys_Yardstick)->Arg(kSmall)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_Ours)->Arg(kSmall)->ArgName("rows")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_Yardstick)->Arg(kSmall)->ArgName("rows")->Unit(benchmark::kMillisecond);

// The benchmarks' own main: the windows and the application go before Qt's statics.
int main(int argc, char **argv)
{
    return ym::bench::runBenchmarks(argc, argv, [] {
        SetBusinessBackend({});
        instance().reset();
    });
}
