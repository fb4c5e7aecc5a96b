#pragma once

// The host's data service: the only path from a module to stored data. A business
// method is a named server procedure; the caller passes its name and a parameter
// document (a small XML text) and gets a status (negative means failure), the
// result (on success the XML text of a record set) and an error text.
//
// Where the calls go is the one seam of the data service: the host application
// sets the backend at start-up (its server), tests set their own. The call never
// throws: a backend that fails or throws, or no backend at all, is a negative
// status with a clear error text.

#include "platform/rtl/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct BusinessAnswer
{
    std::int32_t status = 0;
    std::string xml;   // UTF-8 rowset XML on success
    std::string error; // UTF-8
};

using BusinessBackend =
    std::function<BusinessAnswer(std::string_view method, std::string_view params)>;

// Installs the backend (an empty one disconnects the service).
void SetBusinessBackend(BusinessBackend backend);

// Runs a business method. On success `result` holds the answer's XML text, on
// failure it is Null; `error` holds the backend's error text (empty when none).
std::int32_t BussinessMethod(const std::string &name, const std::string &params,
                             ym::Variant &result, std::string &error);
std::int32_t BussinessMethod(const QString &name, const QString &params, ym::Variant &result,
                             QString &error);

// The status of a call that never reached a server (no backend, or the backend
// failed with an exception).
inline constexpr std::int32_t BusinessServiceFailure = -1;
