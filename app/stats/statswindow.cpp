/*
 * Keeps a grid and a chart of default statistics in step with a bar of filters. A changed filter
 * starts a short timer; when it runs out, reload() turns the boxes into a StatsQuery, fetches a
 * StatsTable into m_table, and showTable() rebuilds grid and chart from it. A change of the
 * charted measure skips the fetch and rebuilds from the stored table. Export and print use that
 * table and the grid, so they need one successful reload first. Constructing the window loads
 * nothing: its creator calls reload(), as the menu action does after setting the market.
 */
#include "app/stats/statswindow.h"

#include "app/stats/statschart.h"
#include "app/stats/statsoutput.h"
#include "host/dll/ymcommon.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/msgbox.h"
#include "host/report/exportexcel.h"
#include "host/report/reportui.h"
#include "host/tb/libproc.h"
#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/column.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "platform/ui/guard.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace ym::app::stats {

namespace {

// How long the filters must rest before the figures are asked for again: a date
// typed digit by digit, or a few quick choices, make one request.
constexpr int kReloadDelayMs = 250;

// Amounts as the list shows them; the share with two places.
const QString kAmountFormat = QStringLiteral("#,##0.0000");
const QString kCountFormat = QStringLiteral("#,##0");
const QString kShareFormat = QStringLiteral("0.00");

const QString kCaption = QStringLiteral("违约统计");

// Each entry carries its value as item data, so query() reads the value and setQuery() finds the
// entry by it, whatever the caption says.
QComboBox *choiceBox(QWidget *parent, const std::vector<std::pair<QString, QVariant>> &items)
{
    auto *box = new QComboBox(parent);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    return box;
}

} // namespace

