// Title clicks on a column of Chinese names: pinyin order both ways, and rows with
// equal names in the order the sort before gave them.

#include "framefixture.h"

#include "tests/collation/pinyinnames.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace {

using ym::test::FrameFixture;
using ym::test::ListRow;

class PinyinSortTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        // The base builds the frame, so it must run first.
        FrameFixture::SetUp();
        frame->setSortEnabled(true);
    }

    // Answers -1 for a field without a column; callers use the result unchecked, so they name only
    // fields that the fixture's records hold.
    int columnOf(const char *field) const
    {
        for (int c = 0; c < grid()->ColumnCount(); ++c)
            if (grid()->Column(c)->FieldName() == QLatin1String(field))
                return c;
        return -1;
    }

    void clickTitle(const char *field)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const int col = columnOf(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        QApplication::processEvents();
    }

    // What the grid shows in a column, top to bottom.
    QStringList shown(const char *field) const
    {
        QStringList out;
        const QAbstractItemModel *model = grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->data(model->index(r, columnOf(field))).toString();
        return out;
    }

    void load(const std::vector<ListRow> &list)
    {
        // The fixture's refresh handler builds its record set from rows, so they must be replaced
        // before the reload.
        rows = list;
        frame->RefreshData();
        QApplication::processEvents();
    }
};

TEST_F(PinyinSortTest, ANameTitleSortsInPinyinOrderBothWays)
{
    std::vector<ListRow> list;
    // kStoredOrder holds indexes into the sorted names, so each ID is its name's place in the
    // expected result.
    for (const int i : ym::testing::kStoredOrder)
        list.push_back({i, ym::testing::kNamesInPinyinOrder[std::size_t(i)], 0, 0});
    load(list);
    QStringList expected;
    for (const char *name : ym::testing::kNamesInPinyinOrder)
        expected << QString::fromUtf8(name);

    clickTitle("NAME");
    EXPECT_EQ(shown("NAME"), expected);
    EXPECT_EQ(grid()->Column(columnOf("NAME"))->SortMarker(), ym::ui::TSortMarker::Ascending);
    clickTitle("NAME");
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(shown("NAME"), expected);
    EXPECT_EQ(grid()->Column(columnOf("NAME"))->SortMarker(), ym::ui::TSortMarker::Descending);
}

TEST_F(PinyinSortTest, EqualNamesKeepTheOrderOfTheSortBefore)
{
    load({{1, "中国", 0, 2},
          {2, "北京", 0, 1},
          {3, "中国", 0, 3},
          {4, "Beta", 0, 1},
          {5, "北京", 0, 3},
          {6, "beta", 0, 2}});
    clickTitle("CODE"); // 2 4 | 1 6 | 3 5
    clickTitle("CODE"); // descending: 3 5 | 1 6 | 2 4
    clickTitle("NAME"); // descending too: the direction the marker showed
    // Stable sorting is what fixes the IDs: the CODE sort left 3 5 1 6 2 4, so of the two 中国 rows
    // 3 stays before 1, of the 北京 rows 5 before 2, and of beta and Beta, equal without regard to
    // case, 6 before 4.
    EXPECT_EQ(shown("NAME"), (QStringList{"中国", "中国", "北京", "北京", "beta", "Beta"}));
    EXPECT_EQ(shown("ID"), (QStringList{"3", "1", "5", "2", "6", "4"}));
    clickTitle("NAME");
    // Turning the direction swaps the groups but not the rows inside them; reversing the whole
    // list would give 4 6 2 5 1 3.
    EXPECT_EQ(shown("ID"), (QStringList{"6", "4", "5", "2", "3", "1"}));
}

} // namespace
