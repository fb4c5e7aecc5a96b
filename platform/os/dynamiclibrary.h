#pragma once

// A shared library loaded at run time (the host's DLLs, the plug-in module).
// Move-only; the destructor unloads it.

#include <ymrt_export.h>

#include <string>
#include <string_view>
#include <vector>

namespace ym::os {

class YMRT_EXPORT DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary &&other) noexcept;
    DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    // "libNAME.so" here, "NAME.dll" on Windows.
    static std::string fileName(std::string_view baseName);
    // Never throws: a library that does not load answers isLoaded() false and
    // errorText() the loader's message.
    static DynamicLibrary open(const std::string &path);
    // Tries fileName(baseName) in each directory in turn (an empty directory means the
    // loader's own search); the first that loads wins, else the last error.
    static DynamicLibrary openByBaseName(std::string_view baseName,
                                         const std::vector<std::string> &dirs);

    bool isLoaded() const { return m_handle != nullptr; }
    const std::string &errorText() const { return m_error; }
    const std::string &path() const { return m_path; }
    // Null when the export is missing or nothing is loaded.
    void *symbol(const char *name) const;
    template<typename Function> Function function(const char *name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }
    void close();

private:
    void *m_handle = nullptr;
    std::string m_path;
    std::string m_error;
};

} // namespace ym::os
