/*
 * Saves and reapplies the column layouts of grids by filtering the show and hide events of the
 * whole application. keyOf gives the settings key that save and restore share, and m_restored ties
 * the two events together: a grid is written on hiding only after it has been through restore.
 */
#include "app/columnsettings.h"

#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/columnlayout.h"
#include "platform/ui/dbgrideh.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

namespace ym::app {

ColumnLayoutKeeper::ColumnLayoutKeeper()
{
    QCoreApplication::instance()->installEventFilter(this);
}

ColumnLayoutKeeper::~ColumnLayoutKeeper()
{
    // The application object may already be gone when the keeper is destroyed, hence the test.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

QString ColumnLayoutKeeper::keyOf(const ui::TDBGridEh &grid)
{
    // The nearest holder of our own (not one of Qt's plain widgets) names the list.
    QString list;
    // Climbs from the parent until a class name does not begin with Q. Only the part after the
    // last "::" is kept, so ym::dovarn::TfrmShowdovarn_list gives TfrmShowdovarn_list.
    for (const QObject *o = grid.parent(); o && list.isEmpty(); o = o->parent()) {
        const QString name = QString::fromLatin1(o->metaObject()->className());
        if (!name.startsWith(QLatin1Char('Q')))
            list = name.section(QStringLiteral("::"), -1);
    }
    if (list.isEmpty())
        list = QStringLiteral("list");
    return QStringLiteral("columns/%1.%2").arg(list, grid.objectName());
}

void ColumnLayoutKeeper::save(const ui::TDBGridEh &grid)
{
    QSettings().setValue(keyOf(grid), ui::SaveColumnLayout(grid));
}

void ColumnLayoutKeeper::restore(ui::TDBGridEh &grid)
{
    const QByteArray layout = QSettings().value(keyOf(grid)).toByteArray();
    if (!layout.isEmpty())
        ui::RestoreColumnLayout(grid, layout);
}

bool ColumnLayoutKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto *grid = qobject_cast<ui::TDBGridEh *>(watched);
    if (!grid)
        return false;
    if (type == QEvent::Show && !m_restored.contains(grid)) {
        m_restored.insert(grid);
        // Forgets a destroyed grid; otherwise a new grid at the same address would count as
        // restored and keep its default layout.
        connect(grid, &QObject::destroyed, this,
                [this](QObject *gone) { m_restored.remove(gone); });
        restore(*grid);
    } else if (type == QEvent::Hide && m_restored.contains(grid)) {
        save(*grid);
    }
    // False lets the event travel on to the grid.
    return false;
}

} // namespace ym::app
