// Fuzzes the tabular reader, both formats: the first byte chooses a workbook or a
// CSV text, the rest is the file. Any input either reads row by row or fails with a
// reason; rows come in rising order and within the limits.

#include "platform/tabular/table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view file(reinterpret_cast<const char *>(data) + 1, size - 1);
    ym::tabular::OpenOptions options;
    // Small bounds, so that the fuzzer meets them.
    options.limits.maxSheetBytes = 8u << 20;
    options.limits.maxSharedStringsBytes = 1u << 20;
    options.limits.maxPartBytes = 1u << 20;
    options.limits.maxRowBytes = 256u << 10;
    std::string error;
    const ym::tabular::TableReaderPtr reader =
        (data[0] & 1) != 0 ? ym::tabular::openXlsxBuffer(file, options, &error)
                           : ym::tabular::openCsvBuffer(file, options, &error);
    if (!reader) {
        if (error.empty())
            std::abort(); // a failure must say why
        return 0;
    }
    ym::tabular::Row row;
    std::int64_t last = 0;
    while (reader->next(row)) {
        if (row.number <= last || row.number > options.limits.maxRows || row.cells.empty() ||
            static_cast<std::int64_t>(row.cells.size()) > options.limits.maxColumns)
            std::abort();
        last = row.number;
        const double progress = reader->progress();
        if (!(progress >= 0.0 && progress <= 1.0))
            std::abort();
    }
    (void)reader->description();
    return 0;
}
