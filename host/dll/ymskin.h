#pragma once

// ymSkin, the host library that gives dialogs the host's look. Modules find its
// export by name at run time (GetLibProcAddress).

#include "host/dll/hostcall.h"

class QWidget;

// "SkinDialogForm": the host's font and palette for the form and everything in it.
// The option is 0 (reserved for later looks).
using SkinDialogFormFunc = void(YM_HOSTCALL *)(QWidget *form, int option);

extern "C" {
void YM_HOSTCALL SkinDialogForm(QWidget *form, int option);
}
