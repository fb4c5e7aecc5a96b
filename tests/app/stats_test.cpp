// The statistics window on the real server over the hand-computed register of
// tests/support/statsfixture.h: the table (every period, the total), the chart, the
// filters followed at once, the workbook with its live chart read back from the
// package, the report's PDF text, and the stats command as a script runs it.

#include "app/stats/statswindow.h"
#include "host/lib/datetimepicker.h"
#include "platform/ui/adodataset.h" // before the grid
#include "platform/ui/column.h"
#include "platform/ui/dbgrideh.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/readback.h"
#include "tests/support/runprogram.h"
#include "tests/support/statsfixture.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ym::app::stats {
namespace {

using test::Ran;

// Sets no environment variables for the child, so the host sees the same login name and settings
// folder as the test itself.
Ran run(const QString &program, const QStringList &arguments)
{
    return test::runProgram(program, arguments);
}

// The status check is an EXPECT because ASSERT cannot be used in a function that returns a value.
// After a failed run, output that is not JSON parses to an empty object, so the callers' size
// assertions on "rows" or "charts" stop the test before anything is indexed.
QJsonObject readJson(const QString &script, const QString &file)
{
    const testsupport::ReadBack read =
        testsupport::RunReader(QStringLiteral(YM_SYSTEM_PYTHON), {script, file});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    return QJsonDocument::fromJson(read.out).object();
}

// The fixed range makes the row counts predictable: 12 periods by month, 4 by quarter, each
// followed by one total row. Fields not set here keep the defaults of StatsQuery.
StatsQuery year2024(Period by, Split split = Split::None)
{
    StatsQuery q;
    q.from = QDate(2024, 1, 1);
    q.to = QDate(2024, 12, 31);
    q.by = by;
    q.split = split;
    return q;
}

class StatsWindowTest : public testing::Test
{
protected:
    // The grid's cell as it shows it.
    QString cell(int row, const QString &caption)
    {
        ui::TDBGridEh &grid = *window.grid();
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.Column(c)->TitleCaption() == caption) {
                const QModelIndex index = grid.model()->index(row, c);
                return grid.model()->data(index, Qt::DisplayRole).toString();
            }
        // ADD_FAILURE does not end the test. The empty string returned next makes the caller's
        // comparison fail as well.
        ADD_FAILURE() << "no column " << caption.toStdString();
        return {};
    }

    // Returns an empty list unless the chart holds exactly one series, so a caller's size check
    // also covers a chart that was not drawn. The sets belong to the series; fetch them again
    // after each redraw rather than keeping the pointers.
    QList<QBarSet *> barSets()
    {
        const auto series = window.chartView()->chart()->series();
        if (series.size() != 1)
            return {};
        // The cast is unchecked and relies on the window charting with a QStackedBarSeries.
        // Another series type needs a change here.
        return static_cast<QStackedBarSeries *>(series.first())->barSets();
    }

    QTemporaryDir dir;
    test::MsgBoxRecorder boxes;
    // Members are built in this order and destroyed in reverse, so the recorder and the server
    // exist before the window and outlive it. Keep the window last.
    test::ServerFixture server{test::statisticsFixture(), QStringLiteral("admin")};
    StatsWindow window;
};

