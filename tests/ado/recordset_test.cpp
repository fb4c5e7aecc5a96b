// Fields, cursor, sort, clones, shared deletes, bookmarks, find and value updates.

#include "fixture.h"

#include "platform/collation/pinyincollator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

namespace ym::ado {
namespace {

using namespace testing;

// Exercises the record set's contract on small in-memory sets: field lookup, typed values, cursor
// movement, sorting, clones, deletes, bookmarks and find. Most tests start from a fresh six-row
// sampleSet(), so the bookmarks in the expectations are the row numbers of the table in fixture.h.
// Clones share rows, values and deletes but keep their own filter, sort and cursor, and several
// tests change one view and then look at another. Sort and find run as parameterised tables, and
// one sort test compares random rows with a std::stable_sort reference.
TEST(RecordSetFields, NamesAreFoundIgnoringCase)
{
    const RecordSetPtr rs = sampleSet();
    EXPECT_EQ(rs->fieldCount(), 7);
    // The SampleField enumerators double as column indexes, so their order has to follow the order
    // of sampleFields().
    EXPECT_EQ(rs->fieldIndex("amount"), AMOUNT);
    EXPECT_EQ(rs->fieldIndex("Note With Space"), NOTE);
    EXPECT_EQ(rs->fieldIndex("NOPE"), -1);
    EXPECT_EQ(rs->field(AMOUNT).scale, 4);
    // Seven fields have indexes 0 to 6, so 7 is the first one out of range. An unknown name gives
    // -1 from fieldIndex() but throws from value().
    EXPECT_THROW(rs->field(7), std::out_of_range);
    EXPECT_THROW(rs->value("NOPE"), std::out_of_range);
}

TEST(RecordSetFields, CurrencyHasScaleFour)
{
    // The declared scale of 2 is overridden, because a Currency field comes back with four
    // decimals whatever the definition says.
    const RecordSetPtr rs =
        RecordSet::create({{.name = "PRICE", .type = FieldType::Currency, .scale = 2}});
    EXPECT_EQ(rs->field(0).scale, 4);
    EXPECT_THROW(RecordSet::create({{.name = "X", .type = FieldType::Decimal, .scale = 19}}),
                 Error);
}

TEST(RecordSetValues, VariantsCarryTheFieldTypes)
{
    const RecordSetPtr rs = sampleSet();
    // A finished set stands on its first record, so these reads without a move see row 0.
    EXPECT_EQ(rs->value("NAME").text(), "Alpha");
    EXPECT_EQ(rs->value(CODE).integer(), 1);
    // "5" goes into a column of scale 4 and is held as 5 * 10^4 = 50000. The scale gets a check of
    // its own, so it is covered whether or not Decimal's equality looks at it.
    EXPECT_EQ(rs->value(AMOUNT).decimal(), (Decimal{50000, 4}));
    EXPECT_EQ(rs->value(AMOUNT).decimal().scale, 4);
    EXPECT_DOUBLE_EQ(rs->value(RATE).real(), 1.5);
    EXPECT_EQ(formatDate(rs->value(DAY).date()), "2023-01-01");
    EXPECT_TRUE(rs->value(FLAG).boolean());
    rs->moveNext();
    EXPECT_TRUE(rs->value(RATE).isNull());
    EXPECT_TRUE(rs->value(DAY).isNull());
    // The ...At accessors take a bookmark and ignore the cursor. 12.34 at scale 4 is 123400
    // unscaled.
    EXPECT_EQ(rs->decimalAt(1, AMOUNT), (Decimal{123400, 4}));
    EXPECT_EQ(rs->textAt(4, NAME), "债券甲");
    EXPECT_TRUE(rs->isNull(2, NAME));
    // An empty text is a value and not Null: row 5 has "" in NOTE, while row 1 has Null there.
    EXPECT_FALSE(rs->isNull(5, NOTE));
    EXPECT_EQ(rs->textAt(5, NOTE), "");
    EXPECT_EQ(rs->int64At(5, CODE), 10);
}

TEST(RecordSetBuilder, RejectsValuesThatDoNotFit)
{
    RecordSetBuilder b({{.name = "SMALL", .type = FieldType::Int16},
                        {.name = "DAY", .type = FieldType::Date},
                        {.name = "TEXT", .type = FieldType::Text}});
    EXPECT_THROW(b.setInt(0, 1), Error); // no row yet
    b.appendRow();
    // 70000 is above 32767, the top of Int16. The calls that follow fail for a fraction, a day
    // that does not exist and a text setter on an integer column.
    EXPECT_THROW(b.setValue(0, 70000), Error);
    EXPECT_THROW(b.setValue(0, 1.5), Error);
    EXPECT_THROW(b.setValue(1, "2023-02-30"), Error);
    EXPECT_THROW(b.setText(0, "x"), Error); // wrong storage
    // The row survives the failed calls and still takes values. -32768 is the lowest Int16, and
    // the integer 42 is converted when it goes into a Text column.
    b.setValue(0, -32768);
    b.setValue(2, 42);
    const RecordSetPtr rs = b.finish();
    EXPECT_EQ(rs->value(0).integer(), -32768);
    EXPECT_EQ(rs->value(2).text(), "42");
    // The refused date left nothing behind, so the column is still Null as appendRow() made it.
    EXPECT_TRUE(rs->value(1).isNull());
    EXPECT_EQ(b.rowCount(), 0u); // the builder handed its rows over
}

TEST(RecordSetCursor, MovesWithinBofAndEof)
{
    const RecordSetPtr rs = sampleSet();
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), 1u);
    // Stepping back from the first record reaches BOF, a place with no current record: the
    // position reads 0, and value() and bookmark() throw. One moveNext() from there lands on the
    // first record again.
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), 0u);
    EXPECT_THROW(rs->value(0), Error);
    EXPECT_THROW(rs->bookmark(), Error);
    rs->moveNext();
    EXPECT_EQ(rs->bookmark(), 0u);
    rs->moveLast();
    EXPECT_EQ(rs->absolutePosition(), 6u);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    rs->moveNext(); // stays at EOF
    EXPECT_TRUE(rs->eof());
    // Positions count from 1 and bookmarks from 0, so position 3 is row 2. The move also works
    // from EOF.
    rs->setAbsolutePosition(3);
    EXPECT_EQ(rs->bookmark(), 2u);
    // Valid positions are 1 to 6 here. A refused move must leave the cursor where it was, which
    // the last line checks.
    EXPECT_THROW(rs->setAbsolutePosition(0), Error);
    EXPECT_THROW(rs->setAbsolutePosition(7), Error);
    EXPECT_EQ(rs->bookmark(), 2u);
}

