#include "app/hoststatusbar.h"

#include "host/server/server.h"
#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/dbgrideh.h"

#include <QChildEvent>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ym::app {

namespace {

// The number of distinct rows a selection covers (ranges of several columns of one
// row count that row once).
int selectedRowCount(const QItemSelection &selection)
{
    std::vector<std::pair<int, int>> spans;
    spans.reserve(std::size_t(selection.size()));
    for (const QItemSelectionRange &range : selection)
        spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int end = -1; // the last row counted
    for (const auto &[top, bottom] : spans) {
        if (bottom <= end)
            continue;
        count += bottom - std::max(top, end + 1) + 1;
        end = bottom;
    }
    return count;
}

} // namespace

HostStatusBar::HostStatusBar(QWidget *content, QWidget *parent)
    : QStatusBar(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("statusBar"));
    m_readOnly = new QLabel(this);
    m_readOnly->setObjectName(QStringLiteral("lblReadOnly"));
    m_readOnly->hide();
    m_connection = new QLabel(this);
    m_connection->setObjectName(QStringLiteral("lblConnection"));
    m_connection->hide();
    m_connectionExpiry = new QTimer(this);
    m_connectionExpiry->setSingleShot(true);
    m_connectionExpiry->setInterval(10000);
    connect(m_connectionExpiry, &QTimer::timeout, m_connection, [this] {
        m_connection->clear();
        m_connection->hide();
    });
    m_rows = new QLabel(this);
    m_rows->setObjectName(QStringLiteral("lblRows"));
    m_selection = new QLabel(this);
    m_selection->setObjectName(QStringLiteral("lblSelection"));
    // Permanent: a status tip shown on the left leaves the counts in place.
    addPermanentWidget(m_readOnly);
    addPermanentWidget(m_connection);
    addPermanentWidget(m_rows);
    addPermanentWidget(m_selection);
    if (content) {
        // Lists are made when the content is first shown, inside its client area.
        content->installEventFilter(this);
        for (QWidget *child : content->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    updateCounts();
}

bool HostStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The child is only being made: it is looked at once the event loop is back.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
        scheduleUpdate();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        scheduleUpdate();
        break;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void HostStatusBar::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateCounts();
    });
}

void HostStatusBar::watchGrids()
{
    if (!m_content)
        return;
    for (ui::TDBGridEh *grid : m_content->findChildren<ui::TDBGridEh *>())
        if (std::find(m_grids.begin(), m_grids.end(), grid) == m_grids.end())
            watch(grid);
}

void HostStatusBar::watch(ui::TDBGridEh *grid)
{
    m_grids.emplace_back(grid);
    const auto later = [this] { scheduleUpdate(); };
    // The grid's model changes with every reload, filter, sort and delete (one reset
    // or layout change each); its selection with every click and key.
    if (QAbstractItemModel *model = grid->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
    }
    if (QItemSelectionModel *selection = grid->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, later);
}

ui::TDBGridEh *HostStatusBar::frontGrid() const
{
    for (const QPointer<ui::TDBGridEh> &grid : m_grids)
        if (grid && grid->isVisibleTo(m_content))
            return grid;
    return nullptr;
}

std::size_t HostStatusBar::loadedRows(const std::shared_ptr<ado::RecordSet> &records)
{
    // A clone sees every row, whatever filter the list's own view has.
    if (m_countedRecords.lock() != records || records->generation() != m_countedGeneration) {
        m_countedRecords = records;
        m_countedGeneration = records->generation();
        m_loaded = records->clone(true)->recordCount();
    }
    return m_loaded;
}

void HostStatusBar::updateCounts()
{
    watchGrids();
    ui::TDBGridEh *grid = frontGrid();
    const ui::TADODataSet *dataSet = grid ? grid->DataSet() : nullptr;
    const bool open = dataSet && dataSet->Active() && dataSet->Recordset();
    const int shown = open ? dataSet->RecordCount() : 0;
    const std::size_t loaded = open ? loadedRows(dataSet->Recordset()) : 0;
    // The rows the user marked; without marks, the row the cursor stands on.
    int selected =
        grid && grid->selectionModel() ? selectedRowCount(grid->selectionModel()->selection()) : 0;
    if (selected == 0 && open && !dataSet->IsEmpty())
        selected = 1;
    m_rows->setText(QStringLiteral("显示 %1 行，共 %2 行").arg(shown).arg(qulonglong(loaded)));
    m_selection->setText(QStringLiteral("已选 %1 行").arg(open ? selected : 0));
}

void HostStatusBar::showReadOnly(const QString &mark, const QString &why)
{
    m_readOnly->setText(mark + why);
    m_readOnly->setToolTip(why);
    m_readOnly->show();
}

QString HostStatusBar::rowsText() const
{
    return m_rows->text();
}

QString HostStatusBar::selectionText() const
{
    return m_selection->text();
}

QString HostStatusBar::connectionText() const
{
    return m_connection->text();
}

void HostStatusBar::showConnectionEvent(const server::ConnectionEvent &event)
{
    m_connection->setText(event.text);
    m_connection->setVisible(!event.text.isEmpty());
    if (event.kind == server::ConnectionEvent::Kind::Restored)
        m_connectionExpiry->start();
    else
        m_connectionExpiry->stop();
}

} // namespace ym::app
