/*
 * Checks how a shared library is found, loaded, asked for exports and released, and how the path
 * helpers tell which file an address belongs to. The tests need files built beside the test
 * program: ymos_testlib supplies a known export, and libymrt.so holds executablePath itself.
 * binDir ties both groups together, since the libraries opened and the paths expected are formed
 * from it.
 */
#include "platform/os/dynamiclibrary.h"
#include "platform/os/paths.h"

#include <gtest/gtest.h>

namespace {

using ym::os::DynamicLibrary;

std::string binDir()
{
    return ym::os::directoryOf(ym::os::executablePath());
}

TEST(DynamicLibrary, FileNameFollowsThePlatform)
{
    EXPECT_EQ(DynamicLibrary::fileName("ymCommon"), "libymCommon.so");
}

TEST(DynamicLibrary, MissingLibraryAnswersNull)
{
    const DynamicLibrary library = DynamicLibrary::open(binDir() + "/libymNoSuchLibrary.so");
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(library.errorText().find("libymNoSuchLibrary.so"), std::string::npos)
        << library.errorText();
    EXPECT_EQ(library.symbol("ymos_test_answer"), nullptr);

    // The search by base name must fail the same way as a full path: an unloaded object with an
    // error text, not an exception.
    const DynamicLibrary byName = DynamicLibrary::openByBaseName("ymNoSuchLibrary", {binDir()});
    EXPECT_FALSE(byName.isLoaded());
    EXPECT_FALSE(byName.errorText().empty());
}

TEST(DynamicLibrary, FileThatIsNoLibraryDoesNotLoad)
{
    const DynamicLibrary library = DynamicLibrary::open(ym::os::executablePath() + ".nothing");
    EXPECT_FALSE(library.isLoaded());
    // Unlike a missing name, a directory does exist, so here the loader itself has to refuse it.
    const DynamicLibrary directory = DynamicLibrary::open(binDir());
    EXPECT_FALSE(directory.isLoaded());
    EXPECT_FALSE(directory.errorText().empty());
}

TEST(DynamicLibrary, LoadsByBaseNameAndFindsExports)
{
    const DynamicLibrary library =
        DynamicLibrary::openByBaseName("ymos_testlib", {"/nonexistent", binDir()});
    ASSERT_TRUE(library.isLoaded()) << library.errorText();
    EXPECT_EQ(library.path(), binDir() + "/libymos_testlib.so");
    // The lookup goes by name alone, so the function type given here must match the export.
    const auto answer = library.function<int (*)()>("ymos_test_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.symbol("ymos_no_such_export"), nullptr);
    EXPECT_EQ(library.symbol(nullptr), nullptr);

    // The module path of an export is the library it came from.
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(answer)), library.path());
}

TEST(DynamicLibrary, MoveKeepsOneOwner)
{
    DynamicLibrary library = DynamicLibrary::openByBaseName("ymos_testlib", {binDir()});
    ASSERT_TRUE(library.isLoaded());
    // The moved-from object must read as unloaded, or two objects would hold one handle.
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(moved.symbol("ymos_test_answer"), nullptr);
    moved.close();
    EXPECT_EQ(moved.symbol("ymos_test_answer"), nullptr);
}

TEST(Paths, ExecutableAndModulePaths)
{
    const std::string exe = ym::os::executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    EXPECT_EQ(exe.substr(exe.size() - 9), "/os_tests");
    // Static, so that its address lies in the program's own image; a stack address would belong to
    // no file.
    static const int inThisProgram = 0;
    EXPECT_EQ(ym::os::modulePath(&inThisProgram), exe);
    EXPECT_EQ(ym::os::modulePath(reinterpret_cast<const void *>(&ym::os::executablePath)),
              binDir() + "/libymrt.so");
    EXPECT_EQ(ym::os::modulePath(nullptr), "");
}

TEST(Paths, DirectoryOf)
{
    EXPECT_EQ(ym::os::directoryOf("/a/b/c.so"), "/a/b");
    // The root keeps its slash, which tells it apart from a bare file name, whose directory is
    // empty.
    EXPECT_EQ(ym::os::directoryOf("/c.so"), "/");
    EXPECT_EQ(ym::os::directoryOf("c.so"), "");
}

} // namespace