TEST(RecordSetCursor, EmptySetIsAtBofAndEof)
{
    const RecordSetPtr rs = RecordSet::create(sampleFields());
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    // Moving in an empty set is allowed and changes nothing, whereas deleting needs a current
    // record and throws.
    rs->moveFirst();
    rs->moveLast();
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(rs->recordCount(), 0u);
    EXPECT_THROW(rs->deleteCurrent(), Error);
}

// ---- sort

struct SortCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits only.
    const char *name;
    const char *sort;
    // The expected bookmarks in view order, first record first.
    std::vector<Bookmark> rows;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortOrder : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(SortOrder, OrdersTheView)
{
    // Each case sorts a new set in stored order, so ties come out by ascending row number and no
    // earlier sort influences them.
    const RecordSetPtr rs = sampleSet();
    rs->setSort(GetParam().sort);
    EXPECT_EQ(viewRows(*rs), GetParam().rows) << GetParam().sort;
}

// Null sorts before every value ascending and after every value descending. Ties stay in stored
// order in both directions: rows 1 and 3 both have CODE 2 and appear as 1, 3 under "CODE" and
// under "code DESC" alike. In TwoKeys the True rows 0, 2, 5 come first by CODE, then the False
// rows 4 (Null CODE) and 1, then row 3 with a Null FLAG.
const SortCase kSortCases[] = {
    {"IntAscNullFirstStable", "CODE", {4, 0, 1, 3, 2, 5}},
    {"IntDescNullLastStable", "code DESC", {5, 2, 1, 3, 0, 4}},
    // Latin letters ignoring case, then Chinese.
    {"TextInPinyinOrder", "NAME ASC", {2, 5, 0, 1, 3, 4}},
    {"TextDesc", "NAME DESC", {4, 3, 1, 0, 5, 2}},
    {"DecimalByValue", "AMOUNT", {3, 2, 5, 0, 4, 1}},
    {"FloatByValue", "RATE", {1, 5, 2, 0, 3, 4}},
    {"DateDesc", "DAY DESC", {5, 3, 4, 0, 2, 1}},
    {"TwoKeys", "FLAG DESC, CODE ASC", {0, 2, 5, 4, 1, 3}},
    {"BracketedKey", "[note with space] desc, NAME", {2, 0, 5, 1, 3, 4}},
    {"Empty", "", {0, 1, 2, 3, 4, 5}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SortOrder, ::testing::ValuesIn(kSortCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecordSetSort, FilterAndSortKeepEachOther)
{
    const RecordSetPtr rs = sampleSet();
    // Row 4 is the one with a Null CODE. It drops out here, and "CODE < 3" does not let it back
    // in, since Null fails the comparison.
    rs->setFilter("CODE <> NULL");
    rs->setSort("CODE DESC");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{5, 2, 1, 3, 0}));
    rs->setFilter("CODE < 3");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{1, 3, 0}));
    // Clearing the sort restores stored order among the filtered rows and leaves the filter text
    // alone.
    rs->setSort("");
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{0, 1, 3}));
    EXPECT_EQ(rs->filter(), "CODE < 3");
}

