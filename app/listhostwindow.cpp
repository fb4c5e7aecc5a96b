/*
 * Shows a module's list below a filter bar with a market box, two dates and two buttons. The
 * module's factory builds the list inside a container and receives a callback with this window as
 * its context, through which the current filter can be read as a parameter document. Changing a
 * filter only triggers the list's own refresh action; the filter values travel through the
 * callback. Slot work runs behind a guard that turns exceptions into message boxes.
 */
#include "app/listhostwindow.h"

#include "host/dll/ymcommon.h"
#include "host/tb/libproc.h"
#include "host/tb/xmloperator.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace ym::app {

namespace {

// Runs a slot's work; an exception is shown, never passed to the event loop.
template<typename F> void guardedSlot(QWidget *window, F &&f) noexcept
{
    // The function is noexcept, so an exception that got past both handlers would end the program.
    try {
        f();
    } catch (const std::exception &e) {
        QMessageBox::critical(window, QStringLiteral("dovarn-host"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(window, QStringLiteral("dovarn-host"), QStringLiteral("未知错误"));
    }
}

} // namespace

ListHostWindow::ListHostWindow(TListFactory factory, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("债券违约公告列表"));
    resize(1044, 529);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("市场"), this));
    m_market = new QComboBox(this);
    // Added before the dictionary is asked, so the box has a choice even when that function is not
    // found.
    m_market->addItem(QStringLiteral("全部市场"), QStringLiteral("0"));
    // The markets of the host's dictionary (the host's own library, by name).
    if (auto fill = GetLibProc<FillDictionaryToItemsFunc>("ymCommon", "FillDictionaryToItems")) {
        const QString name = QStringLiteral("交易市场");
        QStringList keys, captions;
        fill(&name, &keys, &captions);
        // Keys and captions pair up by index; if one list is longer, its surplus is ignored.
        for (qsizetype i = 0; i < keys.size() && i < captions.size(); ++i)
            m_market->addItem(captions[i], keys[i]);
    }
    bar->addWidget(m_market);
    bar->addWidget(new QLabel(QStringLiteral("违约日期"), this));
    const QDate today = QDate::currentDate();
    m_begin = new QDateEdit(today.addYears(-5), this);
    m_end = new QDateEdit(today, this);
    for (QDateEdit *edit : {m_begin, m_end}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(m_end);
    auto *refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    auto *exportButton = new QPushButton(QStringLiteral("导出"), this);
    bar->addWidget(refreshButton);
    bar->addWidget(exportButton);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_container = new QWidget(this);
    layout->addWidget(m_container, 1);
    // The filter boxes must exist by now, because paramsDocument reads all three and the factory
    // is free to call back at once. The result can be null, which runFrameAction checks for.
    m_frame = factory(m_container, 1, &ListHostWindow::paramsCallback, this);

    // Connected only after the boxes are filled and the list is made; adding the first market
    // already changes the index and would otherwise trigger a refresh.
    connect(m_market, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_begin, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // Keeps the range in order by pulling the other date along. With 2020-01-01 to 2024-01-01,
        // a new begin of 2024-06-01 moves the end to 2024-06-01 too. The end's own handler then
        // finds the begin no later than itself and moves nothing back.
        if (m_end->date() < d)
            m_end->setDate(d);
        refresh();
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_begin->date() > d)
            m_begin->setDate(d);
        refresh();
    });
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { runFrameAction("actExcel"); });
}

void ListHostWindow::refresh()
{
    runFrameAction("acRefresh");
}

void ListHostWindow::runFrameAction(const char *name)
{
    // The guard calls the lambda before returning, so capturing name by reference is sound.
    guardedSlot(this, [&] {
        if (!m_frame)
            return;
        // The list's commands are its actions, found by their names.
        if (auto *action = m_frame->findChild<QAction *>(QString::fromLatin1(name)))
            action->trigger();
    });
}

// Built afresh from the boxes on each call, so the list gets the filter as it stands at that
// moment. The market goes in as its key, not its caption, with "0" for the first entry.
QString ListHostWindow::paramsDocument() const
{
    return QString::fromStdString(MakeParamDocument(
        "param",
        {{"ywlb", "1"},
         {"Sclb", m_market->currentData().toString().toStdString()},
         {"dtpBegin", m_begin->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
         {"dtpEnd", m_end->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString()}}));
}

bool ListHostWindow::paramsCallback(void *self, QString &params)
{
    // self is the pointer the constructor gave to the factory, so the window must outlive any use
    // of the callback.
    params = static_cast<ListHostWindow *>(self)->paramsDocument();
    return true;
}

} // namespace ym::app
