#pragma once

// The parameters that name one announcement in the documents of the item, edit,
// delete and history methods: its key, the key it had before an edit changed it, and
// the row version an edit or delete was based on.

#include "host/server/params.h"

namespace ym::server::keyparams {

inline constexpr Field kIsin{"VC_ISIN", "市场代码"};
inline constexpr Field kSclb{"l_SCLB", "市场类别"};
inline constexpr Field kWyrq{"D_WYRQ", "违约日期"};
inline constexpr Field kClbz{"L_CLBZ", "处理标志"};
inline constexpr Field kScdm{"scdm", "原市场代码"};
inline constexpr Field kOldSclb{"sclb", "原市场类别"};
inline constexpr Field kOldWyrq{"wyrq", "原违约日期"};
inline constexpr Field kBbh{"L_BBH", "记录版本"};

} // namespace ym::server::keyparams
