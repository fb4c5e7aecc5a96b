// The list frame over 100,000 announcement-like records: a title click that sorts and
// repaints, select-all from the check column's title, repainting a 40-row viewport
// while 10,000 keys are selected, and find with three conditions (the dialog answered
// as soon as it is up). Each beside the same job done the naive Qt way: a
// QStandardItemModel behind a QSortFilterProxyModel in a QTableView, with a checkable
// first column for the selection. Runs on the offscreen platform; a repaint paints the
// grid's viewport (the frozen columns with it) synchronously into the
// backing store, and every case that repaints counts the paint events it caused.

#include "listframe/baselistframe.h"

#include "bench/support/gridrows.h"
#include "bench/support/paintcount.h"
#include "dialogs/edit.h"
#include "dialogs/selectform.h"
#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/inifile.h"
#include "module/appearance.h"
#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/currencyedit.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "tests/support/appearancecolours.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace ym;
using ym::listframe::TBaseListFrame;
using ym::ui::TADODataSet;
using ym::ui::TColumnEh;

// The host's light scheme in the appearance block (0x00BBGGRR): white rows, pale
// even rows, a light blue highlight.
void writeLightColours()
{
    test::writeAppearanceColours({0x00FFFFFF, 0x00FBF7F4, 0x00F7E4CC, 0x000000FF});
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "listframe_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *application = new QApplication(argc, argv);
        writeLightColours();
        // No settings file: the filter dialog neither restores nor saves a selection.
        SetIniFilename(QDir::temp().filePath(QStringLiteral("listframe_bench_none.ini")));
        return application;
    }();
    return *instance;
}

constexpr int kColumns = 8;
const char *const kFields[kColumns] = {"VC_ISIN", "VC_ZQDM",   "VC_ZQJC", "L_SCLB",
                                       "D_WYRQ",  "EN_YFBXJE", "EN_SJJE", "VC_BZ"};

// The grid rows (gridrows.h), their amounts up to 214,748.3647 (unscaled below 2^31);
// the lists show the columns of kFields.
constexpr std::uint64_t kAmountLimit = 1ULL << 31;

ado::RecordSetPtr makeRows(int rows)
{
    return bench::makeGridRows(rows, kAmountLimit);
}

// The rows of the jobs that do not change them, shared.
const ado::RecordSetPtr &rowsOf(int rows)
{
    return bench::sharedGridRows(rows, kAmountLimit);
}

// Widgets need the application first: the first base of every list below.
struct AppFirst
{
    AppFirst() { app(); }
};

// A frame sized for 40 data rows, set up as the announcement list sets it up, with
// title-button sorting and multi-select on.
struct OurList : AppFirst
{
    TBaseListFrame frame;
    TADODataSet *dataSet = new TADODataSet(&frame);
    ado::RecordSetPtr pending;

    OurList()
    {
        frame.OnRefresh = [this](TADODataSet *&handed) {
            dataSet->setRecordset(pending);
            handed = dataSet;
        };
        for (const char *field : kFields) {
            TColumnEh *column = frame.FindColumn(QString::fromLatin1(field), true);
            column->setTitleCaption(QString::fromLatin1(field));
            column->setWidth(110);
        }
        TColumnEh *market = frame.FindColumn(QStringLiteral("L_SCLB"), false);
        market->setKeyList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        market->setPickList(
            {QStringLiteral("上交所"), QStringLiteral("深交所"), QStringLiteral("银行间")});
        frame.setLookField(QStringLiteral("VC_ISIN"));
        frame.setSortEnabled(true);
        frame.setMultiSelect(true);
        frame.resize(960, 41 * frame.DBGridEh1->RowHeight() + 8);
        frame.show();
        app().processEvents();
    }

    void load(ado::RecordSetPtr rows)
    {
        pending = std::move(rows);
        frame.RefreshData();
        for (const char *field : {"EN_YFBXJE", "EN_SJJE"})
            dataSet->FieldByName(QString::fromLatin1(field))
                ->setDisplayFormat(QStringLiteral("#,##0.0000"));
        app().processEvents();
    }
    TColumnEh &column(const char *field)
    {
        return *frame.FindColumn(QString::fromLatin1(field), false);
    }
    // The grid's viewport paints the frozen columns too.
    void repaint() { frame.DBGridEh1->viewport()->repaint(); }
    std::vector<QWidget *> viewports() { return {frame.DBGridEh1->viewport()}; }
};

