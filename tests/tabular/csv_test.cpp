/*
 * Feeds CSV text to the table reader and checks the records, row numbers, encoding and error
 * messages it gives back. Each test opens a reader, mostly from a string in memory, pulls rows
 * until next() returns false and then asks error() why it stopped. That order matters, because a
 * failure midway ends the loop just as the end of the input does. One test goes through a real
 * file, since it has to change the file between two reads.
 */
#include "platform/tabular/table.h"

#include "tests/tabular/workbookfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ym::tabular {
namespace {

// Each record's cells as texts, "|" between them.
std::vector<std::string> records(TableReader &reader, std::vector<std::int64_t> *numbers = nullptr)
{
    // A false from next() means the end or a failure, and this helper does not tell them apart;
    // the caller checks reader.error() afterwards.
    std::vector<std::string> out;
    Row row;
    while (reader.next(row)) {
        std::string line;
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            line += (i ? "|" : "") + row.cells[i].text;
        out.push_back(line);
        if (numbers)
            numbers->push_back(row.number);
    }
    return out;
}

// `records` and `numbers` run in parallel: numbers[i] is the row number the reader reports for
// records[i].
struct CsvCase
{
    const char *name;
    std::string text;
    std::vector<std::string> records;
    std::vector<std::int64_t> numbers;
    const char *encoding;
};

class CsvRecords : public testing::TestWithParam<CsvCase>
{
};

TEST_P(CsvRecords, SplitAndDecode)
{
    const CsvCase &c = GetParam();
    std::string error;
    const TableReaderPtr reader = openCsvBuffer(c.text, {}, &error);
    ASSERT_TRUE(reader) << error;
    std::vector<std::int64_t> numbers;
    // This drains the reader, so the error() check below covers the whole text and not just its
    // first row.
    EXPECT_EQ(records(*reader, &numbers), c.records);
    EXPECT_EQ(reader->error(), "");
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(reader->description(), c.encoding);
    EXPECT_EQ(reader->format(), Format::Csv);
}

// "违约" in GB18030 (GBK): CE A5 D4 BC, which is valid UTF-8 as well; "公告" is not.
const std::string kGbk = "\xCE\xA5\xD4\xBC";
const std::string kGbkNotice = "\xB9\xAB\xB8\xE6";

// Row numbers count records, not physical lines: in the quoted case "x,y" stands on the third line
// but is record 2, as the break inside quotes belongs to its field. Blank lines and rows of empty
// fields are dropped yet counted, so "d" is number 4. The Gb18030 text is valid in both encodings
// and must come out as GB18030.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvRecords,
    testing::Values(
        CsvCase{"PlainLf", "a,b\nc,d\n", {"a|b", "c|d"}, {1, 2}, "CSV，编码 UTF-8（自动识别）"},
        CsvCase{"CrLfWithoutFinalBreak",
                "a,b\r\nc,d",
                {"a|b", "c|d"},
                {1, 2},
                "CSV，编码 UTF-8（自动识别）"},
        CsvCase{"QuotedCommaQuoteAndBreak",
                "\"1,234.50\",\"他说\"\"是\"\"\",\"两\r\n行\"\nx,y\n",
                {"1,234.50|他说\"是\"|两\r\n行", "x|y"},
                {1, 2},
                "CSV，编码 UTF-8（自动识别）"},
        CsvCase{"EmptyFieldsAndBlankLinesSkippedButCounted",
                "a,,c\n\n,,\nd\n",
                {"a||c", "d"},
                {1, 4},
                "CSV，编码 UTF-8（自动识别）"},
        CsvCase{"Utf8WithBom",
                "\xEF\xBB\xBF市场代码,违约日期\n",
                {"市场代码|违约日期"},
                {1},
                "CSV，编码 UTF-8（带 BOM）"},
        CsvCase{"Gb18030",
                kGbk + "," + kGbk + "\n",
                {"违约|违约"},
                {1},
                "CSV，编码 GB18030（自动识别）"},
        CsvCase{"Gb18030FourByteCharacter",
                "\x81\x30\x81\x30\n",
                {"\xC2\x80"},
                {1},
                "CSV，编码 GB18030（自动识别）"}),
    [](const testing::TestParamInfo<CsvCase> &info) { return info.param.name; });

