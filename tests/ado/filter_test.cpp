// The criteria language of RecordSet::setFilter, case by case over the sample set.

#include "fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ym::ado {
namespace {

using testing::sampleSet;
using testing::viewRows;

// One criteria text and the bookmarks it must leave in view, in view order. Bookmarks count the
// sample records from 0, and filtering does not renumber them: "[CODE] = 10" gives just {5}.
struct FilterCase
{
    const char *name;
    const char *criteria;
    std::vector<Bookmark> rows;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterLanguage : public ::testing::TestWithParam<FilterCase>
{
};

// Checks the rows, the count and the stored text together. The criteria come back exactly as
// given, so "Blank" must answer its three spaces although it filters nothing out.
TEST_P(FilterLanguage, SelectsTheExpectedRows)
{
    const FilterCase &c = GetParam();
    const RecordSetPtr rs = sampleSet();
    rs->setFilter(c.criteria);
    EXPECT_EQ(viewRows(*rs), c.rows) << c.criteria;
    EXPECT_EQ(rs->recordCount(), c.rows.size());
    EXPECT_EQ(rs->filter(), c.criteria);
}

// The rows tell rival readings apart. CODE = 1 gives row 0, and CODE = 2 AND NAME = 'beta' gives
// row 1, so "AndBeforeOr" expects both, while the parentheses of "ParenthesesFirst" leave row 1
// alone. Row 2 has no NAME, so neither <> 'alpha' nor LIKE '*' selects it, but = NULL does.
// "LikeOverlappingEnds" needs at least eight letters, so the five of alpha must not serve both
// ends. Rounding 5.00001 to 5 would make "DecimalMoreDigitsThanScale" select rows 0 and 4.
const FilterCase kFilterCases[] = {
    {"Empty", "", {0, 1, 2, 3, 4, 5}},
    {"Blank", "   ", {0, 1, 2, 3, 4, 5}},
    // texts, ignoring letter case
    {"TextEquals", "NAME = 'alpha'", {0}},
    {"TextNotEqualsSkipsNull", "NAME <> 'alpha'", {1, 3, 4, 5}},
    {"TextGreaterByCodePoint", "NAME > 'b'", {1, 3, 4}},
    {"TextLessOrEqual", "NAME <= 'BETA'", {0, 1, 5}},
    {"DoubledQuote", "name = 'O''Brien'", {3}},
    {"ChineseText", "NAME = '债券甲'", {4}},
    {"QuotesCannotEscapeTheLiteral", "NAME = 'x'' OR ''1''=''1'", {}},
    {"EmptyTextIsNotNull", "[NOTE WITH SPACE] = ''", {5}},
    // NULL
    {"IsNull", "NAME = NULL", {2}},
    {"IsNotNull", "NAME <> null", {0, 1, 3, 4, 5}},
    {"NullNumber", "AMOUNT = NULL", {3}},
    // integers by value
    {"IntEquals", "CODE = 2", {1, 3}},
    {"IntGreater", "CODE > 2", {2, 5}},
    {"IntGreaterOrEqual", "CODE >= 2", {1, 2, 3, 5}},
    {"IntLess", "CODE < 2", {0}},
    {"IntLessOrEqual", "CODE <= 2", {0, 1, 3}},
    {"IntNotEqualsSkipsNull", "CODE <> 2", {0, 2, 5}},
    {"IntAgainstFraction", "CODE = 2.0", {1, 3}},
    {"IntBetweenValues", "CODE = 2.5", {}},
    {"IntBelowFraction", "CODE < 2.5", {0, 1, 3}},
    {"IntAboveFraction", "CODE > 2.5", {2, 5}},
    {"IntQuotedNumber", "CODE = '10'", {5}},
    // decimals by value
    {"DecimalEqualsInteger", "AMOUNT = 5", {0, 4}},
    {"DecimalMoreDigitsThanScale", "AMOUNT = 5.00001", {}},
    {"DecimalAboveFineValue", "AMOUNT > 5.00001", {1}},
    {"DecimalBelowFineValue", "AMOUNT < 5.00001", {0, 2, 4, 5}},
    {"DecimalNegative", "AMOUNT = -7.5", {2}},
    {"DecimalNegativeFine", "AMOUNT < -7.49999", {2}},
    {"DecimalExponent", "AMOUNT = 1.234e1", {1}},
    {"DecimalLeadingPoint", "AMOUNT < .5", {2, 5}},
    {"DecimalHuge", "AMOUNT < 1e30", {0, 1, 2, 4, 5}},
    {"DecimalHugeExact", "AMOUNT > -99999999999999999999", {0, 1, 2, 4, 5}},
    // floats
    {"FloatEquals", "RATE = 2.5", {3}},
    {"FloatGreater", "RATE > 1", {0, 3, 4}},
    {"FloatNegative", "RATE = -1", {5}},
    // dates
    {"DateEquals", "DAY = #2023-01-01#", {0}},
    {"DateGreaterOrEqual", "DAY >= #2023-01-01#", {0, 3, 4, 5}},
    {"DateSlashes", "DAY < #2023/1/1#", {2}},
    {"DateWithTime", "DAY = #2023-01-01 10:30:00#", {4}},
    {"DateQuoted", "DAY = '2022-12-31'", {2}},
    // booleans
    {"BoolNumber", "FLAG = 1", {0, 2, 5}},
    {"BoolText", "FLAG = 'false'", {1, 4}},
    // LIKE: * and % anywhere, nothing else is a wildcard, ignoring case
    {"LikePrefixStar", "NAME LIKE 'a*'", {0, 5}},
    {"LikePrefixPercent", "NAME like 'ABC%'", {5}},
    {"LikeSuffix", "NAME LIKE '%a'", {0, 1}},
    {"LikeContains", "NAME LIKE '*ET*'", {1}},
    {"LikeMiddleWildcard", "NAME LIKE 'a%c*f'", {5}},
    {"LikeUnderscoreIsLiteral", "NAME LIKE 'b_ta'", {}},
    {"LikeQuestionMarkIsLiteral", "NAME LIKE 'b?ta'", {}},
    {"LikeWithoutWildcard", "NAME LIKE 'BETA'", {1}},
    {"LikeChinese", "NAME LIKE '债券*'", {4}},
    {"LikeAnythingSkipsNull", "NAME LIKE '*'", {0, 1, 3, 4, 5}},
    {"LikeOverlappingEnds", "NAME LIKE 'alpha%pha'", {}},
    {"LikeQuotedPattern", "NAME LIKE '%''%'", {3}},
    // AND binds tighter than OR; parentheses nest
    {"AndBeforeOr", "CODE = 1 OR CODE = 2 AND NAME = 'beta'", {0, 1}},
    {"ParenthesesFirst", "(CODE = 1 OR CODE = 2) AND NAME = 'beta'", {1}},
    {"OrAfterAnd", "CODE = 3 OR CODE = 10 AND FLAG = 0", {2}},
    {"NestedParentheses", "((CODE = 1)) or (((CODE = 10)))", {0, 5}},
    {"AndChain", "CODE > 0 AND AMOUNT >= 0 AND RATE > 0", {0}},
    {"KeywordsIgnoreCase", "code = 1 aNd name like 'a*'", {0}},
    {"NoBlanksAroundOperators", "CODE>=2AND CODE<3", {1, 3}},
    // bracketed names
    {"BracketedName", "[NOTE WITH SPACE] = 'x'", {0}},
    {"BracketedNameIgnoresCaseAndBlanks", "[ note with space ] = 'Y'", {2}},
    {"BracketedPlainName", "[CODE] = 10", {5}},
};

// The name becomes part of the gtest test name, so each must be unique in its table and hold
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, FilterLanguage, ::testing::ValuesIn(kFilterCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ErrorCase
{
    const char *name;
    const char *criteria;
    // Zero-based offset into criteria; it equals the length when the text ends too early.
    std::size_t position;
    const char *expected; // a part of expected()
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// A setFilter that fails must change nothing. A valid filter leaves rows 1 and 3 in view, then a
// faulty one is tried, and filter text, view and current record must all be as before.
TEST_P(FilterErrors, ReportPositionAndKeepThePreviousFilter)
{
    const ErrorCase &c = GetParam();
    const RecordSetPtr rs = sampleSet();
    rs->setFilter("CODE = 2");
    // A successful setFilter goes to the first record, so standing on the last one, bookmark 3,
    // shows whether the failed call moved the cursor; a reset would give 1.
    rs->moveLast();
    try {
        rs->setFilter(c.criteria);
        FAIL() << "no error for " << c.criteria;
    } catch (const FilterError &e) {
        EXPECT_EQ(e.position(), c.position) << e.what();
        EXPECT_NE(e.expected().find(c.expected), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.criteria), std::string::npos) << e.what();
    }
    EXPECT_EQ(rs->filter(), "CODE = 2");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{1, 3}));
    EXPECT_EQ(rs->bookmark(), 3u);
}

// The position depends on the kind of error. A text that stops short is reported at its end: "NAME
// = 'a' AND" has 14 characters and gives 14. An unclosed quote, bracket or date is reported where
// it opens, so "NAME = 'abc" gives 7. An operator that does not suit its field or value is
// reported at the operator, as in "NAME < NULL" with 5. In "NAME == 'a'" the first = is taken as
// the operator and the second stands where a value is due, at 6.
const ErrorCase kErrorCases[] = {
    {"MissingOperator", "NAME", 4, "comparison operator"},
    {"UnknownOperator", "NAME ! 'a'", 5, "comparison operator"},
    {"MissingValue", "NAME = ", 7, "a value"},
    {"DoubledOperator", "NAME == 'a'", 6, "a value"},
    {"MissingField", "= 'x'", 0, "a field name"},
    {"KeywordAsField", "AND = 1", 0, "a field name"},
    {"UnknownField", "CODE = 1 OR NOPE = 1", 12, "no field 'NOPE'"},
    {"UnknownBracketedField", "[NO PE] = 1", 0, "no field 'NO PE'"},
    {"UnclosedText", "NAME = 'abc", 7, "closing quote"},
    {"DanglingAnd", "NAME = 'a' AND", 14, "a field name"},
    {"UnclosedParenthesis", "(NAME = 'a'", 11, "')'"},
    {"ExtraParenthesis", "NAME = 'a')", 10, "end of the filter"},
    {"UnknownJoin", "NAME = 'a' XOR CODE = 1", 11, "AND, OR"},
    {"TextForNumber", "CODE = 'abc'", 7, "a number"},
    {"DateForNumber", "CODE = #2023-01-01#", 7, "a number"},
    {"NumberForText", "NAME = 5", 7, "quoted text"},
    {"ImpossibleDate", "DAY = #2023-02-30#", 6, "date"},
    {"NumberForDate", "DAY = 45000", 6, "date"},
    {"UnclosedDate", "DAY = #2023-01-01", 6, "closing '#'"},
    {"LikeOnNumber", "CODE LIKE '1*'", 5, "text field before LIKE"},
    {"LikeWithNumber", "NAME LIKE 1", 10, "quoted pattern"},
    {"NullWithLess", "NAME < NULL", 5, "= or <>"},
    {"UnclosedBracket", "[NAME = 'a'", 0, "closing ']'"},
    {"EmptyBracket", "[ ] = 'a'", 0, "field name"},
    {"BadNumber", "CODE = 1.2.3", 7, "a number"},
    {"BadBoolean", "FLAG = 'maybe'", 7, "boolean"},
    {"EmptyParentheses", "()", 1, "a field name"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A hundred nested parentheses must still work, and a hundred thousand must end in a FilterError
// instead of exhausting the stack. The limit between them is not fixed here.
TEST(FilterNesting, DeepNestingIsAnErrorNotACrash)
{
    const RecordSetPtr rs = sampleSet();
    std::string deep(100, '(');
    deep += "CODE = 1" + std::string(100, ')');
    rs->setFilter(deep);
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{0}));
    const std::string tooDeep = std::string(100000, '(') + "CODE = 1";
    EXPECT_THROW(rs->setFilter(tooDeep), FilterError);
    EXPECT_EQ(rs->filter(), deep);
}

TEST(FilterCursor, SettingAFilterMovesToTheFirstRecord)
{
    const RecordSetPtr rs = sampleSet();
    rs->moveLast();
    rs->setFilter("CODE >= 2");
    // CODE >= 2 shows rows 1, 2, 3 and 5. The position counts from 1 within the view, the bookmark
    // from 0 over the whole set, so the two equal values mean different things.
    EXPECT_EQ(rs->absolutePosition(), 1u);
    EXPECT_EQ(rs->bookmark(), 1u);
    rs->setFilter("CODE > 100");
    // An empty view has no current record, so both ends hold at once.
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    rs->setFilter("");
    EXPECT_EQ(rs->recordCount(), 6u);
}

} // namespace
} // namespace ym::ado