TEST(RecordSetSort, CursorStaysOnItsRecord)
{
    const RecordSetPtr rs = sampleSet();
    rs->setAbsolutePosition(4); // row 3
    // The order becomes 5, 2, 1, 3, 0, 4, in which row 3 is the fourth record.
    rs->setSort("CODE DESC");
    EXPECT_EQ(rs->bookmark(), 3u);
    EXPECT_EQ(rs->absolutePosition(), 4u);
}

TEST(RecordSetSort, ErrorsKeepThePreviousSort)
{
    const RecordSetPtr rs = sampleSet();
    rs->setSort("CODE DESC");
    // An unknown field, two directions, a comma at either end, an unclosed bracket and a stray
    // word. None may disturb the sort in force, so row 5 with the highest CODE stays first.
    for (const char *bad : {"NOPE", "CODE ASC DESC", "CODE,", ",CODE", "[CODE", "CODE DESC NAME"}) {
        EXPECT_THROW(rs->setSort(bad), SortError) << bad;
        EXPECT_EQ(rs->sort(), "CODE DESC");
        EXPECT_EQ(rs->rowAt(0), 5u);
    }
    try {
        rs->setSort("CODE, NOPE DESC");
    } catch (const SortError &e) {
        // The position is a zero-based offset into the sort text: "CODE, " takes offsets 0 to 5,
        // so NOPE begins at 6.
        EXPECT_EQ(e.position(), 6u);
        EXPECT_NE(e.expected().find("NOPE"), std::string::npos);
    }
}

