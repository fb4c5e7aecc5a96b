// Importing announcements and the bond master on both backends: the value forms
// clerks write, every refusal, all or nothing, rights, updates and the history.

#include "tests/server/serverfixture.h"

#include "host/server/importing.h"

#include <xlsxwriter.h>

#include <QDir>

#include <cstdio>

#ifndef _WIN32
#include <unistd.h>

#include <sys/wait.h>
#endif

namespace ym::server::test {
namespace {

// Thirteen columns, all of which the rows built by row() must fill; tests that change the set of
// columns write their own header.
const std::string kHeader = "市场代码,证券代码,市场类别,日期,信息发布日期,违约日期,撤销违约日期,"
                            "违约进度,应付本息额,其中：应付利息额,是否违约,是否暂停估值,备注\n";

class ImportTest : public ServerTest
{
protected:
    struct Bond
    {
        std::string isin, zqdm, sclb;
    };

    // The first bonds of the sample.
    std::vector<Bond> bonds(std::size_t count)
    {
        // Stops at count or at the end of the list, so it may return fewer; the tests index the
        // result without asking, which means the sample has to hold as many as they request, up to
        // 50.
        const ado::RecordSetPtr list = callRows("Stock_List", R"(<param ZQLB="2" SCLB=""/>)");
        std::vector<Bond> out;
        for (list->moveFirst(); !list->eof() && out.size() < count; list->moveNext())
            out.push_back({list->value("vc_isin").text(), list->value("vc_zqdm").text(),
                           std::to_string(list->value("l_sclb").integer())});
        return out;
    }

    // A row of kHeader's columns for the bond, with the fields after the market
    // category given as they stand.
    static std::string row(const Bond &bond, const std::string &rest)
    {
        // rest has to bring the ten remaining fields, nine commas in all. Nothing is quoted here,
        // so a value holding a comma must arrive in quotes, as "1,234.5" does below.
        return bond.isin + "," + bond.zqdm + "," + bond.sclb + "," + rest + "\n";
    }

    // A new reader is made for each call, so the same text can be imported several times.
    ImportReport importCsv(Server &on, const std::string &text, ImportOptions options = {})
    {
        std::string error;
        const tabular::TableReaderPtr reader = tabular::openCsvBuffer(text, {}, &error);
        EXPECT_TRUE(reader) << error;
        return importAnnouncements(on, *reader, options);
    }
    ImportReport importCsv(const std::string &text, ImportOptions options = {})
    {
        return importCsv(*server, text, options);
    }

    // Asks through the list, over a range of days wide enough for every record in these tests, so
    // a record stored by a refused import would show in the count.
    std::size_t announcementCount()
    {
        return callRows("ymDovarn_List", R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" )"
                                         R"(dtpEnd="9999-12-31"/>)")
            ->recordCount();
    }

    // The stored record of the key, or null.
    ado::RecordSetPtr item(const Bond &bond, const std::string &wyrq)
    {
        // Market code, market category and 违约日期 together make the key; the 日期 and 信息发布日期 of a row
        // play no part in finding it.
        const ado::RecordSetPtr rs = callRows(
            "ymDovarn_Item",
            document("Params", {{"VC_ISIN", bond.isin}, {"l_SCLB", bond.sclb}, {"D_WYRQ", wyrq}}));
        return rs->recordCount() == 0 ? nullptr : rs;
    }
};

std::string dateText(ado::RecordSet &rs, const char *field)
{
    return formatDate(rs.value(field).date());
}

std::string describe(const ImportReport &report)
{
    std::string text = report.error + " " + report.counts();
    for (const ImportIssue &issue : report.issues)
        text += "\n  " + std::to_string(issue.row) + " " + issue.column + ": " + issue.reason;
    return text;
}

TEST_P(ImportTest, WritesEveryRowInTheFormsClerksUse)
{
    const std::vector<Bond> b = bonds(3);
    // The three rows mix the forms: dates with dashes, slashes, single digits or 年月日, progress as
    // code or text, an amount with a thousands separator, yes and no as words or as 1 and 0, and
    // stray spaces around values.
    const std::string text =
        kHeader +
        row(b[0], "2031-01-05,2031/1/4,2031年1月3日,,正常到期利息违约,\"1,234.5\",0.5,是,否,甲") +
        row(b[1], "2031-1-6,2031-01-06,2031/01/06,2031-02-01,203,100,,否,是,") +
        row(b[2], " 2031-01-07 ,2031-01-07,2031-01-07,,801,,,1,0,  乙  ");
    const std::size_t before = announcementCount();
    const ImportReport report = importCsv(text);
    ASSERT_EQ(report.status, 0) << describe(report);
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.added, 3);
    EXPECT_EQ(report.refused, 0);
    EXPECT_EQ(announcementCount(), before + 3);

