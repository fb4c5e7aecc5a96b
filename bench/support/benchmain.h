#pragma once

// The main of a benchmark binary whose state must go before Qt's statics (widgets
// destroyed after main would outlive Qt's fonts): runs the benchmarks the command
// line names, then calls `teardown` while Qt still runs.

#include <benchmark/benchmark.h>

#include <functional>

namespace ym::bench {

inline int runBenchmarks(int argc, char **argv, const std::function<void()> &teardown)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teardown();
    return 0;
}

} // namespace ym::bench
