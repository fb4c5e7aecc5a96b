/*
 * Exercises the ordered set of record keys that holds a list's selection: insertion order, lookup
 * by position and by key, deletion and bulk filtering. Keys are Variants, either plain or an array
 * for a compound key, so equality and hash have to agree or a stored key could not be found again.
 */
#include "listframe/selectedids.h"

#include <gtest/gtest.h>

namespace {

using ym::Variant;
using ym::VariantArray;
using ym::listframe::TSelectedIDs;
using ym::listframe::VariantHash;

Variant compound(const char *isin, int market)
{
    return Variant(VariantArray{Variant(isin), Variant(market)});
}

TEST(SelectedIDsTest, KeepsOrderAndHoldsEachKeyOnce)
{
    TSelectedIDs ids;
    EXPECT_TRUE(ids.Add(Variant(3)));
    EXPECT_TRUE(ids.Add(Variant(1)));
    EXPECT_FALSE(ids.Add(Variant(3)));
    EXPECT_TRUE(ids.Add(Variant(2)));
    ASSERT_EQ(ids.Count(), 3);
    EXPECT_EQ(ids.Get(0), Variant(3));
    EXPECT_EQ(ids.Get(1), Variant(1));
    EXPECT_EQ(ids.Get(2), Variant(2));
    EXPECT_EQ(ids.IndexOf(Variant(2)), 2);
    EXPECT_EQ(ids.IndexOf(Variant(7)), -1);

    // Later keys move down: 1 goes from index 1 to 0, and 3, added again, lands behind 2 at index
    // 2.
    ids.Delete(0);
    EXPECT_FALSE(ids.Contains(Variant(3)));
    EXPECT_EQ(ids.IndexOf(Variant(1)), 0);
    EXPECT_TRUE(ids.Add(Variant(3))); // deleted keys can come back, at the end
    EXPECT_EQ(ids.IndexOf(Variant(3)), 2);
    EXPECT_THROW(ids.Delete(3), std::out_of_range);
}

TEST(SelectedIDsTest, CompoundKeysCompareElementByElement)
{
    TSelectedIDs ids;
    ids.Add(compound("CN0001", 1));
    ids.Add(compound("CN0001", 2));
    EXPECT_TRUE(ids.Contains(compound("CN0001", 2)));
    EXPECT_FALSE(ids.Contains(compound("CN0001", 3)));
    // The first element alone is not the compound key.
    EXPECT_FALSE(ids.Contains(Variant("CN0001")));
    EXPECT_TRUE(ids.Remove(compound("CN0001", 1)));
    EXPECT_EQ(ids.Count(), 1);
    EXPECT_EQ(ids.IndexOf(compound("CN0001", 2)), 0);
}

TEST(SelectedIDsTest, NumbersOfAnyKindFindEachOther)
{
    TSelectedIDs ids;
    ids.Add(Variant(ym::Decimal{50000, 4})); // 5.0000
    EXPECT_TRUE(ids.Contains(Variant(5)));
    EXPECT_TRUE(ids.Contains(Variant(5.0)));
    EXPECT_FALSE(ids.Contains(Variant(6)));
    // Equal numbers need equal hashes, or a hashed lookup for 5 would miss the stored 5.0000.
    EXPECT_EQ(VariantHash{}(Variant(5)), VariantHash{}(Variant(ym::Decimal{50000, 4})));
}

TEST(SelectedIDsTest, NullIsAKeyLikeAnyOther)
{
    TSelectedIDs ids;
    ids.Add(compound("A", 1));
    ids.Add(Variant(VariantArray{Variant(), Variant(1)}));
    EXPECT_TRUE(ids.Contains(Variant(VariantArray{Variant(), Variant(1)})));
    // A null matches only in the same place: a bare null is not the array that begins with one.
    EXPECT_FALSE(ids.Contains(Variant()));
}

TEST(SelectedIDsTest, RetainIfKeepsOrderAndIndex)
{
    TSelectedIDs ids;
    for (int i = 0; i < 10; ++i)
        ids.Add(Variant(i));
    // Keeps 0, 3, 6 and 9, so 3 moves to index 1 and lookups have to follow the shortened list.
    ids.RetainIf([](const Variant &key) { return key.integer() % 3 == 0; });
    ASSERT_EQ(ids.Count(), 4);
    EXPECT_EQ(ids.Get(1), Variant(3));
    EXPECT_FALSE(ids.Contains(Variant(4)));
    EXPECT_TRUE(ids.Contains(Variant(9)));
    ids.Clear();
    EXPECT_TRUE(ids.IsEmpty());
    EXPECT_FALSE(ids.Contains(Variant(0)));
}

} // namespace
