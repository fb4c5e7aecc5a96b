// Title-button sorting and the cell painter: the appearance block's row colours, the
// state text colour, serial numbers and check boxes.

#include "listframe/baselistframe.h"

#include "module/appearance.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace ym::listframe {

using ui::TADODataSet;
using ui::TColumnEh;
using ui::TSortMarker;

namespace {

// Every code in the state list except 1 (复核) counts: 0 and 2 to 5. Codes outside the list do not.
bool isUnverifiedState(std::int64_t code)
{
    return code == 0 || (code >= 2 && code <= 5);
}

} // namespace

// --- sorting

void TBaseListFrame::setSortEnabled(bool enabled)
{
    if (enabled == m_sortEnabled)
        return;
    m_sortEnabled = enabled;
    // Buttons and handler are switched together, since the handler is what carries a title click
    // to GridTitleBtnClick.
    DBGridEh1->setTitleButtons(enabled);
    if (enabled) {
        DBGridEh1->OnTitleBtnClick = [this](ui::TDBGridEh &, int, TColumnEh &column) {
            GridTitleBtnClick(column);
        };
    } else {
        DBGridEh1->OnTitleBtnClick = nullptr;
    }
}

void TBaseListFrame::GridTitleBtnClick(TColumnEh &column)
{
    if (!column.Field())
        return;
    // Read before sorting, so that the cursor's record can be recognised, and found again,
    // afterwards.
    const ym::Variant key = GetCurrentNodeID();
    SortGridByField(column.Grid(), column.FieldName());
    // Sorting keeps the cursor on its record; locate only when it did not.
    TADODataSet *dataSet = openDataSet();
    if (!key.isNull() && dataSet && !(GetCurrentNodeID() == key))
        dataSet->Locate(m_lookField, key, ui::loCaseInsensitive);
}

// The new direction comes from the markers left by the last sort. With no marker the sort is
// ascending; clicking the marked column flips it; clicking another column takes over the current
// direction. So A ascending, then A, gives A DESC; then B gives B DESC, and B again B ASC.
void TBaseListFrame::SortGridByField(ui::TDBGridEh *grid, const QString &fieldName)
{
    if (fieldName.isEmpty() || !grid)
        return;
    TADODataSet *dataSet = grid->DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    bool descending = false;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        const TColumnEh *column = grid->Column(i);
        TSortMarker marker = column->SortMarker();
        if (marker == TSortMarker::None)
            continue;
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            marker =
                marker == TSortMarker::Ascending ? TSortMarker::Descending : TSortMarker::Ascending;
        descending = marker == TSortMarker::Descending;
    }
    dataSet->setSort(fieldName + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    // Clears the marker on all other columns, so the next call reads its direction from this field
    // alone.
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        TColumnEh *column = grid->Column(i);
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            column->setSortMarker(descending ? TSortMarker::Descending : TSortMarker::Ascending);
        else
            column->setSortMarker(TSortMarker::None);
    }
}

// --- cell parameters

void TBaseListFrame::DBGridEh1GetCellParams(TColumnEh &column, ui::TCellParams &params)
{
    const TADODataSet *dataSet = openDataSet();
    bool highlighted;
    // With a set of selected IDs a row is highlighted by membership, wherever the cursor is;
    // without one, the grid's own selected state decides.
    if (m_selectedIDs)
        highlighted =
            !m_selectedIDs->IsEmpty() && m_selectedIDs->Contains(ReadNodeIDAt(params.Row));
    else
        highlighted = (params.State & ui::gdSelected) && dataSet && !dataSet->IsEmpty();

    // The plain row colour is the base. Highlighting replaces it and rules out striping, so record
    // 4 gets the even-row colour only while it is not highlighted.
    params.Background = ColorToQColor(RowColor());
    if (highlighted) {
        params.Background = ColorToQColor(HighlightRowColor());
        if (column.FieldName().compare(kSerialNo, Qt::CaseInsensitive) == 0)
            params.Font.setBold(true);
    } else if (dataSet && params.RecNo % 2 == 0) {
        params.Background = ColorToQColor(EvenRowColor());
    }
    params.FontColor = Qt::black;
    if (m_verifyEnabled && dataSet) {
        if (const ui::TField *state = dataSet->FindField(QStringLiteral("state"))) {
            // Reads the state of the row being painted, not of the cursor's record. A value that
            // gives no integer leaves the text black.
            const ym::Variant value = state->ValueAt(params.Row);
            const auto code = value.toInt();
            if (code && isUnverifiedState(*code))
                params.FontColor = ColorToQColor(StateTextColor());
        }
    }
}

// --- painting over the drawn cell