    const ado::RecordSetPtr first = item(b[0], "2031-01-03");
    ASSERT_TRUE(first);
    EXPECT_EQ(dateText(*first, "D_YWRQ"), "2031-01-05");
    EXPECT_EQ(dateText(*first, "D_FBRQ"), "2031-01-04");
    EXPECT_TRUE(first->value("D_CXWY").isNull());
    EXPECT_EQ(first->value("VC_WYJD").text(), "201");
    // The separator is dropped and the amount comes back with four decimals, so "1,234.5" reads as
    // 1234.5000.
    EXPECT_EQ(first->value("EN_YFBXJE").decimal().toString(), "1234.5000");
    EXPECT_EQ(first->value("EN_YFLXJE").decimal().toString(), "0.5000");
    // The two flags run opposite ways: 是 for 是否违约 is stored as 0, while 否 for 是否暂停估值 is 0. The
    // second row has the answers reversed and both become 1, so swapping one mapping would be
    // noticed.
    EXPECT_EQ(first->value("L_sfwy").integer(), 0);
    EXPECT_EQ(first->value("L_SFZTGZ").integer(), 0);
    EXPECT_EQ(first->value("VC_BZ").text(), "甲");
    EXPECT_EQ(first->value("vc_zqdm").text(), b[0].zqdm);
    EXPECT_EQ(first->value("L_CLBZ").integer(), 1);
    EXPECT_EQ(first->value("VC_LLR").text(), identity("admin"));

    const ado::RecordSetPtr second = item(b[1], "2031-01-06");
    ASSERT_TRUE(second);
    EXPECT_EQ(dateText(*second, "D_CXWY"), "2031-02-01");
    EXPECT_EQ(second->value("L_sfwy").integer(), 1);
    EXPECT_EQ(second->value("L_SFZTGZ").integer(), 1);
    // An empty amount is stored as zero, not as null, unlike the empty 撤销违约日期 of the first row.
    EXPECT_EQ(second->value("EN_YFLXJE").decimal().toString(), "0.0000");
    EXPECT_EQ(item(b[2], "2031-01-07")->value("VC_BZ").text(), "乙");

