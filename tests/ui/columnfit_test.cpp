// Column widths fitted to the loaded rows: what the grid paints is read back from a
// recording paint device, so a cut amount shows as its elided text.

#include "platform/ui/adodataset.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "tests/support/painttext.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace ym::ui {
namespace {

// AMOUNT (decimal, 4 places) and NAME (text), with the given amounts (unscaled, at 4
// places) and names.
ado::RecordSetPtr amounts(const std::vector<std::int64_t> &unscaled,
                          const std::vector<std::string> &names = {})
{
    std::vector<ado::FieldDef> fields(3);
    fields[0] = {"AMOUNT", ado::FieldType::Decimal, 18, 4};
    fields[1] = {"NAME", ado::FieldType::Text};
    fields[2] = {"CODE", ado::FieldType::Int16};
    ado::RecordSetBuilder builder(fields);
    for (std::size_t i = 0; i < unscaled.size(); ++i) {
        builder.appendRow();
        // The value is given in ten-thousandths: 10000 is 1.0000.
        builder.setDecimalUnscaled(0, unscaled[i]);
        // There may be fewer names than amounts; NAME is then left unset in the remaining rows.
        if (i < names.size())
            builder.setText(1, names[i]);
        // Codes alternate 0, 1, so from two rows on both pick texts occur.
        builder.setInt(2, int(i % 2));
    }
    return builder.finish();
}

// Shows one grid with three columns in a real window. The form owns the grid through Qt's parent
// link and is declared first, so source and ds are destroyed before the form deletes the grid.
struct ColumnFitTest : ::testing::Test
{
    QWidget form;
    TADODataSet ds;
    TDataSource source;
    TDBGridEh *grid = new TDBGridEh(&form, "DBGridEh1");
    TColumnEh *amount = nullptr, *name = nullptr, *code = nullptr;

