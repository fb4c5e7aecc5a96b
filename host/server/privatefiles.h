#pragma once

// Files and folders only their owner may read: the embedded database holds every
// record and its history, so what the program creates for it is private (folders
// 0700, files 0600), as the XDG base directories ask of the data folder, whatever the
// umask. What exists already is left as its owner set it.

#include <QString>

namespace ym::server {

// Creates the folder and every missing folder above it, each private. False when one
// cannot be made.
bool makePrivateFolder(const QString &path);

// Creates the file empty and private; false when it cannot be created or is there.
bool createPrivateFile(const QString &path, QString *error);

} // namespace ym::server
