#pragma once

// The failure of one business method: its status and the text the caller shows.
// Thrown inside a method and caught by Server::call, which rolls the call's
// transaction back and answers both.

#include <ymserver_export.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ym::server {

class YMSERVER_EXPORT MethodError final : public std::runtime_error
{
public:
    MethodError(std::int32_t status, const std::string &text)
        : std::runtime_error(text)
        , m_status(status)
    {}
    std::int32_t status() const { return m_status; }

private:
    std::int32_t m_status;
};

[[noreturn]] inline void fail(std::int32_t status, const std::string &text)
{
    throw MethodError(status, text);
}

} // namespace ym::server
