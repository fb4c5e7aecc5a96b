// Where the running code lives, and the directory part of POSIX paths.

#include "tests/os/portable/testpaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ym::os::testing::binDir;

TEST(Paths, ExecutableAndModulePaths)
{
    const std::string exe = ym::os::executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    // "/os_tests" is 9 characters long, so this compares the whole file name with its slash.
    EXPECT_EQ(exe.substr(exe.size() - 9), "/os_tests");
    static const int inThisProgram = 0;
    EXPECT_EQ(ym::os::modulePath(&inThisProgram), exe);
    // The address of a function in a library leads to that library's file, not to the program
    // calling it.
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(&ym::os::executablePath)),
              binDir() + "/libymrt.so");
    EXPECT_EQ(ym::os::modulePath(nullptr), "");
}

TEST(Paths, DirectoryOf)
{
    EXPECT_EQ(ym::os::directoryOf("/a/b/c.so"), "/a/b");
    // Cutting before the only slash would leave nothing, so the root is answered instead.
    EXPECT_EQ(ym::os::directoryOf("/c.so"), "/");
    EXPECT_EQ(ym::os::directoryOf("c.so"), "");
}

} // namespace
