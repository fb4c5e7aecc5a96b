#pragma once

// The host's data service answered by a server of the host's own: while a
// ServedBackend lives, every business method runs on that server.

namespace ym::server {
class Server;
}

namespace ym::app {

class ServedBackend final
{
public:
    explicit ServedBackend(server::Server &server);
    ~ServedBackend(); // disconnects the service, before the server goes
    ServedBackend(const ServedBackend &) = delete;
    ServedBackend &operator=(const ServedBackend &) = delete;
};

} // namespace ym::app
