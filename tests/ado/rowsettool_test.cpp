// The rowset command-line tool: options, TSV output, errors and exit status.

#include "fixture.h"

#include "platform/ado/rowsetxml.h"
#include "tools/rowset/rowsettool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

namespace ym::tools {
namespace {

// Runs the rowset tool inside the test process, with string streams in place of standard input,
// output and error. Input is mostly the sample set written as rowset XML, which the tool filters,
// sorts and writes as TSV or, without --tsv, as XML again. Success is status 0, and the failures
// in the table at the end give status 1 with a message on the error stream and no output.
struct ToolRun
{
    int status;
    std::string out, err;
};

// The arguments hold no program name. The input reaches the tool only when no file is named.
ToolRun runTool(const std::vector<std::string> &args, const std::string &input)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runRowsetTool(args, in, out, err);
    return {status, out.str(), err.str()};
}

std::string sampleXml()
{
    return ado::writeRowsetXml(*ado::testing::sampleSet());
}

TEST(RowsetTool, WritesTsvOfTheFilteredSortedView)
{
    // An option's value may follow as the next argument or after an equals sign, and both forms
    // are used here. The filter keeps rows 0, 1 and 3 by CODE and row 2 by its Null name.
    const ToolRun r =
        runTool({"--filter", "CODE <= 2 OR NAME = NULL", "--sort=CODE DESC", "--tsv"}, sampleXml());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Null is written as \N, which keeps it apart from empty text. Decimals lose their trailing
    // zeros, so 12.3400 becomes 12.34, and a time of midnight is left out.
    EXPECT_EQ(r.out, "NAME\tCODE\tAMOUNT\tRATE\tDAY\tFLAG\tNOTE WITH SPACE\n"
                     "\\N\t3\t-7.5\t0.25\t2022-12-31\tTrue\ty\n"
                     "beta\t2\t12.34\t\\N\t\\N\tFalse\t\\N\n"
                     "O'Brien\t2\t\\N\t2.5\t2023-06-30\t\\N\t\\N\n"
                     "Alpha\t1\t5\t1.5\t2023-01-01\tTrue\tx\n");
}

TEST(RowsetTool, EscapesTextsAndShowsTimes)
{
    ado::RecordSetBuilder b({{.name = "T", .type = ado::FieldType::Text},
                             {.name = "D", .type = ado::FieldType::DateTime},
                             {.name = "F", .type = ado::FieldType::Float}});
    b.appendRow();
    // A raw tab or line break would split the row, so these characters become two-character
    // escapes. The backslash is doubled to keep them unambiguous.
    b.setText(0, "a\tb\nc\\d\r");
    b.setValue(1, "2023-01-02 03:04:05");
    b.setDouble(2, 1e20);
    const ToolRun r = runTool({"--tsv"}, ado::writeRowsetXml(*b.finish()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "T\tD\tF\na\\tb\\nc\\\\d\\r\t2023-01-02T03:04:05\t1E20\n");
}

TEST(RowsetTool, WritesXmlThatReadsBack)
{
    const ToolRun r = runTool({"--filter", "NAME LIKE 'a*'"}, sampleXml());
    ASSERT_EQ(r.status, 0) << r.err;
    const ado::RecordSetPtr back = ado::readRowsetXml(r.out);
    // The pattern ignores case and matches "Alpha" and "abc%def".
    EXPECT_EQ(back->recordCount(), 2u);
    EXPECT_EQ(back->fieldCount(), 7);
}

TEST(RowsetTool, ReadsAFile)
{
    const std::string path = ::testing::TempDir() + "/rowset_tool_input.xml";
    {
        // The inner block closes the stream, so the file is fully written before the tool opens
        // it.
        std::ofstream f(path, std::ios::binary);
        f << sampleXml();
    }
    const ToolRun r = runTool({path, "--tsv", "--sort", "NAME"}, "");
    // Removed before the checks, because a failing ASSERT leaves the test at once and would leave
    // the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("NAME\t"));
    // One header line and six rows, each ended by a line break.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7);
}

struct FailureCase
{
    const char *name;
    std::vector<std::string> args;
    std::string input;
    // Only a part of the error text, so wording around it may change.
    const char *message;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class RowsetToolErrors : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(RowsetToolErrors, GoToStandardErrorWithStatusOne)
{
    const FailureCase &c = GetParam();
    const ToolRun r = runTool(c.args, c.input);
    EXPECT_EQ(r.status, 1);
    // A failed run must leave no partial output behind.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

// The option errors come with empty input, so their messages show that arguments are checked
// before any XML is parsed.
const FailureCase kFailures[] = {
    {"BadFilter", {"--filter", "CODE = "}, sampleXml(), "expected a value"},
    {"UnknownSortField", {"--sort", "NOPE"}, sampleXml(), "no field 'NOPE'"},
    {"NotXml", {}, "hello", "not well-formed"},
    {"MissingFile", {"/nonexistent/rowset.xml"}, "", "cannot open /nonexistent/rowset.xml"},
    {"UnknownOption", {"--csv"}, "", "unknown option --csv"},
    {"MissingValue", {"--filter"}, "", "--filter needs a value"},
    {"TwoFiles", {"a.xml", "b.xml"}, "", "more than one input file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RowsetToolErrors, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace ym::tools
