#pragma once

// The console a command-line program writes to. The program's text is UTF-8; a
// Windows console shows bytes in its own code page (936 on a Chinese system), so for
// as long as a Utf8Console lives, the console reads UTF-8 and shows Chinese as it is.
// The console's code page is given back at the end, as the console belongs to the
// user's shell. Nothing to do on other systems.

#include <ymrt_export.h>

namespace ym::os {

class YMRT_EXPORT Utf8Console
{
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console &) = delete;
    Utf8Console &operator=(const Utf8Console &) = delete;

private:
    [[maybe_unused]] unsigned m_previousCodePage = 0; // 0: none changed (Windows only)
};

} // namespace ym::os