// The boxes get their entries and default dates before any change handler is connected, so filling
// them starts no reload.
StatsWindow::StatsWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("frmStatistics"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto *bar = new QHBoxLayout;
    // Puts a caption and its box on the bar; the buddy link makes the caption's mnemonic, such as
    // Alt+M, move the focus to the box.
    auto label = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        bar->addWidget(l);
        bar->addWidget(buddy);
    };
    m_market = new QComboBox(this);
    m_market->addItem(QStringLiteral("全部市场"), QStringLiteral("0"));
    // If the dictionary function is not found, the box keeps its one entry for all markets and the
    // window still works. The loop stops at the shorter of the two lists.
    if (auto fill = GetLibProc<FillDictionaryToItemsFunc>("ymCommon", "FillDictionaryToItems")) {
        const QString name = QStringLiteral("交易市场");
        QStringList keys, captions;
        fill(&name, &keys, &captions);
        for (qsizetype i = 0; i < keys.size() && i < captions.size(); ++i)
            m_market->addItem(captions[i], keys[i]);
    }
    label(QStringLiteral("交易市场(&M)"), m_market);
    const QDate today = QDate::currentDate();
    // The last twelve months, this one included.
    const QDate yearAgo = today.addMonths(-11);
    // The host's date boxes, as the list's filter bar has them: a date counts once it
    // is whole, however it was entered.
    m_from = new TymfDateTimePicker(this);
    m_to = new TymfDateTimePicker(this);
    for (TymfDateTimePicker *edit : {m_from, m_to})
        edit->SetFormat(QString()); // the short date
    // On 2024-03-15, going back eleven months gives 2023-04-15, and the range starts on
    // 2023-04-01, so the first month is counted whole.
    m_from->SetDateTime(QDateTime(QDate(yearAgo.year(), yearAgo.month(), 1), QTime(0, 0)));
    m_to->SetDateTime(QDateTime(today, QTime(0, 0)));
    label(QStringLiteral("违约日期(&D)"), m_from);
    label(QStringLiteral("至"), m_to);
    // The invalid QVariant of the last entry stands for no filter. Keep that entry third:
    // setQuery() selects it by its index 2.
    m_sfwy = choiceBox(this, {{QStringLiteral("是"), 0},
                              {QStringLiteral("否"), 1},
                              {QStringLiteral("全部"), QVariant()}});
    label(QStringLiteral("是否违约"), m_sfwy);
    m_by = choiceBox(this, {{QStringLiteral("月"), int(Period::Month)},
                            {QStringLiteral("季度"), int(Period::Quarter)},
                            {QStringLiteral("年"), int(Period::Year)}});
    label(QStringLiteral("统计周期(&P)"), m_by);
    m_split = choiceBox(this, {{QStringLiteral("不分组"), int(Split::None)},
                               {QStringLiteral("按市场"), int(Split::Market)},
                               {QStringLiteral("按违约类型"), int(Split::Kind)},
                               {QStringLiteral("按发行人"), int(Split::Issuer)}});
    label(QStringLiteral("分组(&G)"), m_split);
    m_measure = new QComboBox(this);
    // Relies on the Measure values running from 0 without gaps; a measure added to the enum shows
    // up here once kMeasureCount is raised too.
    for (int m = 0; m < kMeasureCount; ++m)
        m_measure->addItem(measureCaption(static_cast<Measure>(m)), m);
    label(QStringLiteral("图表(&C)"), m_measure);
    m_export = new QPushButton(QStringLiteral("导出(&E)…"), this);
    m_print = new QPushButton(QStringLiteral("打印(&P)…"), this);
    bar->addWidget(m_export);
    bar->addWidget(m_print);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_dataSet = new ui::TADODataSet(this, QStringLiteral("dsStatistics"));
    m_source = new ui::TDataSource(this, QStringLiteral("dsrStatistics"));
    m_source->setDataSet(m_dataSet);
    m_grid = new ui::TDBGridEh(splitter, QStringLiteral("grdStatistics"));
    m_grid->setDataSource(m_source);
    m_grid->setReadOnly(true);
    // The period labels stay in view while the columns of a wide split are scrolled.
    m_grid->setFrozenCols(1);
    m_chartView = new QChartView(splitter);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(360);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_chartView);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kReloadDelayMs);
    connect(m_reloadTimer, &QTimer::timeout, this,
            [this] { ui::guarded(this, [&] { reload(); }); });
    // The measure box is left out on purpose: the fetched table already holds all the measures, so
    // its change needs no request.
    for (QComboBox *box : {m_market, m_sfwy, m_by, m_split})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { scheduleReload(); });
    // Keeps the range in order by moving the other end: a start of 2024-05-01 against an end of
    // 2024-03-31 moves the end to 2024-05-01 too. The two are then equal, so the opposite handler
    // would have nothing to correct.
    m_from->OnChange = [this](QObject *) {
        if (m_to->ToQDateTime() < m_from->ToQDateTime())
            m_to->SetDateTime(m_from->ToQDateTime());
        scheduleReload();
    };
    m_to->OnChange = [this](QObject *) {
        if (m_from->ToQDateTime() > m_to->ToQDateTime())
            m_from->SetDateTime(m_to->ToQDateTime());
        scheduleReload();
    };
    connect(m_measure, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded(this, [&] { showTable(); }); });
    connect(m_export, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { exportWithDialog(); }); });
    connect(m_print, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { printWithPreview(); }); });
    resize(1200, 640);
}

// Deleting the grid also removes it from its parent splitter, so the later destruction of the
// child widgets does not delete it twice.
StatsWindow::~StatsWindow()
{
    // The grid reads the data set while it goes; let it go first.
    delete m_grid;
}

StatsQuery StatsWindow::query() const
{
    StatsQuery q;
    q.market = m_market->currentData().toString();
    q.from = m_from->ToQDateTime().date();
    q.to = m_to->ToQDateTime().date();
    const QVariant sfwy = m_sfwy->currentData();
    // Tests validity and not the number, because 0 is a real choice here (是) and must not be taken
    // for no filter.
    q.sfwy = sfwy.isValid() ? std::optional<int>(sfwy.toInt()) : std::nullopt;
    q.by = static_cast<Period>(m_by->currentData().toInt());
    q.split = static_cast<Split>(m_split->currentData().toInt());
    return q;
}

