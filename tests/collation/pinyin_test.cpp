// Pinyin order and pinyin initials: the collator's keys, the initials of polyphonic
// characters, and both through a record set's sort and filter.

#include "pinyinnames.h"

#include "platform/ado/recordset.h"
#include "platform/ado/searchcriteria.h"
#include "platform/collation/pinyincollator.h"
#include "platform/collation/pinyininitials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ym::collation {
namespace {

using ym::testing::kNamesInPinyinOrder;
using ym::testing::kStoredOrder;

// Shuffles a table of names whose right order is known and expects both the collator's keys and a
// record set's sort to bring that order back. The shuffled list becomes a record set in nameSet,
// and viewOf and shownNames walk the set's current view, so what they return depends on the last
// sort and filter applied. Initials are matched directly against single names first, then through
// the filter text that nameSearchCriteria builds.
std::vector<std::string> storedNames()
{
    std::vector<std::string> names;
    for (const int i : kStoredOrder)
        names.emplace_back(kNamesInPinyinOrder[std::size_t(i)]);
    return names;
}

// N cycles through 0, 1 and 2 by row, which gives a second sort field full of ties.
ado::RecordSetPtr nameSet(const std::vector<std::string> &names)
{
    ado::RecordSetBuilder b({{.name = "NAME", .type = ado::FieldType::Text},
                             {.name = "N", .type = ado::FieldType::Int32}});
    for (std::size_t i = 0; i < names.size(); ++i) {
        b.appendRow();
        b.setText(0, names[i]);
        b.setInt(1, std::int64_t(i % 3));
    }
    return b.finish();
}

// Rows with the same text can be told apart only by their bookmarks, so the tie test compares
// these and not the names.
std::vector<ado::Bookmark> viewOf(const ado::RecordSet &rs)
{
    std::vector<ado::Bookmark> out;
    for (std::size_t i = 0; i < rs.viewSize(); ++i)
        out.push_back(rs.rowAt(i));
    return out;
}

std::vector<std::string> shownNames(const ado::RecordSet &rs)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rs.viewSize(); ++i)
        out.emplace_back(rs.textAt(rs.rowAt(i), 0));
    return out;
}

// Holds strings, not the table's pointers, so comparisons look at the text. The source array is
// constexpr, so building this at start-up depends on no other file's initialization.
const std::vector<std::string> kExpected(kNamesInPinyinOrder.begin(), kNamesInPinyinOrder.end());

TEST(Pinyin, KeysOrderTheTable)
{
    const PinyinCollator collator;
    std::vector<std::string> names = storedNames();
    // Names meet only through their keys here: a plain < on two keys has to give the pinyin order.
    std::stable_sort(names.begin(), names.end(), [&](const std::string &a, const std::string &b) {
        return collator.sortKey(a) < collator.sortKey(b);
    });
    EXPECT_EQ(names, kExpected);
    EXPECT_EQ(collator.sortKey("abc"), collator.sortKey("ABC")); // case is no difference
}

TEST(Pinyin, RecordSetSortsTheTableBothWays)
{
    const ado::RecordSetPtr rs = nameSet(storedNames());
    rs->setSort("NAME");
    EXPECT_EQ(shownNames(*rs), kExpected);
    rs->setSort("NAME DESC");
    // A plain reversal is the right expectation only while no two names in the table have equal
    // keys, because a descending sort leaves ties in their previous order.
    EXPECT_EQ(shownNames(*rs), std::vector<std::string>(kExpected.rbegin(), kExpected.rend()));
}

TEST(Pinyin, EqualKeysKeepThePreviousOrder)
{
    // Equal ignoring case: the stored order, or the order of the sort before.
    const ado::RecordSetPtr rs = nameSet({"abc", "华夏", "ABC", "Abc", "华夏", "abd"});
    rs->setSort("NAME");
    EXPECT_EQ(viewOf(*rs), (std::vector<ado::Bookmark>{0, 2, 3, 5, 1, 4}));
    // From the view 0 2 3 5 1 4 this gives 2 5 1 4 0 3. The next sort by NAME then meets the equal
    // names as 2, 0, 3 and keeps them so.
    rs->setSort("N DESC"); // N: 0 1 2 0 1 2
    rs->setSort("NAME");
    EXPECT_EQ(viewOf(*rs), (std::vector<ado::Bookmark>{2, 0, 3, 5, 1, 4}));
    // Descending reverses the groups but not the rows inside them: 1 before 4, and 2, 0, 3 as
    // before.
    rs->setSort("NAME DESC");
    EXPECT_EQ(viewOf(*rs), (std::vector<ado::Bookmark>{1, 4, 5, 2, 0, 3}));
    rs->setSort(""); // the stored order, and no previous sort any more
    rs->setSort("NAME");
    EXPECT_EQ(viewOf(*rs), (std::vector<ado::Bookmark>{0, 2, 3, 5, 1, 4}));
}

