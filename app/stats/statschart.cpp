/*
 * Draws one measure of a StatsTable as stacked bars and can afterwards change the font family of
 * the result. The bars are filled group by group while the height of each period's stack is
 * summed, and the highest stack then sets the value axis. Series and axes have to be on the chart
 * before they are attached to each other, and fonts are changed last, once the axes exist.
 */
#include "app/stats/statschart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QLegend>
#include <QLocale>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace ym::app::stats {

std::unique_ptr<QChart> makeChart(const StatsTable &table, Measure measure)
{
    auto chart = std::make_unique<QChart>();
    chart->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    chart->setLocalizeNumbers(true); // thousands separators as the table has them
    chart->setAnimationOptions(QChart::NoAnimation);
    const QString caption = measureCaption(measure);
    chart->setTitle(QStringLiteral("违约统计：%1").arg(caption));

    auto *series = new QStackedBarSeries;
    const QStringList &periods = table.periods();
    const int groups = int(table.groups().size());
    double highest = 0;
    std::vector<double> stacked(std::size_t(periods.size()), 0.0);
    // Adds one bar set and raises each period's stack by it: sets of 3 and 4 in one period leave
    // its stack at 7, so the axis fits the whole bar and not just its tallest part.
    auto addSet = [&](const QString &name, auto figuresOf) {
        auto *set = new QBarSet(name);
        for (int p = 0; p < periods.size(); ++p) {
            const double v = figuresOf(p).value(measure).toDouble();
            *set << v;
            stacked[std::size_t(p)] += v;
            highest = std::max(highest, stacked[std::size_t(p)]);
        }
        series->append(set);
    };
    // Without a split, figures() keeps its default group -1, everything together.
    if (groups == 0)
        addSet(caption, [&](int p) { return table.figures(p); });
    for (int g = 0; g < groups; ++g)
        addSet(table.groups()[std::size_t(g)].name, [&](int p) { return table.figures(p, g); });
    chart->addSeries(series);

    auto *periodsAxis = new QBarCategoryAxis;
    periodsAxis->append(periods);
    periodsAxis->setTitleText(QStringLiteral("统计期间"));
    // Upright labels where more than a few periods share the axis: laid flat they
    // would be cut to "…".
    if (periods.size() > 6)
        periodsAxis->setLabelsAngle(-90);
    periodsAxis->setTruncateLabels(false);
    chart->addAxis(periodsAxis, Qt::AlignBottom);
    series->attachAxis(periodsAxis);

    auto *valuesAxis = new QValueAxis;
    valuesAxis->setTitleText(isAmount(measure) ? caption + QStringLiteral("（元）") : caption);
    valuesAxis->setLabelFormat(QStringLiteral("%.0f"));
    // A highest stack of 200 gives 0 to 210 before rounding; with nothing to show the axis ends at
    // 1, since 0 to 0 would be an empty range.
    valuesAxis->setRange(0, highest > 0 ? highest * 1.05 : 1);
    if (highest > 0)
        valuesAxis->applyNiceNumbers();
    chart->addAxis(valuesAxis, Qt::AlignLeft);
    series->attachAxis(valuesAxis);

    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

void setChartFont(QChart &chart, const QString &family)
{
    auto withFamily = [&family](QFont font) {
        font.setFamily(family);
        return font;
    };
    chart.setTitleFont(withFamily(chart.titleFont()));
    chart.legend()->setFont(withFamily(chart.legend()->font()));
    for (QAbstractAxis *axis : chart.axes()) {
        axis->setLabelsFont(withFamily(axis->labelsFont()));
        axis->setTitleFont(withFamily(axis->titleFont()));
    }
}

} // namespace ym::app::stats
