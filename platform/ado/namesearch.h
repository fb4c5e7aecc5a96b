#pragma once

// The criteria that find a name as a clerk types it into a search box: the typed text
// anywhere in the field (ignoring ASCII case, * and % as wildcards), and, when it is
// Latin letters (and digits), also as the pinyin initials of the name (hxxf finds
// 华夏幸福). A quote in the text is searched for, never ends the literal. For the
// field VC_ZQJC and hx: "(VC_ZQJC like '%hx%') or (VC_ZQJC pinyin 'hx')".

#include <ymrt_export.h>

#include <string>
#include <string_view>

namespace ym::ado {

YMRT_EXPORT std::string nameSearchCriteria(std::string_view field, std::string_view typed);

} // namespace ym::ado
