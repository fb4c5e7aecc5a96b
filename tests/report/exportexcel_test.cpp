// The Excel export written to real .xlsx files and read back with openpyxl.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "gridfixture.h"
#include "host/report/exportexcel.h"
#include "host/report/gridcells.h"
#include "host/report/reportui.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/readback.h"

#include <gtest/gtest.h>

#include <vector>

using ym::report::TRepExportExcel;

namespace {

// Exports the fixture's grid to real .xlsx files in a temporary folder and checks what a separate
// Python process finds in them. The tests set up a TRepExportExcel or call WriteXlsx on GridCells,
// then hand the file to readBack, which turns the reader's JSON into a Workbook for the checks.
// The data set, grid and folder belong to the fixture, so a test that filters, sorts, moves or
// reloads them must do so before it exports. Message boxes land in a recorder, and the test of
// Execute replaces the file dialog and the folder opener too.
struct Workbook
{
    QString sheet;
    QStringList merged;
    QString freeze;
    QString autofilter;
    QJsonObject widths;
    QJsonObject longest; // each column's longest shown text, in character widths
    QJsonArray bold;     // per row, the letters of its bold cells
    QJsonArray rows;

    // Both indexes count from 0 over the sheet, not the data: with a title the records start at
    // row 2, with the header alone at row 1.
    QJsonObject cell(int row, int col) const { return rows[row].toArray()[col].toObject(); }
    QString text(int row, int col) const { return cell(row, col)[QStringLiteral("v")].toString(); }
};

// The workbook as openpyxl reads it.
Workbook readBack(const QString &path)
{
    const ym::testsupport::ReadBack python = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), path});
    // ASSERT cannot be used in a function that returns a value, so a failed reader is recorded and
    // the code goes on. Output that does not parse gives an empty JSON object and with it an empty
    // Workbook.
    EXPECT_TRUE(python.finished) << python.err.toStdString();
    EXPECT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(python.out).object();
    Workbook book;
    book.sheet = json[QStringLiteral("sheet")].toString();
    for (const auto &m : json[QStringLiteral("merged")].toArray())
        book.merged << m.toString();
    book.freeze = json[QStringLiteral("freeze")].toString();
    book.autofilter = json[QStringLiteral("autofilter")].toString();
    book.widths = json[QStringLiteral("widths")].toObject();
    book.longest = json[QStringLiteral("longest")].toObject();
    book.bold = json[QStringLiteral("bold")].toArray();
    book.rows = json[QStringLiteral("rows")].toArray();
    return book;
}

class ExportExcelTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Hidden files are listed as well, so a temporary file with a leading dot would show up in the
    // comparisons.
    QStringList folderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order, so the grid is gone before the folder is removed
    // with everything the test wrote.
    QTemporaryDir dir;
    reporttest::GridFixture fx{6};
    ym::test::MsgBoxRecorder boxes; // answers OK
};

