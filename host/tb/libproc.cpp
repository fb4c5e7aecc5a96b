/*
 * Loads host libraries on demand and looks up their exports by name. GetLibProcAddress reduces the
 * name to a base name, builds the platform's file name and tries the folders in order, keeping
 * each library it opens in a process-wide registry. The folder list lives in the same registry,
 * and one mutex guards both.
 */
#include "host/tb/libproc.h"

#include "platform/os/dynamiclibrary.h"
#include "platform/os/paths.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<std::string> dirs;                        // empty: the default folders
    std::map<std::string, ym::os::DynamicLibrary> loaded; // by full path
};

// Never destroyed: libraries stay loaded to the end of the process, and nothing
// at exit depends on the order in which static objects go.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

// The ending is compared without regard to case but the base keeps its own: YmSkin.DLL gives
// YmSkin. A name that is just ".dll" is returned unchanged, as nothing would be left of it.
std::string baseNameOf(const std::string &name)
{
    static const std::string dll = ".dll";
    if (name.size() > dll.size()) {
        std::string tail = name.substr(name.size() - dll.size());
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == dll)
            return name.substr(0, name.size() - dll.size());
    }
    return name;
}

std::vector<std::string> defaultDirs()
{
    std::vector<std::string> dirs;
    const auto add = [&dirs](const std::string &dir) {
        if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    };
    // The address of a function in this code tells which module it was linked into, and so its
    // folder. If the executable has the same folder, add() drops the second entry.
    add(ym::os::directoryOf(
        ym::os::modulePath(reinterpret_cast<const void *>(&GetLibProcAddress))));
    add(ym::os::directoryOf(ym::os::executablePath()));
    return dirs;
}

} // namespace

void *GetLibProcAddress(const std::string &libraryName, const std::string &exportName)
{
    const std::string base = baseNameOf(libraryName);
    // A path separator is refused, so a name cannot lead out of the folders searched.
    if (base.empty() || exportName.empty() || base.find('/') != std::string::npos ||
        base.find('\\') != std::string::npos)
        return nullptr;
    const std::string file = ym::os::DynamicLibrary::fileName(base);

    Registry &r = registry();
    // Held while a library is being opened. std::mutex is not recursive, so start-up code of a
    // library must not call back into these functions on the same thread.
    const std::lock_guard lock(r.mutex);
    for (const std::string &dir : r.dirs.empty() ? defaultDirs() : r.dirs) {
        const std::string path = dir + "/" + file;
        auto it = r.loaded.find(path);
        if (it == r.loaded.end()) {
            // A failed open is not remembered; the next request tries the path again and finds a
            // library put there since.
            ym::os::DynamicLibrary library = ym::os::DynamicLibrary::open(path);
            if (!library.isLoaded())
                continue;
            it = r.loaded.emplace(path, std::move(library)).first;
        }
        // The first library found answers, with or without the export.
        return it->second.symbol(exportName.c_str());
    }
    return nullptr;
}

// Libraries already loaded stay in the registry under their old paths. The same name may then be
// loaded a second time from a new folder.
void SetHostLibraryDirs(std::vector<std::string> dirs)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.dirs = std::move(dirs);
}

std::vector<std::string> HostLibraryDirs()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    return r.dirs.empty() ? defaultDirs() : r.dirs;
}
