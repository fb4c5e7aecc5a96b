#pragma once

// The common part of the host's report actions (print, Excel export): an action of
// the owner's report action list with a source, the grid or the list frame whose
// grid is reported, and a title.

#include <ymtblib_export.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/ui/action.h"

namespace ym::ui {
class TDBGridEh;
}

namespace ym::report {

class YMTBLIB_EXPORT TRepAction : public ui::TAction
{
    Q_OBJECT

public:
    // The action lives in a hidden action list of the owner (one per owner), so it
    // goes when the owner goes.
    explicit TRepAction(QObject *owner, const QString &name = {});

    // A data grid, or a widget holding one (a list frame): its first grid is used.
    QWidget *Source() const { return m_source; }
    void setSource(QWidget *source) { m_source = source; }
    // The grid the action reports, or null.
    ui::TDBGridEh *Grid() const;

    // The report's title: the heading above the table.
    const QString &Title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

protected:
    // The window the action's dialogs and messages belong to.
    QWidget *dialogParent() const;

private:
    QPointer<QWidget> m_source;
    QString m_title;
};

} // namespace ym::report
