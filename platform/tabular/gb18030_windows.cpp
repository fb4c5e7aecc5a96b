// GB18030 through Windows' own code page 54936 (the Windows build has no ICU).

#include "platform/tabular/textencoding.h"

#include <windows.h>

#include <limits>
#include <vector>

namespace ym::tabular::detail {

bool gb18030ToUtf8(std::string_view in, std::string &out)
{
    if (in.empty())
        return true;
    if (in.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    constexpr UINT kGb18030 = 54936;
    const int size = static_cast<int>(in.size());
    // Every byte becomes at most one UTF-16 unit; bytes that are no GB18030 fail the
    // conversion instead of becoming U+FFFD.
    std::vector<wchar_t> wide(in.size());
    const int units =
        MultiByteToWideChar(kGb18030, MB_ERR_INVALID_CHARS, in.data(), size, wide.data(), size);
    if (units <= 0)
        return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(units) * 3);
    const int written = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data() + start,
                                            units * 3, nullptr, nullptr);
    if (written <= 0)
        return false;
    out.resize(start + static_cast<std::size_t>(written));
    return true;
}

} // namespace ym::tabular::detail
