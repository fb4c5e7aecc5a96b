/*
 * Routes business calls into one server: the constructor installs a callback that holds it by
 * reference, so it must outlive this object, whose destructor clears the callback.
 */
#include "app/servedbackend.h"

#include "host/server/server.h"
#include "host/tb/dataservice.h"

#include <utility>

namespace ym::app {

ServedBackend::ServedBackend(server::Server &server)
{
    SetBusinessBackend([&server](std::string_view method, std::string_view params) {
        server::Answer answer = server.call(method, params);
        return BusinessAnswer{answer.status, std::move(answer.xml), std::move(answer.error)};
    });
}

ServedBackend::~ServedBackend()
{
    SetBusinessBackend({});
}

} // namespace ym::app
