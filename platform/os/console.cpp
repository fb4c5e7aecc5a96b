#include "platform/os/console.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ym::os {

#ifdef _WIN32

Utf8Console::Utf8Console()
{
    // 0 when the process has no console (output to a file or a pipe).
    const UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        m_previousCodePage = current;
}

Utf8Console::~Utf8Console()
{
    if (m_previousCodePage != 0)
        SetConsoleOutputCP(m_previousCodePage);
}

#else

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

} // namespace ym::os