    // The history has every row as an add by the importing user.
    const ado::RecordSetPtr history = callRows(
        "ymDovarn_History",
        document("Params",
                 {{"VC_ISIN", b[0].isin}, {"l_SCLB", b[0].sclb}, {"D_WYRQ", "2031-01-03"}}));
    // One add leaves 23 history rows for its key; more would mean that further changes were
    // recorded for it.
    ASSERT_EQ(history->recordCount(), 23u);
    history->moveFirst();
    EXPECT_EQ(history->value("VC_CZLX").text(), "新增");
    EXPECT_EQ(history->value("VC_XGR").text(), identity("admin"));
}

struct Refusal
{
    const char *name;
    std::string rest; // the row after the market category
    // The heading the issue must name exactly; reason below need only be a part of the issue's
    // text.
    const char *column;
    const char *reason;
};

TEST_P(ImportTest, RefusesEachBadRowWithItsColumnAndWritesNothing)
{
    const std::vector<Bond> b = bonds(2);
    // Each case breaks one field of an otherwise good row, so each gives exactly one issue. Some
    // go just beyond the edge: 201 characters against 200, five decimals against four.
    const Refusal refusals[] = {
        {"empty date", ",2031-01-04,2031-01-03,,201,,,是,否,", "日期", "不能为空"},
        {"no such day", "2031-02-30,2031-01-04,2031-01-03,,201,,,是,否,", "日期", "不是有效的日期"},
        {"unreadable date", "5.1.2031,2031-01-04,2031-01-03,,201,,,是,否,", "日期",
         "不是有效的日期"},
        {"unknown progress", "2031-01-05,2031-01-04,2031-01-03,,210,,,是,否,", "违约进度",
         "不在代码表中"},
        {"progress text misspelt", "2031-01-05,2031-01-04,2031-01-03,,正常违约,,,是,否,",
         "违约进度", "不在代码表中"},
        {"amount above the box's limit",
         "2031-01-05,2031-01-04,2031-01-03,,201,100000000000,,是,否,", "应付本息额", "超出范围"},
        {"negative amount", "2031-01-05,2031-01-04,2031-01-03,,201,-1,,是,否,", "应付本息额",
         "超出范围"},
        {"five decimals", "2031-01-05,2031-01-04,2031-01-03,,201,1.23456,,是,否,", "应付本息额",
         "最多只能有四位小数"},
        {"amount with letters", "2031-01-05,2031-01-04,2031-01-03,,201,12元,,是,否,", "应付本息额",
         "不是有效的金额"},
        {"yes/no unknown", "2031-01-05,2031-01-04,2031-01-03,,201,,,对,否,", "是否违约",
         "不在代码表中"},
        {"text too long", "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否," + std::string(201, 'x'),
         "备注", "超过 200 个字符"},
    };
    const std::size_t before = announcementCount();
    std::string text = kHeader + row(b[0], "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,好");
    for (const Refusal &r : refusals)
        text += row(b[1], r.rest);
    const ImportReport report = importCsv(text);
    EXPECT_EQ(report.status, Status::BadParameter);
    EXPECT_FALSE(report.written);
    EXPECT_EQ(report.refused, static_cast<std::int64_t>(std::size(refusals)));
    // added counts the rows that passed the checks, even though the import as a whole writes
    // nothing; written is what tells whether they were stored.
    EXPECT_EQ(report.added, 1);
    // The bad rows all share one key, b[1] on 2031-01-03. The count still has to match, so a
    // refused row must not also be reported as a repeat of an earlier refused one.
    ASSERT_EQ(report.issues.size(), std::size(refusals)) << describe(report);
    for (std::size_t i = 0; i < std::size(refusals); ++i) {
        const ImportIssue &issue = report.issues[i];
        // Rows are numbered as in the file, from 1: the header is row 1 and the good row 2, so
        // refusals[0] sits in row 3.
        EXPECT_EQ(issue.row, static_cast<std::int64_t>(i) + 3) << refusals[i].name;
        EXPECT_EQ(issue.column, refusals[i].column) << refusals[i].name;
        EXPECT_NE(issue.reason.find(refusals[i].reason), std::string::npos)
            << refusals[i].name << ": " << issue.reason;
    }
    // The good first row was not written either.
    EXPECT_EQ(announcementCount(), before);
    EXPECT_FALSE(item(b[0], "2031-01-03"));
}

TEST_P(ImportTest, RefusesUnknownBondsAndKeysTwiceInTheFileOrStoredAlready)
{
    const std::vector<Bond> b = bonds(2);
    const ado::RecordSetPtr stored = callRows(
        "ymDovarn_List", R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)");
    // A record made by hand: the file's rows are (no 处理标志 column).
    for (stored->moveFirst(); stored->value("L_CLBZ").integer() != 1; stored->moveNext())
        ASSERT_FALSE(stored->eof());
    // Both codes and the market are taken from the stored record, so its row can fail for nothing
    // but the key already being there.
    const Bond storedBond{stored->value("VC_ISIN").text(), stored->value("VC_ZQDM").text(),
                          std::to_string(stored->value("L_SCLB").integer())};
    const std::string storedDate = dateText(*stored, "D_WYRQ").substr(0, 10);
    const std::string rest = "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,";
    // Rows 2 to 7 of the file: an unknown market code, a 证券代码 that does not belong to its 市场代码, a
    // good row, the same row again, the key stored already, and market category 9. Only row 4
    // passes, which leaves five issues and one added.
    const std::string text =
        kHeader + row({"CN_NO_SUCH_BOND", "", b[0].sclb}, rest) +
        row({b[0].isin, "999999", b[0].sclb}, rest) + row(b[1], rest) + row(b[1], rest) +
        row(storedBond, "2031-01-05,2031-01-04," + storedDate + ",,201,,,是,否,") + b[0].isin +
        ",,9," + rest + "\n";
    const ImportReport report = importCsv(text);
    ASSERT_EQ(report.issues.size(), 5u) << describe(report);
    EXPECT_EQ(report.issues[0].column, "市场代码");
    EXPECT_NE(report.issues[0].reason.find("请先导入债券主数据"), std::string::npos);
    EXPECT_EQ(report.issues[1].column, "证券代码");
    // The second of the two equal rows is the one refused, and its reason points back to the
    // first, in row 4.
    EXPECT_EQ(report.issues[2].row, 5);
    EXPECT_NE(report.issues[2].reason.find("与第 4 行是同一条记录"), std::string::npos);
    EXPECT_NE(report.issues[3].reason.find("数据库中已有这条记录"), std::string::npos);
    EXPECT_EQ(report.issues[4].column, "市场类别");
    EXPECT_EQ(report.added, 1);
    EXPECT_FALSE(report.written);
}

TEST_P(ImportTest, RefusesAFileWithoutItsRequiredColumnsBeforeAnyRow)
{
    // The first case also lacks 证券代码, which its message does not list: that column is optional.
    struct Case
    {
        const char *name;
        std::string text;
        const char *error;
    } cases[] = {
        {"missing columns", "市场代码,市场类别,违约日期\nX,1,2031-01-01\n",
         "第 1 行的标题中缺少必需的列：“日期”、“信息发布日期”、“违约进度”"},
        {"column twice", "市场代码,市场代码,违约日期\n", "第 1 行的标题“市场代码”出现了两次"},
        {"no header", "a,b\n1,2\n", "找不到标题行"},
    };
    for (const Case &c : cases) {
        const ImportReport report = importCsv(c.text);
        EXPECT_EQ(report.status, Status::BadParameter) << c.name;
        EXPECT_NE(report.error.find(c.error), std::string::npos) << c.name << ": " << report.error;
        EXPECT_EQ(report.refused, 0) << c.name;
    }

    // A title above the header and unknown columns are passed over, by name.
    const std::vector<Bond> b = bonds(1);
    // The title is row 1 and the header row 2, with 说明 put in front as an extra column; the x
    // fills it in the data row, so the other values still stand under their headings.
    const ImportReport report =
        importCsv("债券违约公告\n说明," + kHeader + "x," +
                  row(b[0], "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,"));
    EXPECT_EQ(report.status, 0) << describe(report);
    EXPECT_EQ(report.ignoredColumns, std::vector<std::string>{"说明（第 A 列）"});
}

TEST_P(ImportTest, RaggedCsvRowsAreRefused)
{
    const std::vector<Bond> b = bonds(1);
    // The row stops after 日期, at four of the thirteen fields; it is refused as such, not as a row
    // with empty values.
    const ImportReport report =
        importCsv(kHeader + b[0].isin + "," + b[0].zqdm + "," + b[0].sclb + ",2031-01-05\n");
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].reason, "该行有 4 个字段，而标题行有 13 个");
}

