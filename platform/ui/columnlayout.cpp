/*
 * Turns a grid's columns into a compact JSON array, one object per column in grid order, and
 * replays such an array by moving the named columns one by one to the front. Widths pass through
 * the grid's ColumnFitter both ways, so a restored width wins over fitting just as a dragged one
 * does. A title drag becomes a MoveColumn call, which keeps the grid's column order the one that
 * gets saved.
 */
#include "platform/ui/columnlayout.h"

#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/columnfit.h"
#include "platform/ui/dbgrideh.h"

#include "platform/ui/guard.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace ym::ui {

namespace {

const QString kField = QStringLiteral("field");
const QString kVisible = QStringLiteral("visible");
const QString kWidth = QStringLiteral("width");

} // namespace

QByteArray SaveColumnLayout(const TDBGridEh &grid)
{
    QJsonArray columns;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const TColumnEh &column = *grid.Column(i);
        QJsonObject entry{{kField, column.FieldName()}, {kVisible, column.Visible()}};
        if (grid.ColumnFitting().isUserWidth(column))
            entry.insert(kWidth, column.Width());
        columns.append(entry);
    }
    return QJsonDocument(columns).toJson(QJsonDocument::Compact);
}

bool RestoreColumnLayout(TDBGridEh &grid, const QByteArray &layout)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(layout, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    // The entries are checked before the first column moves, so a bad entry at the end cannot
    // leave the grid half rearranged.
    const QJsonArray entries = document.array();
    for (const QJsonValue &entry : entries)
        if (!entry.isObject() || !entry.toObject().value(kField).isString())
            return false;

    int position = 0;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        TColumnEh *column = grid.ColumnByFieldName(entry.value(kField).toString());
        if (!column || column->FieldName().isEmpty())
            continue;
        // Places below position are already filled. With columns A, B, C and entries C, A, C: C
        // goes from 2 to 0, A stays at 1, and the second C is found at 0, below position 2, and
        // skipped.
        const int from = grid.IndexOfColumn(column);
        if (from < position)
            continue; // a field named twice: the first entry counts
        grid.MoveColumn(from, position++);
        const bool visible = entry.value(kVisible).toBool(true);
        if (!visible) {
            int shown = 0;
            for (int i = 0; i < grid.ColumnCount(); ++i)
                shown += grid.Column(i)->Visible() ? 1 : 0;
            if (shown > 1 || !column->Visible())
                column->setVisible(false);
        } else {
            column->setVisible(true);
        }
        const int width = entry.value(kWidth).toInt(0);
        if (width > 0)
            grid.ColumnFitting().setUserWidth(*column, width);
    }
    return true;
}

void EnableColumnMoving(TDBGridEh &grid)
{
    QHeaderView *header = grid.horizontalHeader();
    header->setSectionsMovable(true);
    // moveSection below emits sectionMoved again from inside this handler; the flag makes that
    // nested call return at once.
    auto undoing = std::make_shared<bool>(false);
    QObject::connect(
        header, &QHeaderView::sectionMoved, &grid, [&grid, header, undoing](int, int from, int to) {
            if (*undoing)
                return;
            // The header's own order goes back to the grid's; the grid's
            // column moves once the header's drag has ended.
            *undoing = true;
            header->moveSection(to, from);
            *undoing = false;
            QMetaObject::invokeMethod(
                &grid, [&grid, from, to] { guarded(&grid, [&] { grid.MoveColumn(from, to); }); },
                Qt::QueuedConnection);
        });
}

} // namespace ym::ui
