#include "platform/os/paths.h"

#ifdef _WIN32
#include "platform/os/wintext.h"

#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>
#endif

namespace ym::os {

namespace {

#ifdef _WIN32
std::string moduleFileName(HMODULE module)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return detail::narrow(buffer);
}
#endif

} // namespace

std::string executablePath()
{
#ifdef _WIN32
    return moduleFileName(nullptr);
#else
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
#endif
}

std::string modulePath(const void *addressInModule)
{
#ifdef _WIN32
    // Asked for a null address, the system answers the program itself.
    HMODULE module = nullptr;
    if (!addressInModule || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                static_cast<LPCWSTR>(addressInModule), &module))
        return {};
    return moduleFileName(module);
#else
    Dl_info info{};
    if (!addressInModule || ::dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return {};
    // The loader names the main program as it was started (argv[0], possibly
    // relative), so an address in it answers the executable's own path. Its program
    // headers, which the kernel hands over, lie inside it.
    Dl_info mainProgram{};
    const auto *headers = reinterpret_cast<const void *>(::getauxval(AT_PHDR));
    if (headers && ::dladdr(headers, &mainProgram) != 0 && mainProgram.dli_fbase == info.dli_fbase)
        return executablePath();
    char resolved[PATH_MAX];
    if (info.dli_fname[0] != '\0' && ::realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
#endif
}

std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return {};
    // A root keeps its separator: "/" of "/c.so", and on Windows C:\ of C:\c.dll,
    // since "C:" alone names the drive's current folder.
    bool root = slash == 0;
#ifdef _WIN32
    root = root || (slash == 2 && path[1] == ':');
#endif
    return root ? path.substr(0, slash + 1) : path.substr(0, slash);
}

} // namespace ym::os
