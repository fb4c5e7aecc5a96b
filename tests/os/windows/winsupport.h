#pragma once

// What the Windows tests compare against: the system's own message for an error
// code, asked for directly in wide text. The folder of the test programs comes with it.

#include "tests/os/portable/testpaths.h"

#include "platform/os/wintext.h"

#include <windows.h>

#include <string>

namespace ym::os::testing {

inline std::string systemMessage(DWORD code)
{
    wchar_t buffer[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    return detail::narrow(text);
}

} // namespace ym::os::testing