TEST(Csv, KeepsTheFieldCountOfRaggedRows)
{
    std::string error;
    // Short and long rows keep their own length: they are neither padded nor cut to the three
    // fields of the first row.
    const TableReaderPtr reader = openCsvBuffer("a,b,c\n1,2\n1,2,3,4\n", {}, &error);
    ASSERT_TRUE(reader) << error;
    std::vector<std::size_t> counts;
    Row row;
    while (reader->next(row))
        counts.push_back(row.fieldCount);
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 2, 4}));
}

TEST(Csv, RefusesMalformedTextWithTheRow)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *error;
    } cases[] = {
        {"unterminated quote", "a\n\"b,c\n", "第 2 行的引号没有结束"},
        {"text after the closing quote", "a\n\"b\"x,c\n", "第 2 行第 1 个字段的结束引号后还有字符"},
        {"UTF-8 then GB18030", "违约\n" + kGbkNotice + "\n",
         "第 2 行不是有效的 UTF-8 文本：文件可能混用了多种编码"},
        {"GB18030 then UTF-8", kGbkNotice + "\n违约\n",
         "第 2 行是 UTF-8 文本，而前面的行是 GB18030"},
        {"GB18030 then broken bytes", kGbk + "\n\xFF\xFF\n", "第 2 行不是有效的 GB18030 文本"},
        {"UTF-16",
         "\xFF\xFE"
         "a\0",
         "不支持 UTF-16 编码"},
    };
    for (const Case &c : cases) {
        std::string error;
        TableReaderPtr reader = openCsvBuffer(c.text, {}, &error);
        // Some texts may be refused on opening and others only while reading, so either path must
        // end with the message in `error`.
        if (reader) {
            records(*reader);
            error = reader->error();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Csv, ReadsRecordsLongerThanOneChunk)
{
    std::string text = "\"" + std::string(600 * 1024, 'x') + "\"\n" + "end\n";
    std::string error;
    const TableReaderPtr reader = openCsvBuffer(text, {}, &error);
    ASSERT_TRUE(reader) << error;
    const std::vector<std::string> rows = records(*reader);
    ASSERT_EQ(rows.size(), 2u) << reader->error();
    EXPECT_EQ(rows[0].size(), 600u * 1024);
    EXPECT_EQ(rows[1], "end");

    OpenOptions small;
    // The quoted field holds 614,400 bytes against a row limit of 65,536, so the same text that
    // was read above now fails in row 1.
    small.limits.maxRowBytes = 64 * 1024;
    const TableReaderPtr bounded = openCsvBuffer(text, small, &error);
    records(*bounded);
    EXPECT_NE(bounded->error().find("第 1 行超过"), std::string::npos) << bounded->error();
}

TEST(Csv, NoticesAFileThatChangesWhileItIsRead)
{
    const std::filesystem::path path = test::tempPath("changing.csv");
    std::string text = "head\n";
    // The file comes to about 0.9 MB, and only "head" has been delivered when it grows.
    for (int i = 0; i < 100000; ++i)
        text += "row" + std::to_string(i) + "\n";
    test::writeBytes(path, text);
    {
        std::string error;
        const TableReaderPtr reader = openTable(test::utf8(path), {}, &error);
        ASSERT_TRUE(reader) << error;
        Row row;
        ASSERT_TRUE(reader->next(row));
        // The temporary stream is closed at the end of this statement, so the added line is in the
        // file before the next read.
        std::ofstream(path, std::ios::binary | std::ios::app) << "added\n";
        while (reader->next(row)) {
        }
        EXPECT_EQ(reader->error(), "文件在读取过程中被修改，请在文件不再变化后重新导入");
    } // the reader closes the file: Windows deletes no open file
    std::filesystem::remove(path);
}

} // namespace
} // namespace ym::tabular