TEST_F(ExportExcelTest, WritesTitleHeaderAndCellsAsTheGridShowsThem)
{
    TRepExportExcel action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    action.setFileName(QStringLiteral("债券违约公告"));
    ASSERT_TRUE(action.ExportTo(path(QStringLiteral("out.xlsx"))));
    // A successful ExportTo shows no box; the message about the finished file comes with Execute.
    EXPECT_TRUE(boxes.shown.empty());

    const Workbook book = readBack(path(QStringLiteral("out.xlsx")));
    EXPECT_EQ(book.sheet, QStringLiteral("债券违约公告"));
    EXPECT_EQ(book.text(0, 0), QStringLiteral("债券违约公告"));
    EXPECT_EQ(book.merged, QStringList{QStringLiteral("A1:F1")}); // six visible columns
    EXPECT_EQ(book.freeze, QStringLiteral("C3")); // two frozen columns, title and header rows

    const QStringList titles{"市场代码", "证券名称", "市场类别",
                             "违约日期", "涉及金额", "撤销违约日期"};
    ASSERT_EQ(book.rows[1].toArray().size(), titles.size()); // the hidden column is left out
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(book.text(1, c), titles[c]) << c;
    // Title and header take rows 0 and 1, so record i stands at row i + 2: record 1 is read from
    // row 3 and record 0, whose code is 1, from row 2.
    ASSERT_EQ(book.rows.size(), 2 + 6);

    // Row 1 of the data (i = 1): the code 2 shows as its pick-list text.
    EXPECT_EQ(book.text(3, 0), QStringLiteral("ISIN00001"));
    EXPECT_EQ(book.text(3, 1), QStringLiteral("债券1"));
    EXPECT_EQ(book.text(3, 2), QStringLiteral("深交所"));
    EXPECT_EQ(book.text(2, 2), QStringLiteral("上交所"));

    // The cell must hold a real date with a number format, not the text of one. Record 1 is one
    // day after 2023-01-01.
    const QJsonObject date = book.cell(3, 3);
    EXPECT_EQ(date[QStringLiteral("t")].toString(), QStringLiteral("datetime"));
    EXPECT_EQ(date[QStringLiteral("v")].toString(), QStringLiteral("2023-01-02T00:00:00"));
    EXPECT_EQ(date[QStringLiteral("f")].toString(), QStringLiteral("yyyy-mm-dd"));

    const QJsonObject amount = book.cell(3, 4);
    EXPECT_EQ(amount[QStringLiteral("t")].toString(), QStringLiteral("float"));
    // Record 1 holds (1 + 1) * 1234567.5 + 0.1234 = 2469135.1234. The number itself is stored, and
    // the thousands separators come only from the cell's format.
    EXPECT_DOUBLE_EQ(amount[QStringLiteral("v")].toDouble(), 2 * 1234567.5 + 0.1234);
    EXPECT_EQ(amount[QStringLiteral("f")].toString(), QStringLiteral("#,##0.0000"));

    // The Null withdrawal date of an even row is an empty cell, the odd row's a date.
    EXPECT_EQ(book.cell(2, 5)[QStringLiteral("t")].toString(), QStringLiteral("NoneType"));
    EXPECT_EQ(book.cell(3, 5)[QStringLiteral("v")].toString(),
              QStringLiteral("2023-06-01T00:00:00"));

    // The column titles are bold and carry the autofilter over every row.
    EXPECT_EQ(book.bold[1].toArray().size(), titles.size());
    // Sheet rows count from 1 here: the title is row 1, the header row 2, and the six records fill
    // rows 3 to 8.
    EXPECT_EQ(book.autofilter, QStringLiteral("A2:F8"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.xlsx")}); // no temporary left
}

TEST_F(ExportExcelTest, EveryColumnIsAtLeastAsWideAsItsLongestShownText)
{
    // Amounts up to the largest the list holds, negative too: none may show "###".
    auto rows = reporttest::announcementRows(4);
    fx.dataSet->setRecordset(rows);
    // The display format is set after the record set, in the same order as GridFixture::load does
    // it.
    fx.dataSet->FieldByName(QStringLiteral("EN_SJJE"))
        ->setDisplayFormat(QStringLiteral("#,##0.0000"));
    // Each setValue changes the current record, so First and Next put the largest amount in record
    // 0, its negative in record 1 and the long name in record 2.
    fx.dataSet->First();
    fx.dataSet->FieldByName(QStringLiteral("EN_SJJE"))->setValue(ym::Variant(99999999999.9999));
    fx.dataSet->Next();
    fx.dataSet->FieldByName(QStringLiteral("EN_SJJE"))->setValue(ym::Variant(-99999999999.9999));
    fx.dataSet->Next();
    fx.dataSet->FieldByName(QStringLiteral("VC_ZQJC"))
        ->setValue(ym::Variant(std::string("一个很长很长的证券名称，足有二十个汉字那么长")));

    TRepExportExcel action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    ASSERT_TRUE(action.ExportTo(path(QStringLiteral("wide.xlsx"))));
    const Workbook book = readBack(path(QStringLiteral("wide.xlsx")));
    EXPECT_DOUBLE_EQ(book.cell(2, 4)[QStringLiteral("v")].toDouble(), 99999999999.9999);
    // Without this count the loop below would pass on an empty object, having compared nothing.
    ASSERT_EQ(book.longest.size(), 6);
    // Sign, 11 digits, 3 commas, point and 4 decimals make 20 characters. This proves the reader
    // measured the formatted text, so that the width comparison below means something.
    EXPECT_GE(book.longest[QStringLiteral("E")].toInt(), 20); // "-99,999,999,999.9999"
    for (auto it = book.longest.begin(); it != book.longest.end(); ++it)
        EXPECT_GE(book.widths[it.key()].toDouble(), it.value().toDouble())
            << it.key().toStdString();
}

TEST_F(ExportExcelTest, ColumnsFollowTheGridsOrder)
{
    // The amount goes from position 4 to 0 and pushes the market code to position 1; the header
    // texts below check both.
    fx.grid->MoveColumn(4, 0); // the amount first
    TRepExportExcel action(fx.window.get());
    action.setSource(fx.window.get()); // a widget holding the grid serves as well
    ASSERT_TRUE(action.ExportTo(path(QStringLiteral("moved.xlsx"))));
    const Workbook book = readBack(path(QStringLiteral("moved.xlsx")));
    EXPECT_EQ(book.text(0, 0), QStringLiteral("涉及金额")); // no title: the header row first
    EXPECT_EQ(book.text(0, 1), QStringLiteral("市场代码"));
    // Freezing goes by position, so the first two columns stay frozen although the amount is now
    // one of them. With no title only the header row is above the split, hence row 2 and not 3.
    EXPECT_EQ(book.freeze, QStringLiteral("C2"));
}

TEST_F(ExportExcelTest, ShownRowsOnlyDecidesWhetherTheLocalFilterCounts)
{
    // Code 2 belongs to the odd records 1, 3 and 5, so the filter leaves three of the six.
    fx.dataSet->setFilter(QStringLiteral("L_SCLB = 2"));
    fx.dataSet->setFiltered(true);
    fx.dataSet->setSort(QStringLiteral("D_WYRQ DESC"));
    struct Case
    {
        bool shownOnly;
        int rows;
        const char *firstIsin;
    };
    // Record 5 has the latest date and also passes the filter, so it comes first in both cases;
    // the row count is what tells them apart.
    for (const Case c : {Case{true, 3, "ISIN00005"}, Case{false, 6, "ISIN00005"}}) {
        TRepExportExcel action(fx.window.get());
        action.setSource(fx.grid);
        action.setShownRowsOnly(c.shownOnly);
        const QString file = path(QStringLiteral("rows%1.xlsx").arg(c.shownOnly));
        ASSERT_TRUE(action.ExportTo(file));
        const Workbook book = readBack(file);
        // No title is set, so the header is the only row besides the records.
        EXPECT_EQ(book.rows.size(), 1 + c.rows) << c.shownOnly;
        EXPECT_EQ(book.text(1, 0), QString::fromUtf8(c.firstIsin)) << c.shownOnly; // sort kept
    }
    // The last export took all six records, yet the data set must still be filtered to three
    // afterwards.
    EXPECT_EQ(fx.dataSet->RecordCount(), 3); // the grid's own view is untouched
}

TEST_F(ExportExcelTest, UnwritableFolderIsReportedAndLeavesNothing)
{
    TRepExportExcel action(fx.window.get());
    action.setSource(fx.grid);
    // The folder "missing" is never created, and the export must not create it either: it fails,
    // shows one box naming the file, and returns false.
    const QString target = path(QStringLiteral("missing/out.xlsx"));
    EXPECT_FALSE(action.ExportTo(target));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("无法写入文件")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("out.xlsx")));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ExportExcelTest, CancelKeepsTheEarlierFileAndLeavesNoTemporary)
{
    const QString target = path(QStringLiteral("keep.xlsx"));
    {
        // The inner scope closes the file, so its bytes are on disk and no handle is open when the
        // export starts.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const ym::report::GridCells cells(*fx.grid, true);
    // WriteXlsx is called directly because its progress callback is the way to cancel: returning
    // false at the first call stops the writing.
    const auto result =
        ym::report::WriteXlsx(cells, target, QStringLiteral("t"), QStringLiteral("s"), {},
                              [](std::size_t, std::size_t) { return false; });
    EXPECT_FALSE(result.ok);
    // A cancel is told apart from a failure: ok is false in both, and only this flag marks the
    // user's choice.
    EXPECT_TRUE(result.cancelled);
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // The old bytes survive only if the target is left alone until the new workbook is complete.
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("keep.xlsx")});
}

