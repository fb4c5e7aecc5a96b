// Filters on sorted record sets: the view keeps the sort order, a filter that narrows
// the previous one gives the same rows as one set from scratch, whatever came before,
// and LIKE's substring search ignores ASCII case only, on ASCII and Chinese text.

#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ym::ado {
namespace {

using testing::viewRows;

// ---- a reference LIKE: '*' and '%' match any run, everything else one byte with
// A-Z and a-z alike

char foldedByte(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool referenceLike(std::string_view text, std::string_view pattern)
{
    if (pattern.empty())
        return text.empty();
    if (pattern[0] == '*' || pattern[0] == '%') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (referenceLike(text.substr(skip), pattern.substr(1)))
                return true;
        return false;
    }
    return !text.empty() && foldedByte(text[0]) == foldedByte(pattern[0]) &&
           referenceLike(text.substr(1), pattern.substr(1));
}

// Texts over an alphabet that puts ASCII letters of both cases beside the bytes just
// outside A-Z and a-z, digits and Chinese characters (three bytes each).
const char *const kPieces[] = {"a", "A", "b", "B",  "z",  "Z",  "@",  "[", "`",
                               "{", "6", "0", "中", "文", "银", "行", "债"};

std::string randomText(std::mt19937 &rng, int maxPieces)
{
    std::string s;
    const int n = static_cast<int>(rng() % (maxPieces + 1));
    for (int i = 0; i < n; ++i)
        s += kPieces[rng() % std::size(kPieces)];
    return s;
}

struct Rows
{
    RecordSetPtr rs;
    std::vector<std::string> texts; // "" where NAME is Null
    std::vector<bool> nulls;
    std::vector<int> days;
};

// NAME (text, sometimes Null) and DAY (an integer with many repeats, the sort key).
Rows randomRows(unsigned seed, int count, int maxPieces)
{
    std::mt19937 rng(seed);
    RecordSetBuilder b(
        {{.name = "NAME", .type = FieldType::Text}, {.name = "DAY", .type = FieldType::Int32}});
    Rows rows;
    for (int i = 0; i < count; ++i) {
        b.appendRow();
        const bool null = rng() % 12 == 0;
        const std::string text = null ? std::string() : randomText(rng, maxPieces);
        if (!null)
            b.setText(0, text);
        const int day = static_cast<int>(rng() % 20);
        b.setInt(1, day);
        rows.texts.push_back(text);
        rows.nulls.push_back(null);
        rows.days.push_back(day);
    }
    rows.rs = b.finish();
    return rows;
}

// The rows of "NAME LIKE pattern" under "DAY DESC": by day, equal days in stored
// order.
std::vector<Bookmark> expectedRows(const Rows &rows, const std::string &pattern)
{
    std::vector<Bookmark> out;
    for (Bookmark r = 0; r < rows.texts.size(); ++r)
        if (!rows.nulls[r] && referenceLike(rows.texts[r], pattern))
            out.push_back(r);
    std::stable_sort(out.begin(), out.end(),
                     [&](Bookmark a, Bookmark b) { return rows.days[a] > rows.days[b]; });
    return out;
}

std::string likeOf(const std::string &pattern)
{
    std::string quoted;
    for (const char c : pattern)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return "NAME LIKE '" + quoted + "'";
}

// Long texts with needles of one to five pieces: matches at every offset, across the
// sixteen-byte steps of the search, at the very end, and candidates whose first and
// last bytes match but not the middle.
TEST(FilterSubstring, LikeMatchesAReferenceOnAsciiAndChineseText)
{
    const Rows rows = randomRows(11, 3000, 30);
    rows.rs->setSort("DAY DESC");
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) {
        std::string needle = randomText(rng, 5);
        if (needle.empty())
            needle = "银行";
        for (const std::string &pattern :
             {"%" + needle + "%", needle + "%", "%" + needle, needle + "%" + needle + "%"}) {
            rows.rs->setFilter(likeOf(pattern));
            ASSERT_EQ(viewRows(*rows.rs), expectedRows(rows, pattern)) << pattern;
        }
    }
}

TEST(FilterSubstring, CaseFoldsAsciiLettersOnly)
{
    RecordSetBuilder b({{.name = "NAME", .type = FieldType::Text}});
    const char *const texts[] = {
        "ABCdef 华夏银行股份有限公司", "abcDEF", "[abc]", "@ABC`", "华夏银行", "华夏銀行"};
    for (const char *t : texts) {
        b.appendRow();
        b.setText(0, t);
    }
    const RecordSetPtr rs = b.finish();
    struct Case
    {
        const char *criteria;
        std::vector<Bookmark> rows;
    };
    const Case cases[] = {
        {"NAME LIKE '%cDe%'", {0, 1}},
        {"NAME LIKE '%[ABC]%'", {2}},
        {"NAME LIKE '%@abc`%'", {3}},
        {"NAME LIKE '%{abc}%'", {}}, // '{' and '}' are not '[' and ']' in another case
        {"NAME LIKE '%银行%'", {0, 4}},
        {"NAME LIKE '%銀行%'", {5}}, // the traditional character is another character
        {"NAME LIKE '%ef 华夏银行股份有限%'", {0}},
        {"NAME LIKE 'abcDEF%'", {0, 1}},
    };
    for (const Case &c : cases) {
        rs->setFilter(c.criteria);
        EXPECT_EQ(viewRows(*rs), c.rows) << c.criteria;
    }
}

