#pragma once

// Opening the database for the host's window and its commands, with what the host
// remembers (in its settings) of the SQLite files it has used.
//
// A file the host made or opened before that is missing now was moved or deleted:
// it is reported as such, naming the file, and never made anew unasked. The window
// offers to create an empty database in its place; the command line refuses. The
// generated sample goes only into the database made on the very first use of the
// default path (the settings remember that it was made), or into a new file named
// on the command line; never into a database made in place of a missing one.

#include "host/server/server.h"

#include <QString>

#include <functional>
#include <memory>

namespace ym::app {

// Why a database the host knew is missing: which file, that it may have been moved
// or deleted, to restore it from a backup, and that an empty one can be created.
QString MissingDatabaseText(const QString &path);

// Asked, with MissingDatabaseText, whether to create an empty database in place of
// a missing known one; true creates it.
using CreateEmptyQuestion = std::function<bool(const QString &text)>;

// The question before opening, where the window asks it (the server may then open
// on another thread): false, with *error, when a known SQLite file is missing and
// `createEmpty` does not answer true; else `config` is what to open (made empty in
// place of a missing file, never with the sample).
bool ConfirmHostDatabase(server::ServerConfig &config, QString *error,
                         const CreateEmptyQuestion &createEmpty = {});
// Remembers a SQLite file once it is open.
void RememberHostDatabase(const server::ServerConfig &config);

// Opens the database the configuration names (Server::open) and remembers a SQLite
// file once it is open: ConfirmHostDatabase, the opening and RememberHostDatabase. A known SQLite
// file that is missing is created empty when `createEmpty` answers true; without a question, or
// answered false, nothing is created and *error holds MissingDatabaseText. Null with the reason in
// *error.
std::unique_ptr<server::Server> OpenHostDatabase(server::ServerConfig config, QString *error,
                                                 const CreateEmptyQuestion &createEmpty = {});

} // namespace ym::app
