#pragma once

// Loading the announcement module by name and finding its two exports.

#include <QString>

#include "module/ymDovarn.h"
#include "platform/os/dynamiclibrary.h"

namespace ym::app {

using ShowdovarnFunc = QWidget *(YMDOVARN_CALL *)(const char16_t *text, std::int32_t value,
                                                  std::int32_t *result);

struct LoadedModule
{
    os::DynamicLibrary library;
    ShowdovarnFunc Showdovarn = nullptr;
    TListFactory SHOW_Showdovarn_List = nullptr;
};

// The module's file beside the host executable: libymDovarn.so (ymDovarn.dll on
// Windows).
QString DefaultModulePath();

// Loads the module (`path`, or the default one when empty). On failure answers false
// with a message for the user in *error: which file, and why.
bool LoadModule(const QString &path, LoadedModule &module, QString *error);

} // namespace ym::app
