// Loading the test library by base name, its exports and who owns it: the same on
// every system but for the library's file name.

#include "tests/os/portable/testpaths.h"

#include "platform/os/dynamiclibrary.h"

#include <gtest/gtest.h>

namespace {

using ym::os::DynamicLibrary;
using ym::os::testing::binDir;
using ym::os::testing::joinPath;

TEST(DynamicLibrary, LoadsByBaseNameAndFindsExports)
{
    // A folder that does not exist comes first: the search goes on to the next.
    const DynamicLibrary library = DynamicLibrary::openByBaseName(
        "ymos_testlib", {joinPath(binDir(), "nonexistent"), binDir()});
    ASSERT_TRUE(library.isLoaded()) << library.errorText();
    EXPECT_EQ(library.path(), joinPath(binDir(), DynamicLibrary::fileName("ymos_testlib")));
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
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(moved.symbol("ymos_test_answer"), nullptr);
    moved.close();
    EXPECT_EQ(moved.symbol("ymos_test_answer"), nullptr);
}

} // namespace
