/*
 * Writes a grid's cells to an .xlsx workbook and wraps that in an action with a save dialog,
 * progress window and messages. Control runs from exportExecute, which settles the path, through
 * ExportTo, which gathers the grid's cells and headings, to WriteXlsx, which writes strictly from
 * the top row down into a temporary file and moves it into place last. While the rows pass, each
 * column's extent is collected, so the widths can be set afterwards without a second pass over the
 * data. WriteXlsx shows no messages itself: it reports through ExportResult, and ExportTo tells
 * the user about failures but stays silent on a cancel.
 */
#include "host/report/exportexcel.h"

#include "host/lib/msgbox.h"
#include "host/report/gridcells.h"
#include "host/report/reportui.h"
#include "host/report/tempfile.h"
#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/dbgrideh.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ym::report {

namespace {

const QString kCaption = QStringLiteral("导出到Excel");
// The folder of the last export, in the user's settings.
const QString kLastFolderKey = QStringLiteral("report/lastExportFolder");
constexpr std::size_t kProgressStep = 1000;
// Compared with UTF-8 bytes, which are never fewer than the characters, so a cut text always fits.
// A text of three-byte Chinese characters is cut after 10922 of them.
constexpr std::size_t kMaxCellBytes = 32767; // the longest text a cell holds

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Cuts a text to what one cell holds, at a character boundary.
void fitCell(std::string &text)
{
    if (text.size() <= kMaxCellBytes)
        return;
    // text[end] is the first byte to go. While it is a continuation byte the cut would split a
    // character, so it moves back to that character's lead byte. With a three-byte character
    // starting at 32766, end goes from 32767 to 32766 and the whole character is dropped.
    std::size_t end = kMaxCellBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

// A display format of the platform as an Excel number format. The platform allows a
// bare leading "," for the thousands separator (",0.00"), which Excel spells
// "#,##0.00"; everything else reads the same.
std::string excelNumberFormat(const QString &displayFormat)
{
    // Positive, negative and zero sections are separated by ";" and each is rewritten alone, after
    // an optional minus. ",0.00;-,0.00" becomes "#,0.00;-#,0.00" by the first step and
    // "#,##0.00;-#,##0.00" by the second. A section already spelled "#,##0" matches neither test.
    QStringList sections = displayFormat.split(QLatin1Char(';'));
    for (QString &section : sections) {
        const int start = section.startsWith(QLatin1Char('-')) ? 1 : 0;
        if (section.mid(start).startsWith(QLatin1Char(',')))
            section.insert(start, QStringLiteral("#"));
        if (section.mid(start).startsWith(QStringLiteral("#,0")))
            section.replace(start, 3, QStringLiteral("#,##0"));
    }
    return utf8(sections.join(QLatin1Char(';')));
}

// Excel refuses sheet names with []:*?/\ or longer than 31 characters.
std::string sheetNameOf(const QString &name)
{
    QString clean;
    for (const QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            clean += c;
    // The cut comes after the forbidden characters are gone, so they don't use up any of the 31. A
    // name with nothing left gets a fixed one, as a sheet can't be nameless.
    clean = clean.trimmed().left(31);
    return clean.isEmpty() ? std::string("Sheet1") : utf8(clean);
}

uint8_t excelAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (alignment & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    return LXW_ALIGN_LEFT;
}

// How many character widths a UTF-8 text takes in a spreadsheet column: the wide
// (East Asian) characters of three- and four-byte sequences count twice.
double textColumns(const std::string &text)
{
    double columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the sequence's length, so the loop steps from character to
        // character. "Ab中" gives 1 + 1 + 2 = 4 columns.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        columns += length >= 3 ? 2 : 1;
        i += length;
    }
    return columns;
}

// What a column must hold: the widest text, and the rows of the largest and
// smallest number, whose formatted texts are the longest a fixed format gives.
struct ColumnExtent
{
    double textColumns = 0;
    // Data row indexes counted from 0, as GridCells takes them, not rows of the sheet.
    std::size_t maxRow = 0, minRow = 0;
    double max = 0, min = 0;
    bool hasNumber = false;

    void number(double value, std::size_t row)
    {
        // The first number sets both ends, so the initial zeros never count as values. For 5,
        // -1200 and 30 the largest is in row 2 and the smallest in row 1; the smallest matters
        // because a negative number can have the longer text.
        if (!hasNumber || value > max) {
            max = value;
            maxRow = row;
        }
        if (!hasNumber || value < min) {
            min = value;
            minRow = row;
        }
        hasNumber = true;
    }
};

// Room beside the text for the cell's margins (and the autofilter's button on the
// titles), and the widest a text column gets (its cells keep the whole text).
constexpr double kCellMargin = 2;
constexpr double kTitleMargin = 4;
constexpr double kMaxTextColumns = 80;

QString writeError(const QString &path, const QString &reason)
{
    // Both values go in with one arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

struct WorkbookCloser
{
    // Frees the workbook without writing it, which is what the early returns need. The normal end
    // must release the pointer first, or the workbook would be freed twice.
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

} // namespace

// Each return sets exactly one of error, cancelled and ok, and ok is set only after the finished
// file has been moved to its place.
ExportResult WriteXlsx(const GridCells &cells, const QString &path, const QString &title,
                       const QString &sheetName, const QString &headLine,
                       const ExportProgress &progress, const SheetExtras &extras)
{
    ExportResult result;
    const auto &columns = cells.columns();
    const std::size_t rows = cells.rowCount();
    const bool hasTitle = !title.isEmpty();
    const bool hasHeadLine = !headLine.isEmpty();
    // The optional lines push the table down. With a title and a head line the rows are 0, 1, 2
    // for the column titles and 3 for the first record; with neither, the column titles are in row
    // 0 and the data starts in row 1.
    const lxw_row_t headLineRow = hasTitle ? 1 : 0;
    const lxw_row_t headerRow = headLineRow + (hasHeadLine ? 1 : 0);
    const lxw_row_t firstDataRow = headerRow + 1;
    if (columns.empty()) {
        result.error = QStringLiteral("列表没有可导出的列");
        return result;
    }
    // The rows above the data count too: with both a title and a head line, 1048573 records still
    // fit in the sheet's 1048576 rows. Checked before any file is created.
    if (columns.size() > LXW_COL_MAX || rows + firstDataRow > LXW_ROW_MAX) {
        result.error = QStringLiteral("数据超过了 Excel 工作表的行列上限（%1 行，%2 列）")
                           .arg(LXW_ROW_MAX)
                           .arg(LXW_COL_MAX);
        return result;
    }

    // Declared before the workbook, so on an early return the workbook is freed first and the
    // temporary file is dealt with after it.
    TempFile temp(path);
    if (temp.path().isEmpty()) {
        result.error = writeError(path, temp.error());
        return result;
    }

    // libxlsxwriter takes UTF-8 names on Windows (it opens them through the wide API),
    // the file system's bytes elsewhere.
#ifdef Q_OS_WIN
    const QByteArray tempName = temp.path().toUtf8();
#else
    const QByteArray tempName = QFile::encodeName(temp.path());
#endif
    lxw_workbook_options options{};
    // In this mode a row can't be changed once a later one has been started, so title, head line,
    // column titles and records must be written in exactly that order. Column widths are not row
    // data and can wait until the end.
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(tempName.constData(), &options));
    if (!workbook) {
        result.error = writeError(path, QStringLiteral("无法创建工作簿"));
        return result;
    }
    const std::string sheet = sheetNameOf(sheetName);
    lxw_worksheet *ws = workbook_add_worksheet(workbook.get(), sheet.c_str());

    lxw_format *titleFormat = workbook_add_format(workbook.get());
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    // Horizontal and vertical alignment are kept separately in a format, so the second call adds
    // to the first.
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);

    lxw_format *headLineFormat = workbook_add_format(workbook.get());
    format_set_align(headLineFormat, LXW_ALIGN_LEFT);
    format_set_align(headLineFormat, LXW_ALIGN_VERTICAL_CENTER);

    lxw_format *headerFormat = workbook_add_format(workbook.get());
    format_set_bold(headerFormat);
    format_set_align(headerFormat, LXW_ALIGN_CENTER);
    format_set_align(headerFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(headerFormat, LXW_BORDER_THIN);
    format_set_bg_color(headerFormat, 0xF0F0F0);

    // Each column's format (its alignment and number format), and one for the
    // date-time cells of date columns. Equal formats are one object: the library
    // looks a duplicate up again for every cell it is used in.
    std::map<std::pair<uint8_t, std::string>, lxw_format *> made;
    auto formatFor = [&](Qt::Alignment alignment, const std::string &numberFormat) {
        // The key holds the Excel alignment, not the Qt flags, so different flags that end up the
        // same share one format. The workbook owns the formats; the map and the vectors only point
        // to them.
        const auto key = std::make_pair(excelAlignment(alignment), numberFormat);
        if (auto found = made.find(key); found != made.end())
            return found->second;
        lxw_format *f = workbook_add_format(workbook.get());
        format_set_align(f, key.first);
        format_set_border(f, LXW_BORDER_THIN);
        if (!numberFormat.empty())
            format_set_num_format(f, numberFormat.c_str());
        made.emplace(key, f);
        return f;
    };
    std::vector<lxw_format *> formats;
    std::vector<lxw_format *> dateTimeFormats;
    for (const ReportColumn &c : columns) {
        std::string numberFormat;
        // An integer without a display format gets "0". A number without one gets an empty format
        // and is left in Excel's general style, as are texts.
        switch (c.kind) {
        case CellKind::Integer:
            numberFormat = c.displayFormat.isEmpty() ? "0" : excelNumberFormat(c.displayFormat);
            break;
        case CellKind::Number:
            numberFormat = excelNumberFormat(c.displayFormat);
            break;
        case CellKind::Date:
        case CellKind::DateTime:
            numberFormat = "yyyy-mm-dd";
            break;
        default:
            break;
        }
        formats.push_back(formatFor(c.alignment, numberFormat));
        // Stays null for columns of other kinds. Date and DateTime columns get both formats, and
        // each cell picks one by whether its value has a time.
        dateTimeFormats.push_back(c.kind == CellKind::Date || c.kind == CellKind::DateTime
                                      ? formatFor(c.alignment, "yyyy-mm-dd hh:mm:ss")
                                      : nullptr);
    }

    const lxw_col_t lastCol = lxw_col_t(columns.size() - 1);
    worksheet_freeze_panes(ws, firstDataRow, lxw_col_t(cells.frozenColumns()));
    std::vector<ColumnExtent> extents(columns.size());

    lxw_error status = LXW_NO_ERROR;
    // Keeps the first error, the one nearest the cause; later ones don't replace it. The row loop
    // stops as soon as it is set.
    auto check = [&status](lxw_error e) {
        if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
            status = e;
    };

    if (hasTitle) {
        const std::string text = utf8(title);
        worksheet_set_row_pixels(ws, 0, 28, nullptr);
        // The library refuses to merge a single cell, so a table of one column gets a plain cell.
        // The head line below is handled the same way.
        if (lastCol > 0)
            check(worksheet_merge_range(ws, 0, 0, 0, lastCol, text.c_str(), titleFormat));
        else
            check(worksheet_write_string(ws, 0, 0, text.c_str(), titleFormat));
    }
    if (hasHeadLine) {
        const std::string text = utf8(headLine);
        if (lastCol > 0)
            check(worksheet_merge_range(ws, headLineRow, 0, headLineRow, lastCol, text.c_str(),
                                        headLineFormat));
        else
            check(worksheet_write_string(ws, headLineRow, 0, text.c_str(), headLineFormat));
    }
    for (lxw_col_t col = 0; col <= lastCol; ++col) {
        const std::string text = utf8(columns[col].title);
        // The column's title sets the starting width: "代码" takes 4 columns plus the margin of 4,
        // so 8. The sheet's title and head line span the table and don't widen any column.
        extents[col].textColumns = textColumns(text) + kTitleMargin;
        check(worksheet_write_string(ws, headerRow, col, text.c_str(), headerFormat));
    }

    std::string buffer;
    for (std::size_t r = 0; r < rows && status == LXW_NO_ERROR; ++r) {
        // Called at rows 0, 1000, 2000 and so on, since updating a window for each row would slow
        // the export. Returning here drops the unfinished workbook and leaves the chosen path
        // untouched.
        if (progress && r % kProgressStep == 0 && !progress(r, rows)) {
            result.cancelled = true;
            return result;
        }
        const lxw_row_t row = firstDataRow + lxw_row_t(r);
        for (lxw_col_t col = 0; col <= lastCol; ++col) {
            // The text of a text cell arrives in the buffer, which all cells share, so it must be
            // used before the next cell is read.
            const CellValue v = cells.value(r, int(col), buffer);
            ColumnExtent &extent = extents[col];
            switch (v.type) {
            case CellValue::Type::Blank:
                // Written although empty, so that the cell still gets its border.
                check(worksheet_write_blank(ws, row, col, formats[col]));
                break;
            case CellValue::Type::Text:
                fitCell(buffer);
                extent.textColumns =
                    std::max(extent.textColumns, textColumns(buffer) + kCellMargin);
                check(worksheet_write_string(ws, row, col, buffer.c_str(), formats[col]));
                break;
            case CellValue::Type::Number:
                // Only the row is noted here; formatting each number to measure it would be
                // costly, so just the two extremes are formatted after the loop.
                extent.number(v.number, r);
                check(worksheet_write_number(ws, row, col, v.number, formats[col]));
                break;
            case CellValue::Type::Date: {
                // Excel counts dates in days with the time as the fraction. 45000.5 is midday and
                // takes the 19 characters of "yyyy-mm-dd hh:mm:ss"; 45000 is a bare date and takes
                // 10.
                const bool withTime = v.number != double(static_cast<long long>(v.number));
                extent.textColumns =
                    std::max(extent.textColumns, (withTime ? 19.0 : 10.0) + kCellMargin);
                check(worksheet_write_number(ws, row, col, v.number,
                                             withTime ? dateTimeFormats[col] : formats[col]));
                break;
            }
            }
        }
    }
    // The last report brings the bar to its end: 2500 rows are reported at 0, 1000 and 2000 in the
    // loop and at 2500 here. It is also the last chance to cancel.
    if (progress && status == LXW_NO_ERROR && !progress(rows, rows)) {
        result.cancelled = true;
        return result;
    }
    // Every column as wide as its title and its widest cell, so that no amount shows
    // as "###": a number's longest text is that of its largest or smallest value
    // in the column's format (the grid's display format, which Excel's reads alike).
    for (lxw_col_t col = 0; col <= lastCol; ++col) {
        const ColumnExtent &extent = extents[col];
        // The limit applies to titles, texts and dates only. Numbers come after it and may go
        // beyond, because Excel shows a number that doesn't fit as "###" while a text is merely
        // cut off. "1,234,567.00" needs 12 + 2 = 14.
        double width = std::min(extent.textColumns, kMaxTextColumns);
        if (extent.hasNumber)
            for (const std::size_t r : {extent.maxRow, extent.minRow})
                width = std::max(width, textColumns(utf8(cells.text(r, int(col)))) + kCellMargin);
        worksheet_set_column(ws, col, col, width, nullptr);
    }
    // The range starts at the column titles, where Excel puts the buttons. With a title, no head
    // line and 10 records it runs from row 1 to row 11.
    if (rows > 0)
        check(worksheet_autofilter(ws, headerRow, 0, lxw_row_t(firstDataRow + rows - 1), lastCol));
    else
        check(worksheet_autofilter(ws, headerRow, 0, headerRow, lastCol));

    if (status != LXW_NO_ERROR) {
        result.error = writeError(path, QString::fromUtf8(lxw_strerror(status)));
        return result;
    }
    if (extras) {
        // Runs only when the table was written without error. The fields are filled by position,
        // so their order must match SheetLayout. The workbook stays owned here: the callback may
        // add to it but must not close or free it.
        const QString failed =
            extras({workbook.get(), ws, sheet, headerRow, firstDataRow, rows, int(columns.size())});
        if (!failed.isEmpty()) {
            result.error = writeError(path, failed);
            return result;
        }
    }

    // workbook_close writes the package and frees the workbook, whatever it answers.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) {
        result.error = writeError(path, QString::fromUtf8(lxw_strerror(closed)));
        return result;
    }
    QString reason;
    // Moved only after the close, since the package isn't complete on disk before that.
    if (!temp.commit(path, &reason)) {
        result.error = writeError(path, reason);
        return result;
    }
    result.ok = true;
    return result;
}

// --- TRepExportExcel ---------------------------------------------------------------

TRepExportExcel::TRepExportExcel(QObject *owner, const QString &name)
    : TRepAction(owner, name)
{
    OnExecute = [this](ui::TAction &) { exportExecute(); };
}

bool TRepExportExcel::ExportTo(const QString &path)
{
    ui::TDBGridEh *grid = Grid();
    if (!grid) {
        ymMsgBox(QStringLiteral("没有可导出的列表。"), kCaption, MsgBoxFlags::Warning);
        return false;
    }
    // The second argument decides whether the grid's filter counts, so the row total used for the
    // progress window already reflects it.
    const GridCells cells(*grid, m_shownRowsOnly);

    std::unique_ptr<QProgressDialog> window;
    ExportProgress progress;
    // Below 2000 rows, or without an application object, progress stays empty and WriteXlsx skips
    // its reports.
    if (cells.rowCount() >= ProgressThreshold && QApplication::instance()) {
        window = std::make_unique<QProgressDialog>(QStringLiteral("正在导出到Excel文件……"),
                                                   QStringLiteral("取消"), 0, int(cells.rowCount()),
                                                   dialogParent());
        window->setWindowTitle(kCaption);
        window->setWindowModality(Qt::WindowModal);
        window->setMinimumDuration(300);
        // The lambda refers to the window pointer, so the window must live until WriteXlsx
        // returns. As the dialog is modal, setValue also handles pending events, which is how a
        // click on the cancel button gets noticed during the loop.
        progress = [&window](std::size_t done, std::size_t) {
            window->setValue(int(done));
            return !window->wasCanceled();
        };
    }
    const QString title = Title().isEmpty() ? m_fileName : Title();
    const QString line = OnGetHeadLine ? OnGetHeadLine() : QString();
    const ExportResult result = WriteXlsx(cells, path, title, SheetName(), line, progress);
    // Closed before the message below, so that the two windows don't stand on the screen together.
    window.reset();
    if (!result.ok && !result.cancelled)
        ymMsgBox(result.error, kCaption, MsgBoxFlags::Warning);
    return result.ok;
}

QString TRepExportExcel::exportFolder()
{
    const QString last = QSettings().value(kLastFolderKey).toString();
    // The stored folder may have been deleted or be on a drive that is gone, so it counts only
    // while it exists. The home folder is the last resort when there is no documents folder
    // either.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TRepExportExcel::exportExecute()
{
    if (!Grid()) {
        ymMsgBox(QStringLiteral("没有可导出的列表。"), kCaption, MsgBoxFlags::Warning);
        return;
    }
    QString base;
    // Drops what Windows forbids in file names, control characters included, so "A/B:2024" is
    // offered as "AB2024". The title steps in when no file name is set, and a fixed name when
    // nothing is left.
    for (const QChar c : m_fileName.isEmpty() ? Title() : m_fileName)
        if (!QStringLiteral("/\\:*?\"<>|").contains(c) && c.unicode() >= 32)
            base += c;
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("导出");
    const QString defaultPath = QDir(exportFolder()).filePath(base + QStringLiteral(".xlsx"));

    QString path = AskSaveFileName(dialogParent(), kCaption, defaultPath,
                                   QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // An empty path means the dialog was cancelled, so nothing is stored or written.
    if (path.isEmpty())
        return;
    // "list" becomes "list.xlsx"; a suffix the user typed is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // Stored before the export, so the folder is remembered even if writing fails or is cancelled.
    QSettings().setValue(kLastFolderKey, QFileInfo(path).absolutePath());
    if (ExportTo(path) && m_openAfterExport)
        offerFolder(path);
}

void TRepExportExcel::offerFolder(const QString &path)
{
    const QString text = QStringLiteral("已导出到Excel文件：\n%1\n\n打开文件所在的文件夹吗？")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    // The flags give 0x44: Yes and No buttons, the information icon and Yes as the default.
    // Closing the box answers No, so the folder opens only on a clear Yes.
    if (ymMsgBox(text, kCaption, MsgBoxFlags::IconInformation | MsgBoxFlags::YesNo) ==
        MsgBoxAnswer::Yes)
        OpenReportFile(QFileInfo(path).absolutePath());
}

} // namespace ym::report
