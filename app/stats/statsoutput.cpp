#include "app/stats/statsoutput.h"

#include "app/stats/statschart.h"
#include "host/report/exportexcel.h"
#include "host/report/gridcells.h"
#include "host/report/printaction.h"
#include "host/report/tempfile.h"
#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/dbgrideh.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>

#include <xlsxwriter.h>

namespace ym::app::stats {

namespace {

// The table's columns before the split columns: the period, the nine measures and
// the withdrawn share.
constexpr int kSplitColumn = 11;

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A native chart of the table: the periods' rows (not the total) as categories, one
// series per group's column (or the measure's own column without a split), stacked.
QString addChart(const report::SheetLayout &sheet, const StatsTable &table, Measure measure)
{
    const int periods = int(table.periods().size());
    if (periods == 0)
        return {};
    lxw_chart *chart = workbook_add_chart(sheet.workbook, LXW_CHART_COLUMN_STACKED);
    if (!chart)
        return QStringLiteral("无法创建图表");
    const lxw_row_t first = sheet.firstDataRow;
    const lxw_row_t last = first + lxw_row_t(periods) - 1;
    const char *name = sheet.sheetName.c_str();
    std::vector<int> columns;
    if (table.groups().empty())
        columns.push_back(1 + int(measure));
    for (std::size_t g = 0; g < table.groups().size(); ++g)
        columns.push_back(kSplitColumn + int(g));
    for (const int column : columns) {
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        if (!series)
            return QStringLiteral("无法创建图表的数据系列");
        chart_series_set_categories(series, name, first, 0, last, 0);
        chart_series_set_values(series, name, first, lxw_col_t(column), last, lxw_col_t(column));
        chart_series_set_name_range(series, name, sheet.headerRow, lxw_col_t(column));
    }
    const std::string title = utf8(QStringLiteral("违约统计：") + measureCaption(measure));
    chart_title_set_name(chart, title.c_str());
    const std::string xTitle = utf8(QStringLiteral("统计期间"));
    const std::string yTitle =
        utf8(measureCaption(measure) + (isAmount(measure) ? QStringLiteral("（元）") : QString()));
    chart_axis_set_name(chart->x_axis, xTitle.c_str());
    chart_axis_set_name(chart->y_axis, yTitle.c_str());
    chart_axis_set_num_format(chart->y_axis, "#,##0");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);

    // Below the table and its total row, a blank row between.
    lxw_chart_options options{};
    options.x_scale = 2;
    options.y_scale = 1.5;
    const lxw_error inserted = worksheet_insert_chart_opt(
        sheet.sheet, first + lxw_row_t(sheet.rows) + 1, 0, chart, &options);
    return inserted == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(inserted));
}

} // namespace

QString writeWorkbook(ui::TDBGridEh &grid, const StatsTable &table, Measure measure,
                      const QString &headLine, const QString &path)
{
    const report::GridCells cells(grid, true);
    const report::ExportResult result = report::WriteXlsx(
        cells, path, kReportTitle, kReportTitle, headLine, {},
        [&](const report::SheetLayout &sheet) { return addChart(sheet, table, measure); });
    return result.ok ? QString() : result.error;
}

int printReport(ui::TDBGridEh &grid, const StatsTable &table, Measure measure,
                const QString &headLine, QPrinter &printer)
{
    const report::GridCells cells(grid, true);
    report::GridReport report(cells, kReportTitle, grid.font(), headLine);
    const std::unique_ptr<QChart> chart = makeChart(table, measure);
    setChartFont(*chart, report.font().family());
    QGraphicsScene scene;
    scene.addItem(chart.get());
    report.setLead(0.55, [&](QPainter &painter, const QRectF &rect) {
        // The chart laid out at a screen-like size, then scaled onto the page: a
        // scene renders as vector drawing on a PDF or a printer.
        const QRectF logical(0, 0, 1000, 1000 * rect.height() / std::max(1.0, rect.width()));
        chart->resize(logical.size());
        scene.setSceneRect(logical);
        scene.render(&painter, rect, logical, Qt::KeepAspectRatio);
    });
    const int pages = report::PrintReport(report, printer, true);
    scene.removeItem(chart.get());
    return pages;
}

int printReportToPdf(ui::TDBGridEh &grid, const StatsTable &table, Measure measure,
                     const QString &headLine, const QString &path)
{
    // Beside the target and moved over it when whole, as the list's print does: a
    // link at the target is replaced, never written through.
    report::TempFile temp(path);
    if (temp.path().isEmpty())
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(temp.path());
    printer.setDocName(kReportTitle);
    const int pages = printReport(grid, table, measure, headLine, printer);
    QString error;
    return pages > 0 && temp.commit(path, &error) ? pages : 0;
}

} // namespace ym::app::stats
