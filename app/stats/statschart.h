#pragma once

// The statistics as a chart: bars of one measure per period, stacked by the groups
// of the split (one bar set per group), with a legend, axis titles and the values
// in Chinese number format. The same chart shows in the window and prints (as
// vectors) above the report's table.

#include "app/stats/statistics.h"

#include <memory>

class QChart;
class QString;

namespace ym::app::stats {

std::unique_ptr<QChart> makeChart(const StatsTable &table, Measure measure);

// Every text of the chart in that font family, sizes kept: a report prints its chart
// in the report's own family, whose text a PDF reads back as printed.
void setChartFont(QChart &chart, const QString &family);

} // namespace ym::app::stats
