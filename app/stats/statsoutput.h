#pragma once

// The statistics on paper and in Excel, from the grid that shows their table: the
// workbook holds the table as the list's export writes one (numbers as numbers, the
// grid's formats, fitted widths) with a native Excel chart of the same series below
// it, so the chart stays live in Excel; the report prints the chart as vectors above
// the table, under the head with the filters and the print time.

#include "app/stats/statistics.h"

#include <QString>

class QPrinter;

namespace ym::ui {
class TDBGridEh;
}

namespace ym::app::stats {

inline const QString kReportTitle = QStringLiteral("债券违约统计");

// Writes the workbook; answers the reason when it could not be written.
QString writeWorkbook(ui::TDBGridEh &grid, const StatsTable &table, Measure measure,
                      const QString &headLine, const QString &path);

// Prints the report on the printer (laid out for its page); answers the page count.
int printReport(ui::TDBGridEh &grid, const StatsTable &table, Measure measure,
                const QString &headLine, QPrinter &printer);
// The same into a PDF file (A4).
int printReportToPdf(ui::TDBGridEh &grid, const StatsTable &table, Measure measure,
                     const QString &headLine, const QString &path);

} // namespace ym::app::stats
