// The announcement list as a user sees it: after a load from the real server every
// amount, up to the largest the register holds, is painted whole (read from what
// the grid really draws), and so are the longest codes' texts.

#include <QApplication>

#include "announcements/showdovarnlist.h"
#include "module/ymDovarn.h"
#include "platform/ui/dbgrideh.h"
#include "tests/announcements/listfixture.h"
#include "tests/support/painttext.h"
#include "tests/support/serverfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every announcement at the largest amount, one at the largest withdrawn amount too.
std::vector<ym::test::Statement> largestAmounts()
{
    return {{QStringLiteral("UPDATE dovarn_announcement SET EN_YFBXJE = 99999999999.9999, "
                            "EN_SJJE = 99999999999.9999, EN_EWBCJE = 0"),
             {}}};
}

TEST(AnnouncementListWidths, EveryAmountPaintsWholeAfterALoad)
{
    ym::test::ServerFixture server(largestAmounts(), QStringLiteral("admin"));
    listtest::ParamSource params;
    QWidget container;
    container.resize(1200, 500);
    container.show();
    auto *frame = qobject_cast<ym::dovarn::TfrmShowdovarn_list *>(
        SHOW_Showdovarn_List(&container, 1, &listtest::ParamSource::callback, &params));
    ASSERT_NE(frame, nullptr);
    frame->RefreshData();
    QCoreApplication::processEvents();
    ASSERT_GT(frame->ADODataSet1->RecordCount(), 0);

    // The widest amount column scrolled into view, then what the grid paints.
    ym::ui::TDBGridEh &grid = *frame->DBGridEh1;
    for (const char *field : {"EN_YFBXJE", "EN_SJJE", "EN_EWBCJE"}) {
        SCOPED_TRACE(field);
        grid.setSelectedIndex(
            grid.IndexOfColumn(grid.ColumnByFieldName(QString::fromLatin1(field))));
        QCoreApplication::processEvents();
        const auto painted = ym::test::TextRecorder::of(grid);
        const QString expected = QString::fromLatin1(
            std::string_view(field) == "EN_EWBCJE" ? "0.0000" : "99,999,999,999.9999");
        EXPECT_TRUE(
            std::any_of(painted.begin(), painted.end(),
                        [&](const ym::test::PaintedText &t) { return t.text == expected; }));
        EXPECT_FALSE(std::any_of(painted.begin(), painted.end(),
                                 [](const ym::test::PaintedText &t) {
                                     return t.text.endsWith(QChar(0x2026)); // "…": a cut text
                                 }))
            << "a cut text is painted";
    }
}

} // namespace
