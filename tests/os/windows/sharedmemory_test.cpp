// Named file mappings: the host creates the appearance block, modules in the same or
// another process open it by name, and it lives as long as any handle does.

#include "winsupport.h"

#include "tests/os/portable/sharedmemorytest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ym::os::SharedMemory;
using ym::os::SystemError;
using ym::os::testing::SharedMemoryTest;

// Runs the peer program on the block and answers its exit code.
DWORD runPeer(const std::string &blockName)
{
    std::wstring command = L"\"" + ym::os::detail::wide(ym::os::testing::binDir()) +
                           L"\\ymos_peer.exe\" " + ym::os::detail::wide(blockName);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 1000 + GetLastError();
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 2000;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST_F(SharedMemoryTest, OneBlockSeenFromTwoProcesses)
{
    SharedMemory block = SharedMemory::openOrCreate(name, 352);
    ASSERT_TRUE(block.created());
    ASSERT_EQ(block.size(), 352u);
    auto *bytes = static_cast<char *>(block.data());
    EXPECT_EQ(bytes[0], 0); // a new block is zero-filled
    std::strcpy(bytes, "from host");

    EXPECT_EQ(runPeer(name), 0u);
    EXPECT_STREQ(bytes + 176, "from module");
}

TEST_F(SharedMemoryTest, SecondOpenFindsTheSameBytes)
{
    SharedMemory first = SharedMemory::openOrCreate(name, 64);
    SharedMemory second = SharedMemory::openExisting(name);
    SharedMemory third = SharedMemory::openOrCreate(name, 8192);
    EXPECT_TRUE(first.created());
    EXPECT_FALSE(second.created());
    EXPECT_FALSE(third.created());
    // An opened block's size is its view's: whole pages, never the size asked for.
    EXPECT_EQ(second.size(), 4096u);
    EXPECT_EQ(third.size(), 4096u);
    EXPECT_NE(first.data(), second.data()); // two views ...
    static_cast<char *>(first.data())[10] = 'x';
    EXPECT_EQ(static_cast<char *>(second.data())[10], 'x'); // ... of one block
    static_cast<char *>(third.data())[63] = 'y';
    EXPECT_EQ(static_cast<char *>(first.data())[63], 'y');
}

TEST_F(SharedMemoryTest, BlockGoesWithItsLastHandle)
{
    SharedMemory creator = SharedMemory::openOrCreate(name, 64);
    SharedMemory other = SharedMemory::openExisting(name);
    static_cast<char *>(creator.data())[0] = 'k';
    creator.close();
    // The other handle keeps the block and its bytes.
    EXPECT_EQ(static_cast<char *>(other.data())[0], 'k');
    EXPECT_EQ(static_cast<char *>(SharedMemory::openExisting(name).data())[0], 'k');
    // Removing a name is no Windows operation.
    EXPECT_FALSE(SharedMemory::remove(name));
    other.close();

    EXPECT_THROW(SharedMemory::openExisting(name), SystemError);
    const SharedMemory fresh = SharedMemory::openOrCreate(name, 64);
    EXPECT_TRUE(fresh.created());
    EXPECT_EQ(static_cast<char *>(fresh.data())[0], 0);
}

TEST_F(SharedMemoryTest, MissingBlockReportsTheSystemText)
{
    try {
        SharedMemory::openExisting(name);
        FAIL() << "opened a block that does not exist";
    } catch (const SystemError &error) {
        EXPECT_EQ(error.code(), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open shared memory \"" + name +
                      "\": " + ym::os::testing::systemMessage(ERROR_FILE_NOT_FOUND));
    }
}

TEST_F(SharedMemoryTest, ChineseNameReachesTheSystemAsWideText)
{
    const std::string chinese = name + "-共享外观";
    const SharedMemory block = SharedMemory::openOrCreate(chinese, 32);
    static_cast<char *>(block.data())[0] = 'c';
    const std::wstring wideName =
        std::wstring(name.begin(), name.end()) + L"-\u5171\u4eab\u5916\u89c2";
    HANDLE handle = OpenFileMappingW(FILE_MAP_READ, FALSE, wideName.c_str());
    ASSERT_NE(handle, nullptr) << GetLastError();
    const void *view = MapViewOfFile(handle, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(static_cast<const char *>(view)[0], 'c');
    UnmapViewOfFile(view);
    CloseHandle(handle);
}

TEST(SharedMemoryName, IsTheNameItself)
{
    EXPECT_EQ(SharedMemory::systemName("GlobalMemoryVariantOf123"), "GlobalMemoryVariantOf123");
}

} // namespace
