// The export Showdovarn: the stand-alone window.

#include "mainwindow/frmdovarn.h"
#include "module/exportedwindows.h"
#include "module/lifecycle.h"
#include "module/ymDovarn.h"

// Stores 0 in result, when given, before startup is tried, so a null return after a failed start
// leaves 0 there too.
extern "C" QWidget *YMDOVARN_CALL Showdovarn(const char16_t *, std::int32_t, std::int32_t *result)
{
    if (result)
        *result = 0;
    if (!EnsureModuleStarted())
        return nullptr;
    auto *window = new ym::mainwindow::TfrmDovarn();
    AdoptExportedWindow(window);
    return window;
}
