#pragma once

// The fixture of the shared-memory tests on every system: a block name of this test
// run, removed again at the end of each test. Removing matters on POSIX, where a name
// outlives its handles; on Windows the block goes with its last handle and remove()
// does nothing.

#include "platform/os/sharedmemory.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ym::os::testing {

// Keeps the block names of test runs at the same time apart.
inline unsigned long processId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// One class for the tests of every file: GoogleTest wants a test suite to have one
// fixture class.
class SharedMemoryTest : public ::testing::Test
{
protected:
    void TearDown() override { SharedMemory::remove(name); }
    const std::string name = "ymrt-test-" + std::to_string(processId()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

} // namespace ym::os::testing
