// The forms in which clerks write the values of an imported cell.

#include "host/server/importvalues.h"

#include <gtest/gtest.h>

namespace ym::server::importing {
namespace {

using tabular::Cell;
using tabular::CellKind;

// Reads single cells with the import readers and compares each result with what a table row
// expects. One parameterized test body serves all the rows: it calls the row's reader on the row's
// cell, then checks either the text or the reason for refusal. An empty reason marks a readable
// cell, so a row with both strings empty expects a blank that is accepted. Caption normalization
// has its own test below.
struct Form
{
    const char *name;
    Value (*read)(const Cell &);
    Cell cell;
    std::string value;  // when readable
    std::string reason; // a part of the reason otherwise
};

// Wraps readCode in the one-argument signature that Form::read needs, with a small fixed table of
// code and caption pairs. Either half of a pair is accepted and the code comes back: 是 gives 0.
Value code(const Cell &cell)
{
    return readCode(cell, {{"201", "正常到期利息违约"}, {"0", "是"}});
}

class ValueForms : public testing::TestWithParam<Form>
{
};

TEST_P(ValueForms, Read)
{
    const Form &f = GetParam();
    const Value v = f.read(f.cell);
    if (f.reason.empty()) {
        EXPECT_EQ(v.reason, "");
        EXPECT_EQ(v.text, f.value);
    } else {
        // Only a fragment of the message has to match, so its wording can change around that
        // fragment.
        EXPECT_NE(v.reason.find(f.reason), std::string::npos) << v.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ValueForms,
    testing::Values(
        Form{"ExcelDate", readDate, {CellKind::Date, "46024"}, "2026-01-02", ""},
        Form{"PlainSerialNumber", readDate, {CellKind::Number, "46024"}, "2026-01-02", ""},
        Form{"IsoText", readDate, {CellKind::Text, "2026-01-02"}, "2026-01-02", ""},
        Form{"SlashText", readDate, {CellKind::Text, "2026/1/2"}, "2026-01-02", ""},
        Form{"ShortDashText", readDate, {CellKind::Text, "2026-1-2"}, "2026-01-02", ""},
        Form{"ChineseText", readDate, {CellKind::Text, "2026年1月2日"}, "2026-01-02", ""},
        Form{"MidnightTime", readDate, {CellKind::Text, "2026-01-02 00:00:00"}, "2026-01-02", ""},
        Form{"BlankDate", readDate, {CellKind::Text, " \u3000"}, "", ""},
        Form{"DateWithTime", readDate, {CellKind::Date, "46024.5"}, "", "整日"},
        Form{"NoSuchDay", readDate, {CellKind::Text, "2026-02-29"}, "", "不是有效的日期"},
        Form{"DayFirst", readDate, {CellKind::Text, "02/01/2026"}, "", "不是有效的日期"},
        Form{"FormulaWithoutResult", readDate, {CellKind::NoValue, ""}, "", "没有计算结果的公式"},
        Form{"ExcelNumberTo15Digits",
             readAmount,
             {CellKind::Number, "99999999999.99989"},
             "99999999999.9999",
             ""},
        Form{"ExcelNumberExact", readAmount, {CellKind::Number, "1234.5678"}, "1234.5678", ""},
        Form{"TinyExcelNumber", readAmount, {CellKind::Number, "1E-7"}, "0.000000", ""},
        Form{"TextWithSeparators", readAmount, {CellKind::Text, " 1,234.5 "}, "1,234.5", ""},
        Form{"ErrorCell", readAmount, {CellKind::Error, "#DIV/0!"}, "", "错误值"},
        Form{"CodeByCode", code, {CellKind::Text, "201"}, "201", ""},
        Form{"CodeByNumberCell", code, {CellKind::Number, "201"}, "201", ""},
        Form{"CodeByCaption", code, {CellKind::Text, "正常到期利息违约"}, "201", ""},
        Form{"YesByCaption", code, {CellKind::Text, "是"}, "0", ""},
        Form{"UnknownCode", code, {CellKind::Text, "202"}, "", "不在代码表中"},
        Form{"TextOfADateCell", readText, {CellKind::Date, "46024"}, "2026-01-02", ""}),
    [](const testing::TestParamInfo<Form> &info) { return info.param.name; });

TEST(Captions, BlanksAndColonsDoNotMatter)
{
    // The half-width colon becomes a full-width one, and the spaces around and inside the caption
    // go.
    EXPECT_EQ(normalizedCaption(" 其中: 应付利息额 "), "其中：应付利息额");
    EXPECT_EQ(normalizedCaption("违约\u3000日期"), "违约日期");
}

} // namespace
} // namespace ym::server::importing
