/*
 * Wraps the system's library loader in an object that owns one handle. openByBaseName() builds
 * file names and passes them to open(), which records either the handle or the loader's message;
 * symbol() then looks up exports through the handle. Moving hands the handle over and leaves the
 * source unloaded, so one object at a time closes it.
 */
#include "platform/os/dynamiclibrary.h"

#include <utility>

#ifdef _WIN32
#include "platform/os/systemerror.h"
#include "platform/os/wintext.h"

#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ym::os {

namespace {

// The platform's own separator, so that path() reads as the loader and modulePath()
// write the same file.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

} // namespace

std::string DynamicLibrary::fileName(std::string_view baseName)
{
#ifdef _WIN32
    return std::string(baseName) + ".dll";
#else
    return "lib" + std::string(baseName) + ".so";
#endif
}

DynamicLibrary::~DynamicLibrary()
{
    close();
}

// The source's handle becomes null, so its destructor unloads nothing.
DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_path(std::move(other.m_path))
    , m_error(std::move(other.m_error))
{}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept
{
    if (this != &other) {
        // The library held so far is released first, or its handle would be lost. Without the
        // self-check above, a self-move would unload the library it should keep.
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

DynamicLibrary DynamicLibrary::open(const std::string &path)
{
    DynamicLibrary library;
    library.m_path = path;
#ifdef _WIN32
    // No system message box for a file that is no library: the caller gets the
    // error text instead.
    DWORD previousMode = 0;
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    library.m_handle = LoadLibraryW(detail::wide(path).c_str());
    // Read before the error mode is restored, since a later system call may overwrite the thread's
    // last error.
    const DWORD error = GetLastError();
    if (modeSet)
        SetThreadErrorMode(previousMode, nullptr);
    if (!library.m_handle)
        library.m_error = SystemError(path, static_cast<int>(error)).what();
#else
    // RTLD_LOCAL: the library's symbols stay its own; they are reached through symbol().
    library.m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.m_handle) {
        const char *error = ::dlerror();
        // dlerror() may answer null, which a std::string cannot be built from.
        library.m_error = error ? error : path + ": cannot load";
    }
#endif
    return library;
}

DynamicLibrary DynamicLibrary::openByBaseName(std::string_view baseName,
                                              const std::vector<std::string> &dirs)
{
    const std::string file = fileName(baseName);
    if (dirs.empty())
        return open(file);
    DynamicLibrary library;
    for (const std::string &dir : dirs) {
        // An empty directory adds no separator, so the bare file name reaches the loader and
        // starts its own search. "/opt/x" and base name "foo" give "/opt/x/libfoo.so" on Linux.
        const bool separated = dir.empty() || dir.back() == '/' || dir.back() == '\\';
        // Each attempt replaces the one before, so after a complete failure path() and errorText()
        // describe the last directory tried.
        library = open(separated ? dir + file : dir + kSeparator + file);
        if (library.isLoaded())
            break;
    }
    return library;
}

void *DynamicLibrary::symbol(const char *name) const
{
    if (!m_handle || !name)
        return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return ::dlsym(m_handle, name);
#endif
}

// May be called repeatedly, as the handle is null after the first call. Path and error text stay;
// pointers obtained from symbol() must not be used once the library is unloaded.
void DynamicLibrary::close()
{
    if (m_handle) {
#ifdef _WIN32
        FreeLibrary(static_cast<HMODULE>(m_handle));
#else
        ::dlclose(m_handle);
#endif
    }
    m_handle = nullptr;
}

} // namespace ym::os
