#pragma once

// Announcement-like rows for the grid benchmarks: a code, a security code, a Chinese
// name, a market code, a date, three amounts with four places, a flag and a remark.
// The same seed gives the same rows in every binary.

#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ym::bench {

inline constexpr const char *kGridFields[] = {"VC_ISIN", "VC_ZQDM",   "VC_ZQJC",   "L_SCLB",
                                              "D_WYRQ",  "EN_YFBXJE", "EN_YFLXJE", "EN_SJJE",
                                              "L_SFWY",  "VC_BZ"};

// `amountLimit` bounds the amounts' unscaled values (10^13 gives up to 999,999,999.9999).
inline ado::RecordSetPtr makeGridRows(int rows, std::uint64_t amountLimit)
{
    using ado::FieldType;
    const std::vector<ado::FieldDef> fields = {
        {"VC_ISIN", FieldType::Text},
        {"VC_ZQDM", FieldType::Text},
        {"VC_ZQJC", FieldType::Text},
        {"L_SCLB", FieldType::Int32},
        {"D_WYRQ", FieldType::Date},
        {"EN_YFBXJE", FieldType::Decimal, 18, 4},
        {"EN_YFLXJE", FieldType::Decimal, 18, 4},
        {"EN_SJJE", FieldType::Decimal, 18, 4},
        {"L_SFWY", FieldType::Int32},
        {"VC_BZ", FieldType::Text},
    };
    static const char *const names[] = {"华夏银行股份有限公司", "中国国际金融", "违约担保机构",
                                        "某某城投"};
    ado::RecordSetBuilder builder(fields);
    builder.reserve(std::size_t(rows));
    const double day0 = makeDate(2020, 1, 1)->days;
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < rows; ++i) {
        builder.appendRow();
        builder.setText(0, "SH" + std::to_string(100000 + i));
        builder.setText(1, std::to_string(600000 + next() % 100000));
        builder.setText(2, names[next() % 4]);
        builder.setInt(3, int(next() % 3) + 1);
        builder.setDate(4, DateTime{day0 + double(next() % 2000)});
        for (int f = 5; f <= 7; ++f)
            builder.setDecimalUnscaled(f, std::int64_t(next() % amountLimit));
        builder.setInt(8, int(next() % 2));
        builder.setText(9, "备注" + std::to_string(i % 97));
    }
    return builder.finish();
}

// One set of rows per size and limit, made on first use and shared by the jobs that
// do not change them.
inline const ado::RecordSetPtr &sharedGridRows(int rows, std::uint64_t amountLimit)
{
    static std::map<std::pair<int, std::uint64_t>, ado::RecordSetPtr> cache;
    ado::RecordSetPtr &shared = cache[{rows, amountLimit}];
    if (!shared)
        shared = makeGridRows(rows, amountLimit);
    return shared;
}

} // namespace ym::bench