TEST_F(StatsWindowTest, TheTableHoldsEveryPeriodAndTheTotal)
{
    window.setQuery(year2024(Period::Month));
    ASSERT_TRUE(window.reload());
    // Rows count from 0: January is row 0, February row 1, December row 11 and the total row 12.
    ASSERT_EQ(window.grid()->DataSet()->RecordCount(), 13); // twelve months and the total
    EXPECT_EQ(cell(0, QStringLiteral("统计期间")), QStringLiteral("2024-01"));
    EXPECT_EQ(cell(1, QStringLiteral("公告数")), QStringLiteral("2"));
    EXPECT_EQ(cell(1, QStringLiteral("应付本金额")), QStringLiteral("1,500.0000"));
    EXPECT_EQ(cell(1, QStringLiteral("撤销数")), QStringLiteral("1"));
    // February has one withdrawn announcement of two: 1 / 2 = 50.00 percent.
    EXPECT_EQ(cell(1, QStringLiteral("撤销占比（%）")), QStringLiteral("50.00"));
    // A month without announcements shows zeros.
    EXPECT_EQ(cell(2, QStringLiteral("统计期间")), QStringLiteral("2024-03"));
    EXPECT_EQ(cell(2, QStringLiteral("公告数")), QStringLiteral("0"));
    EXPECT_EQ(cell(2, QStringLiteral("涉及金额")), QStringLiteral("0.0000"));
    // The total counts bond A once although it defaulted twice.
    EXPECT_EQ(cell(12, QStringLiteral("统计期间")), QStringLiteral("合计"));
    // February and July have two announcements each, as the bars below show, and one more falls in
    // another month: 2 + 2 + 1 = 5.
    EXPECT_EQ(cell(12, QStringLiteral("公告数")), QStringLiteral("5"));
    EXPECT_EQ(cell(12, QStringLiteral("债券数")), QStringLiteral("3"));
    EXPECT_EQ(cell(12, QStringLiteral("涉及金额")), QStringLiteral("1,710.6234"));
    EXPECT_EQ(cell(12, QStringLiteral("额外补偿金额")), QStringLiteral("1.2501"));

    const QList<QBarSet *> sets = barSets();
    // Without a split there is a single bar set. It holds 12 values, not 13, because the total row
    // is not charted; index 1 is February and index 6 is July.
    ASSERT_EQ(sets.size(), 1);
    ASSERT_EQ(sets[0]->count(), 12);
    EXPECT_EQ(sets[0]->at(1), 2.0);
    EXPECT_EQ(sets[0]->at(6), 2.0);
    EXPECT_EQ(sets[0]->at(2), 0.0);
}

// The range covers two whole years outside the fixture's data, which gives rows for 2020, 2021 and
// the total. The total's share has zero announcements to divide by and must still read 0.00.
TEST_F(StatsWindowTest, AFilterThatSelectsNothingShowsZeros)
{
    StatsQuery q = year2024(Period::Year);
    q.from = QDate(2020, 1, 1);
    q.to = QDate(2021, 12, 31);
    window.setQuery(q);
    ASSERT_TRUE(window.reload());
    ASSERT_EQ(window.grid()->DataSet()->RecordCount(), 3);
    EXPECT_EQ(cell(0, QStringLiteral("统计期间")), QStringLiteral("2020"));
    EXPECT_EQ(cell(2, QStringLiteral("公告数")), QStringLiteral("0"));
    EXPECT_EQ(cell(2, QStringLiteral("撤销占比（%）")), QStringLiteral("0.00"));
}

