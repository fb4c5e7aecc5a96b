#pragma once

// Where the test programs and the test library are (all built into one folder), and
// paths joined the way this system writes them.

#include "platform/os/paths.h"

#include <string>

namespace ym::os::testing {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline std::string joinPath(const std::string &directory, const std::string &name)
{
    return directory + kPathSeparator + name;
}

// The folder of the running test program.
inline std::string binDir()
{
    return directoryOf(executablePath());
}

} // namespace ym::os::testing
