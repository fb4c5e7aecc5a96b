#pragma once

// Reading tabular files row by row: an Excel workbook (.xlsx) or a CSV text, behind
// one interface. Rows stream from the file, so memory stays bounded by the longest
// row (and, for a workbook, its shared strings), never by the number of rows.
//
// Cells come as the file holds them: texts as UTF-8, numbers as the digits written
// in the file (never through a double), dates as the number of the day counted
// from 1899-12-30 (Excel's serial date) when the cell's number format shows a date.
// What a value means is the caller's business.

#include <ymrt_export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ym::tabular {

enum class CellKind {
    Empty,
    Text,
    Number,  // text holds the number as written ("1234.5", "1E-3")
    Date,    // text holds the serial number as written ("46023", "46023.5")
    Boolean, // "0" or "1"
    Error,   // text holds Excel's error ("#N/A", "#DIV/0!")
    NoValue, // a formula without a stored result
};

struct Cell
{
    CellKind kind = CellKind::Empty;
    std::string text;
};

struct Row
{
    // The row's number as Excel shows it (1 for the first). For CSV the record's
    // number: a field with a line break inside quotes still makes one row.
    std::int64_t number = 0;
    // By column, from column A; trailing empty cells may be left off.
    std::vector<Cell> cells;
    // CSV: the number of fields the record had (ragged rows show here).
    std::size_t fieldCount = 0;
};

enum class Format { Xlsx, Csv };

// The bounds that keep a hostile file from taking the machine: how much a workbook
// part may inflate to, and how long one row may be.
struct Limits
{
    std::uint64_t maxSheetBytes = std::uint64_t{4} << 30; // unpacked sheet XML
    std::uint64_t maxSharedStringsBytes = std::uint64_t{256} << 20;
    std::uint64_t maxPartBytes = std::uint64_t{16} << 20; // workbook, styles, relations
    std::uint64_t maxRowBytes = std::uint64_t{16} << 20;
    std::int64_t maxRows = 1048576; // Excel's own limits
    std::int64_t maxColumns = 16384;
};

struct OpenOptions
{
    // A workbook's sheet by name; empty: the first visible sheet.
    std::string sheet;
    Limits limits;
};

class YMRT_EXPORT TableReader
{
public:
    virtual ~TableReader();

    // The next row that has any cell; false at the end or on an error (error() then
    // says why, in Chinese).
    virtual bool next(Row &row) = 0;
    const std::string &error() const { return m_error; }

    virtual Format format() const = 0;
    // What was read, for the user: "工作表“登记簿”" or "CSV，编码 GB18030（自动识别）".
    virtual std::string description() const = 0;
    // How much of the input has been read, 0 to 1.
    virtual double progress() const = 0;

protected:
    bool fail(std::string text);

private:
    std::string m_error;
};

using TableReaderPtr = std::unique_ptr<TableReader>;

// Opens a file by its UTF-8 path; the format follows the contents (a zip archive is
// a workbook, anything else CSV). Null with the reason in *error.
YMRT_EXPORT TableReaderPtr openTable(const std::string &path, const OpenOptions &options,
                                     std::string *error);
// The same for contents in memory, which must outlive the reader.
YMRT_EXPORT TableReaderPtr openXlsxBuffer(std::string_view data, const OpenOptions &options,
                                          std::string *error);
YMRT_EXPORT TableReaderPtr openCsvBuffer(std::string_view data, const OpenOptions &options,
                                         std::string *error);

// Whether an Excel number format (built-in id, or its code for a custom one) shows
// a date or a time.
YMRT_EXPORT bool isDateFormat(int id, std::string_view code);

// "A" → 0, "AB" → 27; -1 for anything that is no column name.
YMRT_EXPORT int columnIndex(std::string_view letters);
// 0 → "A"
YMRT_EXPORT std::string columnName(int index);

} // namespace ym::tabular