TEST(Pinyin, AnEditedNameSortsByItsNewValue)
{
    const ado::RecordSetPtr rs = nameSet({"中国", "北京", "华夏"});
    rs->setSort("NAME");
    EXPECT_EQ(shownNames(*rs), (std::vector<std::string>{"北京", "华夏", "中国"}));
    // The 2 is a bookmark, not a place in the sorted view: it changes 华夏, stored third, although
    // 中国 is shown third.
    rs->setValue(2, 0, ym::Variant("阿里"));
    // The same sort text again must sort anew with the changed name, not keep the view or a key
    // made from the old one.
    rs->setSort("NAME");
    EXPECT_EQ(shownNames(*rs), (std::vector<std::string>{"阿里", "北京", "中国"}));
    // The name holds no Latin letters, so "al" can match only through the initials of the new
    // value.
    rs->setFilter(ado::nameSearchCriteria("NAME", "al"));
    EXPECT_EQ(shownNames(*rs), (std::vector<std::string>{"阿里"}));
}

// One search: whether the typed letters match a consecutive run of the name's initials, one per
// character, with any reading of a polyphonic character accepted.
struct InitialsCase
{
    const char *typed;
    const char *name;
    bool found;
};

TEST(Pinyin, InitialsOfEveryReading)
{
    const InitialsCase cases[] = {
        {"hxxf", "华夏幸福", true},
        {"HXXF", "华夏幸福", true},
        {"xxf", "华夏幸福", true},
        {"hf", "华夏幸福", false},    // not consecutive
        {"hxxfa", "华夏幸福", false}, // longer than the name
        {"yx", "银行间", true},
        {"cq", "重庆钢铁", true}, // 重 as chóng
        {"zq", "重庆钢铁", true}, // and as zhòng
        {"cj", "长江证券", true}, // 长 as cháng
        {"zj", "长江证券", true}, // and as zhǎng
        {"sx", "单雄", true},     // 单 as the surname shàn
        {"dx", "单雄", true},
        {"sthx", "ST华夏", true}, // Latin letters are their own initials
        {"19hx", "19华夏01", true},
        {"hx01", "19华夏01", true},
        {"zgyx", "中国（银行）", false}, // punctuation ends a run
        {"yx", "中国（银行）", true},
        {"zz", "华夏幸福", false},
    };
    for (const InitialsCase &c : cases) {
        // Declared inside the loop because append adds to the vector; a shared one would carry the
        // characters of earlier names into this case.
        std::vector<InitialSet> initials;
        PinyinInitials::instance().append(c.name, initials);
        EXPECT_EQ(containsInitials(initials.data(), initials.size(), c.typed), c.found)
            << c.typed << " in " << c.name;
    }
}

TEST(PinyinTyping, OnlyLettersAndDigitsAreInitials)
{
    for (const char *yes : {"hx", "HX", "19hx", "a"})
        EXPECT_TRUE(isInitialsText(yes)) << yes;
    // Digits need at least one letter beside them: "19hx" passes and "600001" does not. A space, a
    // Chinese character, a wildcard or a quote rules the whole text out.
    for (const char *no : {"", "600001", "h x", "华x", "h%", "h'"})
        EXPECT_FALSE(isInitialsText(no)) << no;
}

TEST(Pinyin, NameSearchFindsLiteralTextAndInitials)
{
    const ado::RecordSetPtr rs = nameSet(storedNames());
    rs->setSort("NAME");
    // The expected names stand in pinyin order because the filter has to keep the sort set above.
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"hx", {"19华夏01", "ST华夏", "华夏幸福"}},
        {"st", {"ST华夏", "st康美"}},
        {"stkm", {"st康美"}},
        {"华夏", {"19华夏01", "ST华夏", "华夏幸福"}},
        {"yx", {"北京银行", "平安银行", "银行间", "中国银行"}},
        {"zj", {"张家港", "长江证券"}}, // 长 as zhǎng
        {"cj", {"长江证券"}},           // and as cháng
        {"O'", {}},
        {"zz", {}},
    };
    for (const auto &[typed, expected] : cases) {
        rs->setFilter(ado::nameSearchCriteria("NAME", typed));
        EXPECT_EQ(shownNames(*rs), expected) << typed;
    }
}

TEST(PinyinFilter, WantsLettersForATextField)
{
    const ado::RecordSetPtr rs = nameSet({"华夏"});
    EXPECT_THROW(rs->setFilter("NAME pinyin '华'"), ado::FilterError);
    EXPECT_THROW(rs->setFilter("NAME pinyin hx"), ado::FilterError);
    // N is an integer field, and the next filter names a field that the set does not have.
    EXPECT_THROW(rs->setFilter("N pinyin 'hx'"), ado::FilterError);
    EXPECT_THROW(rs->setFilter("pinyin pinyin 'hx'"), ado::FilterError);
}

} // namespace
} // namespace ym::collation