// The caller passes the dates in order, since the handlers that would straighten a reversed range
// do not run here. The charted measure is left as it is, and the caller reloads when it wants the
// new figures.
void StatsWindow::setQuery(const StatsQuery &q)
{
    // Dates set from code report no change; the boxes' signals are held.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_market), QSignalBlocker(m_sfwy),
                                       QSignalBlocker(m_by), QSignalBlocker(m_split)};
    // findData() answers -1 for a key the dictionary did not supply; max() turns that into entry
    // 0, all markets. The other boxes fall back to their first entry in the same way.
    m_market->setCurrentIndex(std::max(0, m_market->findData(q.market)));
    m_from->SetDateTime(QDateTime(q.from, QTime(0, 0)));
    m_to->SetDateTime(QDateTime(q.to, QTime(0, 0)));
    m_sfwy->setCurrentIndex(q.sfwy ? std::max(0, m_sfwy->findData(*q.sfwy)) : 2);
    m_by->setCurrentIndex(std::max(0, m_by->findData(int(q.by))));
    m_split->setCurrentIndex(std::max(0, m_split->findData(int(q.split))));
}

Measure StatsWindow::measure() const
{
    return static_cast<Measure>(m_measure->currentData().toInt());
}

// Unlike setQuery(), this holds no signals: when the entry really changes, the table and chart are
// rebuilt at once.
void StatsWindow::setMeasure(Measure measure)
{
    m_measure->setCurrentIndex(std::max(0, m_measure->findData(int(measure))));
}

QString StatsWindow::marketCaption() const
{
    // Index 0 is the entry for all markets and -1 means no selection; both give the bracketed
    // text, not the caption in the box.
    return m_market->currentIndex() <= 0 ? QStringLiteral("<全部>") : m_market->currentText();
}

QString StatsWindow::headLine() const
{
    // The namespace has to be named, as the member function of the same name hides the free one.
    return stats::headLine(query(), marketCaption());
}

void StatsWindow::scheduleReload()
{
    // Starting a running timer begins its interval again, so three changes 100 ms apart lead to
    // one request, 250 ms after the last.
    m_reloadTimer->start();
}

// Reads the boxes at the moment of the call. On failure m_table is not touched, so the figures
// fetched earlier stay on show beneath the error; once filled, m_table never becomes empty again.
bool StatsWindow::reload(QString *error)
{
    // A direct call also covers a change still waiting in the timer, which would otherwise send
    // the same request again.
    m_reloadTimer->stop();
    QString reason;
    std::optional<StatsTable> table = fetchStatistics(query(), &reason);
    if (!table) {
        showError(reason);
        if (error)
            *error = reason;
        return false;
    }
    m_table = std::move(table);
    m_message->clear();
    showTable();
    return true;
}

void StatsWindow::showError(const QString &text)
{
    m_message->setText(QStringLiteral("统计失败：") + text);
}

// Also runs when the measure changes, possibly before anything was loaded; it then just disables
// the two buttons.
void StatsWindow::showTable()
{
    const bool loaded = m_table.has_value();
    m_export->setEnabled(loaded);
    m_print->setEnabled(loaded);
    if (!loaded)
        return;
    // The split columns hold the charted measure, so another measure changes the grid's contents
    // and captions as well as the chart.
    const Measure charted = measure();
    const QStringList captions = tableCaptions(*m_table, charted);
    // The old columns go before the rows are swapped: another split brings other fields, and
    // columns are bound to fields by name.
    m_grid->ClearColumns();
    m_dataSet->setRecordset(tableRows(*m_table, charted));
    for (int f = 0; f < m_dataSet->Recordset()->fieldCount() && f < captions.size(); ++f) {
        const QString name = QString::fromStdString(m_dataSet->Recordset()->field(f).name);
        ui::TColumnEh *column = m_grid->AddColumn(name);
        column->setTitleCaption(captions[f]);
        column->setAlignment(f == 0 ? Qt::AlignLeft : Qt::AlignRight);
        // The field type picks the format: Decimal for amounts, Float for the share, Int32 for
        // counts. Other types, such as a text label, keep their default display.
        if (ui::TField *field = m_dataSet->FindField(name)) {
            const ado::FieldType type = m_dataSet->Recordset()->field(f).type;
            if (type == ado::FieldType::Decimal)
                field->setDisplayFormat(kAmountFormat);
            else if (type == ado::FieldType::Float)
                field->setDisplayFormat(kShareFormat);
            else if (type == ado::FieldType::Int32)
                field->setDisplayFormat(kCountFormat);
        }
    }
    // Fitted last, when the captions and formats that decide the width of the text are in place.
    m_grid->ColumnFitting().fitAll();
    showChart();
}

