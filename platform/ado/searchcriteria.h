#pragma once

// The criteria that find a record as a clerk types into a search box (ignoring ASCII
// case, * and % as wildcards). A quote in the text is searched for, never ends the
// literal; the field is a name as the criteria language reads it.

#include <ymrt_export.h>

#include <string>
#include <string_view>

namespace ym::ado {

// A name: the typed text anywhere in the field, and, when it is Latin letters (and
// digits), also as the name's pinyin initials (hxxf finds 华夏幸福). For VC_ZQJC and
// hx: "(VC_ZQJC like '%hx%') or (VC_ZQJC pinyin 'hx')".
YMRT_EXPORT std::string nameSearchCriteria(std::string_view field, std::string_view typed);

// A code: the field starting with the typed text, or holding it anywhere when the
// text starts with a wildcard.
YMRT_EXPORT std::string codeSearchCriteria(std::string_view field, std::string_view typed);

} // namespace ym::ado
