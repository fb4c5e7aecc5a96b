// Shared objects: the file name, and what does not load.

#include "tests/os/portable/testpaths.h"

#include "platform/os/dynamiclibrary.h"

#include <gtest/gtest.h>

namespace {

using ym::os::DynamicLibrary;
using ym::os::testing::binDir;

TEST(DynamicLibrary, FileNameFollowsThePlatform)
{
    EXPECT_EQ(DynamicLibrary::fileName("ymCommon"), "libymCommon.so");
}

TEST(DynamicLibrary, MissingLibraryAnswersNull)
{
    // Opening a missing file yields an object that can still be asked: the error text names the
    // file, and a symbol lookup answers null.
    const DynamicLibrary library = DynamicLibrary::open(binDir() + "/libymNoSuchLibrary.so");
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(library.errorText().find("libymNoSuchLibrary.so"), std::string::npos)
        << library.errorText();
    EXPECT_EQ(library.symbol("ymos_test_answer"), nullptr);

    // Here the one folder searched exists but lacks the library, so the search runs out of places.
    const DynamicLibrary byName = DynamicLibrary::openByBaseName("ymNoSuchLibrary", {binDir()});
    EXPECT_FALSE(byName.isLoaded());
    EXPECT_FALSE(byName.errorText().empty());
}

TEST(DynamicLibrary, FileThatIsNoLibraryDoesNotLoad)
{
    const DynamicLibrary library = DynamicLibrary::open(ym::os::executablePath() + ".nothing");
    EXPECT_FALSE(library.isLoaded());
    // A folder can be opened as a path but is no shared object; the failure must still leave an
    // error text.
    const DynamicLibrary directory = DynamicLibrary::open(binDir());
    EXPECT_FALSE(directory.isLoaded());
    EXPECT_FALSE(directory.errorText().empty());
}

} // namespace
