#pragma once

// A file's identity: which file a path names now, so that a program holding a file
// open can tell whether the path still names that file or was deleted or replaced
// (a new file under the old name, a backup copied over it). Device and inode on
// POSIX; volume serial number and file index on Windows.

#include <ymrt_export.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ym::os {

struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file a path (UTF-8) names; none when nothing is there or it
// cannot be read.
YMRT_EXPORT std::optional<FileIdentity> fileIdentity(const std::string &path);

} // namespace ym::os
