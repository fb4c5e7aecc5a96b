#pragma once

// The windows and frames the exports hand to a host. Their code lives in this
// library, so none of them may outlive it: whatever the host has not freed goes
// when the application object goes (the stand-alone window is the application's)
// and, at the latest, when the library is unloaded.

class QWidget;

// Keeps track of a window or frame handed to the host until it is freed.
void AdoptExportedWindow(QWidget *window);
