// A file's identity follows the file, not its name: the same file answers the same
// identity, another file put in its place answers another, and a missing file none.

#include "platform/os/fileidentity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using ym::os::fileIdentity;

std::filesystem::path u8(const std::string &text)
{
    return std::u8string(reinterpret_cast<const char8_t *>(text.data()), text.size());
}

std::string utf8(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class FileIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 u8("ymos-identity-" + std::to_string(std::random_device{}()) + "-数据");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const char *name, const char *content) const
    {
        const std::filesystem::path file = folder / u8(name);
        std::ofstream(file, std::ios::binary) << content;
        return utf8(file);
    }

    std::filesystem::path folder;
};

TEST_F(FileIdentityTest, FollowsTheFileNotItsName)
{
    const std::string path = write("数据库.sqlite", "one");
    const auto first = fileIdentity(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(fileIdentity(path), first) << "asked again";
    write("数据库.sqlite", "rewritten in place");
    EXPECT_EQ(fileIdentity(path), first) << "the same file, changed";

    // Another file put in its place, as a restored backup comes back.
    const std::string copy = write("copy.sqlite", "backup");
    const auto copyIdentity = fileIdentity(copy);
    ASSERT_TRUE(copyIdentity);
    EXPECT_NE(copyIdentity, first);
    std::filesystem::remove(u8(path));
    std::filesystem::rename(u8(copy), u8(path));
    EXPECT_EQ(fileIdentity(path), copyIdentity);

    std::filesystem::remove(u8(path));
    EXPECT_FALSE(fileIdentity(path));
    EXPECT_FALSE(fileIdentity(""));
}

} // namespace
