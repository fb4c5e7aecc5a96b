#pragma once

// What a report takes from a data grid: its visible columns in their order with
// their titles, widths and alignments, and its rows, each cell as the grid shows it
// (pick-list texts for code columns, the fields' display formats) or as a typed
// value for a spreadsheet (numbers, dates, texts).
//
// The cells are read where they live, from the record set behind the grid's data
// set, by row bookmark; nothing is copied. Unbound columns (a serial number, say),
// and text columns with a cell handler of their own (a code shown as its text), are
// read through the grid's own cell handlers and hold text only; check-box
// columns without a field (the multi-select ticks) are left out.

#include <ymtblib_export.h>

#include <QString>

#include "platform/ado/recordset.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace ym::ui {
class TColumnEh;
class TDBGridEh;
class TField;
} // namespace ym::ui

namespace ym::report {

enum class CellKind {
    Text,     // a text field
    Pick,     // a code shown through the column's pick list
    Integer,  // a whole number
    Number,   // a float or decimal number
    Date,     // a date without time of day
    DateTime, // a date with time of day
    Boolean,
    Unbound, // a column without a field: the text the grid's handlers give
    Handled, // a text column with a handler of its own: the text it makes the cell show
};

struct ReportColumn
{
    ui::TColumnEh *column = nullptr;
    ui::TField *field = nullptr; // null for an unbound column
    int fieldIndex = -1;         // the field's column in the record set
    CellKind kind = CellKind::Text;
    QString title;
    int width = 64; // pixels on screen
    Qt::Alignment alignment = Qt::AlignLeft;
    QString displayFormat; // the field's display format (numbers)
};

// A typed cell for a spreadsheet.
struct CellValue
{
    enum class Type { Blank, Text, Number, Date } type = Type::Blank;
    double number = 0; // numbers; dates as day counts from 1899-12-30
    // UTF-8 text (a buffer reused from cell to cell).
    const std::string *text = nullptr;
};

class YMTBLIB_EXPORT GridCells final
{
public:
    // The grid's visible columns and rows: with shownRowsOnly the rows of the grid's
    // current view (its filter and sort), otherwise every loaded row in the view's
    // sort order, the filter ignored. A grid without an open data set has columns
    // but no rows.
    GridCells(ui::TDBGridEh &grid, bool shownRowsOnly);

    const std::vector<ReportColumn> &columns() const { return m_columns; }
    // How many of the report's leading columns are frozen in the grid.
    int frozenColumns() const { return m_frozen; }

    std::size_t rowCount() const;
    ado::Bookmark row(std::size_t index) const;

    // The cell as the grid shows it.
    QString text(std::size_t rowIndex, int column) const;
    // The cell as a typed value; texts are written into `buffer`.
    CellValue value(std::size_t rowIndex, int column, std::string &buffer) const;

private:
    QString unboundText(std::size_t rowIndex, int column) const;
    // The UTF-8 pick-list text of a code column's stored value, looked up once per
    // distinct value (a list has few codes and many rows).
    const std::string &pickUtf8(int column, ado::Bookmark row) const;

    ui::TDBGridEh &m_grid;
    std::vector<ReportColumn> m_columns;
    int m_frozen = 0;
    ado::RecordSetPtr m_rows; // the view whose rows are reported
    bool m_sameView = true;   // m_rows is the data set's own view
    mutable std::vector<std::unordered_map<std::string, std::string>> m_pickTexts;
    mutable std::string m_key;
};

} // namespace ym::report