// The file fails to read after many good rows (more than are read ahead at once):
// the import refuses it with the reader's reason, and none of those rows is written.
TEST_P(ImportTest, AFileThatFailsAfterManyGoodRowsIsRefusedWhole)
{
    const std::vector<Bond> b = bonds(10);
    std::string text = kHeader;
    // Ten bonds on 70 days give 700 rows, and since each day number differs, no two share a key.
    // The failure must come from the reader and not from repeats.
    for (int day = 1; day <= 70; ++day)
        for (const Bond &bond : b)
            text += row(bond, "2031-01-05,2031-01-04," + formatDate(DateTime{47000.0 + day}) +
                                  ",,201,,,是,否,");
    tabular::OpenOptions options;
    options.limits.maxRows = 600; // the header and 599 of the 700 rows
    std::string error;
    const tabular::TableReaderPtr reader = tabular::openCsvBuffer(text, options, &error);
    // Opening succeeds: the row limit is met only while the rows are being read.
    ASSERT_TRUE(reader) << error;
    const std::size_t before = announcementCount();
    const ImportReport report = importAnnouncements(*server, *reader, {});
    EXPECT_EQ(report.status, Status::BadParameter);
    EXPECT_FALSE(report.written);
    EXPECT_NE(report.error.find("文件超过 600 行"), std::string::npos) << describe(report);
    EXPECT_EQ(announcementCount(), before);
}

