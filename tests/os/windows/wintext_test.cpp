// UTF-8 to and from the Windows API's wide text, and system errors in UTF-8.

#include "winsupport.h"

#include "platform/os/systemerror.h"

#include <gtest/gtest.h>

namespace {

using ym::os::detail::narrow;
using ym::os::detail::wide;

struct TextCase
{
    const char *utf8;
    const wchar_t *utf16;
};

class WideText : public testing::TestWithParam<TextCase>
{
};

TEST_P(WideText, ConvertsBothWays)
{
    EXPECT_EQ(wide(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(narrow(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideText,
    testing::Values(TextCase{"", L""},
                    TextCase{"GlobalMemoryVariantOf1594", L"GlobalMemoryVariantOf1594"},
                    TextCase{"债券违约公告", L"\u503a\u5238\u8fdd\u7ea6\u516c\u544a"},
                    TextCase{"应付本息额 1,234.5000", L"\u5e94\u4ed8\u672c\u606f\u989d 1,234.5000"},
                    // Outside the basic plane: a surrogate pair in UTF-16.
                    TextCase{"\xf0\xa0\x80\x80", L"\xd840\xdc00"}));

// A lone surrogate has no UTF-8 form: it becomes U+FFFD, the replacement character,
// rather than vanishing or turning into bytes no UTF-8 reader takes.
TEST(WideText, LoneSurrogatesBecomeReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    EXPECT_EQ(narrow(std::wstring(L"a\xd800"
                                  L"b")),
              "a" + replacement + "b");
    EXPECT_EQ(narrow(std::wstring(L"\xdc00")), replacement);
    EXPECT_EQ(narrow(std::wstring(L"\u503a\xdbff")), "债" + replacement);
    // And bytes that are no UTF-8 come in as U+FFFD too.
    EXPECT_EQ(wide("a\xff"
                   "b"),
              L"a\ufffd"
              L"b");
}

// The users' systems are Chinese: their code page is not UTF-8 and their system
// messages are Chinese, which is where narrow text taken from the system goes wrong.
TEST(SystemError, TestsRunOnAChineseSystem)
{
    EXPECT_EQ(GetACP(), 936u) << "run under Wine with LANG=zh_CN.UTF-8 and that locale installed "
                                 "(scripts/deps.sh --tests generates it)";
}

TEST(SystemError, CarriesTheSystemsOwnText)
{
    const ym::os::SystemError error("Cannot open \"债券\"", ERROR_ACCESS_DENIED);
    EXPECT_EQ(error.code(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(std::string(error.what()),
              "Cannot open \"债券\": " + ym::os::testing::systemMessage(ERROR_ACCESS_DENIED));

    SetLastError(ERROR_FILE_NOT_FOUND);
    const ym::os::SystemError last = ym::os::SystemError::fromLastError("x");
    EXPECT_EQ(last.code(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(std::string(last.what()),
              "x: " + ym::os::testing::systemMessage(ERROR_FILE_NOT_FOUND));
}

TEST(SystemError, UnknownCodeStillSaysWhichCode)
{
    const ym::os::SystemError error("x", 0x2000FFFF);
    EXPECT_NE(std::string(error.what()).find(std::to_string(0x2000FFFF)), std::string::npos)
        << error.what();
}

} // namespace
