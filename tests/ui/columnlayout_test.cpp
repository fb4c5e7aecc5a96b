// The column layout the user chooses: a title dragged onto another place moves the
// grid's column, and a saved layout puts order, visibility and dragged widths back
// on a fresh grid.

#include "platform/ui/adodataset.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/columnlayout.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "testdata.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ym::ui {
namespace {

// A plain struct instead of a gtest fixture, so that one test can build a second, untouched grid
// after the first is gone. The columns are added before the rows are loaded, each with a width of
// 100.
struct LayoutGrid
{
    QWidget form;
    TADODataSet ds;
    TDataSource source;
    TDBGridEh *grid = new TDBGridEh(&form, "DBGridEh1");

    LayoutGrid()
    {
        form.resize(700, 300);
        grid->setGeometry(0, 0, 700, 300);
        source.setDataSet(&ds);
        grid->setDataSource(&source);
        for (const char *field : {"ID", "NAME", "AMOUNT", "DAY"})
            grid->AddColumn(field)->setWidth(100);
        ds.setRecordset(test::makeRecordSet(5));
        form.show();
        QCoreApplication::processEvents();
    }

    QStringList order() const
    {
        QStringList fields;
        // Asks the grid's own columns and not the header, so a move that only changed the header's
        // visual order would be noticed.
        for (int i = 0; i < grid->ColumnCount(); ++i)
            fields << grid->Column(i)->FieldName();
        return fields;
    }
};

void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The pointer travels in four equal steps, as a drag is recognised from moves between press
    // and release; the last step ends exactly at the target.
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

TEST(ColumnLayout, DraggingATitleMovesTheGridsColumn)
{
    LayoutGrid g;
    QHeaderView *header = g.grid->horizontalHeader();
    const int y = header->height() / 2;
    const QPoint first(header->sectionViewportPosition(0) + 50, y);
    // 80 pixels into a column specified as 100 wide is past its middle, so the dragged ID lands
    // behind AMOUNT and not before it.
    const QPoint third(header->sectionViewportPosition(2) + 80, y);
    drag(header->viewport(), first, third);
    EXPECT_EQ(g.order(), (QStringList{"NAME", "AMOUNT", "ID", "DAY"}));
    // The header shows the grid's order again: section i is column i.
    for (int i = 0; i < g.grid->ColumnCount(); ++i)
        EXPECT_EQ(header->logicalIndex(i), i);
}

TEST(ColumnLayout, ASavedLayoutComesBackOnAFreshGrid)
{
    QByteArray saved;
    {
        LayoutGrid g;
        // Moves DAY from the last place to the first, giving DAY, ID, NAME, AMOUNT.
        g.grid->MoveColumn(3, 0);
        g.grid->ColumnByFieldName("NAME")->setVisible(false);
        // 77 is below the 100 each column starts with, so finding it later can only come from the
        // saved layout.
        g.grid->ColumnFitting().setUserWidth(*g.grid->ColumnByFieldName("AMOUNT"), 77);
        saved = SaveColumnLayout(*g.grid);
    }
    LayoutGrid g;
    ASSERT_TRUE(RestoreColumnLayout(*g.grid, saved));
    // The hidden NAME keeps its place in the order, so it would reappear there when shown again.
    EXPECT_EQ(g.order(), (QStringList{"DAY", "ID", "NAME", "AMOUNT"}));
    EXPECT_FALSE(g.grid->ColumnByFieldName("NAME")->Visible());
    EXPECT_EQ(g.grid->ColumnByFieldName("AMOUNT")->Width(), 77);
    EXPECT_TRUE(g.grid->ColumnFitting().isUserWidth(*g.grid->ColumnByFieldName("AMOUNT")));
    // Only a width the user chose comes back as such; ID was not touched and stays open to
    // automatic fitting.
    EXPECT_FALSE(g.grid->ColumnFitting().isUserWidth(*g.grid->ColumnByFieldName("ID")));
}

} // namespace
} // namespace ym::ui