void TBaseListFrame::DBGridEh1DrawColumnCell(QPainter &canvas, const QRect &cellRect,
                                             TColumnEh &column, ui::TGridDrawState state)
{
    Q_UNUSED(state);
    QRect rect = cellRect;
    // In the 3D style the rectangle loses one pixel per side and the margin drops to 1, so text
    // still starts 2 pixels from the cell's left edge. A flat grid takes one more pixel off the
    // vertical margin: 2 becomes 1, and 1 becomes 0.
    int margin = 2;
    if (DBGridEh1->OptionsEh() & ui::dghData3D) {
        rect.adjust(1, 1, -1, -1);
        margin = 1;
    }
    const int verticalMargin = DBGridEh1->Flat() ? margin - 1 : margin;

    if (column.Checkboxes()) {
        drawCheckBoxCell(canvas, rect, column);
        return;
    }

    // One parameter object is reused for every cell, so it is reset first; otherwise values of the
    // previous cell would show through.
    ui::TCellParams &params = *m_cellParams;
    params = ui::TCellParams();
    params.Font = canvas.font();
    if (const TADODataSet *dataSet = openDataSet()) {
        // DBGridEh1GetCellParams works from Row and RecNo, so both are filled in before the
        // parameters are requested.
        if (const auto row = dataSet->ActiveRow())
            params.Row = *row;
        params.RecNo = dataSet->RecNo();
    }
    column.GetColCellParams(params);
    QString text = params.Text;
    // The serial number is the record's current position, not a field value, so it follows sorting
    // and filtering. Without a position the cell stays blank.
    if (column.FieldName().compare(kSerialNo, Qt::CaseInsensitive) == 0)
        text = params.RecNo > 0 ? QString::number(params.RecNo) : QString();

    // Covers what was drawn in the cell before, using the brush the canvas arrives with.
    canvas.fillRect(rect, canvas.brush());
    const QRect textRect = rect.adjusted(margin, verticalMargin, -margin, -verticalMargin);
    // Only the horizontal bits are kept, because each branch below adds its own vertical
    // alignment.
    const Qt::Alignment horizontal = column.Alignment() & Qt::AlignHorizontal_Mask;
    if (column.WordWrap()) {
        canvas.drawText(textRect, int(horizontal | Qt::AlignTop | Qt::TextWordWrap), text);
    } else {
        // The fitted text and its alignment belong together; fit may return an alignment other
        // than the column's.
        const ui::FittedText shown = m_textWidths.fit(canvas, text, textRect.width(), horizontal);
        canvas.drawText(textRect, int(shown.alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                        shown.text);
    }
}

void TBaseListFrame::drawCheckBoxCell(QPainter &canvas, QRect rect, TColumnEh &column)
{
    canvas.fillRect(rect, canvas.brush());
    QRect box = rect;
    // Centres a 13 pixel box; a smaller cell is used in full. In a cell 30 wide starting at 0, the
    // left edge is 0 + 15 - 6 = 9 and the box covers 9 to 21. The width is set last because
    // setLeft keeps the right edge and so changes it.
    if (rect.width() >= 13) {
        box.setLeft(rect.left() + rect.width() / 2 - 6);
        box.setWidth(13);
    }
    if (rect.height() >= 13) {
        box.setTop(rect.top() + rect.height() / 2 - 6);
        box.setHeight(13);
    }

    const TADODataSet *dataSet = openDataSet();
    const auto row = dataSet ? dataSet->ActiveRow() : std::nullopt;
    bool allowed = true;
    // OnCanSelect can refuse a row by clearing allowed. It is asked only for the selection column,
    // with a selection set and a current row; other check boxes stay allowed.
    if (column.FieldName() == kSelect && m_selectedIDs && OnCanSelect && row)
        OnCanSelect(ReadNodeIDAt(*row), allowed);

    Qt::CheckState check = Qt::Unchecked;
    // A refused row skips the value lookup and is drawn as an empty grey box.
    if (allowed) {
        ui::TCellParams params;
        if (row)
            params.Row = *row;
        params.RecNo = dataSet ? dataSet->RecNo() : 0;
        column.GetColCellParams(params);
        check = params.CheckState;
    }

    // The box itself: a frame, and a tick or a grey square for the partial state.
    canvas.save();
    const QColor frameColor = allowed ? QColor(Qt::black) : QColor(160, 160, 160);
    canvas.setPen(QPen(frameColor, 1));
    canvas.setBrush(allowed ? QColor(Qt::white) : QColor(230, 230, 230));
    // A one pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // shrunk by one to stay within the box.
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    if (DBGridEh1->Flat() == false) {
        canvas.setPen(QColor(128, 128, 128));
        canvas.drawLine(box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1));
    }
    if (check == Qt::Checked) {
        canvas.setRenderHint(QPainter::Antialiasing, true);
        canvas.setPen(QPen(QColor(Qt::black), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick's corners are fractions of the box, so it scales with small cells. For a 13
        // pixel box at 9 the x positions are about 11.9, 14.5 and 19.4.
        const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
        const QPointF c(box.left() + box.width() * 0.80, box.top() + box.height() * 0.26);
        canvas.drawPolyline(QPolygonF({a, b, c}));
    } else if (check == Qt::PartiallyChecked) {
        // An inset of 3 per side leaves a 7 pixel square in a 13 pixel box.
        canvas.fillRect(box.adjusted(3, 3, -3, -3), QColor(128, 128, 128));
    }
    // Puts back pen, brush and antialiasing, so the next cell starts from the canvas as it was.
    canvas.restore();
}

} // namespace ym::listframe