TEST_F(ExportExcelTest, ExecuteAsksTheFileNameThenOffersToOpenTheFolder)
{
    // This recorder takes the boxes in place of the fixture's, which would answer OK and not Yes.
    ym::test::MsgBoxRecorder yes(MsgBoxAnswer::Yes);
    QString askedDefault;
    QString opened;
    QString answer = path(QStringLiteral("chosen")); // without extension
    // The callbacks capture by reference, so changing answer or clearing opened between runs
    // steers and checks the next Execute with the same presenter.
    ym::report::ScopedReportPresenter presenter({
        [&](QWidget *, const QString &, const QString &defaultPath, const QString &) {
            askedDefault = defaultPath;
            return answer;
        },
        [&](const QString &file) { opened = file; },
        {},
    });
    auto *action = new TRepExportExcel(fx.window.get());
    action->setSource(fx.grid);
    action->setFileName(QStringLiteral("债券违约公告"));
    action->setOpenAfterExport(true);
    EXPECT_TRUE(action->Execute());
    EXPECT_TRUE(askedDefault.endsWith(QStringLiteral("/债券违约公告.xlsx")))
        << askedDefault.toStdString();
    // The dialog answered "chosen", so the extension was added by the export.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("chosen.xlsx"))));
    // The finished export says where the file is; Yes opens its folder.
    ASSERT_EQ(yes.shown.size(), 1u);
    EXPECT_TRUE(
        yes.shown[0].text.contains(QDir::toNativeSeparators(path(QStringLiteral("chosen.xlsx")))))
        << yes.shown[0].text.toStdString();
    EXPECT_EQ(yes.shown[0].flags, MsgBoxFlags::IconInformation | MsgBoxFlags::YesNo);
    // The opener is given the folder, not the path of the workbook.
    EXPECT_EQ(opened, dir.path());

    // The next export starts in the folder of this one.
    action->Execute();
    EXPECT_EQ(askedDefault, dir.filePath(QStringLiteral("债券违约公告.xlsx")));

    // No keeps the folder closed; a cancelled save dialog writes and opens nothing.
    {
        ym::test::MsgBoxRecorder no(MsgBoxAnswer::No);
        // The earlier runs answered Yes and filled this, so it must be emptied before each check
        // that nothing was opened.
        opened.clear();
        action->Execute();
        EXPECT_TRUE(opened.isEmpty());
    }
    opened.clear();
    // An empty path is what a cancelled save dialog answers.
    answer.clear();
    action->Execute();
    EXPECT_TRUE(opened.isEmpty());
    // The repeated exports went to the same name and replaced it, so one file remains.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("chosen.xlsx")});
}

