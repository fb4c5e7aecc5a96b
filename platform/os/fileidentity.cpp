/*
 * Asks the system which file a path names and packs the answer into two 64-bit numbers that can be
 * compared.
 */
#include "platform/os/fileidentity.h"

#ifdef _WIN32
#include "platform/os/wintext.h"
#else
#include <sys/stat.h>
#endif

namespace ym::os {

std::optional<FileIdentity> fileIdentity(const std::string &path)
{
#ifdef _WIN32
    // Opened for its attributes only, sharing everything, so that a file another
    // program holds open can still be asked.
    const HANDLE file = CreateFileW(detail::wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    // Closed before the result is checked, so that a failed query leaves no handle open.
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
#else
    struct stat info
    {
    };
    // stat follows symbolic links, so a link answers the identity of its target.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
#endif
}

} // namespace ym::os
