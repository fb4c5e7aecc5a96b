#pragma once

// What the grid knows about one cell while it paints it, handed to the cell-parameter
// handlers to change.

#include "platform/ado/recordset.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace ym::ui {

// The state of a painted cell.
enum TGridDrawStateFlag : unsigned {
    gdSelected = 1u << 0, // in the current row while rows are highlighted, or the current cell
    gdFocused = 1u << 1,  // the current cell of a grid with the focus
    gdFixed = 1u << 2,    // a title or indicator cell
    gdCurrent = 1u << 3,  // in the row of the data set's cursor
};
using TGridDrawState = unsigned;

struct TCellParams
{
    QColor Background;
    QFont Font;
    QColor FontColor;
    QString Text;
    Qt::Alignment Alignment = Qt::AlignLeft;
    Qt::CheckState CheckState = Qt::Unchecked; // check-box cells
    TGridDrawState State = 0;
    int RecNo = 0;       // record number of the painted record (1-based)
    ado::Bookmark Row{}; // its row in the record set
    int DataCol = -1;    // index of the column
};

// What a single-line cell shows in a width: the text with its alignment when it
// fits; else the text from its start, cut with "…" and left-aligned, since a
// centred or right-aligned text clipped at both ends would show other digits.
struct FittedText
{
    QString text;
    Qt::Alignment alignment;
};
FittedText fitCellText(const QFontMetrics &metrics, const QString &text, int width,
                       Qt::Alignment alignment);

} // namespace ym::ui
