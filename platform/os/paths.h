#pragma once

// Where the running code lives: the host finds its module and DLLs beside itself.

#include <ymrt_export.h>

#include <string>

namespace ym::os {

// Full path of the running executable; empty when the system does not tell.
YMRT_EXPORT std::string executablePath();
// Full path of the executable or shared library containing that address; empty
// when it lies in none.
YMRT_EXPORT std::string modulePath(const void *addressInModule);
// The directory part of a path ("/a/b/c.so" gives "/a/b"); "" when there is none.
YMRT_EXPORT std::string directoryOf(const std::string &path);

} // namespace ym::os
