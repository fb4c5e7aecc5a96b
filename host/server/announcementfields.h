#pragma once

// The fields of an announcement as the server stores and answers them, in the list's
// column order: the list and item answers carry them (and two more), the change
// history follows them.

#include "host/server/rows.h"

#include <array>

namespace ym::server {

inline constexpr int kIsinLength = 32;
inline constexpr int kTextLength = 200;

inline constexpr std::array<OutField, 23> kAnnouncementFields{
    {{"VC_ISIN", Kind::Text, kIsinLength},
     {"VC_ZQDM", Kind::Text, 20},
     {"VC_ZQJC", Kind::Text, 100},
     {"L_SCLB", Kind::Int},
     {"D_YWRQ", Kind::Date},
     {"D_FBRQ", Kind::Date},
     {"D_WYRQ", Kind::Date},
     {"D_CXWY", Kind::Date},
     {"VC_WYJD", Kind::Text, 3},
     {"EN_YFBXJE", Kind::Amount},
     {"EN_YFLXJE", Kind::Amount},
     {"EN_YFBJJE", Kind::Amount},
     {"EN_SJJE", Kind::Amount},
     {"EN_LXJE", Kind::Amount},
     {"EN_BJJE", Kind::Amount},
     {"EN_EWBCJE", Kind::Amount},
     {"VC_FZRWYYY", Kind::Text, kTextLength},
     {"VC_DBJGBH", Kind::Text, kTextLength},
     {"VC_DBJGBLYYY", Kind::Text, kTextLength},
     {"L_SFWY", Kind::Int},
     {"L_SFZTGZ", Kind::Int},
     {"VC_BZ", Kind::Text, kTextLength},
     {"L_CLBZ", Kind::Int}}};

} // namespace ym::server
