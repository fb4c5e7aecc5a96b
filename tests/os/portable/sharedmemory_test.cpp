// Owning a shared block and the requests every system refuses.

#include "tests/os/portable/sharedmemorytest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ym::os::SharedMemory;
using ym::os::SystemError;
using ym::os::testing::SharedMemoryTest;

TEST_F(SharedMemoryTest, MoveAndClose)
{
    SharedMemory block = SharedMemory::openOrCreate(name, 32);
    void *data = block.data();
    SharedMemory moved = std::move(block);
    EXPECT_FALSE(block.isOpen());
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(moved.name(), name);
    block = std::move(moved);
    EXPECT_EQ(block.data(), data);
    block.close();
    EXPECT_FALSE(block.isOpen());
    EXPECT_EQ(block.size(), 0u);
    block.close(); // twice is harmless
}

// A name the system does not take: longer than a POSIX name may be; on Windows, in a
// namespace that does not exist.
#ifdef _WIN32
const std::string kRefusedName = "no\\such\\namespace";
#else
const std::string kRefusedName(300, 'n');
#endif

TEST_F(SharedMemoryTest, BadRequestsFailClearly)
{
    EXPECT_THROW(SharedMemory::openOrCreate(name, 0), SystemError);
    EXPECT_THROW(SharedMemory::openOrCreate(kRefusedName, 16), SystemError);
}

} // namespace