// Every step of a typing session against the same filter set on a fresh clone:
// narrowing steps (a longer prefix, a longer substring, a prefix after a substring,
// an AND added, an OR dropped) and steps that widen or change the field, where the
// rows must come from the whole set again.
TEST(FilterNarrowing, EveryStepMatchesTheSameFilterFromScratch)
{
    const Rows rows = randomRows(3, 4000, 8);
    const std::vector<std::vector<const char *>> sessions = {
        // typing and erasing a prefix
        {"NAME LIKE 'a%'", "NAME LIKE 'ab%'", "NAME LIKE 'aba%'", "NAME LIKE 'ab%'",
         "NAME LIKE 'a%'", "NAME LIKE 'b%'"},
        // substrings, then a prefix inside the last substring, then a substring that is
        // not inside the one before
        {"NAME LIKE '%银%'", "NAME LIKE '%银行%'", "NAME LIKE '银行%'", "NAME LIKE '%行%'",
         "NAME LIKE '%行a%'", "NAME LIKE '%a%'"},
        // a prefix does not imply a later substring it does not contain
        {"NAME LIKE 'ab%'", "NAME LIKE '%b%'", "NAME LIKE '%zb%'"},
        // letter case: a pattern in other letters narrows like the same pattern
        {"NAME LIKE '%a%'", "NAME LIKE '%AB%'", "NAME LIKE '%aBz%'"},
        // the search box's OR over two fields' substrings, and AND with another field
        {"(NAME LIKE '%a%') or (NAME LIKE '%中%')", "(NAME LIKE '%ab%') or (NAME LIKE '%中文%')",
         "(NAME LIKE '%ab%')", "(NAME LIKE '%ab%') and DAY > 5", "DAY > 5", "DAY > 10", "DAY > 3"},
        // exact values, Null, then everything
        {"NAME = 'ab'", "NAME LIKE 'ab'", "NAME LIKE 'a%'", "NAME = NULL", "NAME <> NULL", ""},
    };
    for (const char *sort : {"DAY DESC", "NAME, DAY", ""}) {
        for (const auto &session : sessions) {
            const RecordSetPtr typed = rows.rs->clone();
            typed->setSort(sort);
            for (const char *criteria : session) {
                typed->setFilter(criteria);
                const RecordSetPtr fresh = rows.rs->clone();
                fresh->setSort(sort);
                fresh->setFilter(criteria);
                ASSERT_EQ(viewRows(*typed), viewRows(*fresh)) << sort << " / " << criteria;
                EXPECT_EQ(typed->absolutePosition(), typed->recordCount() ? 1u : 0u);
            }
        }
    }
}

TEST(FilterNarrowing, RowsDeletedThroughAnotherViewStayAway)
{
    const Rows rows = randomRows(9, 500, 6);
    const RecordSetPtr typed = rows.rs->clone();
    typed->setSort("DAY DESC");
    typed->setFilter("NAME LIKE '%a%'");
    const RecordSetPtr other = rows.rs->clone();
    other->setFilter("NAME LIKE '%ab%'");
    const std::vector<Bookmark> gone = viewRows(*other);
    ASSERT_FALSE(gone.empty());
    other->deleteRows({gone.begin(), gone.begin() + static_cast<long>(gone.size() / 2)});
    typed->setFilter("NAME LIKE '%ab%'");
    const RecordSetPtr fresh = rows.rs->clone();
    fresh->setSort("DAY DESC");
    fresh->setFilter("NAME LIKE '%ab%'");
    EXPECT_EQ(viewRows(*typed), viewRows(*fresh));
    EXPECT_EQ(typed->recordCount(), gone.size() - gone.size() / 2);
}

// A value update is seen by the next filter, narrowing or not, and by the order the
// filter picks its rows from.
TEST(FilterNarrowing, ValueUpdatesAreSeenByTheNextFilter)
{
    RecordSetBuilder b(
        {{.name = "NAME", .type = FieldType::Text}, {.name = "DAY", .type = FieldType::Int32}});
    const std::pair<const char *, int> data[] = {{"ab", 1}, {"abc", 2}, {"xab", 3}, {"abd", 4}};
    for (const auto &[name, day] : data) {
        b.appendRow();
        b.setText(0, name);
        b.setInt(1, day);
    }
    const RecordSetPtr rs = b.finish();
    rs->setSort("DAY DESC");
    rs->setFilter("NAME LIKE 'ab%'");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{3, 1, 0}));

    rs->setValue(2, 0, "abz"); // now matches 'ab%'
    rs->setValue(0, 1, 9);     // now sorts first
    rs->setFilter("NAME LIKE 'ab%' AND DAY > 0");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{0, 3, 2, 1}));

    rs->setValue(3, 1, 0);
    rs->setFilter("NAME LIKE 'a%'");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{0, 2, 1, 3}));
}

// The sort set while filtered sorts the shown rows; a later filter that is not
// narrower and clearing the filter still see every row in sort order.
TEST(FilterOrder, SortWhileFilteredThenWidenAndClear)
{
    const Rows rows = randomRows(21, 1000, 6);
    const RecordSetPtr rs = rows.rs->clone();
    rs->setFilter("NAME LIKE '%ab%'");
    rs->setSort("DAY DESC");
    EXPECT_EQ(viewRows(*rs), expectedRows(rows, "%ab%"));
    rs->setFilter("NAME LIKE '%b%'");
    EXPECT_EQ(viewRows(*rs), expectedRows(rows, "%b%"));
    rs->setFilter("");
    std::vector<Bookmark> all(rows.texts.size());
    for (Bookmark r = 0; r < all.size(); ++r)
        all[r] = r;
    std::stable_sort(all.begin(), all.end(),
                     [&](Bookmark a, Bookmark b) { return rows.days[a] > rows.days[b]; });
    EXPECT_EQ(viewRows(*rs), all);
}

} // namespace
} // namespace ym::ado
