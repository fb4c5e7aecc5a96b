// Where the running code lives, and the directory part of Windows paths.

#include "tests/os/portable/testpaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ym::os::testing::binDir;

TEST(Paths, ExecutableAndModulePaths)
{
    const std::string exe = ym::os::executablePath();
    // The name must be longer than the 13 characters of "\os_tests.exe", or the substr start below
    // would wrap around and throw.
    ASSERT_GT(exe.size(), 13u);
    EXPECT_EQ(exe.substr(1, 2), ":\\");
    EXPECT_EQ(exe.substr(exe.size() - 13), "\\os_tests.exe");
    // Static storage lies inside the program's image, while a local would sit on the stack, which
    // belongs to no module.
    static const int inThisProgram = 0;
    EXPECT_EQ(ym::os::modulePath(&inThisProgram), exe);
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(&ym::os::executablePath)),
              binDir() + "\\ymrt.dll");
    EXPECT_EQ(ym::os::modulePath(nullptr), "");
}

TEST(Paths, DirectoryOfWindowsPaths)
{
    EXPECT_EQ(ym::os::directoryOf("C:\\a\\b\\c.dll"), "C:\\a\\b");
    // A drive root keeps its backslash, since "C:" alone means the current folder on that drive.
    EXPECT_EQ(ym::os::directoryOf("C:\\c.dll"), "C:\\");
    EXPECT_EQ(ym::os::directoryOf("\\\\server\\share\\c.dll"), "\\\\server\\share");
    EXPECT_EQ(ym::os::directoryOf("c.dll"), "");
}

} // namespace
