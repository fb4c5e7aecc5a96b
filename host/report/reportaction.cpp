#include "host/report/reportaction.h"

#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/dbgrideh.h"

#include <QApplication>
#include <QWidget>

namespace ym::report {

namespace {

ui::TActionList *reportActionList(QObject *owner)
{
    static const QString name = QStringLiteral("ymReportActions");
    if (owner)
        if (auto *list = owner->findChild<ui::TActionList *>(name, Qt::FindDirectChildrenOnly))
            return list;
    // Without an owner the application keeps the list, so it is still freed.
    return new ui::TActionList(owner ? owner : QCoreApplication::instance(), name);
}

} // namespace

TRepAction::TRepAction(QObject *owner, const QString &name)
    : ui::TAction(reportActionList(owner), name)
{}

ui::TDBGridEh *TRepAction::Grid() const
{
    if (!m_source)
        return nullptr;
    if (auto *grid = qobject_cast<ui::TDBGridEh *>(m_source.data()))
        return grid;
    return m_source->findChild<ui::TDBGridEh *>();
}

QWidget *TRepAction::dialogParent() const
{
    if (m_source)
        return m_source->window();
    if (ActionList())
        if (QWidget *context = ActionList()->contextWidget())
            return context->window();
    return QApplication::activeWindow();
}

} // namespace ym::report
