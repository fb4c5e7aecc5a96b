/*
 * Looks up the account name of the process's effective user in the user database, or through
 * GetUserNameW on Windows, and answers an empty string when that fails.
 */
#include "platform/os/account.h"

#ifdef _WIN32
#include "platform/os/wintext.h"
#include <lmcons.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace ym::os {

std::string accountName()
{
#ifdef _WIN32
    wchar_t name[UNLEN + 1];
    DWORD length = UNLEN + 1;
    if (!GetUserNameW(name, &length) || length == 0)
        return {};
    return detail::narrow(std::wstring(name, length - 1)); // length counts the NUL
#else
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() answers -1 when it has no size to suggest.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    // The name points into `buffer`, so it is copied into the result before the buffer goes.
    return found->pw_name;
#endif
}

} // namespace ym::os
