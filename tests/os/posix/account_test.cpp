/*
 * Compares the library's account name with the answer of the id command, so the expected value
 * comes from outside the code under test.
 */
#include "platform/os/account.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// What the system's own tool says the account is.
std::string idUserName()
{
    // pclose as the deleter also waits for the command, on each return path.
    const std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen("id -un", "r"), pclose);
    if (!pipe)
        return {};
    char line[256] = {};
    if (!fgets(line, sizeof line, pipe.get()))
        return {};
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

TEST(Account, IsTheNameTheSystemGivesTheProcessesUser)
{
    const std::string expected = idUserName();
    ASSERT_FALSE(expected.empty()) << "id -un answered nothing";
    EXPECT_EQ(ym::os::accountName(), expected);
}

} // namespace
