#pragma once

// TRepExportExcel: the host's Excel export. Executed, it asks for a file name (the
// default is the export's name with ".xlsx" in the folder of the last export, at
// first the user's documents folder), writes the grid's visible columns in their
// order as a real .xlsx workbook and, when asked, says where the file is and offers
// to open its folder.
//
// The workbook: the title in the first row across the table, then the head line
// when there is one (what the list holds, e.g. its market and dates, as the printed
// head says it), the column titles, then one row per record, each cell as the grid shows it:
// pick-list texts for code columns, numbers as numbers (in the field's display format, e.g.
// "#,##0.0000"), dates as dates, texts as texts. The frozen leading columns and the
// rows above the data are frozen panes; the column titles are bold and carry an
// autofilter; every column is as wide as its title and its widest cell.
//
// The file is written beside its final place under a temporary name and moved over
// the chosen name only once complete, so a failure or a cancel leaves nothing
// half-written there (an earlier file of that name stays as it was). Long exports
// show a progress window with a cancel button.

#include <ymtblib_export.h>

#include "host/report/reportaction.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;

namespace ym::report {

class GridCells;

// Called while rows are written (done of total); answering false cancels.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

struct ExportResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // why the file could not be written
};

// Where the written table lies in its sheet, for what a caller adds beside it.
struct SheetLayout
{
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::string sheetName;          // as written (Excel's rules applied)
    std::uint32_t headerRow = 0;    // the column titles' row
    std::uint32_t firstDataRow = 0; // 0-based rows, as libxlsxwriter counts them
    std::size_t rows = 0;
    int columns = 0;
};
// Adds to the sheet once the table is written, before the workbook closes (a chart
// of the table, say); answers an error text that fails the export, empty for none.
using SheetExtras = std::function<QString(const SheetLayout &)>;

// Writes the cells as a workbook to `path` (through a temporary file beside it).
ExportResult WriteXlsx(const GridCells &cells, const QString &path, const QString &title,
                       const QString &sheetName, const QString &headLine = {},
                       const ExportProgress &progress = {}, const SheetExtras &extras = {});

class YMTBLIB_EXPORT TRepExportExcel : public TRepAction
{
    Q_OBJECT

public:
    explicit TRepExportExcel(QObject *owner, const QString &name = {});

    // The export's name: the default file name (without extension) and the sheet's
    // name. Title() is the heading above the table.
    const QString &FileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    // The sheet's name when it should differ from FileName() (a file name that
    // carries a market and dates is too long for a sheet).
    const QString &SheetName() const { return m_sheetName.isEmpty() ? m_fileName : m_sheetName; }
    void setSheetName(const QString &name) { m_sheetName = name; }

    // Once the file is written: a message with its place that offers to open its
    // folder (through the message box, so a host without a screen answers it).
    bool OpenAfterExport() const { return m_openAfterExport; }
    void setOpenAfterExport(bool on) { m_openAfterExport = on; }
    // On: only the rows the grid shows now (after its filter, in its order). Off:
    // every row loaded into the grid, its filter ignored (still in the grid's order).
    bool ShownRowsOnly() const { return m_shownRowsOnly; }
    void setShownRowsOnly(bool on) { m_shownRowsOnly = on; }

    // Asked when an export starts: the line under the title (what the list holds,
    // e.g. its market and date range). Unset: no such line.
    std::function<QString()> OnGetHeadLine;

    // Progress is shown from this many rows on.
    static constexpr std::size_t ProgressThreshold = 2000;

    // Writes the source's grid to the path without asking (what Execute does after
    // the save dialog); shows a failure in a message box. Answers whether the file
    // was written.
    bool ExportTo(const QString &path);

    // The folder the save dialog opens in: the last export's, else the documents.
    static QString exportFolder();

private:
    void exportExecute();
    void offerFolder(const QString &path);

    QString m_fileName;
    QString m_sheetName;
    bool m_openAfterExport = false;
    bool m_shownRowsOnly = false;
};

} // namespace ym::report
