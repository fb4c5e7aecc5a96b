#pragma once

// Finding an export of a host library (ymCommon, ymSkin) by name at run time.
//
// The library is looked for beside the calling module's libraries (the folder of
// ymtbLib, where a host installs its modules) and then beside the host executable;
// a host that keeps its libraries elsewhere names the folders with
// SetHostLibraryDirs. A library once loaded stays loaded until the process ends,
// so every address handed out stays valid.

#include <string>
#include <vector>

// The export's address, or null when the library or the export is missing. The
// base name may carry the Windows extension ("ymCommon.dll" and "ymCommon" are the
// same library: libymCommon.so here).
void *GetLibProcAddress(const std::string &libraryName, const std::string &exportName);

template<typename Function>
Function GetLibProc(const std::string &libraryName, const std::string &exportName)
{
    return reinterpret_cast<Function>(GetLibProcAddress(libraryName, exportName));
}

// Replaces the folders searched (in order); an empty list restores the default.
void SetHostLibraryDirs(std::vector<std::string> dirs);
// The folders searched now.
std::vector<std::string> HostLibraryDirs();
