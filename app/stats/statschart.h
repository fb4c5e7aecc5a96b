#pragma once

// The statistics as a chart: bars of one measure per period, stacked by the groups
// of the split (one bar set per group), with a legend, axis titles and the values
// in Chinese number format. The same chart shows in the window and prints (as
// vectors) above the report's table.

#include "app/stats/statistics.h"

#include <memory>

class QChart;

namespace ym::app::stats {

std::unique_ptr<QChart> makeChart(const StatsTable &table, Measure measure);

} // namespace ym::app::stats