TEST_F(StatsWindowTest, TheTableAndChartFollowTheFiltersAtOnce)
{
    window.setQuery(year2024(Period::Quarter));
    window.show();
    // The window has to be on screen before the keyboard steps below, which give focus to its
    // boxes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.reload());
    ASSERT_EQ(barSets().size(), 1);

    // The grouping chosen with the keyboard: one column and one bar set per kind.
    server.clearCalls();
    window.splitBox()->setFocus();
    QTest::keyClick(window.splitBox(), Qt::Key_Down);
    QTest::keyClick(window.splitBox(), Qt::Key_Down); // 按违约类型
    // The reload follows the key presses with a delay, so this waits in the event loop until the
    // four sets appear. Both keys are sent before that wait, which lets the two choices end in one
    // request.
    QTRY_COMPARE(barSets().size(), 4);
    EXPECT_EQ(server.callsOf("ymDovarn_Stats").size(), 1u); // two choices, one request
    QStringList names;
    for (const QBarSet *set : barSets())
        names << set->label();
    EXPECT_EQ(names, (QStringList{"利息违约", "本金违约", "本金和利息违约", "其他违约"}));
    // With a split, a column's caption is the measure, a full-width colon and the kind. Row 4 in
    // the next check is the total, after four quarters.
    EXPECT_EQ(cell(0, QStringLiteral("公告数：本金和利息违约")), QStringLiteral("1"));
    EXPECT_EQ(cell(4, QStringLiteral("公告数：其他违约")), QStringLiteral("2"));

    // Another charted measure redraws without asking the server again.
    server.clearCalls();
    window.setMeasure(Measure::PrincipalPayable);
    // Checked without waiting: setMeasure has redrawn the chart and renamed the split columns by
    // the time it returns.
    EXPECT_EQ(window.chartView()->chart()->title(), QStringLiteral("违约统计：应付本金额"));
    EXPECT_EQ(cell(0, QStringLiteral("应付本金额：本金违约")), QStringLiteral("1,000.0000"));
    EXPECT_TRUE(server.callsOf("ymDovarn_Stats").empty());

    // A date typed into the box: the figures of the new range once it is complete.
    auto *from = window.fromBox()->findChild<QDateTimeEdit *>();
    ASSERT_TRUE(from);
    from->setFocus();
    // Only the month section is selected, so typing 07 turns 2024-01-01 into 2024-07-01. The rows
    // then drop from five to three, again after a delay.
    from->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(from, QStringLiteral("07"));
    QTRY_COMPARE(window.grid()->DataSet()->RecordCount(), 3); // Q3, Q4, the total
    EXPECT_EQ(cell(0, QStringLiteral("统计期间")), QStringLiteral("2024Q3"));
}

TEST_F(StatsWindowTest, TheWorkbookHoldsTheTableAndALiveChartOfIt)
{
    window.setQuery(year2024(Period::Quarter, Split::Kind));
    ASSERT_TRUE(window.reload());
    const QString xlsx = dir.filePath(QStringLiteral("统计.xlsx"));
    // exportTo returns the error text; an empty string means success.
    ASSERT_EQ(window.exportTo(xlsx), QString());

    const QJsonArray rows =
        readJson(QStringLiteral(YM_XLSX_READER), xlsx)[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 3 + 4 + 1); // title, head, titles, four quarters, the total
    // Indexes are those of the reader's JSON, from 0: row 3 is the first quarter, row 6 the last
    // and row 7 the total.
    auto value = [&](int row, int column) { return rows[row].toArray()[column].toObject(); };
    EXPECT_EQ(value(0, 0)[QStringLiteral("v")].toString(), QStringLiteral("债券违约统计"));
    EXPECT_TRUE(value(1, 0)[QStringLiteral("v")].toString().contains(QStringLiteral("2024-01-01")));
    EXPECT_EQ(value(2, 0)[QStringLiteral("v")].toString(), QStringLiteral("统计期间"));
    EXPECT_EQ(value(3, 0)[QStringLiteral("v")].toString(), QStringLiteral("2024Q1"));
    // Numbers as numbers, in the table's formats.
    EXPECT_EQ(value(3, 1)[QStringLiteral("v")].toDouble(), 3.0);
    // The same total as in the monthly table: neither grouping by quarter nor splitting by kind
    // changes it.
    EXPECT_EQ(value(7, 5)[QStringLiteral("v")].toDouble(), 1710.6234);
    EXPECT_EQ(value(7, 5)[QStringLiteral("f")].toString(), QStringLiteral("#,##0.0000"));

    const QJsonArray charts =
        readJson(QStringLiteral(YM_CHART_READER), xlsx)[QStringLiteral("charts")].toArray();
    ASSERT_EQ(charts.size(), 1);
    const QJsonObject chart = charts[0].toObject();
    EXPECT_EQ(chart[QStringLiteral("grouping")].toString(), QStringLiteral("stacked"));
    const QJsonArray series = chart[QStringLiteral("series")].toArray();
    ASSERT_EQ(series.size(), 4); // one per kind, over the four quarters (not the total)
    const QJsonObject first = series[0].toObject();
    // Sheet rows count from 1, so the reader's rows 3 to 6 are $4 to $7 here, and the total in row
    // 8 stays out. The series refers to cells instead of holding copied values, which is what
    // keeps the chart live.
    EXPECT_EQ(first[QStringLiteral("categories")].toString(),
              QStringLiteral("'债券违约统计'!$A$4:$A$7"));
    EXPECT_EQ(first[QStringLiteral("values")].toString(),
              QStringLiteral("'债券违约统计'!$L$4:$L$7"));
    EXPECT_EQ(first[QStringLiteral("name")].toString(), QStringLiteral("'债券违约统计'!$L$3"));
}

