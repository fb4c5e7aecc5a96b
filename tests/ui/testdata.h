#pragma once

// Record sets for the platform's tests: a small typed table with a hidden key and
// values that tell rows apart.

#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"

#include <string>

namespace ym::ui::test {

// Fields: ID (int32), NAME (text), AMOUNT (decimal, scale 4), RATE (decimal, scale 6),
// DAY (date), FLAG (boolean), CODE (int16, 0..2), SECRET (text, hidden).
// Row i (0-based): ID i+1, NAME "name<i>" (Null for i % 7 == 6), AMOUNT (i+1)*1234.5,
// RATE 0.123456 * (i+1), DAY 2023-01-01 + i, FLAG i odd, CODE i % 3, SECRET "k<i>".
inline ado::RecordSetPtr makeRecordSet(int rows)
{
    using ado::FieldType;
    std::vector<ado::FieldDef> fields(8);
    fields[0] = {"ID", FieldType::Int32};
    fields[1] = {"NAME", FieldType::Text};
    fields[1].maxLength = 40;
    fields[2] = {"AMOUNT", FieldType::Decimal, 18, 4};
    fields[3] = {"RATE", FieldType::Decimal, 18, 6};
    fields[4] = {"DAY", FieldType::Date};
    fields[5] = {"FLAG", FieldType::Boolean};
    fields[6] = {"CODE", FieldType::Int16};
    fields[7] = {"SECRET", FieldType::Text};
    fields[7].hidden = true;
    ado::RecordSetBuilder builder(fields);
    builder.reserve(std::size_t(rows));
    const double day0 = makeDate(2023, 1, 1)->days;
    for (int i = 0; i < rows; ++i) {
        builder.appendRow();
        builder.setInt(0, i + 1);
        if (i % 7 != 6)
            builder.setText(1, "name" + std::to_string(i));
        builder.setDecimalUnscaled(2, std::int64_t(i + 1) * 12345000);
        builder.setDecimalUnscaled(3, std::int64_t(i + 1) * 123456);
        builder.setDate(4, DateTime{day0 + i});
        builder.setInt(5, i % 2);
        builder.setInt(6, i % 3);
        builder.setText(7, "k" + std::to_string(i));
    }
    return builder.finish();
}

} // namespace ym::ui::test
