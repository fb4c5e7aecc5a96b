#pragma once

// Whether a write was applied when the link to the server went while its COMMIT was
// on the way, so that nobody can say whether the server received it. The record is
// looked up by its key and row version: an add is applied when the key holds a record
// of this user at the first version, an edit when the record carries the version
// after the one the edit was based on and this user's name, a delete when the key
// holds no record any more.

#include "host/server/methods.h"

#include <cstdint>
#include <string_view>

namespace ym::server {

struct WriteCheck
{
    enum class Outcome { Applied, NotApplied, Unknown };
    Outcome outcome = Outcome::Unknown;
    // Applied: the write's own answer (the record's ID; 0 for a delete).
    std::int32_t status = 0;
};

// Runs inside a reading transaction of a new connection; throws MethodError.
WriteCheck checkWriteApplied(Session &session, std::string_view method,
                             const ParamDocument &params);

} // namespace ym::server
