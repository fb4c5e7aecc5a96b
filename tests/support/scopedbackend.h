#pragma once

// Installs a business-method backend for one scope and puts back, at the scope's end,
// the backend that was there before. Scopes nest: a test can put a backend of its own
// in front of the server for one case and get the server back after it. The data
// service does not tell which backend it has, so the scopes keep the chain themselves,
// starting from no backend at all.

#include "host/tb/dataservice.h"

namespace ym::test {

class ScopedBusinessBackend final
{
public:
    explicit ScopedBusinessBackend(BusinessBackend backend);
    ~ScopedBusinessBackend();
    ScopedBusinessBackend(const ScopedBusinessBackend &) = delete;
    ScopedBusinessBackend &operator=(const ScopedBusinessBackend &) = delete;

private:
    BusinessBackend m_previous;
};

} // namespace ym::test