    void SetUp() override
    {
        form.resize(900, 300);
        grid->setGeometry(0, 0, 900, 300);
        source.setDataSet(&ds);
        grid->setDataSource(&source);
        amount = grid->AddColumn("AMOUNT");
        amount->setWidth(80); // a column specification's width: the minimum
        amount->setTitleCaption(QStringLiteral("应付本息额"));
        amount->setAlignment(Qt::AlignRight);
        name = grid->AddColumn("NAME");
        name->setWidth(60);
        name->setTitleCaption(QStringLiteral("名称"));
        code = grid->AddColumn("CODE");
        code->setWidth(40);
        code->setTitleCaption(QStringLiteral("类别"));
        // Keys and pick texts pair up by position: code 1 paints the long second text, so a width
        // fitted to the stored number would be far too small.
        code->setKeyList({"0", "1"});
        code->setPickList({"否", "上海证券交易所固定收益平台"});
        form.show();
        // The checks compare painted texts and header positions, so the window has to be on screen
        // before a test begins.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    void load(const ado::RecordSetPtr &rows)
    {
        // As the list frame loads: the rows, then the display formats; the fitting
        // runs once the loading code is done.
        ds.setRecordset(rows);
        ds.FieldByName("AMOUNT")->setDisplayFormat("#,##0.0000");
        // Lets the postponed fitting run. Without it a test would read the widths left by the
        // previous load.
        QCoreApplication::processEvents();
    }

    std::vector<test::PaintedText> painted() { return test::TextRecorder::of(*grid); }

    bool paintedWhole(const QString &text)
    {
        const auto texts = painted();
        // Only an exact match counts. An elided amount is painted as a different, shorter text and
        // so is not found.
        return std::any_of(texts.begin(), texts.end(),
                           [&](const test::PaintedText &t) { return t.text == text; });
    }

    // The x of a column's right divider in the title header's coordinates.
    int dividerX(int column) const
    {
        QHeaderView *header = grid->horizontalHeader();
        // Position plus size is the first pixel of the next column, so one less is the last pixel
        // of this one: a column at 0 with width 80 has its divider at 79.
        return header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    }
};

TEST_F(ColumnFitTest, AmountsUpToTheLargestPaintWhole)
{
    struct Case
    {
        const char *name;
        std::int64_t unscaled;
        const char *shown;
    };
    // The amounts have four implied places: 999999999999999 is 99,999,999,999.9999. The negative
    // one needs room for the sign as well.
    const Case cases[] = {
        {"largest", 999999999999999, "99,999,999,999.9999"},
        {"negative largest", -999999999999999, "-99,999,999,999.9999"},
        {"billions", 9498601234567, "949,860,123.4567"},
        {"small", 12345, "1.2345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The amount under test sits between two short ones, so fitting to the first or the last
        // row alone would cut it.
        load(amounts({10000, c.unscaled, 20000}));
        EXPECT_TRUE(paintedWhole(QString::fromLatin1(c.shown)));
        EXPECT_GE(amount->Width(), 80) << "the column specification's width is the minimum";
    }
}

TEST_F(ColumnFitTest, BeforeTheFitTheAmountWasCut)
{
    // The fixture proves it can see a cut: a column narrowed by hand elides the text.
    load(amounts({999999999999999}));
    // Set after load() has let the fitting run, so the narrow width is the one painted.
    amount->setWidth(60);
    EXPECT_FALSE(paintedWhole(QStringLiteral("99,999,999,999.9999")));
}

TEST_F(ColumnFitTest, TitlesTextsAndPickTextsFitAndLongTextsAreCapped)
{
    const std::string longText(200, 'W');
    load(amounts({1, 2}, {"长长的中文名称也要完整显示", longText}));
    // This name shares the column with the overlong one and must still be whole: the cap applies
    // to the column and not to each text.
    EXPECT_TRUE(paintedWhole(QStringLiteral("长长的中文名称也要完整显示")));
    EXPECT_TRUE(paintedWhole(QStringLiteral("上海证券交易所固定收益平台")));
    EXPECT_TRUE(paintedWhole(QStringLiteral("应付本息额")));
    // The cap is measured in widths of the digit 0, so it follows the grid's font and no fixed
    // pixel count can be expected.
    const int cap =
        grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ColumnFitter::MaxFitChars;
    // The 20 pixels leave room for what the column adds around its text. The lower limit on the
    // next line proves that the long text did widen the column.
    EXPECT_LE(name->Width(), cap + 20);
    EXPECT_GT(name->Width(), cap / 2);
}

TEST_F(ColumnFitTest, ColumnsFollowEachLoadButNeverShrinkBelowTheirSpecification)
{
    load(amounts({999999999999999}));
    const int wide = amount->Width();
    // A single 1.0000 needs less room than the large amount, so the column shrinks again, but not
    // below the 80 set in SetUp.
    load(amounts({10000}));
    EXPECT_LT(amount->Width(), wide);
    EXPECT_GE(amount->Width(), 80);
    // With no rows at all the specified width still holds as the minimum.
    load(amounts({}));
    EXPECT_GE(amount->Width(), 80);
}

TEST_F(ColumnFitTest, DraggedWidthWinsUntilTheDividerIsDoubleClicked)
{
    // Narrower cuts the amount, wider wastes room: either way the double click fits it.
    for (const int by : {-40, 60}) {
        SCOPED_TRACE(by);
        load(amounts({999999999999999}));
        const int fitted = amount->Width();
        QWidget *headerViewport = grid->horizontalHeader()->viewport();
        const int y = grid->horizontalHeader()->height() / 2;

        // Taken before the drag starts, because the divider moves along with the column's width.
        const int x = dividerX(0);
        QTest::mousePress(headerViewport, Qt::LeftButton, {}, QPoint(x, y));
        // The move event is built by hand so that it states the held left button: button() is
        // NoButton for a move, while buttons() carries LeftButton.
        QMouseEvent move(QEvent::MouseMove, QPointF(x + by, y),
                         headerViewport->mapToGlobal(QPointF(x + by, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(headerViewport, &move);
        QTest::mouseRelease(headerViewport, Qt::LeftButton, {}, QPoint(x + by, y));
        const int dragged = amount->Width();
        // An assertion that stops the test, since the reload and double-click checks mean nothing
        // if the drag did not take effect.
        ASSERT_EQ(dragged, fitted + by);
        EXPECT_TRUE(grid->ColumnFitting().isUserWidth(*amount));

        load(amounts({999999999999999, 5}));
        EXPECT_EQ(amount->Width(), dragged) << "a reload keeps the user's width";

        // The divider now lies at another x, so its position is asked for again. The largest
        // amount is unchanged by the reload, and the fit therefore returns to the first width.
        QTest::mouseDClick(headerViewport, Qt::LeftButton, {}, QPoint(dividerX(0), y));
        EXPECT_EQ(amount->Width(), fitted);
        EXPECT_FALSE(grid->ColumnFitting().isUserWidth(*amount));
        EXPECT_TRUE(paintedWhole(QStringLiteral("99,999,999,999.9999")));
    }
}

} // namespace
} // namespace ym::ui
