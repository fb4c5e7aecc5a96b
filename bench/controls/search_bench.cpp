// One handled key press of TymComboBoxValueEn: the filter, the rebuild of at most
// ViewRecordCount candidates and the list shown. Beside it the naive Qt way: every
// caption in a QStandardItemModel behind a QSortFilterProxyModel, filtered per key.

#include "controls/ymcomboboxvalueen.h"

#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"

#include <QApplication>
#include <QComboBox>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "controls_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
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

// Types one digit, then takes it back: two handled key presses per round.
void typeAndErase(QWidget *box, char digit)
{
    QTest::keyClick(box, digit);
    QTest::keyClick(box, Qt::Key_Backspace);
}

void BM_LocalKeyPress(benchmark::State &state)
{
    app();
    auto box = searchBox();
    box->SetConnecttDBQuery(false);
    box->LocalSource = box->DataSet();
    box->DataSet()->setRecordset(securities(int(state.range(0))));
    QTest::keyClick(box.get(), '6'); // the search text "6x" narrows as the round types
    char digit = '0';
    for (auto _ : state) {
        typeAndErase(box.get(), digit);
        digit = digit == '9' ? '0' : char(digit + 1);
    }
    state.SetItemsProcessed(state.iterations() * 2); // key presses
    state.counters["ms_per_key"] = benchmark::Counter(
        double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    box->hidePopup();
}
BENCHMARK(BM_LocalKeyPress)->Arg(100000)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        typeAndErase(box.get(), digit);
        digit = digit == '9' ? '0' : char(digit + 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["ms_per_key"] = benchmark::Counter(
        double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    box->hidePopup();
}
BENCHMARK(BM_QueryKeyPress)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

// The naive way: every caption an item, a proxy filtering them on each key.
void BM_NaiveProxyKeyPress(benchmark::State &state)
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
    QComboBox box;
    box.setEditable(true);
    box.setModel(&proxy);
    box.resize(240, 24);
    box.show();
    QString text = QStringLiteral("6");
    char digit = '0';
    for (auto _ : state) {
        for (const QString &t : {text + QChar(digit), text}) {
            proxy.setFilterFixedString(t);
            box.showPopup();
        }
        digit = digit == '9' ? '0' : char(digit + 1);
    }
    box.hidePopup();
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["ms_per_key"] = benchmark::Counter(
        double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NaiveProxyKeyPress)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
