#include "platform/os/account.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Windows names the signed-in account in USERNAME as well; Wine takes it from the
// Unix login.
TEST(Account, IsTheSignedInAccount)
{
    const std::string name = ym::os::accountName();
    ASSERT_FALSE(name.empty());
    if (const char *username = std::getenv("USERNAME")) {
        EXPECT_EQ(name, username);
    }
}

} // namespace