TEST_F(ExportExcelTest, EmptyListGivesTheHeaderOnly)
{
    fx.load(0);
    TRepExportExcel action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("空"));
    ASSERT_TRUE(action.ExportTo(path(QStringLiteral("empty.xlsx"))));
    const Workbook book = readBack(path(QStringLiteral("empty.xlsx")));
    // Title and header only. The header texts come from the grid's columns, so they are there
    // without a single record.
    EXPECT_EQ(book.rows.size(), 2);
    EXPECT_EQ(book.text(1, 5), QStringLiteral("撤销违约日期"));
}

TEST_F(ExportExcelTest, LongExportShowsProgressAndWritesEveryRow)
{
    // The length follows the threshold, so the list stays above it if that constant changes.
    const int rows = int(TRepExportExcel::ProgressThreshold) + 500;
    fx.load(rows);
    std::vector<std::size_t> seen;
    const ym::report::GridCells cells(*fx.grid, true);
    const auto result = ym::report::WriteXlsx(cells, path(QStringLiteral("long.xlsx")), {}, {}, {},
                                              [&](std::size_t done, std::size_t total) {
                                                  EXPECT_EQ(total, std::size_t(rows));
                                                  seen.push_back(done);
                                                  return true;
                                              });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The first call reports 0 and the last the total, so three calls mean at least one report in
    // between.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), std::size_t(rows));
    const Workbook book = readBack(path(QStringLiteral("long.xlsx")));
    EXPECT_EQ(book.rows.size(), 1 + rows);
    // With the header at row 0, sheet row n holds record n - 1. The number is padded to five
    // digits, as announcementRows writes it.
    EXPECT_EQ(book.text(rows, 0), QStringLiteral("ISIN%1").arg(rows - 1, 5, 10, QLatin1Char('0')));
}

} // namespace
