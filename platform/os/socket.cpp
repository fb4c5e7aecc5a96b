/*
 * Hands a socket number to the platform's own shutdown call, whose result is not passed on.
 */
#include "platform/os/socket.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace ym::os {

void shutdownSocket(int socket)
{
    if (socket < 0)
        return;
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
#else
    ::shutdown(socket, SHUT_RDWR);
#endif
}

} // namespace ym::os
