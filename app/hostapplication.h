#pragma once

// The host application's interactive modes (see hostoptions.h): it creates the
// application object (Chinese whatever the system's language, hostlocale.h) and
// publishes its handle, creates the shared appearance block with its colours,
// opens the server as the data service's backend and sets the current user, loads
// the module by name, and shows the module's window (or only its list, in a window
// of the host's own) inside the host's main window (hostmainwindow.h) with its
// title, status bar and remembered settings.

#include <QString>
#include <QStringList>

namespace ym::app {

inline constexpr int HostUsageError = 2;

// The entry from main for every mode but "call". Creates the QApplication.
int runHost(int argc, char **argv);

// The same with an application object already there (tests); `arguments` are those
// after the program name.
int runHostWith(const QStringList &arguments);

} // namespace ym::app
