#pragma once

// The module's start and stop.
//
// Start: when the library is loaded, its start block opens the shared appearance
// block under the application object's handle (OpenAppearanceBlock). A host loads
// the module after creating its QApplication, so the handle is known then; a
// library loaded before any QCoreApplication exists starts at the first call of an
// export instead. Stop: unloading the library closes the block.
//
// A module that cannot open its block does not come up: a load cannot fail from
// inside on this platform, so the library stays loaded inert and each export shows
// the system's error text in an error box and answers null.

#include <string>

// Starts the module if it has not started yet; true when it is up. On failure
// shows the reason (error box) and answers false. Every export calls it first.
bool EnsureModuleStarted();

// The same without showing anything.
bool TryStartModule();

// Why the module did not come up; empty while it is up or not yet tried.
std::string ModuleStartError();
