/*
 * Turns the arguments of the stats command into one statistics file, a workbook or a PDF.
 * runStatsCommand creates the application object and hands the arguments to parse, which stops at
 * the first problem it finds; only a complete StatsOptions reaches run. There the report host is
 * opened first, then a StatsWindow that is never shown takes the query and the measure, is
 * reloaded, and writes the file. A rejected argument returns ReportUsageError with the usage text,
 * while a failure inside run returns 1 with its reason alone.
 */
#include "app/commands/statscommand.h"

#include "app/commands/commandoptions.h"
#include "app/commands/reportscope.h"
#include "app/hostmainwindow.h"
#include "app/reportcommands.h"
#include "app/stats/statswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>

#include <iostream>
#include <memory>
#include <optional>

namespace ym::app {

namespace {

const char *const kUsage =
    "用法：dovarn-host stats [--database 文件 | --pg 连接参数] [--user 用户]\n"
    "                        --market 市场代码 --from 日期 --to 日期 --by month|quarter|year\n"
    "                        [--split market|kind|issuer] [--chart 指标] [--all]\n"
    "                        文件.xlsx | --pdf 文件.pdf\n"
    "  --market  交易市场的代码（0 为全部市场）\n"
    "  --from, --to  违约日期范围（yyyy-MM-dd，含两端）\n"
    "  --by      统计周期：month 月、quarter 季度、year 年\n"
    "  --split   分组：market 按市场、kind 按违约类型、issuer 按发行人\n"
    "  --chart   图表与分组列的指标，如 公告数、应付本金额（默认 公告数）\n"
    "  --all     是否违约为“否”的公告也计入（默认只计“是”）\n";

// The checked arguments. The market and the dates are held twice, in `scope` for opening the host
// and in `query` for the window; parse fills both from the same ReportScope, so they agree.
struct StatsOptions
{
    ReportScope scope;
    stats::StatsQuery query;
    stats::Measure measure = stats::Measure::Announcements;
    QString file;
    // Chooses how `file` is written: true prints a PDF, false exports a workbook.
    bool pdf = false;
};

std::optional<StatsOptions> parse(const QStringList &arguments, QString *error)
{
    StatsOptions options;
    ReportScopeOptions scope;
    QString by, split, chart, pdf;
    bool all = false;
    QStringList positional;
    if (!scanCommandOptions(arguments,
                            {{{"--database", &scope.database},
                              {"--pg", &scope.pg},
                              {"--user", &scope.user},
                              {"--market", &scope.market},
                              {"--from", &scope.from},
                              {"--to", &scope.to},
                              {"--by", &by},
                              {"--split", &split},
                              {"--chart", &chart},
                              {"--pdf", &pdf}},
                             {{"--all", &all}}},
                            &positional, error))
        return std::nullopt;
    std::optional<ReportScope> taken = takeReportScope(scope, error);
    if (!taken)
        return std::nullopt;
    options.scope = *taken;
    options.query.market = taken->market;
    options.query.from = taken->from;
    options.query.to = taken->to;
    if (by == u"month")
        options.query.by = stats::Period::Month;
    else if (by == u"quarter")
        options.query.by = stats::Period::Quarter;
    else if (by == u"year")
        options.query.by = stats::Period::Year;
    else {
        *error = QStringLiteral("--by 的值应为 month、quarter 或 year");
        return std::nullopt;
    }
    // Unlike --by, --split may be left out: an empty value means no grouping, and only a word
    // outside the three is an error.
    if (split.isEmpty())
        options.query.split = stats::Split::None;
    else if (split == u"market")
        options.query.split = stats::Split::Market;
    else if (split == u"kind")
        options.query.split = stats::Split::Kind;
    else if (split == u"issuer")
        options.query.split = stats::Split::Issuer;
    else {
        *error = QStringLiteral("--split 的值应为 market、kind 或 issuer");
        return std::nullopt;
    }
    if (!chart.isEmpty()) {
        // The caption's position doubles as the enum value, so this relies on the measures running
        // from 0 to kMeasureCount - 1 without gaps. -1 marks that no caption matched.
        int found = -1;
        for (int m = 0; m < stats::kMeasureCount; ++m)
            if (stats::measureCaption(static_cast<stats::Measure>(m)) == chart)
                found = m;
        if (found < 0) {
            *error = QStringLiteral("--chart 的值“%1”不是统计指标").arg(chart);
            return std::nullopt;
        }
        options.measure = static_cast<stats::Measure>(found);
    }
    // No value and 0 are different here: with --all the filter is absent, without it the filter is
    // present and holds 0. Test it with has_value(), not by comparing with 0.
    options.query.sfwy = all ? std::nullopt : std::optional<int>(0);

    options.pdf = !pdf.isEmpty();
    // The two sides are equal exactly when both kinds of target were given or neither was. With
    // --pdf a.pdf and b.xlsx it is true == true, with no file at all false == false, and both are
    // refused; b.xlsx alone gives false == true and passes. The size check then catches two
    // workbooks.
    if (options.pdf == !positional.isEmpty() || positional.size() > 1) {
        *error = QStringLiteral("应给出一个要写入的文件：文件.xlsx 或 --pdf 文件.pdf");
        return std::nullopt;
    }
    options.file = options.pdf ? pdf : positional.first();
    const QString suffix = options.pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    // Only the part after the last dot counts, in either case: "a.b.XLSX" passes as a workbook,
    // and a name without a dot is refused.
    if (QFileInfo(options.file).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("%1 应以 .%2 结尾").arg(options.file, suffix);
        return std::nullopt;
    }
    return options;
}

// Returns the exit status, so that run can report a failure and leave in one statement.
int fail(const QString &text)
{
    std::cerr << "dovarn-host stats: " << text.toStdString() << "\n";
    return 1;
}

int run(const StatsOptions &options)
{
    QString error;
    // Declared before the window, so it is destroyed after it.
    const std::unique_ptr<ReportHost> host = ReportHost::open(options.scope, &error);
    if (!host)
        return fail(error);

    stats::StatsWindow window;
    window.setQuery(options.query);
    window.setMeasure(options.measure);
    // The market is read back from the window's own box: when the key is not what the box now has
    // selected, the command stops here rather than report on another market.
    if (window.marketBox()->currentData().toString() != options.query.market)
        return fail(
            QStringLiteral("--market %1 不是字典“交易市场”中的市场").arg(options.query.market));
    if (!window.reload(&error))
        return fail(error);
    const QString path = QFileInfo(options.file).absoluteFilePath();
    if (options.pdf) {
        // The page count doubles as the result: zero or less means that nothing usable was
        // written.
        const int pages = window.printToPdf(path);
        if (pages <= 0)
            return fail(QStringLiteral("无法写入文件“%1”").arg(path));
        std::cout << "已打印 " << pages << " 页到：" << path.toStdString() << "\n";
        return 0;
    }
    // Here an empty text means success; otherwise it is the reason to print.
    const QString failed = window.exportTo(path);
    if (!failed.isEmpty())
        return fail(failed);
    std::cout << "已导出到：" << path.toStdString() << "\n";
    return 0;
}

} // namespace

int runStatsCommand(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(HostSettingsOrganization());
    QApplication::setApplicationName(HostSettingsApplication());
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program's name and the word "stats". The minimum keeps the range valid when fewer
    // than two arguments are present.
    arguments.erase(arguments.begin(),
                    arguments.begin() + std::min<qsizetype>(2, arguments.size()));
    QString error;
    const std::optional<StatsOptions> options = parse(arguments, &error);
    if (!options) {
        std::cerr << "dovarn-host stats: " << error.toStdString() << "\n" << kUsage;
        return ReportUsageError;
    }
    return run(*options);
}

} // namespace ym::app
