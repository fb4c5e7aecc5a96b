#pragma once

// Names whose pinyin order is known, in that order: digits first (character by
// character, so 600001 before 60001), Latin letters ignoring case (equal keys keep
// their order), then Chinese by reading and, for equal readings, by strokes (张 before
// 章). Polyphonic characters sort by the reading ICU's collation gives them: 重庆
// under chóng, 长江 under zhǎng, 银行 under yín.

#include <array>

namespace ym::testing {

inline constexpr std::array<const char *, 20> kNamesInPinyinOrder = {
    "19华夏01", "600001",   "60001",    "Alpha债",  "ST华夏",   "st康美",  "阿里巴巴",
    "安信信托", "北京银行", "重庆钢铁", "华夏幸福", "平安银行", "万科A",   "行业债",
    "银行间",   "张家港",   "章丘",     "长江证券", "招商局",   "中国银行"};

// The same names in the order a list might hold them.
inline constexpr std::array<int, 20> kStoredOrder = {13, 4,  17, 0, 9,  19, 2,  7, 15, 11,
                                                     5,  18, 1,  8, 14, 3,  16, 6, 12, 10};

} // namespace ym::testing
