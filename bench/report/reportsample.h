#pragma once

// The report benchmarks' database: 100,000 generated announcements in an SQLite file
// beside the binaries, made by the first benchmark that needs it.

#include "bench/support/sampleserver.h"

namespace ym::bench {

inline constexpr int kReportAnnouncements = 100'000;

inline SampleServer openReportSample()
{
    return openSampleServer(
        QStringLiteral("report-bench-100k.sqlite"),
        server::SampleOptions{20160415, 1000, kReportAnnouncements, 5, QDate(2025, 6, 30)});
}

} // namespace ym::bench
