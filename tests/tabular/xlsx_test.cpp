/*
 * Builds small workbooks, opens them with the XLSX reader and checks cell kinds, texts, row
 * numbers, sheet choice, limits and error messages. Most are zipped in memory from hand-written
 * XML, which allows damaged or unusual markup; one is written by libxlsxwriter, and one is a bare
 * file header on disk. A test opens a reader, takes rows until next() returns false and then reads
 * error(), since damage may show on opening or only on the way through a sheet. The last tests
 * call the number format and column name functions directly.
 */
#include "platform/tabular/table.h"

#include "tests/tabular/workbookfiles.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <filesystem>

namespace ym::tabular {
namespace {

using test::workbookWithRows;
using test::zipOf;

// As next() also returns false on a failure, callers print or check reader.error() along with the
// row count. The same Row is refilled each time, so each result is stored as a copy.
std::vector<Row> readAll(TableReader &reader)
{
    std::vector<Row> rows;
    Row row;
    while (reader.next(row))
        rows.push_back(row);
    return rows;
}

// The expected text is the value as stored in the file: a date stays a serial number such as
// "46023", and a number keeps its spelling, as in "1E-3".
struct CellCase
{
    const char *name;
    std::string cellXml; // one <c> in row 1, column B
    CellKind kind;
    std::string text;
};

class XlsxCells : public testing::TestWithParam<CellCase>
{
};

TEST_P(XlsxCells, ReadAsTheFileHoldsThem)
{
    const CellCase &c = GetParam();
    // A1 always takes shared string 0. String 1 consists of two formatted runs plus a phonetic
    // hint; the runs must join to "债券违约" and the hint must not appear.
    const std::string bytes =
        workbookWithRows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>" + c.cellXml + "</row>",
                         "<si><t>甲</t></si><si><r><t>债券</t></r><r><t>违约</t></r>"
                         "<rPh><t>ZHAIQUAN</t></rPh></si>");
    std::string error;
    const TableReaderPtr reader = openXlsxBuffer(bytes, {}, &error);
    ASSERT_TRUE(reader) << error;
    Row row;
    ASSERT_TRUE(reader->next(row)) << reader->error();
    // An empty cell at the end of a row is not delivered, so only A1 remains. Being an ASSERT,
    // this also keeps the cells[1] checks below within bounds.
    ASSERT_EQ(row.cells.size(), c.kind == CellKind::Empty ? 1u : 2u);
    EXPECT_EQ(row.cells[0].text, "甲");
    if (c.kind != CellKind::Empty) {
        EXPECT_EQ(row.cells[1].kind, c.kind);
        EXPECT_EQ(row.cells[1].text, c.text);
    }
    EXPECT_FALSE(reader->next(row));
    // An empty error shows that the false above was the end of the sheet and not a failure.
    EXPECT_EQ(reader->error(), "");
}

// The s attribute is an index into the cell formats of kStyles: s="3" leads to format 165,
// "#,##0.0000", and stays a number, while s="1" and s="2" lead to formats 14 and 164 and make the
// cell a date. The stored text is the same in either case. A formula cell takes its kind from the
// cached result, and without one it is NoValue rather than Empty.
INSTANTIATE_TEST_SUITE_P(
    Forms, XlsxCells,
    testing::Values(
        CellCase{"RichSharedStringWithoutPhonetics", R"(<c r="B1" t="s"><v>1</v></c>)",
                 CellKind::Text, "债券违约"},
        CellCase{"InlineString", R"(<c r="B1" t="inlineStr"><is><t>上交所</t></is></c>)",
                 CellKind::Text, "上交所"},
        CellCase{"NumberExactAsWritten", R"(<c r="B1"><v>12345678901.2345</v></c>)",
                 CellKind::Number, "12345678901.2345"},
        CellCase{"NumberWithExponent", R"(<c r="B1" t="n"><v>1E-3</v></c>)", CellKind::Number,
                 "1E-3"},
        CellCase{"AmountFormatIsNoDate", R"(<c r="B1" s="3"><v>1000.5</v></c>)", CellKind::Number,
                 "1000.5"},
        CellCase{"BuiltInDateFormat", R"(<c r="B1" s="1"><v>46023</v></c>)", CellKind::Date,
                 "46023"},
        CellCase{"CustomChineseDateFormat", R"(<c r="B1" s="2"><v>46024</v></c>)", CellKind::Date,
                 "46024"},
        CellCase{"Boolean", R"(<c r="B1" t="b"><v>1</v></c>)", CellKind::Boolean, "1"},
        CellCase{"Error", R"(<c r="B1" t="e"><v>#N/A</v></c>)", CellKind::Error, "#N/A"},
        CellCase{"FormulaUsesItsCachedValue", R"(<c r="B1"><f>1+2</f><v>3</v></c>)",
                 CellKind::Number, "3"},
        CellCase{"FormulaTextResult", R"(<c r="B1" t="str"><f>A1</f><v>甲</v></c>)", CellKind::Text,
                 "甲"},
        CellCase{"FormulaWithoutCachedValue", R"(<c r="B1"><f>1+2</f></c>)", CellKind::NoValue, ""},
        CellCase{"StyledEmptyCellIsEmpty", R"(<c r="B1" s="1"/>)", CellKind::Empty, ""}),
    [](const testing::TestParamInfo<CellCase> &info) { return info.param.name; });

TEST(Xlsx, KeepsColumnsAndRowNumbersOfSparseSheets)
{
    // Row 2 starts at column C, row 3 has no cells, row 4 has one without a value, and the cells
    // of row 7 carry no reference, so their columns follow from their order.
    const std::string bytes = workbookWithRows(
        R"(<row r="2"><c r="C2" t="inlineStr"><is><t>c</t></is></c></row>)"
        R"(<row r="3"/><row r="4"><c r="A4"/></row>)"
        R"(<row r="7"><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><t>b</t></is></c></row>)");
    std::string error;
    const TableReaderPtr reader = openXlsxBuffer(bytes, {}, &error);
    ASSERT_TRUE(reader) << error;
    const std::vector<Row> rows = readAll(*reader);
    // Rows 3 and 4 hold nothing and are not delivered, but the later row keeps its sheet number,
    // 7.
    ASSERT_EQ(rows.size(), 2u) << reader->error();
    EXPECT_EQ(rows[0].number, 2);
    // C2 must stay in the third place, so A and B are filled with empty cells.
    ASSERT_EQ(rows[0].cells.size(), 3u);
    EXPECT_EQ(rows[0].cells[0].kind, CellKind::Empty);
    EXPECT_EQ(rows[0].cells[2].text, "c");
    EXPECT_EQ(rows[1].number, 7);
    ASSERT_EQ(rows[1].cells.size(), 2u);
    EXPECT_EQ(rows[1].cells[1].text, "b");
}

TEST(Xlsx, ReadsTagsWithANamespacePrefix)
{
    // The relationships still name shared strings and styles that this archive does not hold; the
    // workbook must open without them.
    const std::string bytes = zipOf(
        {{"xl/workbook.xml", test::kWorkbook},
         {"xl/_rels/workbook.xml.rels", test::kWorkbookRels},
         {"xl/worksheets/sheet1.xml",
          R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>前缀</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)"}});
    std::string error;
    const TableReaderPtr reader = openXlsxBuffer(bytes, {}, &error);
    ASSERT_TRUE(reader) << error;
    const std::vector<Row> rows = readAll(*reader);
    ASSERT_EQ(rows.size(), 1u) << reader->error();
    EXPECT_EQ(rows[0].cells[0].text, "前缀");
}

// Three sheets, the hidden one first. The second has an absolute target,
// "/xl/worksheets/sheet2.xml", and the others are relative to xl/, so both spellings must resolve.
// The main namespace is left out and the relationship types are shortened, which the reader has to
// accept too.
std::string twoSheets()
{
    const char *workbook =
        R"(<workbook xmlns:r="r"><sheets><sheet name="隐藏" state="hidden" r:id="rId1"/><sheet name="登记簿" r:id="rId2"/><sheet name="其他" r:id="rId3"/></sheets></workbook>)";
    const char *rels =
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="x/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="x/worksheet" Target="worksheets/sheet3.xml"/></Relationships>)";
    auto sheet = [](const char *text) {
        return std::string(R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>)") +
               text + "</t></is></c></row></sheetData></worksheet>";
    };
    return zipOf({{"xl/workbook.xml", workbook},
                  {"xl/_rels/workbook.xml.rels", rels},
                  {"xl/worksheets/sheet1.xml", sheet("one")},
                  {"xl/worksheets/sheet2.xml", sheet("two")},
                  {"xl/worksheets/sheet3.xml", sheet("three")}});
}

TEST(Xlsx, ReadsTheFirstVisibleSheetUnlessOneIsNamed)
{
    const std::string bytes = twoSheets();
    // With no name given the hidden first sheet is skipped and the second is read; asking for the
    // hidden sheet by its name still opens it.
    for (const auto &[name, expected] :
         {std::pair{"", "two"}, std::pair{"其他", "three"}, std::pair{"隐藏", "one"}}) {
        OpenOptions options;
        options.sheet = name;
        std::string error;
        const TableReaderPtr reader = openXlsxBuffer(bytes, options, &error);
        ASSERT_TRUE(reader) << error;
        Row row;
        ASSERT_TRUE(reader->next(row)) << reader->error();
        EXPECT_EQ(row.cells[0].text, expected) << name;
    }
    OpenOptions missing;
    missing.sheet = "没有";
    std::string error;
    // An unknown name fails on opening, not on the first row. The message lists the sheets in
    // workbook order, hidden ones included.
    EXPECT_FALSE(openXlsxBuffer(bytes, missing, &error));
    EXPECT_EQ(error, "工作簿中没有名为“没有”的工作表；工作表有 “隐藏”、“登记簿”、“其他”");
}

TEST(Xlsx, RefusesDamagedAndEncryptedWorkbooksWithAReason)
{
    const std::string good = workbookWithRows(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    // `reason` is only a part of the expected message, searched for with find(), so the wording
    // around it may change.
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "工作簿已损坏"},
        {"no workbook part", zipOf({{"a.txt", "x"}}), "缺少 xl/workbook.xml"},
        {"broken sheet XML", workbookWithRows(R"(<row r="1"><c r="A1"><v>1</v></row>)"), "XML"},
        {"string index beyond the table", workbookWithRows(R"(<row><c t="s"><v>9</v></c></row>)"),
         "不存在的共享字符串"},
        {"rows out of order",
         workbookWithRows(R"(<row r="2"><c><v>1</v></c></row><row r="1"><c><v>1</v></c></row>)"),
         "行号 1 无效"},
        {"sheet without end", workbookWithRows(R"(<row r="1"><c><v>1</v></c>)"), "工作簿已损坏"},
    };
    for (const Case &c : cases) {
        std::string error;
        TableReaderPtr reader = openXlsxBuffer(c.bytes, {}, &error);
        // When the damage lies inside the sheet the reader may open normally, so it is read to its
        // stop and the error taken from there.
        if (reader) {
            Row row;
            while (reader->next(row)) {
            }
            error = reader->error();
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }

    // An encrypted workbook is an OLE compound file, not a zip archive.
    const std::filesystem::path encrypted = test::tempPath("encrypted.xlsx");
    // The eight signature bytes and 504 zeros make 512 bytes, the size of a compound file's
    // header. The name ends in .xlsx, so the reason can come only from the content.
    test::writeBytes(encrypted,
                     std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    std::string error;
    EXPECT_FALSE(openTable(encrypted.string(), {}, &error));
    EXPECT_NE(error.find("工作簿已加密"), std::string::npos) << error;
    std::filesystem::remove(encrypted);
}

TEST(Xlsx, BoundsWhatAPartMayInflateTo)
{
    // Megabytes of blanks deflate to a few kilobytes.
    const std::string blanks(8u << 20, ' ');
    OpenOptions options;
    // Both limits are 1 MiB of inflated data, an eighth of the blanks.
    options.limits.maxSheetBytes = 1u << 20;
    options.limits.maxSharedStringsBytes = 1u << 20;

    const std::string bombSheet = workbookWithRows("<row r=\"1\"><c><v>1</v></c></row>" + blanks);
    // The archive itself must be small, or the test would not show that the limit applies to the
    // inflated size.
    ASSERT_LT(bombSheet.size(), 100u << 10);
    std::string error;
    TableReaderPtr reader = openXlsxBuffer(bombSheet, options, &error);
    ASSERT_TRUE(reader) << error;
    Row row;
    // The blanks follow the row's end tag, so the row is delivered first and the limit is met
    // while looking for the next one.
    EXPECT_TRUE(reader->next(row));
    EXPECT_FALSE(reader->next(row));
    EXPECT_NE(reader->error().find("可能是压缩炸弹"), std::string::npos) << reader->error();

    const std::string bombStrings = workbookWithRows("", "<si><t>" + blanks + "</t></si>");
    // Too large a string table is refused by the opening call itself, before any row is asked for.
    EXPECT_FALSE(openXlsxBuffer(bombStrings, options, &error));
    EXPECT_NE(error.find("可能是压缩炸弹"), std::string::npos) << error;

    const std::string longRow =
        workbookWithRows("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + std::string(200u << 10, 'x') +
                         "</t></is></c></row>");
    // The sheet limit is raised to 64 MiB so that the 200 KiB text can only run into the row limit
    // of 64 KiB.
    options.limits.maxSheetBytes = 64u << 20;
    options.limits.maxRowBytes = 64u << 10;
    reader = openXlsxBuffer(longRow, options, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_FALSE(reader->next(row));
    EXPECT_NE(reader->error().find("一行超过"), std::string::npos) << reader->error();
}

TEST(Xlsx, ReadsWhatARealWriterWrites)
{
    const std::filesystem::path path = test::tempPath("written.xlsx");
    lxw_workbook_options options{};
    // In this mode libxlsxwriter writes each row out as soon as a later one begins, so the cells
    // below must be written in row order. It also stores texts inline instead of in a shared
    // table.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(test::utf8(path).c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "登记簿");
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *amount = workbook_add_format(workbook);
    format_set_num_format(amount, "#,##0.0000");
    worksheet_write_string(sheet, 0, 0, "债券违约公告", nullptr);
    worksheet_write_string(sheet, 1, 0, "违约日期", nullptr);
    worksheet_write_string(sheet, 1, 1, "应付本息额", nullptr);
    // 2 January 2026 is serial day 46024, the text expected below; only the date format on the
    // cell tells it from a plain number.
    lxw_datetime day{2026, 1, 2, 0, 0, 0};
    worksheet_write_datetime(sheet, 2, 0, &day, date);
    worksheet_write_number(sheet, 2, 1, 1234.5678, amount);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of these
    // pointers may be used after it.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    {
        std::string error;
        const TableReaderPtr reader = openTable(test::utf8(path), {}, &error);
        ASSERT_TRUE(reader) << error;
        EXPECT_EQ(reader->format(), Format::Xlsx);
        EXPECT_EQ(reader->description(), "工作表“登记簿”");
        const std::vector<Row> rows = readAll(*reader);
        ASSERT_EQ(rows.size(), 3u) << reader->error();
        EXPECT_EQ(rows[1].cells[1].text, "应付本息额");
        // The writer counts rows from 0 and the reader from 1: the writer's row 2 is number 3
        // here.
        EXPECT_EQ(rows[2].number, 3);
        EXPECT_EQ(rows[2].cells[0].kind, CellKind::Date);
        EXPECT_EQ(rows[2].cells[0].text, "46024");
        EXPECT_EQ(rows[2].cells[1].kind, CellKind::Number);
        EXPECT_EQ(rows[2].cells[1].text, "1234.5678");
        EXPECT_DOUBLE_EQ(reader->progress(), 1.0);
    } // the reader closes the file: Windows deletes no open file
    std::filesystem::remove(path);
}

TEST(NumberFormats, DatesAreKnownByTheirFormat)
{
    // Built-in formats are known by their id alone. From 164 on the code decides, and letters in
    // it count only outside quotes, escapes and colour names: the d in "day", in \d and in [Red]
    // makes no date, while [h] is elapsed time and does.
    struct Case
    {
        int id;
        const char *code;
        bool date;
    } cases[] = {
        {0, "", false},
        {14, "", true},
        {22, "", true},
        {31, "", true}, // yyyy"年"m"月"d"日" in the Chinese locale
        {4, "", false},
        {164, "yyyy-mm-dd", true},
        {164, "[$-804]yyyy\"年\"m\"月\"", true},
        {164, "#,##0.0000", false},
        {164, "\"day\"0", false},
        {164, "0.00E+00", false},
        {164, "[Red]#,##0;[Blue]-#,##0", false},
        {164, "General", false},
        {164, "[h]:mm", true},
        {164, "0\\d", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isDateFormat(c.id, c.code), c.date) << c.id << " " << c.code;
}

TEST(NumberFormats, ColumnNames)
{
    // Letters are digits in base 26 without a zero: XFD is 24*676 + 6*26 + 4 = 16384, less one for
    // an index from 0. Both directions are checked on the same pairs.
    for (const auto &[name, index] :
         {std::pair{"A", 0}, std::pair{"Z", 25}, std::pair{"AA", 26}, std::pair{"XFD", 16383}}) {
        EXPECT_EQ(columnIndex(name), index);
        EXPECT_EQ(columnName(index), name);
    }
    // Lower case and names of more than three letters give -1 rather than an index.
    EXPECT_EQ(columnIndex("a"), -1);
    EXPECT_EQ(columnIndex("ABCD"), -1);
}

} // namespace
} // namespace ym::tabular
