// "dovarn-host print --pdf" of 100,000 announcements beside "dovarn-host export" of the
// same rows to Excel, as a clerk's script runs them: the real executable on one
// generated database, the same market and dates, so both sides open the database,
// load the list through the module and then write their file. Each run is a child
// process; the time is its wall time, the counter peak_MB its peak resident memory
// (from wait4), so the two are measured alike. Interleave with
// --benchmark_enable_random_interleaving and read the ratios of the medians.

#include "bench/report/reportsample.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int kAnnouncements = ym::bench::kReportAnnouncements;

struct Bench
{
    std::unique_ptr<QCoreApplication> app;
    ym::bench::SampleServer sample;
    QTemporaryDir out;
};

Bench &bench()
{
    static Bench *b = [] {
        auto *made = new Bench;
        static int argc = 1;
        static char name[] = "printpdf_bench";
        static char *argv[] = {name, nullptr};
        made->app = std::make_unique<QCoreApplication>(argc, argv);
        // Every announcement in the list: all markets, a range holding every date.
        made->sample = ym::bench::openReportSample();
        made->sample.server.reset(); // the children open it themselves
        return made;
    }();
    return *b;
}

struct ChildRun
{
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// Runs the host with those arguments and waits for it.
ChildRun runHost(const std::vector<std::string> &arguments)
{
    const std::string host = QCoreApplication::applicationDirPath().toStdString() + "/dovarn-host";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(host.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    // The child's messages (the file's place) would only clutter the table.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, host.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> commonArguments(const char *command)
{
    Bench &b = bench();
    return {command,  "--database", b.sample.config.sqlitePath.toStdString(),
            "--user", "admin",      "--market",
            "0",      "--from",     "1900-01-01",
            "--to",   "2100-12-31"};
}

void measure(benchmark::State &state, const std::vector<std::string> &arguments,
             const QString &file)
{
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = runHost(arguments);
        if (run.status != 0) {
            state.SkipWithError("dovarn-host failed");
            return;
        }
        if (!QFileInfo(file).size()) {
            state.SkipWithError("no file written");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}

// Ours: the printed list, every page to a PDF file.
void BM_ListReport100k_Ours(benchmark::State &state)
{
    const QString pdf = bench().out.filePath(QStringLiteral("list.pdf"));
    std::vector<std::string> arguments = commonArguments("print");
    arguments.insert(arguments.end(), {"--pdf", pdf.toStdString()});
    measure(state, arguments, pdf);
}

// The yardstick: the same list exported to Excel.
void BM_ListReport100k_Yardstick(benchmark::State &state)
{
    const QString xlsx = bench().out.filePath(QStringLiteral("list.xlsx"));
    std::vector<std::string> arguments = commonArguments("export");
    arguments.push_back(xlsx.toStdString());
    measure(state, arguments, xlsx);
}

BENCHMARK(BM_ListReport100k_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListReport100k_Yardstick)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
