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

TEST(DynamicLibrary, LoadsByBaseNameAndFindsExports)
{
    const DynamicLibrary library =
        DynamicLibrary::openByBaseName("ymos_testlib", {"C:\\nonexistent", binDir()});
    ASSERT_TRUE(library.isLoaded()) << library.errorText();
    EXPECT_EQ(library.path(), binDir() + "\\ymos_testlib.dll");
    const auto answer = library.function<int (*)()>("ymos_test_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.symbol("ymos_no_such_export"), nullptr);
    EXPECT_EQ(library.symbol(nullptr), nullptr);
    // The module path of an export is the library it came from.
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(answer)), library.path());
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

TEST(DynamicLibrary, MoveKeepsOneOwner)
{
    DynamicLibrary library = DynamicLibrary::openByBaseName("ymos_testlib", {binDir()});
    ASSERT_TRUE(library.isLoaded());
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(moved.symbol("ymos_test_answer"), nullptr);
    moved.close();
    EXPECT_EQ(moved.symbol("ymos_test_answer"), nullptr);
}

TEST(Paths, ExecutableAndModulePaths)
{
    const std::string exe = ym::os::executablePath();
    ASSERT_GT(exe.size(), 13u);
    EXPECT_EQ(exe.substr(1, 2), ":\\");
    EXPECT_EQ(exe.substr(exe.size() - 13), "\\os_tests.exe");
    static const int inThisProgram = 0;
    EXPECT_EQ(ym::os::modulePath(&inThisProgram), exe);
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(&ym::os::executablePath)),
              binDir() + "\\ymrt.dll");
    EXPECT_EQ(ym::os::modulePath(nullptr), "");
}

TEST(Paths, DirectoryOfWindowsPaths)
{
    EXPECT_EQ(ym::os::directoryOf("C:\\a\\b\\c.dll"), "C:\\a\\b");
    EXPECT_EQ(ym::os::directoryOf("C:\\c.dll"), "C:\\");
    EXPECT_EQ(ym::os::directoryOf("\\\\server\\share\\c.dll"), "\\\\server\\share");
    EXPECT_EQ(ym::os::directoryOf("c.dll"), "");
}

} // namespace