// Needs a loaded table, since m_table is read without a check; showTable() calls it after making
// sure of that.
void StatsWindow::showChart()
{
    std::unique_ptr<QChart> chart = makeChart(*m_table, measure());
    // Fetched before the swap, because afterwards the view answers with the new chart.
    QChart *previous = m_chartView->chart();
    m_chartView->setChart(chart.release()); // the view owns the chart it shows
    // A view's first chart is its own default one, which setChart leaves to the view.
    if (previous && previous->parent() == nullptr && previous->scene() == nullptr)
        delete previous;
}

QString StatsWindow::exportTo(const QString &path)
{
    if (!m_table)
        return QStringLiteral("没有可导出的统计结果");
    return writeWorkbook(*m_grid, *m_table, measure(), headLine(), path);
}

int StatsWindow::printToPdf(const QString &path)
{
    if (!m_table)
        return 0;
    return printReportToPdf(*m_grid, *m_table, measure(), headLine(), path);
}

// Asks for a path, then leaves the writing to exportTo(), whose empty answer means success.
void StatsWindow::exportWithDialog()
{
    if (!m_table)
        return;
    const StatsQuery q = query();
    // The brackets of <全部> are dropped because Windows does not allow them in file names, giving
    // for example 债券违约统计_全部_2023-04-01_2024-03-15.xlsx.
    const QString name = QStringLiteral("%1_%2_%3_%4.xlsx")
                             .arg(kReportTitle, marketCaption().remove(u'<').remove(u'>'),
                                  q.from.toString(Qt::ISODate), q.to.toString(Qt::ISODate));
    const QString path =
        report::AskSaveFileName(this, QStringLiteral("导出到Excel"),
                                QDir(report::TRepExportExcel::exportFolder()).filePath(name),
                                QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    const QString failed = exportTo(path);
    if (!failed.isEmpty())
        ymMsgBox(failed, kCaption, MsgBoxFlags::Error);
    else
        ymMsgBox(QStringLiteral("已导出到：%1").arg(QDir::toNativeSeparators(path)), kCaption,
                 MsgBoxFlags::IconInformation);
}

// Nothing is drawn before the dialog asks for it. It emits paintRequested for the first view and
// again when the page setup changes, and each time the report is laid out anew for the printer it
// hands over. The printer is declared before the dialog so that it outlives it.
void StatsWindow::printWithPreview()
{
    if (!m_table)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(kReportTitle);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印预览 — ") + kCaption);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        ui::guarded(this, [&] { printReport(*m_grid, *m_table, measure(), headLine(), *p); });
    });
    report::RunReportDialog(preview);
}

QAction *addStatisticsAction(QMenu &menu, QWidget &mainWindow,
                             std::function<QString()> currentMarket)
{
    QAction *action = menu.addAction(QStringLiteral("违约统计(&S)…"));
    action->setObjectName(QStringLiteral("acStatistics"));
    action->setStatusTip(QStringLiteral("按期间、市场和违约类型统计公告数与金额"));
    // The pointer lives on inside the handler from one click to the next. Closing the window
    // deletes it, which clears the QPointer, so the next click builds a new window and a click
    // before that raises the open one with its filters unchanged.
    QPointer<StatsWindow> open;
    QObject::connect(action, &QAction::triggered, &mainWindow,
                     [&mainWindow, open, currentMarket = std::move(currentMarket)]() mutable {
                         ui::guarded(&mainWindow, [&] {
                             if (!open) {
                                 open = new StatsWindow(&mainWindow);
                                 // Without this flag a widget with a parent would be embedded in
                                 // the main window and not stand as a window of its own.
                                 open->setWindowFlag(Qt::Window);
                                 open->setAttribute(Qt::WA_DeleteOnClose);
                                 if (currentMarket) {
                                     // Starts from the window's own defaults so that just the
                                     // market is replaced; dates, period and split stay as
                                     // constructed.
                                     StatsQuery q = open->query();
                                     q.market = currentMarket();
                                     open->setQuery(q);
                                 }
                                 // Over the main window, as a dialog of it opens.
                                 open->move(mainWindow.frameGeometry().center() -
                                            open->rect().center());
                                 open->show();
                                 // The first load is called directly, as setQuery() holds the
                                 // signals that would have scheduled one. The result can be
                                 // ignored because a failure is shown in the window.
                                 open->reload();
                             }
                             open->raise();
                             open->activateWindow();
                         });
                     });
    return action;
}

} // namespace ym::app::stats
