#pragma once

// A network connection's socket, as a database client library hands out its number.

#include <ymrt_export.h>

namespace ym::os {

// Shuts the socket down both ways, so that whatever waits on it fails at once; the
// socket stays open for its owner to close. Nothing happens for a negative number.
YMRT_EXPORT void shutdownSocket(int socket);

} // namespace ym::os
