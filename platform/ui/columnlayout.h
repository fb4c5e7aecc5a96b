#pragma once

// The column layout a user chose in a grid, as bytes to keep between runs: the
// columns' order, their visibility and the widths the user set by dragging (the
// fitted widths are not kept: they follow the data). Columns are named by their
// field names, so a layout survives columns added or removed in a later version.

#include <QByteArray>

namespace ym::ui {

class TDBGridEh;

QByteArray SaveColumnLayout(const TDBGridEh &grid);

// Puts a saved layout back: the named columns in the saved order at the front,
// the others after them as they were; saved visibility (never hiding the last
// visible column) and user widths. Answers false, changing nothing, for bytes that
// are no layout.
bool RestoreColumnLayout(TDBGridEh &grid, const QByteArray &layout);

// Lets the user move a column by dragging its title: the grid's column moves (its
// index changes, as MoveColumn does it), so the order is the grid's own and is kept
// with the layout.
void EnableColumnMoving(TDBGridEh &grid);

} // namespace ym::ui
