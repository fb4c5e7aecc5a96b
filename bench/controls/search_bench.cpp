// One handled key press of TymComboBoxValueEn: the filter, the rebuild of at most
// ViewRecordCount candidates and the list shown. Beside it the naive Qt way: every
// caption in a QStandardItemModel behind a QSortFilterProxyModel, filtered per key.

#include "bench/support/offscreenapp.h"
#include "controls/ymcomboboxvalueen.h"

#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"

#include <QApplication>
#include <QComboBox>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

QApplication &app()
{
    return ym::bench::offscreenApplication("controls_bench");
}

// Security-like records: an internal number, a code and a name.
ym::ado::RecordSetPtr securities(int count)
{
    using ym::ado::FieldDef;
    using ym::ado::FieldType;
    ym::ado::RecordSetBuilder builder({FieldDef{"L_ZQNM", FieldType::Text},
                                       FieldDef{"VC_ZQDM", FieldType::Text},
                                       FieldDef{"VC_ZQJC", FieldType::Text}});
    builder.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        builder.appendRow();
        builder.setText(0, std::to_string(100000 + i));
        builder.setText(1, std::to_string(600000 + i * 7 % 400000));
        builder.setText(2, "债券" + std::to_string(i) + "号");
    }
    return builder.finish();
}

std::unique_ptr<ym::dovarn::TymComboBoxValueEn> searchBox()
{
    auto box = std::make_unique<ym::dovarn::TymComboBoxValueEn>();
    box->KeyField = "L_ZQNM";
    box->DisplayFields = {"VC_ZQDM", "VC_ZQJC"};
    box->resize(240, 24);
    box->show();
    box->activateWindow();
    box->setFocus();
    return box;
}

// Milliseconds per key press as a plain number: the wall time of the timed loop (begun
// at `start`) over the key presses.
void reportPerKey(benchmark::State &state, std::chrono::steady_clock::time_point start,
                  benchmark::IterationCount keys)
{
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    state.counters["ms_per_key"] = keys > 0 ? elapsed.count() / double(keys) : 0.0;
}

// Types one digit, then takes it back: two handled key presses per round.
void typeAndErase(QWidget *box, char digit)
{
    QTest::keyClick(box, digit);
    QTest::keyClick(box, Qt::Key_Backspace);
}

// Range 1: 1 when the list is sorted by code, descending.
void BM_LocalKeyPress_Ours(benchmark::State &state)
{
    app();
    auto box = searchBox();
    box->SetConnecttDBQuery(false);
    box->LocalSource = box->DataSet();
    box->DataSet()->setRecordset(securities(int(state.range(0))));
    if (state.range(1))
        box->DataSet()->setSort("VC_ZQDM DESC");
    QTest::keyClick(box.get(), '6'); // the search text "6x" narrows as the round types
    char digit = '0';
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        typeAndErase(box.get(), digit);
        digit = digit == '9' ? '0' : char(digit + 1);
    }
    state.SetItemsProcessed(state.iterations() * 2); // key presses
    reportPerKey(state, start, state.iterations() * 2);
    box->hidePopup();
}
BENCHMARK(BM_LocalKeyPress_Ours)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"rows", "sorted"})
    ->Unit(benchmark::kMillisecond);

void BM_QueryKeyPress(benchmark::State &state)
{
    app();
    auto box = searchBox();
    // The query's own time is not ours: it answers a prepared record set.
    const auto answer = securities(int(state.range(0)));
    box->SetConnecttDBQuery(true);
    box->OnQuery = [answer](ym::dovarn::TymComboBoxValueEn &, const QString &, int) {
        return answer->clone();
    };
    char digit = '0';
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        typeAndErase(box.get(), digit);
        digit = digit == '9' ? '0' : char(digit + 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    reportPerKey(state, start, state.iterations() * 2);
    box->hidePopup();
}
BENCHMARK(BM_QueryKeyPress)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

// The naive way: every caption an item, a proxy filtering them on each key.
void BM_LocalKeyPress_Naive(benchmark::State &state)
{
    app();
    const int count = int(state.range(0));
    QStandardItemModel model;
    for (int i = 0; i < count; ++i)
        model.appendRow(new QStandardItem(QString::number(600000 + i * 7 % 400000) +
                                          QStringLiteral(" 债券%1号").arg(i)));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    if (state.range(1))
        proxy.sort(0, Qt::DescendingOrder);
    QComboBox box;
    box.setEditable(true);
    box.setModel(&proxy);
    box.resize(240, 24);
    box.show();
    QString text = QStringLiteral("6");
    char digit = '0';
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const QString &t : {text + QChar(digit), text}) {
            proxy.setFilterFixedString(t);
            box.showPopup();
        }
        digit = digit == '9' ? '0' : char(digit + 1);
    }
    box.hidePopup();
    state.SetItemsProcessed(state.iterations() * 2);
    reportPerKey(state, start, state.iterations() * 2);
}
BENCHMARK(BM_LocalKeyPress_Naive)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"rows", "sorted"})
    ->Unit(benchmark::kMillisecond);

} // namespace