// Random data against a reference comparison: long texts sharing their first bytes,
// negative numbers and repeated keys check the prefix shortcut and stability.
TEST(RecordSetSort, MatchesAReferenceStableSort)
{
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    RecordSetBuilder b({{.name = "T", .type = FieldType::Text},
                        {.name = "N", .type = FieldType::Decimal, .scale = 2},
                        {.name = "F", .type = FieldType::Float}});
    // Lengths of 7, 8, 10, 16 and 17 letters with a common beginning force comparisons that the
    // first bytes cannot settle.
    const char *stems[] = {"abcdefgh",
                           "abcdefg",
                           "abcdefghij",
                           "ab",
                           "",
                           "zz",
                           "债券",
                           "abcdefghijklmnop",
                           "abcdefghijklmnopq",
                           "债券违约公告华夏",
                           "债券违约公告华夏银"};
    for (int i = 0; i < 2000; ++i) {
        b.appendRow();
        // One row in ten leaves the field Null on average. Otherwise the stem gets up to two
        // copies of one letter from a to c, which makes both near misses and exact repeats.
        if (rng() % 10)
            b.setText(0, std::string(stems[rng() % std::size(stems)]) +
                             std::string(rng() % 3, 'a' + rng() % 3));
        // Unscaled values from -10 to 10 at scale 2 are -0.10 to 0.10: 21 values over 2000 rows,
        // so ties are plentiful.
        if (rng() % 10)
            b.setDecimalUnscaled(1, static_cast<std::int64_t>(rng() % 21) - 10);
        if (rng() % 10)
            b.setDouble(2, (static_cast<double>(rng() % 9) - 4) / 2);
    }
    const RecordSetPtr rs = b.finish();
    // The reference compares the collation's keys afresh at every comparison.
    const collation::PinyinCollator collator;
    for (const char *sort : {"T", "T DESC", "N DESC, T", "F, N DESC", "F DESC"}) {
        const RecordSetPtr view = rs->clone(); // no previous sort to keep ties in
        view->setSort(sort);
        std::vector<Bookmark> expected(rs->viewSize());
        for (Bookmark i = 0; i < expected.size(); ++i)
            expected[i] = i;
        auto cmp = [&](int field, Bookmark a, Bookmark x) {
            const ym::Variant va = rs->valueAt(a, field), vx = rs->valueAt(x, field);
            if (va.isNull() || vx.isNull())
                return va.isNull() == vx.isNull() ? 0 : (va.isNull() ? -1 : 1);
            if (field == 0) {
                const std::string ka = collator.sortKey(va.text()),
                                  kx = collator.sortKey(vx.text());
                return ka < kx ? -1 : (kx < ka ? 1 : 0);
            }
            const double da = *va.toDouble(), dx = *vx.toDouble();
            return da < dx ? -1 : (dx < da ? 1 : 0);
        };
        const std::string s = sort;
        // Each key is a column index and a descending flag, written by hand so that the reference
        // does not depend on the parser under test. A new sort string in the loop needs its own
        // branch, or it falls into the last one, "F DESC".
        std::vector<std::pair<int, bool>> keys;
        if (s == "T")
            keys = {{0, false}};
        else if (s == "T DESC")
            keys = {{0, true}};
        else if (s == "N DESC, T")
            keys = {{1, true}, {0, false}};
        else if (s == "F, N DESC")
            keys = {{2, false}, {1, true}};
        else
            keys = {{2, true}};
        // The input is in stored order and the sort is stable, so equal rows keep ascending
        // bookmarks. Descending flips the test for each key; reversing the finished list would
        // reverse the ties as well.
        std::stable_sort(expected.begin(), expected.end(), [&](Bookmark a, Bookmark x) {
            for (auto [f, desc] : keys) {
                const int r = cmp(f, a, x);
                if (r != 0)
                    return desc ? r > 0 : r < 0;
            }
            // Rows equal in all keys must compare as false both ways, as std::stable_sort requires
            // of its comparator.
            return false;
        });
        EXPECT_EQ(viewRows(*view), expected) << sort;
    }
}

// ---- clones and shared deletes

TEST(RecordSetClone, HasItsOwnCursorAndView)
{
    const RecordSetPtr rs = sampleSet();
    rs->setFilter("CODE >= 2");
    rs->setSort("CODE DESC");
    rs->moveLast();
    // The clone starts unfiltered, unsorted and on its first record, although its source is
    // filtered, sorted and on its last.
    const RecordSetPtr c = rs->clone();
    EXPECT_EQ(c->filter(), "");
    EXPECT_EQ(c->sort(), "");
    EXPECT_EQ(c->recordCount(), 6u);
    EXPECT_EQ(c->absolutePosition(), 1u);
    // The pattern matches "Alpha" and "abc%def", so one step forward is row 5. The source view and
    // its cursor must not notice.
    c->setFilter("NAME LIKE 'a*'");
    c->moveNext();
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{5, 2, 1, 3}));
    EXPECT_EQ(rs->bookmark(), 3u);
    EXPECT_EQ(c->bookmark(), 5u);
}

TEST(RecordSetClone, DeletesAreSeenByEveryClone)
{
    const RecordSetPtr rs = sampleSet();
    const RecordSetPtr c = rs->clone();
    rs->setAbsolutePosition(3); // row 2
    // Both counters are read before the delete so that the change can be measured: generation()
    // rises by exactly one, while viewGeneration() only has to differ.
    const std::uint64_t gen = rs->generation();
    const std::uint64_t viewGen = rs->viewGeneration();
    c->setBookmark(2);
    c->deleteCurrent();
    EXPECT_EQ(c->bookmark(), 3u); // moved on to the next record
    EXPECT_EQ(rs->generation(), gen + 1);
    EXPECT_NE(rs->viewGeneration(), viewGen);
    EXPECT_EQ(rs->recordCount(), 5u);
    EXPECT_EQ(rs->bookmark(), 3u); // its record went away: on the next one
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{0, 1, 3, 4, 5}));
    // A deleted row has no view position and cannot be made current, even in a view that did not
    // do the deleting.
    EXPECT_FALSE(rs->viewPosOf(2).has_value());
    EXPECT_THROW(rs->setBookmark(2), Error);
    // A filter set later does not bring the row back.
    rs->setFilter("CODE = 3");
    EXPECT_EQ(rs->recordCount(), 0u);
}

