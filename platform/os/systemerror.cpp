#include "platform/os/systemerror.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "platform/os/wintext.h"

#include <windows.h>
#endif

namespace ym::os {

namespace {

#ifndef _WIN32
[[maybe_unused]] const char *fromStrerror(const char *text, const char *)
{
    return text;
}

[[maybe_unused]] const char *fromStrerror(int result, const char *buffer)
{
    return result == 0 ? buffer : "unknown error";
}
#endif

std::string systemText(int code)
{
#ifdef _WIN32
    // The wide form: the ANSI one answers the system's code page (GBK on a Chinese
    // system), not the UTF-8 every other text of the runtime is in.
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text =
        length ? detail::narrow(std::wstring(buffer, length)) : "error " + std::to_string(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
#else
    // strerror_r is thread-safe, unlike strerror; the GNU form answers the text, the
    // XSI form fills the buffer.
    char buffer[256] = {};
    return fromStrerror(strerror_r(code, buffer, sizeof buffer), buffer);
#endif
}

} // namespace

SystemError::SystemError(const std::string &what, int code)
    : std::runtime_error(what + ": " + systemText(code))
    , m_code(code)
{}

SystemError SystemError::fromLastError(const std::string &what)
{
#ifdef _WIN32
    return SystemError(what, static_cast<int>(GetLastError()));
#else
    return SystemError(what, errno);
#endif
}

} // namespace ym::os
