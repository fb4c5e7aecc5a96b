// The grid formats every visible amount with "#,##0.0000" on every paint. Ours
// (parsed once, appended into a reused buffer) beside QLocale with grouping, the
// naive Qt way of doing the same job.

#include "platform/rtl/numberformat.h"

#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Shared by the four benchmarks that call ym code. The two Qt ones get the same shape from 'f'
// with 4 places plus grouping, so a change here has to be carried over to them by hand.
constexpr const char *kFormat = "#,##0.0000";

// Announcement-like amounts: up to hundreds of millions, four places, some negative.
const std::vector<double> &amounts()
{
    static const std::vector<double> values = [] {
        // The fixed seed gives each run of a build the same amounts, so timings can be compared
        // between runs.
        std::mt19937_64 random(2024);
        // Drawn as whole ten-thousandths, so that each amount has at most four decimal places:
        // 12345678 becomes 1234.5678.
        std::uniform_int_distribution<std::int64_t> unscaled(-10'000'000'000'000,
                                                             10'000'000'000'000);
        std::vector<double> out(4096);
        for (double &value : out)
            value = static_cast<double>(unscaled(random)) / 10000.0;
        return out;
    }();
    return values;
}

const std::vector<ym::Decimal> &decimalAmounts()
{
    static const std::vector<ym::Decimal> values = [] {
        std::vector<ym::Decimal> out;
        // Scale 4 matches the four places of the amounts. The result is dereferenced unchecked, so
        // each amount has to be convertible.
        for (const double value : amounts())
            out.push_back(*ym::Decimal::fromDouble(value, 4));
        return out;
    }();
    return values;
}

void setItems(benchmark::State &state)
{
    // One iteration is a pass over all the amounts, so the rate reads as values formatted per
    // second. It holds for the decimals too, which are built one for each amount.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * amounts().size()));
}

void BM_NumberFormat_FormatTo(benchmark::State &state)
{
    const ym::NumberFormat format = ym::NumberFormat::parse(kFormat);
    std::string out;
    for (auto _ : state) {
        for (const double value : amounts()) {
            // formatTo appends, so without this the texts would pile up; clearing lets the
            // buffer's storage be used again.
            out.clear();
            format.formatTo(out, value);
            benchmark::DoNotOptimize(out.data());
        }
    }
    setItems(state);
}
BENCHMARK(BM_NumberFormat_FormatTo);

void BM_NumberFormat_Format(benchmark::State &state)
{
    const ym::NumberFormat format = ym::NumberFormat::parse(kFormat);
    for (auto _ : state) {
        for (const double value : amounts()) {
            // A new string for each value; the gap to BM_NumberFormat_FormatTo is the price of not
            // reusing a buffer.
            std::string text = format.format(value);
            benchmark::DoNotOptimize(text.data());
        }
    }
    setItems(state);
}
BENCHMARK(BM_NumberFormat_Format);

void BM_NumberFormat_Decimal(benchmark::State &state)
{
    const ym::NumberFormat format = ym::NumberFormat::parse(kFormat);
    std::string out;
    for (auto _ : state) {
        for (const ym::Decimal &value : decimalAmounts()) {
            out.clear();
            format.formatTo(out, value);
            benchmark::DoNotOptimize(out.data());
        }
    }
    setItems(state);
}
BENCHMARK(BM_NumberFormat_Decimal);

// The format text parsed on every call.
void BM_FormatFloat(benchmark::State &state)
{
    for (auto _ : state) {
        for (const double value : amounts()) {
            std::string text = ym::FormatFloat(kFormat, value);
            benchmark::DoNotOptimize(text.data());
        }
    }
    setItems(state);
}
BENCHMARK(BM_FormatFloat);

// The naive Qt way: QLocale's grouping with four places.
void BM_Qt_QLocaleGrouping(benchmark::State &state)
{
    QLocale locale = QLocale::c();
    // The C locale leaves group separators out by default; with the option cleared, 1234.5 gives
    // 1,234.5000.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    for (auto _ : state) {
        for (const double value : amounts()) {
            QString text = locale.toString(value, 'f', 4);
            benchmark::DoNotOptimize(text.data());
        }
    }
    setItems(state);
}
BENCHMARK(BM_Qt_QLocaleGrouping);

// QString::number, then the thousands separators put in by hand.
void BM_Qt_QStringNumberGrouped(benchmark::State &state)
{
    for (auto _ : state) {
        for (const double value : amounts()) {
            QString text = QString::number(value, 'f', 4);
            const qsizetype point = text.indexOf(u'.');
            const qsizetype first = text.startsWith(u'-') ? 1 : 0;
            // Going from right to left keeps the positions still to come valid: -1234567.8900 has
            // its point at 8, so commas go in at 5 and then 2, giving -1,234,567.8900. Stopping at
            // first keeps -123.0000 from becoming -,123.0000.
            for (qsizetype i = point - 3; i > first; i -= 3)
                text.insert(i, u',');
            benchmark::DoNotOptimize(text.data());
        }
    }
    setItems(state);
}
BENCHMARK(BM_Qt_QStringNumberGrouped);

} // namespace
