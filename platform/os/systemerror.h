#pragma once

// The error of a failed operating-system call, its message carrying the system's
// own error text.

#include <ymrt_export.h>

#include <stdexcept>
#include <string>

namespace ym::os {

class YMRT_EXPORT SystemError : public std::runtime_error
{
public:
    SystemError(const std::string &what, int code);
    int code() const { return m_code; }

    // "what: <system text>" for errno (POSIX) or GetLastError() (Windows).
    static SystemError fromLastError(const std::string &what);

private:
    int m_code;
};

} // namespace ym::os
