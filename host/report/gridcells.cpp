/*
 * Builds a column list from the grid's visible columns, then reads cells on demand by row index
 * and column index. The constructor settles which record set supplies the rows: the data set's own
 * view, or a clone without the filter. The kind given to a column there decides the route of a
 * read: bound cells come straight from the record set, while unbound and handled ones run the
 * grid's handlers with the data set set to that row. The pick-text cache and its key change inside
 * const methods, so an object serves one thread at a time.
 */
#include "host/report/gridcells.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <optional>

namespace ym::report {

namespace {

// The order of the tests matters: the field is null-checked before its type is read, and a pick
// list outranks the data type, so an ftInteger column with keys becomes Pick and yields text, not
// a number.
CellKind kindOf(const ui::TColumnEh &column, const ui::TField *field)
{
    if (!field)
        return CellKind::Unbound;
    if (!column.KeyList().isEmpty())
        return CellKind::Pick;
    using ui::TFieldType;
    switch (field->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
        return CellKind::Integer;
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftCurrency:
        return CellKind::Number;
    case TFieldType::ftBoolean:
        return CellKind::Boolean;
    case TFieldType::ftDate:
        return CellKind::Date;
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return CellKind::DateTime;
    default:
        return CellKind::Text;
    }
}

// An empty text leaves the buffer empty, which value() takes as a blank cell for handler texts.
void setText(std::string &buffer, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    buffer.assign(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace

GridCells::GridCells(ui::TDBGridEh &grid, bool shownRowsOnly)
    : m_grid(grid)
{
    // The report takes the widths the grid shows: fitted to the rows just loaded.
    grid.ColumnFitting().applyPending();
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        ui::TColumnEh *column = grid.Column(i);
        if (!column->Visible())
            continue;
        ui::TField *field = column->Field();
        if (!field && column->Checkboxes())
            continue; // the multi-select ticks are no data
        ReportColumn c;
        c.column = column;
        c.field = field;
        // The -1 of an unbound column must never reach the record set; text() and value() branch
        // on the kind before they use the index.
        c.fieldIndex = field ? field->RecordsetIndex() : -1;
        c.kind = kindOf(*column, field);
        // Only Text gives way to the column's handler: numbers, dates and pick columns keep their
        // kind, and so their typed values, even if they have one.
        if (c.kind == CellKind::Text && column->OnGetCellParams)
            c.kind = CellKind::Handled; // the report shows what the grid shows
        c.title = column->TitleCaption().isEmpty() ? column->FieldName() : column->TitleCaption();
        c.width = column->Width();
        c.alignment = column->Alignment();
        if (field)
            c.displayFormat = field->DisplayFormat();
        // Here i is the grid's index, which counts hidden columns too: with FrozenCols() at 3 and
        // the second column hidden, m_frozen ends at 2.
        if (i < grid.FrozenCols())
            ++m_frozen;
        m_columns.push_back(std::move(c));
    }

    ui::TADODataSet *dataSet = grid.DataSet();
    // Leaves m_rows null, which rowCount() reports as 0.
    if (!dataSet || !dataSet->Active() || !dataSet->Recordset())
        return;
    const ado::RecordSetPtr &view = dataSet->Recordset();
    if (shownRowsOnly || view->filter().empty()) {
        m_rows = view;
    } else {
        m_rows = view->clone(true);
        // The clone takes the view's order, so filtered-out rows appear at their sorted places.
        // Its positions then differ from the grid's, and m_sameView tells unboundText() to
        // translate them.
        m_rows->setSort(view->sort());
        m_sameView = false;
    }
}

std::size_t GridCells::rowCount() const
{
    return m_rows ? m_rows->viewSize() : 0;
}

// Needs index < rowCount(); m_rows is not checked here and is null without an open data set.
ado::Bookmark GridCells::row(std::size_t index) const
{
    return m_rows->rowAt(index);
}

QString GridCells::text(std::size_t rowIndex, int column) const
{
    const ReportColumn &c = m_columns[std::size_t(column)];
    if (c.kind == CellKind::Unbound || c.kind == CellKind::Handled)
        return unboundText(rowIndex, column);
    const ado::Bookmark r = row(rowIndex);
    if (m_rows->isNull(r, c.fieldIndex))
        return {};
    // The pick list is searched with the field's plain text, not its display text, since its keys
    // are stored codes.
    if (c.kind == CellKind::Pick)
        return c.column->PickText(c.field->TextAt(r));
    return c.field->DisplayTextAt(r);
}

// The returned text points at the caller's buffer, so it holds only until that buffer is next
// written or destroyed. Null fields and empty handler texts come back as Blank.
CellValue GridCells::value(std::size_t rowIndex, int column, std::string &buffer) const
{
    const ReportColumn &c = m_columns[std::size_t(column)];
    CellValue out;
    if (c.kind == CellKind::Unbound || c.kind == CellKind::Handled) {
        setText(buffer, unboundText(rowIndex, column));
        if (!buffer.empty()) {
            out.type = CellValue::Type::Text;
            out.text = &buffer;
        }
        return out;
    }
    const ado::Bookmark r = row(rowIndex);
    const ado::RecordSet &rs = *m_rows;
    if (rs.isNull(r, c.fieldIndex))
        return out;
    switch (c.kind) {
    // A stored empty string that is not null still comes out as Text with an empty buffer.
    case CellKind::Text: {
        const std::string_view text = rs.textAt(r, c.fieldIndex);
        buffer.assign(text.data(), text.size());
        out.type = CellValue::Type::Text;
        out.text = &buffer;
        break;
    }
    case CellKind::Pick:
        buffer = pickUtf8(column, r);
        out.type = CellValue::Type::Text;
        out.text = &buffer;
        break;
    case CellKind::Boolean:
        setText(buffer, text(rowIndex, column));
        out.type = CellValue::Type::Text;
        out.text = &buffer;
        break;
    case CellKind::Integer:
    case CellKind::Number:
        out.type = CellValue::Type::Number;
        out.number = c.field->ValueAt(r).asDouble();
        break;
    // Both kinds give Type::Date; a caller that needs to tell them apart looks at the column's
    // kind.
    case CellKind::Date:
    case CellKind::DateTime:
        out.type = CellValue::Type::Date;
        out.number = rs.dateAt(r, c.fieldIndex).days;
        break;
    case CellKind::Unbound:
    case CellKind::Handled:
        break;
    }
    return out;
}

// The reference points into the cache, whose entries are not erased here and stay put when the map
// grows. With codes 1 and 2 over 10,000 rows, PickText() runs twice.
const std::string &GridCells::pickUtf8(int column, ado::Bookmark row) const
{
    const ReportColumn &c = m_columns[std::size_t(column)];
    if (m_pickTexts.size() != m_columns.size())
        m_pickTexts.resize(m_columns.size());
    const ado::RecordSet &rs = *m_rows;
    switch (rs.field(c.fieldIndex).type) {
    case ado::FieldType::Text: {
        const std::string_view key = rs.textAt(row, c.fieldIndex);
        m_key.assign(key.data(), key.size());
        break;
    }
    case ado::FieldType::Int16:
    case ado::FieldType::Int32:
    case ado::FieldType::Int64:
        // Plain decimal digits, as the pick list's keys are text: a stored 7 is looked up as "7".
        m_key = std::to_string(rs.int64At(row, c.fieldIndex));
        break;
    default:
        m_key = c.field->TextAt(row).toStdString();
        break;
    }
    auto &cache = m_pickTexts[std::size_t(column)];
    auto found = cache.find(m_key);
    // Whatever PickText() returns is kept, so a code missing from the list is also looked up only
    // once.
    if (found == cache.end()) {
        const QByteArray text = c.column->PickText(QString::fromStdString(m_key)).toUtf8();
        found = cache.emplace(m_key, std::string(text.constData(), std::size_t(text.size()))).first;
    }
    return found->second;
}

QString GridCells::unboundText(std::size_t rowIndex, int column) const
{
    ui::TADODataSet *dataSet = m_grid.DataSet();
    if (!dataSet || !dataSet->Active())
        return {};
    // The grid's handlers read the data set's active record: make it this row.
    std::optional<std::size_t> viewPos = rowIndex;
    // A clone's index is not the grid's position: if the filter hides the clone's rows 0 and 1,
    // its row 2 is view position 0, and row 0 has none.
    if (!m_sameView)
        viewPos = dataSet->Recordset()->viewPosOf(row(rowIndex));
    if (!viewPos)
        return {}; // a row the grid does not show has no handler text
    // A named object, so that it lasts until both handlers below have run.
    ui::TADODataSet::ActiveRecordScope scope(*dataSet, *viewPos);
    ui::TColumnEh &col = *m_columns[std::size_t(column)].column;
    ui::TCellParams params;
    params.Font = m_grid.font();
    params.RecNo = int(*viewPos) + 1;
    params.Row = row(rowIndex);
    // The index within the grid, not within m_columns, which skips hidden columns.
    params.DataCol = m_grid.IndexOfColumn(&col);
    col.GetColCellParams(params);
    // The grid-wide handler runs second and gets the same params, so it sees the column's text and
    // can override it.
    if (m_grid.OnGetCellParams) {
        ui::TDBGridEh::CellParamsEvent handler = m_grid.OnGetCellParams;
        handler(m_grid, col, params);
    }
    return params.Text;
}

} // namespace ym::report