TEST(RecordSetClone, DeletingTheLastRecordsEndsOnTheNewLast)
{
    const RecordSetPtr rs = sampleSet();
    const RecordSetPtr other = rs->clone();
    other->moveLast();
    // The view holds rows 2 and 5. Deleting row 5 leaves no next record, so the cursor falls back
    // to row 2, and deleting that empties the view.
    rs->setFilter("CODE >= 3");
    rs->moveLast();
    rs->deleteCurrent(); // row 5
    EXPECT_EQ(rs->bookmark(), 2u);
    rs->deleteCurrent();
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(other->recordCount(), 4u);
    EXPECT_EQ(other->bookmark(), 4u); // its record went away and was the last
}

TEST(RecordSetClone, BatchDeleteIsSeenByEveryCloneAndChangesNothingOnABadBookmark)
{
    const RecordSetPtr rs = sampleSet();
    const RecordSetPtr c = rs->clone();
    rs->setAbsolutePosition(2); // row 1
    // Bookmark 0 is valid and 99 is not. The list is refused as a whole, so row 0 stays.
    EXPECT_THROW(c->deleteRows({0, 99}), Error);
    EXPECT_EQ(rs->recordCount(), 6u);

    const std::uint64_t gen = rs->generation();
    // Row 1 is listed twice but deleted once, and the whole batch counts as a single generation.
    c->deleteRows({1, 4, 1, 5});
    EXPECT_EQ(rs->generation(), gen + 1);
    EXPECT_EQ(viewRows(*rs), (std::vector<Bookmark>{0, 2, 3}));
    EXPECT_EQ(rs->bookmark(), 2u); // its record went away: on the next one
    EXPECT_EQ(viewRows(*c), (std::vector<Bookmark>{0, 2, 3}));

    c->deleteRows({1, 4}); // already gone: nothing changes
    EXPECT_EQ(rs->generation(), gen + 1);
    EXPECT_THROW(rs->clone(true)->deleteRows({0}), ReadOnlyError);
}

TEST(RecordSetClone, ReadOnlyClonesRefuseChanges)
{
    const RecordSetPtr rs = sampleSet();
    const RecordSetPtr ro = rs->clone(true);
    EXPECT_TRUE(ro->readOnly());
    EXPECT_THROW(ro->deleteCurrent(), ReadOnlyError);
    EXPECT_THROW(ro->setValue(0, CODE, 5), ReadOnlyError);
    // A clone of a read-only clone is read-only too, even without asking for it.
    EXPECT_TRUE(ro->clone()->readOnly());
    EXPECT_EQ(rs->recordCount(), 6u);
    ro->setFilter("CODE = 1"); // its own view may change
    EXPECT_EQ(ro->recordCount(), 1u);
}

TEST(RecordSetClone, ValueUpdatesAreShared)
{
    const RecordSetPtr rs = sampleSet();
    const RecordSetPtr c = rs->clone();
    c->setValue(1, NAME, "Gamma");
    // The real 1.25 is converted to the column's scale of 4, giving 12500.
    c->setValue(1, AMOUNT, 1.25);
    rs->setBookmark(1);
    EXPECT_EQ(rs->value(NAME).text(), "Gamma");
    EXPECT_EQ(rs->value(AMOUNT).decimal(), (Decimal{12500, 4}));
    // A refused update leaves the old CODE of 2 in place.
    EXPECT_THROW(c->setValue(1, CODE, "abc"), Error);
    EXPECT_EQ(rs->value(CODE).integer(), 2);
    EXPECT_THROW(c->setValue(99, CODE, 1), Error);
    RecordSetBuilder b({{.name = "K", .type = FieldType::Int32, .nullable = false}});
    b.appendRow();
    b.setInt(0, 1);
    const RecordSetPtr strict = b.finish();
    EXPECT_THROW(strict->setValue(0, 0, ym::Variant()), Error);
}

// ---- bookmarks across views

