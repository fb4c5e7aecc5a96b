#pragma once

// The two readers behind openTable, and what they share.

#include "platform/tabular/table.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ym::tabular::detail {

// A file's size and modification time, to notice a file that changes while it is
// being read.
struct FileStamp
{
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
std::optional<FileStamp> stampOf(const std::filesystem::path &path);

// The text every reader gives when the file changed under it.
inline constexpr const char *kFileChanged = "文件在读取过程中被修改，请在文件不再变化后重新导入";

// path empty: read `data` from memory.
TableReaderPtr openXlsx(const std::filesystem::path &path, std::string_view data,
                        const OpenOptions &options, std::string *error);
TableReaderPtr openCsv(const std::filesystem::path &path, std::string_view data,
                       const OpenOptions &options, std::string *error);

} // namespace ym::tabular::detail
