/*
 * Pins down by example what small host helpers return: text replacement, splitting, number
 * recognition, a two-way choice, a list of variants and a list sort. The tests share no state and
 * build their own input, so they can run in any order. The compound-key helper serves the
 * variant-list test, where a match is decided by content and not by identity.
 */
#include "host/lib/listsort.h"
#include "host/lib/strings.h"
#include "host/lib/variantlist.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(HostStrings, Replace)
{
    using namespace ReplaceFlags;
    EXPECT_EQ(ymStrReplace("a-b-c", "-", "+", ReplaceAll), "a+b+c");
    EXPECT_EQ(ymStrReplace("a-b-c", "-", "+", 0), "a+b-c") << "without ReplaceAll only the first";
    // The pattern AB matches both Ab and ab and the dash between them stays, giving x-x. Without
    // IgnoreCase, as on the next line, nothing matches.
    EXPECT_EQ(ymStrReplace("Ab-ab", "AB", "x", ReplaceAll | IgnoreCase), "x-x");
    EXPECT_EQ(ymStrReplace("Ab-ab", "AB", "x", ReplaceAll), "Ab-ab");
    EXPECT_EQ(ymStrReplace("违约'公告'", "'", "''", ReplaceAll), "违约''公告''");
    // An empty pattern matches nowhere, so the text comes back as it was.
    EXPECT_EQ(ymStrReplace("abc", "", "x", ReplaceAll), "abc");
}

TEST(HostStrings, StrToArray)
{
    EXPECT_EQ(StrToArray("a|b|c", "|"), QStringList({"a", "b", "c"}));
    // Blanks are kept and empty pieces count: three bars make four pieces, the last two empty.
    EXPECT_EQ(StrToArray("债券| 违约||", "|"), QStringList({"债券", " 违约", "", ""}));
    // Empty text gives an empty list, not a list holding one empty string.
    EXPECT_EQ(StrToArray("", "|"), QStringList());
    EXPECT_EQ(StrToArray("single", "|"), QStringList({"single"}));
}

TEST(HostStrings, IsNumeric)
{
    // Outer blanks, a sign and an exponent are accepted.
    for (const char *yes : {"0", "-12", "+3.5", " 1e3 ", "0.0001", "99999999999.9999"})
        EXPECT_TRUE(isNumeric(yes)) << yes;
    for (const char *no : {"", " ", "1,234", "0x10", "abc", "1.2.3", "inf", "nan", "12元"})
        EXPECT_FALSE(isNumeric(no)) << no;
}

TEST(HostStrings, IIF)
{
    EXPECT_EQ(IIF(true, QString("是"), "否"), "是");
    EXPECT_EQ(IIF(false, 1, 2), 2);
}

// Packs both parts into one array variant, so two keys are equal only if both parts are.
ym::Variant key(const char *isin, int sclb)
{
    ym::VariantArray parts;
    parts.emplace_back(isin);
    parts.emplace_back(sclb);
    return ym::Variant(std::move(parts));
}

TEST(TVariantList, KeysCompareByContent)
{
    TVariantList list;
    list.Add(key("CN001", 1));
    list.Add(ym::Variant(5));
    list.Add(ym::Variant());
    EXPECT_EQ(list.IndexOf(key("CN001", 1)), 0);
    EXPECT_EQ(list.IndexOf(key("CN001", 2)), -1);
    EXPECT_EQ(list.IndexOf(ym::Variant(5.0)), 1) << "numbers by value";
    EXPECT_EQ(list.IndexOf(ym::Variant()), 2);
    // Text is not converted for the comparison: "5" misses the number 5, although 5.0 finds it.
    EXPECT_EQ(list.IndexOf(ym::Variant("5")), -1);

    // Later entries move down, so 5 goes from index 1 to 0 and index 2 is now the first one out of
    // range.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0), ym::Variant(5));
    EXPECT_THROW(list.Delete(2), std::out_of_range);
    EXPECT_THROW(list.Get(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(doListSort, StableByTheCompareFunction)
{
    struct Item
    {
        int key;
        char tag;
    };
    // Keeps the items alive while the sort moves the raw pointers about.
    std::vector<std::unique_ptr<Item>> owned;
    std::vector<Item *> list;
    for (auto [k, t] :
         std::vector<std::pair<int, char>>{{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}}) {
        owned.push_back(std::make_unique<Item>(Item{k, t}));
        list.push_back(owned.back().get());
    }
    // Keys 1b 1e 2d 3a 3c: items with equal keys keep their former order.
    doListSort(list, [](const Item *a, const Item *b) { return a->key - b->key; });
    std::string tags;
    for (const Item *i : list)
        tags += i->tag;
    EXPECT_EQ(tags, "bedac");
}

} // namespace