TEST(RecordSetBookmark, IdentifiesARowInEveryView)
{
    const RecordSetPtr rs = sampleSet();
    rs->setBookmark(3);
    const Bookmark b = rs->bookmark();
    rs->setSort("NAME DESC");
    rs->setFilter("CODE = 2");
    // "CODE = 2" shows rows 1 and 3, so bookmark 3 is still reachable after the new sort and
    // filter.
    rs->setBookmark(b);
    EXPECT_EQ(rs->value(NAME).text(), "O'Brien");
    const RecordSetPtr c = rs->clone();
    c->setSort("AMOUNT DESC");
    c->setBookmark(b);
    EXPECT_EQ(c->value(NAME).text(), "O'Brien");
    // viewPosOf() counts from 0: the order is 1, 0, 4, 5, 2, 3, which puts row 3 at 5.
    EXPECT_EQ(c->viewPosOf(b), std::optional<std::size_t>(5)); // Null last in descending
    EXPECT_THROW(rs->setBookmark(0), Error);                   // filtered out
    EXPECT_THROW(rs->setBookmark(99), Error);
    EXPECT_EQ(rs->bookmark(), b);
}

// ---- find

struct FindCase
{
    const char *name;
    // Column indexes, paired by position with the entries of values. All pairs must match in the
    // same record.
    std::vector<int> fields;
    std::vector<ym::Variant> values;
    bool ignoreCase;
    // The expected zero-based view position, or nullopt when no record matches.
    std::optional<std::size_t> pos;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordSetFind : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(RecordSetFind, FindsTheFirstMatchingRecord)
{
    const FindCase &c = GetParam();
    const RecordSetPtr rs = sampleSet();
    EXPECT_EQ(rs->find(c.fields, c.values, c.ignoreCase), c.pos);
}

// Numbers match by value across types: 2.0 finds the integer 2, and 5 finds the decimal 5.0000.
// Nothing is rounded to force a match, so 12.345 misses 12.3400 and 2.5 misses every integer. Null
// finds only Null. Field and value lists of different lengths, or empty ones, find nothing and
// raise no error.
const FindCase kFindCases[] = {
    {"TextIgnoringCase", {NAME}, {"BETA"}, true, 1},
    {"TextExactCase", {NAME}, {"BETA"}, false, std::nullopt},
    {"TextExact", {NAME}, {"beta"}, false, 1},
    {"NullFindsNull", {CODE}, {ym::Variant()}, false, 4},
    {"NullFindsNullText", {NAME}, {ym::Variant()}, true, 2},
    {"ValueDoesNotFindNull", {RATE}, {ym::Variant(5)}, false, 4},
    {"IntegerFindsDecimal", {AMOUNT}, {5}, false, 0},
    {"DecimalFindsDecimal", {AMOUNT}, {Decimal{1234, 2}}, false, 1},
    {"FinerDecimalFindsNothing", {AMOUNT}, {12.345}, false, std::nullopt},
    {"DoubleFindsInteger", {CODE}, {2.0}, false, 1},
    {"FractionFindsNoInteger", {CODE}, {2.5}, false, std::nullopt},
    {"DecimalFindsFloat", {RATE}, {Decimal{25, 1}}, false, 3},
    {"DateFindsDate", {DAY}, {*makeDate(2022, 12, 31)}, false, 2},
    {"TwoFields", {CODE, NAME}, {2, "o'brien"}, true, 3},
    {"TwoFieldsOneMismatch", {CODE, NAME}, {1, "beta"}, true, std::nullopt},
    {"LengthMismatch", {CODE, NAME}, {2}, false, std::nullopt},
    {"NoFields", {}, {}, false, std::nullopt},
    {"BooleanByValue", {FLAG}, {false}, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordSetFind, ::testing::ValuesIn(kFindCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecordSetFindView, SearchesTheViewFromAPosition)
{
    const RecordSetPtr rs = sampleSet();
    rs->setSort("CODE DESC"); // 5, 2, 1, 3, 0, 4
    // CODE 2 stands at positions 2 and 3. The optional start position is itself included in the
    // search, so starting at 3 still finds 3, and starting at 4 finds nothing.
    EXPECT_EQ(rs->find({CODE}, {2}, false), std::optional<std::size_t>(2));
    EXPECT_EQ(rs->find({CODE}, {2}, false, 3), std::optional<std::size_t>(3));
    EXPECT_EQ(rs->find({CODE}, {2}, false, 4), std::nullopt);
    // Row 2 is the only one with CODE 3 and has a Null NAME, so the filter hides it from find().
    rs->setFilter("NAME <> NULL");
    EXPECT_EQ(rs->find({CODE}, {3}, false), std::nullopt);
}

} // namespace
} // namespace ym::ado