TEST_F(StatsWindowTest, TheReportPrintsTheChartAboveASearchableTable)
{
    window.setQuery(year2024(Period::Month));
    ASSERT_TRUE(window.reload());
    const QString pdf = dir.filePath(QStringLiteral("统计.pdf"));
    ASSERT_GT(window.printToPdf(pdf), 0);
    // The -layout option keeps the text in its place on the page, which the order check at the end
    // needs; the last "-" sends the text to standard output.
    const testsupport::ReadBack text = testsupport::RunReader(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The ideographs as themselves (the report's font maps no radical onto them).
    const QString page = QString::fromUtf8(text.out);
    for (const QString &expected :
         {QStringLiteral("债券违约统计"), QStringLiteral("违约日期：2024-01-01 至 2024-12-31"),
          QStringLiteral("违约统计：公告数"), QStringLiteral("统计期间"), QStringLiteral("合计"),
          QStringLiteral("1,710.6234"), QStringLiteral("打印时间")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
    // The chart comes before the table's titles on the page.
    const qsizetype chart = page.indexOf(QStringLiteral("违约统计：公告数"));
    // indexOf gives -1 for a missing text, which would pass the comparison below as "before"; this
    // assertion rules that out.
    ASSERT_GE(chart, 0);
    EXPECT_LT(chart, page.indexOf(QStringLiteral("债券数")));
}

// Uses no window fixture: the host runs as a separate process on its own database file, which the
// test never creates itself.
TEST(StatsCommandTest, WritesTheWorkbookAndThePdfAndRefusesBadArguments)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("db.sqlite"));
    const QStringList common{
        QStringLiteral("stats"),      QStringLiteral("--database"), database,
        QStringLiteral("--market"),   QStringLiteral("0"),          QStringLiteral("--from"),
        QStringLiteral("2000-01-01"), QStringLiteral("--to"),       QStringLiteral("2099-12-31")};
    const QString xlsx = dir.filePath(QStringLiteral("s.xlsx"));
    Ran r = run(QStringLiteral(YM_HOST_EXE),
                common + QStringList{"--by", "year", "--split", "market", xlsx});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(xlsx));
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    r = run(QStringLiteral(YM_HOST_EXE),
            common + QStringList{"--by", "quarter", "--chart", "应付本金额", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(pdf));

    // In order: an unknown period, an unknown split, an unknown measure, a wrong file extension
    // and no output file at all.
    const std::vector<std::pair<QStringList, int>> refused{
        {{"--by", "week", xlsx}, 2},
        {{"--by", "year", "--split", "bond", xlsx}, 2},
        {{"--by", "year", "--chart", "利润", xlsx}, 2},
        {{"--by", "year", dir.filePath(QStringLiteral("s.csv"))}, 2},
        {{"--by", "year"}, 2},
    };
    // Status 2 with the usage text marks a command line that is wrong in itself. Status 1, further
    // down, marks a well-formed request that the data cannot satisfy.
    for (const auto &[arguments, status] : refused) {
        r = run(QStringLiteral(YM_HOST_EXE), common + arguments);
        EXPECT_EQ(r.exitCode, status) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("用法"))) << r.err.toStdString();
    }
    // A market the dictionary does not have: the file is not written.
    QStringList unknown = common;
    // Index 4 is the value after --market in the common arguments; adding or moving an argument
    // before it shifts this index.
    unknown[4] = QStringLiteral("9");
    const QString none = dir.filePath(QStringLiteral("none.xlsx"));
    r = run(QStringLiteral(YM_HOST_EXE), unknown + QStringList{"--by", "year", none});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("交易市场"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(none));
}

} // namespace
} // namespace ym::app::stats
