// A command's console shows its UTF-8 text while a Utf8Console lives, and has its own
// code page back afterwards (the console belongs to the user's shell).

#include "platform/os/console.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Utf8Console, ShowsUtf8WhileAliveAndGivesTheCodePageBack)
{
    // The tests run with pipes for output; a console of this process's own, in the
    // Chinese system's code page.
    const bool ownConsole = GetConsoleOutputCP() == 0 && AllocConsole();
    ASSERT_NE(GetConsoleOutputCP(), 0u) << "no console";
    ASSERT_TRUE(SetConsoleOutputCP(936));
    {
        const ym::os::Utf8Console console;
        EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    }
    EXPECT_EQ(GetConsoleOutputCP(), 936u);
    if (ownConsole)
        FreeConsole();
}

} // namespace
