// The lists' column layouts kept per user: what the user changed in one session's
// grid is written to the settings and comes back in a new grid read through a new
// settings object.

#include "app/columnsettings.h"
#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <QHeaderView>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ym::app::ColumnLayoutKeeper;

// A list frame of the test's own: its class names the list.
class NotesList final : public QWidget
{
    Q_OBJECT
public:
    explicit NotesList(QWidget *parent)
        : QWidget(parent)
    {
        std::vector<ym::ado::FieldDef> fields{{"AMOUNT", ym::ado::FieldType::Decimal, 18, 4},
                                              {"NAME", ym::ado::FieldType::Text},
                                              {"CODE", ym::ado::FieldType::Text}};
        ym::ado::RecordSetBuilder rows(fields);
        rows.appendRow();
        rows.setDecimalUnscaled(0, 999999999999999);
        rows.setText(1, "名称");
        rows.setText(2, "C1");
        source.setDataSet(&data);
        grid = new ym::ui::TDBGridEh(this, QStringLiteral("DBGridEh1"));
        grid->resize(600, 200);
        grid->setDataSource(&source);
        for (const char *field : {"AMOUNT", "NAME", "CODE"})
            grid->AddColumn(QString::fromLatin1(field))->setWidth(60);
        data.setRecordset(rows.finish());
        QCoreApplication::processEvents();
    }

    ym::ui::TADODataSet data;
    ym::ui::TDataSource source;
    ym::ui::TDBGridEh *grid = nullptr;
};

QStringList order(const ym::ui::TDBGridEh &grid)
{
    QStringList fields;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        fields << grid.Column(i)->FieldName();
    return fields;
}

TEST(ColumnSettings, ALayoutWrittenInOneSessionComesBackInTheNext)
{
    QSettings().remove(QStringLiteral("columns"));
    {
        const ColumnLayoutKeeper keeper;
        QWidget window;
        auto *list = new NotesList(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The user drags the amount's divider, moves the code first, hides the name.
        list->grid->horizontalHeader()->resizeSection(0, 90);
        ASSERT_TRUE(list->grid->ColumnFitting().isUserWidth(*list->grid->Column(0)));
        list->grid->MoveColumn(2, 0);
        list->grid->ColumnByFieldName(QStringLiteral("NAME"))->setVisible(false);
        window.close(); // the window's end writes the layout
    }
    EXPECT_FALSE(QSettings().value(QStringLiteral("columns/NotesList.DBGridEh1")).isNull());

    const ColumnLayoutKeeper keeper;
    QWidget window;
    auto *list = new NotesList(&window);
    EXPECT_EQ(order(*list->grid), (QStringList{"AMOUNT", "NAME", "CODE"}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(order(*list->grid), (QStringList{"CODE", "AMOUNT", "NAME"}));
    EXPECT_FALSE(list->grid->ColumnByFieldName(QStringLiteral("NAME"))->Visible());
    ym::ui::TColumnEh *amount = list->grid->ColumnByFieldName(QStringLiteral("AMOUNT"));
    EXPECT_EQ(amount->Width(), 90);
    // The user's width wins over the fitting of the next load.
    list->data.setRecordset(list->data.Recordset());
    QCoreApplication::processEvents();
    EXPECT_EQ(amount->Width(), 90);
    // A column the user left alone is still fitted, not kept at a stale width.
    EXPECT_FALSE(list->grid->ColumnFitting().isUserWidth(*list->grid->Column(0)));
}

TEST(ColumnSettings, UnreadableLayoutsChangeNothing)
{
    QWidget window;
    auto *list = new NotesList(&window);
    for (const char *bad : {"", "{}", "not json", "[1,2]", "[{\"visible\":false}]"}) {
        QSettings().setValue(ColumnLayoutKeeper::keyOf(*list->grid), QByteArray(bad));
        ColumnLayoutKeeper::restore(*list->grid);
        EXPECT_EQ(order(*list->grid), (QStringList{"AMOUNT", "NAME", "CODE"})) << bad;
        for (int i = 0; i < list->grid->ColumnCount(); ++i)
            EXPECT_TRUE(list->grid->Column(i)->Visible()) << bad;
    }
    // A layout that hides every column keeps the last one shown.
    QSettings().setValue(ColumnLayoutKeeper::keyOf(*list->grid),
                         QByteArray("[{\"field\":\"AMOUNT\",\"visible\":false},"
                                    "{\"field\":\"NAME\",\"visible\":false},"
                                    "{\"field\":\"CODE\",\"visible\":false}]"));
    ColumnLayoutKeeper::restore(*list->grid);
    EXPECT_TRUE(list->grid->ColumnByFieldName(QStringLiteral("CODE"))->Visible());
    QSettings().remove(QStringLiteral("columns"));
}

} // namespace

#include "columnsettings_test.moc"
