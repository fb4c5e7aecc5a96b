// DLLs by base name and by path, exports, and the loader's own error text.

#include "winsupport.h"

#include "platform/os/dynamiclibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ym::os::DynamicLibrary;
using ym::os::testing::binDir;

TEST(DynamicLibrary, FileNameFollowsThePlatform)
{
    EXPECT_EQ(DynamicLibrary::fileName("ymCommon"), "ymCommon.dll");
}

TEST(DynamicLibrary, BaseNameAloneUsesTheLoadersSearch)
{
    // The loader looks in the program's own folder first.
    const DynamicLibrary library = DynamicLibrary::openByBaseName("ymos_testlib", {});
    ASSERT_TRUE(library.isLoaded()) << library.errorText();
    const auto answer = library.function<int (*)()>("ymos_test_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(answer)),
              binDir() + "\\ymos_testlib.dll");
}

TEST(DynamicLibrary, MissingLibraryAnswersNullWithTheSystemText)
{
    const std::string path = binDir() + "\\ymNoSuchLibrary.dll";
    const DynamicLibrary library = DynamicLibrary::open(path);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.errorText(),
              path + ": " + ym::os::testing::systemMessage(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(library.symbol("ymos_test_answer"), nullptr);

    const DynamicLibrary byName =
        DynamicLibrary::openByBaseName("ymNoSuchLibrary", {"C:\\nonexistent", binDir()});
    EXPECT_FALSE(byName.isLoaded());
    EXPECT_EQ(byName.errorText(), library.errorText()); // the last folder's error
}

TEST(DynamicLibrary, FileThatIsNoLibraryDoesNotLoad)
{
    const std::string path =
        binDir() + "\\ymos-no-library-" + std::to_string(GetCurrentProcessId()) + ".dll";
    std::ofstream(std::filesystem::path(ym::os::detail::wide(path))) << "not a library\n";
    {
        const DynamicLibrary library = DynamicLibrary::open(path);
        EXPECT_FALSE(library.isLoaded());
        EXPECT_EQ(library.errorText(),
                  path + ": " + ym::os::testing::systemMessage(ERROR_BAD_EXE_FORMAT));
    }
    EXPECT_TRUE(DeleteFileW(ym::os::detail::wide(path).c_str())) << GetLastError();
    // A folder is no library either.
    EXPECT_FALSE(DynamicLibrary::open(binDir()).isLoaded());
}

TEST(DynamicLibrary, LoadsFromAFolderWithAChineseName)
{
    // A copy of the test library in a folder of its own, named in Chinese: the path
    // must reach the loader as the right wide text and come back as the same UTF-8.
    const std::string dir = binDir() + "\\模块目录-" + std::to_string(GetCurrentProcessId());
    const std::string copy = dir + "\\ymos_testlib.dll";
    ASSERT_TRUE(CreateDirectoryW(ym::os::detail::wide(dir).c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CopyFileW(ym::os::detail::wide(binDir() + "\\ymos_testlib.dll").c_str(),
                          ym::os::detail::wide(copy).c_str(), TRUE))
        << GetLastError();
    {
        const DynamicLibrary library = DynamicLibrary::openByBaseName("ymos_testlib", {dir});
        ASSERT_TRUE(library.isLoaded()) << library.errorText();
        const auto answer = library.function<int (*)()>("ymos_test_answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(answer)), copy);
    }
    EXPECT_TRUE(DeleteFileW(ym::os::detail::wide(copy).c_str())) << GetLastError();
    EXPECT_TRUE(RemoveDirectoryW(ym::os::detail::wide(dir).c_str())) << GetLastError();
}

} // namespace