// The same list the naive way: every cell a QStandardItem holding its shown text (the
// amounts their number, so that they sort by value), a checkable first column.
struct NaiveList : AppFirst
{
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QTableView view;

    explicit NaiveList(QSortFilterProxyModel *customProxy = nullptr)
        : proxyInUse(customProxy ? customProxy : &proxy)
    {
        proxyInUse->setSourceModel(&model);
        view.setModel(proxyInUse);
        view.setSortingEnabled(false);
        view.resize(960, 41 * 22 + 8);
        view.show();
        app().processEvents();
    }

    // Filled while detached from the proxy, the kindest way to load a standard model.
    void load(const ado::RecordSet &rs)
    {
        proxyInUse->setSourceModel(nullptr);
        model.clear();
        model.setColumnCount(kColumns + 1);
        int fields[kColumns];
        for (int c = 0; c < kColumns; ++c)
            fields[c] = rs.fieldIndex(kFields[c]);
        const std::size_t n = rs.recordCount();
        model.setRowCount(int(n));
        for (std::size_t r = 0; r < n; ++r) {
            const ado::Bookmark row = rs.rowAt(r);
            auto *check = new QStandardItem;
            check->setCheckable(true);
            check->setCheckState(Qt::Unchecked);
            model.setItem(int(r), 0, check);
            for (int c = 0; c < kColumns; ++c) {
                const Variant v = rs.valueAt(row, fields[c]);
                auto *item = new QStandardItem;
                if (c == 5 || c == 6)
                    item->setData(v.asDouble(), Qt::DisplayRole);
                else
                    item->setText(QString::fromStdString(v.toString()));
                model.setItem(int(r), c + 1, item);
            }
        }
        proxyInUse->setSourceModel(&model);
        app().processEvents();
    }
    void setAllChecked(Qt::CheckState state)
    {
        for (int r = 0; r < model.rowCount(); ++r)
            model.item(r, 0)->setCheckState(state);
    }
    void repaint() { view.viewport()->repaint(); }
    std::vector<QWidget *> viewports() { return {view.viewport()}; }

    QSortFilterProxyModel *proxyInUse;
};

// --- a title click: sort 100,000 rows by an amount (the direction flips on every
// click) and repaint

void BM_TitleClickSort_Ours(benchmark::State &state)
{
    OurList list;
    list.load(rowsOf(int(state.range(0))));
    TColumnEh &amount = list.column("EN_YFBXJE");
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state) {
        list.frame.GridTitleBtnClick(amount);
        list.repaint();
    }
    paints.report(state);
}
BENCHMARK(BM_TitleClickSort_Ours)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TitleClickSort_Naive(benchmark::State &state)
{
    NaiveList list;
    list.load(*rowsOf(int(state.range(0))));
    Qt::SortOrder order = Qt::AscendingOrder;
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state) {
        list.view.sortByColumn(6, order);
        list.repaint();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    paints.report(state);
}
BENCHMARK(BM_TitleClickSort_Naive)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- select all from the check column's title, and repaint (the selection is
// cleared outside the timing)

