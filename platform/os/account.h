#pragma once

// Who runs the process, as the operating system knows it.

#include <ymrt_export.h>

#include <string>

namespace ym::os {

// The account name of the process's user (UTF-8); empty when the system does not
// tell.
YMRT_EXPORT std::string accountName();

} // namespace ym::os
