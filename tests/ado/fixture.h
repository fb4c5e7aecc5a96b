#pragma once

// A small record set with every storage kind and Nulls in every column, shared by the
// record-set tests. Bookmarks are the row numbers below.
//
//  row NAME       CODE  AMOUNT    RATE   DAY                FLAG   NOTE WITH SPACE
//  0   "Alpha"    1     5.0000    1.5    2023-01-01         True   "x"
//  1   "beta"     2     12.3400   Null   Null               False  Null
//  2   Null       3     -7.5000   0.25   2022-12-31         True   "y"
//  3   "O'Brien"  2     Null      2.5    2023-06-30         Null   Null
//  4   "债券甲"    Null  5.0000    5      2023-01-01 10:30   False  Null
//  5   "abc%def"  10    0.0000    -1     2024-02-29         True   ""

#include "platform/ado/recordset.h"

#include <vector>

namespace ym::ado::testing {

enum SampleField { NAME, CODE, AMOUNT, RATE, DAY, FLAG, NOTE };

inline std::vector<FieldDef> sampleFields()
{
    return {
        {.name = "NAME", .type = FieldType::Text, .maxLength = 100},
        {.name = "CODE", .type = FieldType::Int32},
        {.name = "AMOUNT", .type = FieldType::Decimal, .precision = 18, .scale = 4},
        {.name = "RATE", .type = FieldType::Float},
        {.name = "DAY", .type = FieldType::DateTime},
        {.name = "FLAG", .type = FieldType::Boolean},
        {.name = "NOTE WITH SPACE", .type = FieldType::Text},
    };
}

inline RecordSetPtr sampleSet()
{
    RecordSetBuilder b(sampleFields());
    const ym::Variant null;
    const std::vector<std::vector<ym::Variant>> rows = {
        {"Alpha", 1, "5", 1.5, "2023-01-01", true, "x"},
        {"beta", 2, "12.34", null, null, false, null},
        {null, 3, "-7.5", 0.25, "2022-12-31", true, "y"},
        {"O'Brien", 2, null, 2.5, "2023-06-30", null, null},
        {"债券甲", null, "5.0000", 5.0, "2023-01-01 10:30:00", false, null},
        {"abc%def", 10, "0", -1.0, "2024-02-29", true, ""},
    };
    for (const auto &row : rows) {
        b.appendRow();
        for (int f = 0; f < static_cast<int>(row.size()); ++f)
            b.setValue(f, row[f]);
    }
    return b.finish();
}

// The bookmarks of the view in view order.
inline std::vector<Bookmark> viewRows(const RecordSet &rs)
{
    std::vector<Bookmark> rows;
    for (std::size_t i = 0; i < rs.viewSize(); ++i)
        rows.push_back(rs.rowAt(i));
    return rows;
}

} // namespace ym::ado::testing