TEST_P(ImportTest, UpdatesStoredRecordsOnlyWhenAskedAndCountsUnchangedOnes)
{
    const std::vector<Bond> b = bonds(2);
    const std::string first = kHeader +
                              row(b[0], "2031-01-05,2031-01-04,2031-01-03,,201,10,,是,否,旧") +
                              row(b[1], "2031-01-05,2031-01-04,2031-01-03,,201,10,,是,否,同");
    ASSERT_EQ(importCsv(first).status, 0);
    // The first row keeps its key but has new progress, amount and remark; the second repeats what
    // is stored.
    const std::string second = kHeader +
                               row(b[0], "2031-01-05,2031-01-04,2031-01-03,,202,20,,是,否,新") +
                               row(b[1], "2031-01-05,2031-01-04,2031-01-03,,201,10,,是,否,同");
    // Without the option a stored key is a refusal, even for the row whose values are the same.
    EXPECT_EQ(importCsv(second).refused, 2);

    ImportOptions update;
    update.updateExisting = true;
    const ImportReport report = importCsv(second, update);
    ASSERT_EQ(report.status, 0) << describe(report);
    EXPECT_EQ(report.changed, 1);
    EXPECT_EQ(report.unchanged, 1);
    const ado::RecordSetPtr changed = item(b[0], "2031-01-03");
    EXPECT_EQ(changed->value("VC_WYJD").text(), "202");
    EXPECT_EQ(changed->value("VC_BZ").text(), "新");
    // L_BBH starts at 1 and stands at 2 after one update; a row counted as unchanged must not
    // raise it.
    EXPECT_EQ(changed->value("L_BBH").integer(), 2);
    EXPECT_EQ(item(b[1], "2031-01-03")->value("L_BBH").integer(), 1);
}

TEST_P(ImportTest, ADryRunOrACancelWritesNothing)
{
    const std::vector<Bond> b = bonds(1);
    const std::string text = kHeader + row(b[0], "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,");
    ImportOptions dryRun;
    dryRun.write = false;
    const ImportReport checked = importCsv(text, dryRun);
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.added, 1);
    EXPECT_FALSE(checked.written);
    EXPECT_FALSE(item(b[0], "2031-01-03"));

    ImportOptions cancel;
    // The import calls progress as it goes, and a false answer stops it; here the very first call
    // cancels.
    cancel.progress = [](double) { return false; };
    const ImportReport cancelled = importCsv(text, cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.written);
    EXPECT_FALSE(item(b[0], "2031-01-03"));
}

