// POSIX shared memory: a block seen from a forked child, and names that outlive
// their handles until removed.

#include "tests/os/portable/sharedmemorytest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ym::os::SharedMemory;
using ym::os::SystemError;
using ym::os::testing::SharedMemoryTest;

TEST_F(SharedMemoryTest, OneBlockSeenFromTwoProcesses)
{
    // The 352 bytes serve as two halves of 176: the parent's text starts at offset 0 and the
    // child's answer at offset 176, so neither overwrites the other.
    SharedMemory block = SharedMemory::openOrCreate(name, 352);
    ASSERT_TRUE(block.created());
    ASSERT_EQ(block.size(), 352u);
    auto *bytes = static_cast<unsigned char *>(block.data());
    EXPECT_EQ(bytes[0], 0); // a new block is zero-filled
    std::strcpy(reinterpret_cast<char *>(bytes), "from parent");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        // The child opens the block under the same name, checks the parent's bytes
        // and answers in the second half. Its exit code tells what it saw.
        int code = 0;
        // The child reports only through its exit code. An exception or a return from here would
        // carry on running the test program in a second process, so everything is caught and the
        // child leaves by _exit, which also skips the fixture's TearDown and leaves removing the
        // name to the parent.
        try {
            // Asks for just 16 bytes on purpose: finding 352 shows that the size came from the
            // parent's block and not from this request.
            SharedMemory mine = SharedMemory::openOrCreate(name, 16);
            char *data = static_cast<char *>(mine.data());
            if (mine.created() || mine.size() != 352)
                code = 2;
            else if (std::strcmp(data, "from parent") != 0)
                code = 3;
            else
                std::strcpy(data + 176, "from child");
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    // Waiting first guarantees that the child has finished writing before the parent reads the
    // second half.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(bytes) + 176, "from child");
}

TEST_F(SharedMemoryTest, SecondOpenInTheSameProcessFindsTheSameBytes)
{
    SharedMemory first = SharedMemory::openOrCreate(name, 64);
    SharedMemory second = SharedMemory::openExisting(name);
    SharedMemory third = SharedMemory::openOrCreate(name, 4096);
    EXPECT_FALSE(third.created());
    EXPECT_EQ(second.size(), 64u);
    EXPECT_EQ(third.size(), 64u);           // an existing block keeps its size
    EXPECT_NE(first.data(), second.data()); // two views ...
    static_cast<char *>(first.data())[10] = 'x';
    EXPECT_EQ(static_cast<char *>(second.data())[10], 'x'); // ... of one block
    // Offset 63 is the last byte of the 64, so the view opened with a request for 4096 covers the
    // whole block.
    static_cast<char *>(third.data())[63] = 'y';
    EXPECT_EQ(static_cast<char *>(first.data())[63], 'y');
}

TEST_F(SharedMemoryTest, MissingBlockReportsTheSystemText)
{
    // Caught by hand because EXPECT_THROW would not let the code and the text be checked.
    try {
        SharedMemory::openExisting(name);
        FAIL() << "opened a block that does not exist";
    } catch (const SystemError &error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_NE(std::string(error.what()).find(std::strerror(ENOENT)), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
}

TEST_F(SharedMemoryTest, RemoveLeavesOpenViewsValid)
{
    SharedMemory block = SharedMemory::openOrCreate(name, 32);
    static_cast<char *>(block.data())[0] = 'k';
    // The first call takes the name away, so the second finds nothing and answers false. The
    // mapping does not depend on the name and keeps its bytes.
    EXPECT_TRUE(SharedMemory::remove(name));
    EXPECT_FALSE(SharedMemory::remove(name));
    EXPECT_THROW(SharedMemory::openExisting(name), SystemError);
    EXPECT_EQ(static_cast<char *>(block.data())[0], 'k');
}

// A block of the expected name made by another user, open to all, is refused and
// left untouched: never read, written or resized.
TEST_F(SharedMemoryTest, ABlockAnotherUserOwnsIsRefused)
{
    const std::string sysName = SharedMemory::systemName(name);
    // Made with the system call itself, since the owner has to change before SharedMemory sees the
    // block. The umask can narrow the mode given here (0666 under 022 becomes 0644), hence the
    // fchmod after it.
    const int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::fchmod(fd, 0666);
    ASSERT_EQ(::ftruncate(fd, 16), 0);
    // The new owner must differ from the user running the test: 65534, or 65533 if that is already
    // the effective user. The -1 keeps the group.
    const bool handedOver = ::fchown(fd, ::geteuid() == 65534 ? 65533 : 65534, -1) == 0;
    ::close(fd);
    if (!handedOver)
        GTEST_SKIP() << "only root can make a block another user's";

    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "openOrCreate" : "openExisting");
        try {
            if (create)
                SharedMemory::openOrCreate(name, 4096);
            else
                SharedMemory::openExisting(name);
            // Does not end the test, unlike FAIL, so the second way of opening is still tried.
            ADD_FAILURE() << "adopted";
        } catch (const SystemError &e) {
            EXPECT_NE(std::string(e.what()).find("another user"), std::string::npos) << e.what();
        }
    }
    struct stat info
    {
    };
    const int again = ::shm_open(sysName.c_str(), O_RDONLY, 0);
    ASSERT_GE(again, 0);
    ASSERT_EQ(::fstat(again, &info), 0);
    ::close(again);
    // Still the 16 bytes set above, not the 4096 that openOrCreate asked for.
    EXPECT_EQ(info.st_size, 16);
}

TEST(SharedMemoryName, HasOneLeadingSlash)
{
    EXPECT_EQ(SharedMemory::systemName("GlobalMemoryVariantOf123"), "/GlobalMemoryVariantOf123");
    // Slashes after the leading one become underscores, the last one included.
    EXPECT_EQ(SharedMemory::systemName("a/b/"), "/a_b_");
}

} // namespace
