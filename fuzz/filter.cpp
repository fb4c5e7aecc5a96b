// Fuzzes the filter and sort parsers over a small record set of every field type. Any
// text either applies or fails with FilterError / SortError leaving the view as it was.

#include "platform/ado/recordset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Builds 40 rows that mix signs, empty and non-ASCII text, quotes and wildcards, with every
// seventh row from row 3 on left Null.
ym::ado::RecordSetPtr makeSet()
{
    using ym::ado::FieldType;
    ym::ado::RecordSetBuilder b({
        {.name = "NAME", .type = FieldType::Text},
        {.name = "CODE", .type = FieldType::Int16},
        {.name = "BIG", .type = FieldType::Int64},
        {.name = "AMOUNT", .type = FieldType::Decimal, .scale = 4},
        {.name = "PRICE", .type = FieldType::Currency},
        {.name = "RATE", .type = FieldType::Float},
        {.name = "FLAG", .type = FieldType::Boolean},
        {.name = "DAY", .type = FieldType::Date},
        {.name = "AT", .type = FieldType::DateTime},
        {.name = "A B", .type = FieldType::Text},
    });
    const char *names[] = {"Alpha", "", "债券", "O'Brien", "abc%def"};
    for (int i = 0; i < 40; ++i) {
        b.appendRow();
        if (i % 7 == 3)
            continue; // a row of Nulls
        b.setText(0, names[i % 5]);
        b.setInt(1, i % 11 - 5);
        // Odd rows are negative. With i below 40 the values run from 1 to -(2^39), so the shift
        // stays well within 64 bits.
        b.setInt(2, (i % 2 ? -1 : 1) * (std::int64_t{1} << (i % 63)));
        // Unscaled values carry the field's four decimals: row 0 gives -20 * 12345 = -246900,
        // which is -24.6900.
        b.setDecimalUnscaled(3, (i - 20) * 12345);
        b.setDecimalUnscaled(4, i * 10000);
        b.setDouble(5, i / 3.0 - 4);
        b.setInt(6, i % 3 == 0);
        b.setDate(7, ym::DateTime{45000.0 + i});
        b.setDate(8, ym::DateTime{45000.25 + i * 1.5});
        b.setText(9, names[(i + 2) % 5]);
    }
    return b.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The rows are built once per process; filters and sorts are set on a clone made for each
    // input, not on this set.
    static const ym::ado::RecordSetPtr base = makeSet();
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ym::ado::RecordSetPtr rs = base->clone(true);
    // A known filter goes in first so that a failed one can be checked to have left both the row
    // count and the filter text alone.
    rs->setFilter("CODE > 0");
    const std::size_t before = rs->recordCount();
    try {
        rs->setFilter(text);
        // 40 is the number of rows makeSet() appends; the two must change together.
        if (rs->recordCount() > 40 || rs->filter() != text)
            std::abort();
    } catch (const ym::ado::FilterError &e) {
        // A position equal to size is allowed, as an error can lie at the end of the text. Other
        // exception types are not caught and end the run.
        if (e.position() > size || rs->recordCount() != before || rs->filter() != "CODE > 0")
            std::abort();
    }
    try {
        // Sorts under whichever filter is now active, the fuzzed one or CODE > 0. This clone has
        // had no sort yet, so a failure must leave it empty.
        rs->setSort(text);
    } catch (const ym::ado::SortError &e) {
        if (e.position() > size || rs->sort() != "")
            std::abort();
    }
    return 0;
}
