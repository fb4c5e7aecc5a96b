/*
 * Swaps each scope's backend into one static slot and keeps the displaced one in the scope, so
 * scopes must end in reverse order.
 */
#include "tests/support/scopedbackend.h"

#include <utility>

namespace ym::test {

namespace {

// The backend the innermost scope installed.
BusinessBackend &installed()
{
    static BusinessBackend backend;
    return backend;
}

} // namespace

ScopedBusinessBackend::ScopedBusinessBackend(BusinessBackend backend)
    : m_previous(std::exchange(installed(), backend))
{
    SetBusinessBackend(std::move(backend));
}

ScopedBusinessBackend::~ScopedBusinessBackend()
{
    // Copied before the next line moves the member away.
    installed() = m_previous;
    SetBusinessBackend(std::move(m_previous));
}

} // namespace ym::test
