#pragma once

// The one seam between the tabular reader and a character-set converter: ICU's
// ucnv here, which builds the same on Linux and Windows (glibc's iconv does not
// exist on Windows).

#include <string>
#include <string_view>

namespace ym::tabular::detail {

// Converts GB18030 (which contains GBK and GB2312) to UTF-8, appending to `out`.
// False for bytes that are not GB18030; `out` then holds an unspecified prefix.
bool gb18030ToUtf8(std::string_view in, std::string &out);

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
// With `allowCutEnd`, a sequence that the end cuts short counts as valid.
bool isValidUtf8(std::string_view text, bool allowCutEnd = false);

} // namespace ym::tabular::detail
