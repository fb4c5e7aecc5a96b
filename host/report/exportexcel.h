#pragma once

// TRepExportExcel: the host's Excel export. Executed, it asks for a file name (the
// default is the export's name with ".xlsx" in the folder of the last export, at
// first the user's documents folder), writes the grid's visible columns in their
// order as a real .xlsx workbook and, when asked, says where the file is and offers
// to open its folder.
//
// The workbook: the title in the first row across the table, the column titles in
// the second, then one row per record, each cell as the grid shows it: pick-list
// texts for code columns, numbers as numbers (in the field's display format, e.g.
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

#include <functional>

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

// Writes the cells as a workbook to `path` (through a temporary file beside it).
ExportResult WriteXlsx(const GridCells &cells, const QString &path, const QString &title,
                       const QString &sheetName, const ExportProgress &progress = {});

class YMTBLIB_EXPORT TRepExportExcel : public TRepAction
{
    Q_OBJECT

public:
    explicit TRepExportExcel(QObject *owner, const QString &name = {});

    // The export's name: the default file name (without extension) and the sheet's
    // name. Title() is the heading above the table.
    const QString &FileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    // Once the file is written: a message with its place that offers to open its
    // folder (through the message box, so a host without a screen answers it).
    bool OpenAfterExport() const { return m_openAfterExport; }
    void setOpenAfterExport(bool on) { m_openAfterExport = on; }
    // On: only the rows the grid shows now (after its filter, in its order). Off:
    // every row loaded into the grid, its filter ignored (still in the grid's order).
    bool ShownRowsOnly() const { return m_shownRowsOnly; }
    void setShownRowsOnly(bool on) { m_shownRowsOnly = on; }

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
    bool m_openAfterExport = false;
    bool m_shownRowsOnly = false;
};

} // namespace ym::report
