/*
 * Builds a filter bar above a list that a factory creates inside this window. The window gives the
 * factory a callback and its own address, through which the list obtains the current filter as a
 * parameter document. In the other direction the window drives the list by triggering its actions
 * by name: a changed filter or the refresh button triggers acRefresh, the export button actExcel.
 * The filter controls are therefore the only place where the filter's state is kept.
 */
#include "app/listhostwindow.h"

#include "host/dll/ymcommon.h"
#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/inifile.h"
#include "host/tb/libproc.h"
#include "host/tb/xmloperator.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace ym::app {

namespace {

// Runs a slot's work; an exception is shown, never passed to the event loop.
template<typename F> void guardedSlot(QWidget *window, F &&f) noexcept
{
    // Everything has to be caught here: the function is noexcept, so an escaping exception would
    // end the program.
    try {
        f();
    } catch (const std::exception &e) {
        QMessageBox::critical(window, QStringLiteral("dovarn-host"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(window, QStringLiteral("dovarn-host"), QStringLiteral("未知错误"));
    }
}

// The account date, as the module's window starts its dates at: the database's
// date (the host's ymCommon) plus the configuration's AccountDateStep days.
ym::DateTime accountDate()
{
    // Dates are day numbers counted from 1899-12-30, so 1900-01-01 is 2. The local date serves
    // when the library function is not found.
    double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    if (const auto databaseDate = GetLibProc<GetDatabaseDateFunc>("ymCommon", "GetDatabaseDate"))
        today = databaseDate();
    int step = 0;
    ReadIniValue(HostConfigFilename(), QStringLiteral("SysInfo"), QStringLiteral("AccountDateStep"),
                 step);
    // Cuts off the time of day: 45000.75 with a step of 1 gives 45001.
    return ym::DateTime{std::trunc(today + step)};
}

} // namespace

ListHostWindow::ListHostWindow(TListFactory factory, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("债券违约公告列表"));
    resize(1044, 529);
    // Sized in pixels because the bar and its boxes have fixed pixel heights.
    QFont formFont(QStringLiteral("宋体")); // the module's window's type
    formFont.setPixelSize(13);
    setFont(formFont);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The module's window's bar: boxes 21 and 22 high in a bar 34 high, the market
    // box 129 wide, each date box 104.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panelpnl1"));
    panel->setFixedHeight(34);
    auto *bar = new QHBoxLayout(panel);
    // Margins of 6 above and below leave 22 of the bar's 34, just the height of the date boxes.
    bar->setContentsMargins(7, 6, 7, 6);
    bar->setSpacing(4);
    // The main window's captions, with their keys (Alt+M, Alt+D).
    auto *marketLabel = new QLabel(QStringLiteral("市场类别(&M)"), panel);
    bar->addWidget(marketLabel);
    m_market = new TymComboBoxValue(panel);
    marketLabel->setBuddy(m_market);
    m_market->setObjectName(QStringLiteral("cbbSc"));
    m_market->setFixedSize(129, 21);
    m_market->setMaxVisibleItems(16);
    // The markets of the host's dictionary (the host's own library, by name).
    if (auto fill = GetLibProc<FillDictionaryToItemsFunc>("ymCommon", "FillDictionaryToItems")) {
        const QString name = QStringLiteral("交易市场");
        QStringList keys, captions;
        fill(&name, &keys, &captions);
        // Keys and captions are paired by position; the bound on both lists guards against one
        // being shorter.
        for (qsizetype i = 0; i < keys.size() && i < captions.size(); ++i)
            m_market->AddItemValue(captions[i], keys[i]);
    }
    // Inserted after the dictionary's entries, which moves them down by one. It is there even when
    // the dictionary function is not found, so index 0 exists for the selection below.
    m_market->InsertItemValue(0, QStringLiteral("<全部>"), QStringLiteral("0"));
    m_market->SetItemIndex(0);
    bar->addWidget(m_market);
    bar->addSpacing(19);
    auto *datesLabel = new QLabel(QStringLiteral("违约日期(&D)"), panel);
    bar->addWidget(datesLabel);
    m_begin = new TymfDateTimePicker(panel);
    datesLabel->setBuddy(m_begin);
    m_begin->setObjectName(QStringLiteral("dtpBegin"));
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(QStringLiteral("－"), panel));
    m_end = new TymfDateTimePicker(panel);
    m_end->setObjectName(QStringLiteral("dtpEnd"));
    bar->addWidget(m_end);
    const ym::DateTime start = accountDate();
    for (TymfDateTimePicker *edit : {m_begin, m_end}) {
        edit->setFixedSize(104, 22);
        edit->SetFormat(QString()); // the short date
        edit->SetDateTime(start);
    }
    bar->addSpacing(12);
    auto *refreshButton = new QPushButton(QStringLiteral("刷新"), panel);
    refreshButton->setObjectName(QStringLiteral("btnRefresh"));
    auto *exportButton = new QPushButton(QStringLiteral("导出"), panel);
    exportButton->setObjectName(QStringLiteral("btnExcel"));
    for (QPushButton *button : {refreshButton, exportButton}) {
        button->setFixedHeight(24);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    layout->addWidget(panel);

    m_container = new QWidget(this);
    layout->addWidget(m_container, 1);
    // Comes after the filter controls are made, since the callback reads them and may be called as
    // soon as the factory has it.
    m_frame = factory(m_container, 1, &ListHostWindow::paramsCallback, this);

    // The handlers are attached last, so setting the initial market and dates above does not
    // trigger refreshes.
    m_market->OnChange = [this](QObject *) { refresh(); };
    m_begin->OnChange = [this](QObject *) {
        // Keeps the range from being inverted by moving the other end along: a begin of 10 May
        // with an end of 3 May makes the end 10 May too. The end's handler mirrors this. After the
        // adjustment both dates are equal, so neither handler would find anything more to correct.
        if (m_end->DateTime() < m_begin->DateTime())
            m_end->SetDateTime(m_begin->DateTime());
        refresh();
    };
    m_end->OnChange = [this](QObject *) {
        if (m_begin->DateTime() > m_end->DateTime())
            m_begin->SetDateTime(m_end->DateTime());
        refresh();
    };
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { runFrameAction("actExcel"); });
}

void ListHostWindow::refresh()
{
    runFrameAction("acRefresh");
}

void ListHostWindow::runFrameAction(const char *name)
{
    guardedSlot(this, [&] {
        if (!m_frame)
            return;
        // The list's commands are its actions, found by their names.
        if (auto *action = m_frame->findChild<QAction *>(QString::fromLatin1(name)))
            action->trigger();
    });
}

QString ListHostWindow::paramsDocument() const
{
    // Dates are written as yyyy-MM-dd whatever format the pickers display. The market goes in as
    // its stored value, not its caption, so the entry for all markets sends 0.
    return QString::fromStdString(MakeParamDocument(
        "param",
        {{"ywlb", "1"},
         {"Sclb", m_market->GetValue().toStdString()},
         {"dtpBegin",
          m_begin->ToQDateTime().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
         {"dtpEnd",
          m_end->ToQDateTime().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString()}}));
}

// Static, so that it can be passed as a plain function; self must be the window pointer given to
// the factory along with it.
bool ListHostWindow::paramsCallback(void *self, QString &params)
{
    params = static_cast<ListHostWindow *>(self)->paramsDocument();
    return true;
}

} // namespace ym::app