TEST_P(ImportTest, WorkbooksGiveFormulasTheirStoredResultsAndMergedCellsToTheirFirstRow)
{
    const std::vector<Bond> b = bonds(2);
    // The process number in the name keeps test processes running side by side from writing to the
    // same workbook.
    const std::string path = QDir(QDir::tempPath())
                                 .filePath(QStringLiteral("ymimport-%1.xlsx").arg(getpid()))
                                 .toStdString();
    lxw_workbook *book = workbook_new(path.c_str());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "登记簿");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    const char *header[] = {"市场代码", "市场类别", "日期", "信息发布日期", "违约日期", "违约进度"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, c, header[c], nullptr);
    lxw_datetime day{2031, 1, 5, 0, 0, 0};
    // libxlsxwriter counts rows and columns from 0, so r = 1 is row 2 of the sheet. Column 2, the
    // 日期, is left out here and written after the loop.
    for (lxw_row_t r = 1; r <= 2; ++r) {
        worksheet_write_string(sheet, r, 0, b[r - 1].isin.c_str(), nullptr);
        worksheet_write_number(sheet, r, 1, std::stoi(b[r - 1].sclb), nullptr);
        worksheet_write_datetime(sheet, r, 3, &day, date);
        worksheet_write_datetime(sheet, r, 4, &day, date);
        worksheet_write_string(sheet, r, 5, "201", nullptr);
    }
    // 日期 of the first row is a formula whose stored result is the date; the second
    // row's lies under a cell merged over both rows, which only the first row holds.
    worksheet_merge_range(sheet, 1, 2, 2, 2, "", date);
    // Has to follow the merge, which writes the range's first cell itself and would otherwise
    // replace the formula. The library does not calculate formulas, so the result is given along:
    // 47854 is the day number of 2031-01-06, the date the formula yields.
    worksheet_write_formula_num(sheet, 1, 2, "=DATE(2031,1,6)", date, 47854);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    std::string error;
    const tabular::TableReaderPtr reader = tabular::openTable(path, {}, &error);
    ASSERT_TRUE(reader) << error;
    const ImportReport report = importAnnouncements(*server, *reader, {});
    EXPECT_EQ(report.source, "工作表“登记簿”");
    EXPECT_EQ(report.added, 1) << describe(report);
    ASSERT_EQ(report.issues.size(), 1u) << describe(report);
    // Row 3 is the lower half of the merged cell; it reads as empty, so its 日期 is missing and the
    // whole import is held back.
    EXPECT_EQ(report.issues[0].row, 3);
    EXPECT_EQ(report.issues[0].column, "日期");
    EXPECT_EQ(report.issues[0].reason, "不能为空");
    EXPECT_FALSE(report.written);

    // The formula's cell reads as its stored result, a date.
    const tabular::TableReaderPtr again = tabular::openTable(path, {}, &error);
    ASSERT_TRUE(again);
    tabular::Row row;
    EXPECT_TRUE(again->next(row));
    EXPECT_TRUE(again->next(row));
    EXPECT_EQ(row.cells.at(2).kind, tabular::CellKind::Date);
    EXPECT_EQ(row.cells.at(2).text, "47854");
    std::remove(path.c_str());
}

// A reader that fails the test when anything is read from it.
class UntouchedReader final : public tabular::TableReader
{
public:
    // Returning false ends the reading, so an import that does read can still finish after the
    // failure is noted.
    bool next(tabular::Row &) override
    {
        ADD_FAILURE() << "the file was read";
        return false;
    }
    tabular::Format format() const override { return tabular::Format::Csv; }
    std::string description() const override { return {}; }
    double progress() const override { return 0; }
};

TEST_P(ImportTest, RightsAreCheckedBeforeTheFileIsRead)
{
    const std::unique_ptr<CheckedSession> viewer = openSession(QStringLiteral("viewer"));
    ASSERT_TRUE(viewer);
    UntouchedReader untouched;
    const ImportReport refused = importAnnouncements(viewer->server(), untouched, {});
    EXPECT_EQ(refused.status, Status::NoRight);
    EXPECT_NE(refused.error.find("没有导入债券违约公告的权限"), std::string::npos) << refused.error;

    // An editor imports announcements but not the bond master.
    const std::unique_ptr<CheckedSession> editor = openSession(QStringLiteral("editor"));
    ASSERT_TRUE(editor);
    const std::vector<Bond> b = bonds(1);
    // The bond was looked up with the fixture's session, but the import runs on the editor's, and
    // so the record carries the editor's name.
    const ImportReport added = importCsv(
        editor->server(), kHeader + row(b[0], "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,"));
    EXPECT_EQ(added.status, 0) << describe(added);
    EXPECT_EQ(item(b[0], "2031-01-03")->value("VC_LLR").text(), identity("editor"));
    const ImportReport master = importSecurities(editor->server(), untouched, {});
    EXPECT_EQ(master.status, Status::NoRight);
    EXPECT_NE(master.error.find("没有维护债券主数据的权限"), std::string::npos) << master.error;
}

