// Importing 100,000 announcements from an .xlsx into SQLite, checks and history
// included, as a clerk runs it (dovarn-host import on a register set up with
// admin init and the bond master), beside the product's own export of the same
// rows (dovarn-host export): both are the real commands, each a process of its own,
// measured in one run. The import reports its peak resident memory beside the size
// of the unpacked sheet XML.
//
// Reading alone: the tabular reader's rows beside the fastest way found to pull the
// same cells out with the same libraries: the whole sheet and its shared strings
// inflated into memory by libzip, one pugixml DOM parse in place, then a walk over
// its rows and cells. The reader streams instead (one row parsed at a time), so its
// memory stays bounded.

#include "bench/support/sampleserver.h"
#include "platform/tabular/table.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ym;

constexpr int kAnnouncements = 100000;

// Runs the host with the arguments; answers its exit status and peak memory (KiB).
std::pair<int, long> runHost(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    std::string program = YM_HOST_EXE;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Quiet: the commands' reports are not what is measured.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

struct Files
{
    std::string source, exported, master, target, targetTemplate;
    std::uint64_t sheetBytes = 0;
};

std::uint64_t unpackedSheetBytes(const std::string &xlsx)
{
    int error = 0;
    zip_t *archive = zip_open(xlsx.c_str(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    std::uint64_t size = 0;
    if (archive && zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &stat) == 0)
        size = stat.size;
    if (archive)
        zip_discard(archive);
    return size;
}

// The source register, its export and bond master, and an empty register with the
// master: made once beside the binary and reused by later runs.
const Files &files()
{
    static const Files f = [] {
        static int argc = 1;
        static char name[] = "import_bench";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        Files f;
        const std::string dir = QCoreApplication::applicationDirPath().toStdString() + "/";
        f.source = dir + "import-bench-100k.sqlite";
        f.exported = dir + "import-bench-100k.xlsx";
        f.master = dir + "import-bench-master.xlsx";
        f.targetTemplate = dir + "import-bench-empty.sqlite";
        f.target = dir + "import-bench-target.sqlite";
        ym::bench::openSampleServer(
            QStringLiteral("import-bench-100k.sqlite"),
            server::SampleOptions{20160415, 3000, kAnnouncements, 10, QDate(2026, 6, 30)});
        if (!QFile::exists(QString::fromStdString(f.exported))) {
            runHost({"export", "--database", f.source, "--market", "0", "--from", "1900-01-01",
                     "--to", "9999-12-31", f.exported});
            runHost({"admin", "--database", f.source, "securities", "export", f.master});
            QFile::remove(QString::fromStdString(f.targetTemplate));
            runHost({"admin", "--database", f.targetTemplate, "init"});
            runHost({"admin", "--database", f.targetTemplate, "securities", "import", f.master});
        }
        f.sheetBytes = unpackedSheetBytes(f.exported);
        return f;
    }();
    return f;
}

void copyFile(const std::string &from, const std::string &to)
{
    QFile::remove(QString::fromStdString(to));
    QFile::copy(QString::fromStdString(from), QString::fromStdString(to));
}

void BM_ImportXlsx100k_Ours(benchmark::State &state)
{
    const Files &f = files();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyFile(f.targetTemplate, f.target);
        state.ResumeTiming();
        const auto [status, rss] = runHost({"import", "--database", f.target, f.exported});
        if (status != 0)
            state.SkipWithError("the import failed");
        peak = std::max(peak, rss);
    }
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["sheet_xml_MB"] = double(f.sheetBytes) / (1 << 20);
    state.counters["peak_per_sheet"] = double(peak) * 1024 / double(f.sheetBytes);
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}

// The product's own export of the same 100,000 rows.
void BM_ImportXlsx100k_Yardstick(benchmark::State &state)
{
    const Files &f = files();
    const std::string out = f.exported + ".again.xlsx";
    for (auto _ : state) {
        const auto [status, rss] = runHost({"export", "--database", f.source, "--market", "0",
                                            "--from", "1900-01-01", "--to", "9999-12-31", out});
        if (status != 0)
            state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * kAnnouncements);
}

void BM_ReadXlsx100k_Ours(benchmark::State &state)
{
    const Files &f = files();
    std::size_t cells = 0;
    for (auto _ : state) {
        std::string error;
        const tabular::TableReaderPtr reader = tabular::openTable(f.exported, {}, &error);
        if (!reader) {
            state.SkipWithError(error.c_str());
            return;
        }
        tabular::Row row;
        cells = 0;
        while (reader->next(row))
            cells += row.cells.size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
}

std::string inflate(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0)
        return {};
    std::string data(stat.size, '\0');
    zip_file_t *file = zip_fopen(archive, name, 0);
    zip_fread(file, data.data(), data.size());
    zip_fclose(file);
    return data;
}

std::string_view local(const char *name)
{
    const std::string_view n(name);
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The same cells (texts, shared strings resolved, numbers and dates as written)
// pulled out of one DOM of the whole sheet.
void BM_ReadXlsx100k_Yardstick(benchmark::State &state)
{
    const Files &f = files();
    std::size_t cells = 0;
    for (auto _ : state) {
        int error = 0;
        zip_t *archive = zip_open(f.exported.c_str(), ZIP_RDONLY, &error);
        std::string sheet = inflate(archive, "xl/worksheets/sheet1.xml");
        std::string strings = inflate(archive, "xl/sharedStrings.xml");
        zip_discard(archive);
        std::vector<std::string> shared;
        pugi::xml_document sst;
        if (!strings.empty() && sst.load_buffer_inplace(strings.data(), strings.size()))
            for (pugi::xml_node si : sst.document_element().children())
                shared.emplace_back(si.child("t").text().get());
        pugi::xml_document doc;
        doc.load_buffer_inplace(sheet.data(), sheet.size());
        std::vector<tabular::Cell> row;
        cells = 0;
        for (pugi::xml_node r : doc.document_element().child("sheetData").children()) {
            row.clear();
            for (pugi::xml_node c : r.children()) {
                if (local(c.name()) != "c")
                    continue;
                const std::string_view t = c.attribute("t").value();
                tabular::Cell cell;
                if (t == "s")
                    cell = {tabular::CellKind::Text, shared[c.child("v").text().as_uint()]};
                else if (t == "inlineStr")
                    cell = {tabular::CellKind::Text, c.child("is").child("t").text().get()};
                else if (pugi::xml_node v = c.child("v"))
                    cell = {tabular::CellKind::Number, v.text().get()};
                row.push_back(std::move(cell));
            }
            cells += row.size();
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
}

BENCHMARK(BM_ImportXlsx100k_Yardstick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportXlsx100k_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadXlsx100k_Yardstick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadXlsx100k_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