void BM_SelectAll_Ours(benchmark::State &state)
{
    OurList list;
    list.load(rowsOf(int(state.range(0))));
    TColumnEh &check = list.column("_Select");
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state) {
        state.PauseTiming();
        paints.pause();
        list.frame.SelectedIDs()->Clear();
        app().processEvents(); // the cleared ticks painted outside the timing
        paints.resume();
        state.ResumeTiming();
        list.frame.SelectTitleClick(check);
        list.repaint();
    }
    paints.report(state);
    if (list.frame.SelectedIDs()->Count() != state.range(0))
        state.SkipWithError("select-all missed records");
}
BENCHMARK(BM_SelectAll_Ours)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAll_Naive(benchmark::State &state)
{
    NaiveList list;
    list.load(*rowsOf(int(state.range(0))));
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state) {
        state.PauseTiming();
        paints.pause();
        list.setAllChecked(Qt::Unchecked);
        app().processEvents();
        paints.resume();
        state.ResumeTiming();
        list.setAllChecked(Qt::Checked);
        list.repaint();
    }
    paints.report(state);
}
BENCHMARK(BM_SelectAll_Naive)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- repainting a 40-row viewport while 10,000 keys are selected (every tenth
// record, so the viewport shows ticked and unticked rows)

void BM_PaintWithSelection_Ours(benchmark::State &state)
{
    OurList list;
    const ado::RecordSetPtr &rows = rowsOf(100000);
    list.load(rows);
    for (std::size_t pos = 0; pos < rows->viewSize() && pos < 10 * std::size_t(state.range(0));
         pos += 10)
        list.frame.SelectedIDs()->Add(list.frame.ReadNodeIDAt(rows->rowAt(pos)));
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state)
        list.repaint();
    paints.report(state);
    state.counters["selected"] = list.frame.SelectedIDs()->Count();
}
BENCHMARK(BM_PaintWithSelection_Ours)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PaintWithSelection_Naive(benchmark::State &state)
{
    NaiveList list;
    list.load(*rowsOf(100000));
    for (int r = 0; r < 10 * int(state.range(0)) && r < list.model.rowCount(); r += 10)
        list.model.item(r, 0)->setCheckState(Qt::Checked);
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state)
        list.repaint();
    paints.report(state);
}
BENCHMARK(BM_PaintWithSelection_Naive)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- find: three conditions (name contains 银行, amount greater than 100,000, default
// date after 2021-06-30); about a tenth of the records pass, so nine in ten are
// deleted, the case that would be quadratic with one compaction per deletion.

constexpr double kAmountOver = 100000.0;

// Answers the filter dialog as soon as it is modal.
void answerFindDialog(bool ok)
{
    QTimer::singleShot(0, [ok] {
        auto *form = qobject_cast<dlg::TSelectForm *>(QApplication::activeModalWidget());
        if (!form)
            qFatal("the filter dialog is not up");
        if (ok) {
            while (form->RowCount < 3)
                form->ToolButton1Click();
            form->zd(1)->SetValue(QStringLiteral("VC_ZQJC"));
            form->tj(1)->SetValue(QStringLiteral("4"));
            form->Edit(1)->setText(QStringLiteral("银行"));
            form->zd(2)->SetValue(QStringLiteral("EN_YFBXJE"));
            form->tj(2)->SetValue(QStringLiteral("6"));
            form->cEdit(2)->SetValue(kAmountOver);
            form->zd(3)->SetValue(QStringLiteral("D_WYRQ"));
            form->tj(3)->SetValue(QStringLiteral("6"));
            form->dEdit(3)->SetDateTime(*makeDate(2021, 6, 30));
        }
        form->done(ok ? dlg::ModalOk : dlg::ModalCancel);
    });
}

void BM_Find_Ours(benchmark::State &state)
{
    OurList list;
    list.load(makeRows(int(state.range(0))));
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state) {
        state.PauseTiming();
        paints.pause();
        list.load(makeRows(int(state.range(0)))); // a find deletes: fresh rows each time
        answerFindDialog(true);
        paints.resume();
        state.ResumeTiming();
        list.frame.acFind->Execute();
        list.repaint();
    }
    paints.report(state);
    state.counters["kept"] = list.dataSet->RecordCount();
}
BENCHMARK(BM_Find_Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The dialog alone (opened, answered, cancelled): the part of a find that is not the
// scan.
void BM_FindDialogOnly_Ours(benchmark::State &state)
{
    OurList list;
    list.load(rowsOf(int(state.range(0))));
    for (auto _ : state) {
        answerFindDialog(false);
        list.frame.acFind->Execute();
    }
}
BENCHMARK(BM_FindDialogOnly_Ours)->Arg(100000)->Unit(benchmark::kMillisecond);

// The naive find: a proxy whose row filter reads the three cells through data().
class FindProxy final : public QSortFilterProxyModel
{
public:
    bool on = false;
    void apply(bool enable)
    {
        on = enable;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (!on)
            return true;
        const QAbstractItemModel *m = sourceModel();
        if (!m->index(row, 3, parent).data().toString().contains(QStringLiteral("银行")))
            return false;
        if (!(m->index(row, 6, parent).data().toDouble() > kAmountOver))
            return false;
        return m->index(row, 5, parent).data().toString().remove(QLatin1Char('-')) >
               QStringLiteral("20210630");
    }
};

void BM_Find_Naive(benchmark::State &state)
{
    FindProxy proxy;
    NaiveList list(&proxy);
    list.load(*rowsOf(int(state.range(0))));
    bench::PaintCounter paints(list.viewports());
    for (auto _ : state) {
        state.PauseTiming();
        paints.pause();
        proxy.apply(false);
        app().processEvents();
        paints.resume();
        state.ResumeTiming();
        proxy.apply(true);
        list.repaint();
    }
    paints.report(state);
    state.counters["kept"] = proxy.rowCount();
}
BENCHMARK(BM_Find_Naive)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