TEST_P(ImportTest, TheBondMasterImportsAndThenCarriesAnnouncements)
{
    // The first security names its market and category by text, the second by code (3 and 2); the
    // second also leaves the issuer empty.
    const std::string master =
        "证券代码,市场代码,证券全称,证券简称,市场类别,证券类别,金额单位,发行人\n"
        "990001,CN9900000001,测试集团2031年公开发行公司债券(第一期),"
        "31测试01,上海证券交易所,债券,元,测试集团\n"
        "990002,CN9900000002,测试集团2031年中期票据,31测试MTN001,3,2,万元,\n";
    std::string error;
    tabular::TableReaderPtr reader = tabular::openCsvBuffer(master, {}, &error);
    const ImportReport report = importSecurities(*server, *reader, {});
    ASSERT_EQ(report.status, 0) << describe(report);
    EXPECT_EQ(report.added, 2);
    const ado::RecordSetPtr list = callRows("Stock_List", R"(<param ZQLB="2" SCLB="3"/>)");
    // Looks for the second security under market 3; its unit must come back as the file wrote it,
    // and its empty issuer as null, not as an empty string.
    bool found = false;
    for (list->moveFirst(); !list->eof(); list->moveNext())
        found =
            found || (list->value("vc_zqdm").text() == "990002" &&
                      list->value("vc_jsbz").text() == "万元" && list->value("vc_fxr").isNull());
    EXPECT_TRUE(found);
    // The issuer, where the file names one, is the master's (statistics group by it).
    const ado::RecordSetPtr bonds = callRows("Stock_List", R"(<param ZQLB="2" SCLB="1"/>)");
    std::string issuer;
    for (bonds->moveFirst(); !bonds->eof(); bonds->moveNext())
        if (bonds->value("vc_zqdm").text() == "990001")
            issuer = bonds->value("vc_fxr").toString();
    EXPECT_EQ(issuer, "测试集团");

    // This bond came only from the file above, so the announcement passes only if the new master
    // record is found.
    const ImportReport announcement =
        importCsv(kHeader + row({"CN9900000001", "990001", "1"},
                                "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,"));
    EXPECT_EQ(announcement.status, 0) << describe(announcement);

    // Again: every security is stored already; with the update option nothing changes.
    reader = tabular::openCsvBuffer(master, {}, &error);
    EXPECT_EQ(importSecurities(*server, *reader, {}).refused, 2);
    ImportOptions update;
    update.updateExisting = true;
    reader = tabular::openCsvBuffer(master, {}, &error);
    EXPECT_EQ(importSecurities(*server, *reader, update).unchanged, 2);

    // Three rows with one error each: a market code stored already under 990001, the unknown
    // market 8, and an empty 证券全称. The update option does not help the first, since 990003 is
    // another security.
    const std::string bad = "证券代码,市场代码,证券全称,证券简称,市场类别,证券类别,金额单位\n"
                            "990003,CN9900000001,重复市场代码,简称,1,2,元\n"
                            "990004,CN9900000004,未知市场,简称,8,2,元\n"
                            "990005,CN9900000005,,简称,1,2,元\n";
    reader = tabular::openCsvBuffer(bad, {}, &error);
    const ImportReport refused = importSecurities(*server, *reader, update);
    ASSERT_EQ(refused.issues.size(), 3u) << describe(refused);
    EXPECT_EQ(refused.issues[0].column, "市场代码");
    EXPECT_EQ(refused.issues[1].column, "市场类别");
    EXPECT_EQ(refused.issues[2].column, "证券全称");
}

