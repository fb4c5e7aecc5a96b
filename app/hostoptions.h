#pragma once

// The options of the host application's interactive modes.
//
//   dovarn-host [list] [--database FILE | --pg CONNINFO] [--user NAME]
//               [--module FILE] [--screenshot FILE] [--maximized]
//
// Without a word it opens the module's stand-alone window (Showdovarn); "list"
// embeds only the module's announcement list in a window of the host's own
// (SHOW_Showdovarn_List) with the host's small filter bar. --screenshot renders the
// window offscreen once it has loaded, saves it as PNG and exits.

#include <QSize>
#include <QString>
#include <QStringList>

#include "host/server/server.h"

#include <optional>

namespace ym::app {

struct HostOptions
{
    bool listOnly = false;
    server::ServerConfig config;
    // The embedded database's user: --user, else the login name. Empty on
    // PostgreSQL, where the server says who the user is.
    QString user;
    QString modulePath; // empty: libymDovarn.so beside the host
    QString screenshot;
    bool maximized = false;
};

// Null with the reason in *error for options that do not make sense.
std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString *error);

} // namespace ym::app
