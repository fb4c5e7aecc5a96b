#pragma once

// Keeps, per user and per list, the column layout the user chose (order, visibility,
// dragged widths) in the host's settings (QSettings, group "columns"). A list is
// named by the class of the frame that holds the grid and the grid's name, so the
// same list keeps its layout in the stand-alone window and embedded alike.
//
// Watches the application's widgets: a grid's layout is put back when the grid is
// first shown and written when it is hidden (its window closed).

#include <QObject>
#include <QSet>
#include <QString>

namespace ym::ui {
class TDBGridEh;
}

namespace ym::app {

class ColumnLayoutKeeper final : public QObject
{
    Q_OBJECT
public:
    // Watches every widget of the application object while it lives.
    ColumnLayoutKeeper();
    ~ColumnLayoutKeeper() override;

    // The settings key of a grid's layout.
    static QString keyOf(const ui::TDBGridEh &grid);
    static void save(const ui::TDBGridEh &grid);
    static void restore(ui::TDBGridEh &grid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<const QObject *> m_restored;
};

} // namespace ym::app