// Imports one after another into bonds without records: each takes the numbers after
// the last one's, finds the records an earlier one stored (under a bond the register
// held none of when that one began) and reads their history by key.
TEST_P(ImportTest, LaterImportsNumberOnAndMeetTheRecordsEarlierOnesStored)
{
    const std::string master = "证券代码,市场代码,证券全称,证券简称,市场类别,证券类别,金额单位\n"
                               "990011,CN9900000011,测试甲债券,31甲01,1,2,元\n"
                               "990012,CN9900000012,测试乙债券,31乙01,1,2,元\n";
    std::string error;
    const tabular::TableReaderPtr reader = tabular::openCsvBuffer(master, {}, &error);
    ASSERT_EQ(importSecurities(*server, *reader, {}).status, 0);
    const Bond first{"CN9900000011", "990011", "1"}, second{"CN9900000012", "990012", "1"};
    const std::string rest = "2031-01-05,2031-01-04,2031-01-03,,201,,,是,否,";
    const std::string file = kHeader + row(first, rest) + row(second, rest);

    const ImportReport written = importCsv(file);
    ASSERT_EQ(written.status, 0) << describe(written);
    EXPECT_EQ(written.added, 2);

    const ImportReport again = importCsv(file);
    EXPECT_FALSE(again.written);
    ASSERT_EQ(again.issues.size(), 2u) << describe(again);
    for (const ImportIssue &issue : again.issues)
        EXPECT_NE(issue.reason.find("数据库中已有这条记录"), std::string::npos) << issue.reason;

    // The same bond on another 违约日期 is another key, so it goes in beside the first record.
    const ImportReport later =
        importCsv(kHeader + row(first, "2031-01-05,2031-01-04,2031-01-10,,201,,,是,否,"));
    ASSERT_EQ(later.status, 0) << describe(later);
    const std::size_t count = announcementCount();
    ASSERT_TRUE(item(first, "2031-01-10"));
    ASSERT_TRUE(item(second, "2031-01-03"));

    // Each history must hold the 23 rows of its own add and no others; rows of another import
    // mixed in would raise the count.
    for (const auto &[bond, wyrq] :
         {std::pair{first, "2031-01-03"}, std::pair{second, "2031-01-03"},
          std::pair{first, "2031-01-10"}}) {
        const ado::RecordSetPtr history = callRows(
            "ymDovarn_History",
            document("Params", {{"VC_ISIN", bond.isin}, {"l_SCLB", bond.sclb}, {"D_WYRQ", wyrq}}));
        EXPECT_EQ(history->recordCount(), 23u) << bond.isin << " " << wyrq;
        history->moveFirst();
        EXPECT_EQ(history->value("VC_CZLX").text(), "新增");
    }
    EXPECT_EQ(announcementCount(), count);
}

#ifndef _WIN32 // a process killed half-way through, as POSIX forks and kills it
TEST_P(ImportTest, AKilledImportLeavesTheDatabaseAsItWas)
{
    // 50 bonds on 300 days make 15000 rows, so plenty has been written and plenty is left when the
    // kill comes.
    const std::vector<Bond> b = bonds(50);
    std::string text = kHeader;
    for (int day = 1; day <= 300; ++day)
        for (const Bond &bond : b)
            text += row(bond, "2031-01-05,2031-01-04," + formatDate(DateTime{47000.0 + day}) +
                                  ",,201,,,是,否,");
    const std::size_t before = announcementCount();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child imports on a session of its own and, half-way through the writes,
        // says so and waits to be killed.
        close(ready[0]);
        QString error;
        // A connection opened before the fork must not be used on both sides of it, neither with
        // SQLite nor with libpq; the child therefore opens its own.
        const std::unique_ptr<Server> own =
            Server::open(configFor(QStringLiteral("admin")), &error);
        // _exit ends the child without running the destructors or exit handlers it inherited,
        // which could touch the parent's sessions and test output.
        if (!own)
            _exit(3);
        own->setCurrentUser(QStringLiteral("admin"));
        std::string readError;
        const tabular::TableReaderPtr reader = tabular::openCsvBuffer(text, {}, &readError);
        ImportOptions options;
        options.progress = [&](double share) {
            if (share > 0.5) {
                // One byte is enough as a signal; pause then keeps the import from going on until
                // the kill.
                const char byte = 1;
                (void)!write(ready[1], &byte, 1);
                pause();
            }
            return true;
        };
        importAnnouncements(*own, *reader, options);
        // Reached only if the import returns before the kill; the parent then sees an exit and not
        // a signal.
        _exit(4);
    }
    // The parent must drop its writing end: if the child dies early, read then returns 0 and the
    // assertion fails, instead of waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // SIGKILL cannot be caught, so no clean-up of the child runs and the database alone has to
    // undo the half-done writes.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so that it holds nothing open when the records are counted,
    // and collects the status for the check below.
    waitpid(child, &status, 0);
    close(ready[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(announcementCount(), before);
}
#endif

INSTANTIATE_TEST_SUITE_P(Backends, ImportTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace ym::server::test
