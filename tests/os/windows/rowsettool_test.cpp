// The rowset tool as a Windows program: a Chinese filter on its command line reaches
// it as the UTF-8 of the data, and its output is the same bytes as on any system.

#include "winsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using ym::os::detail::wide;

const char kRowset[] =
    R"(<xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" )"
    R"(xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882" )"
    R"(xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">)"
    R"(<s:Schema id="RowsetSchema"><s:ElementType name="row" content="eltOnly">)"
    R"(<s:AttributeType name="NAME" rs:number="1"><s:datatype dt:type="string" dt:maxLength="40"/></s:AttributeType>)"
    R"(<s:AttributeType name="CODE" rs:number="2"><s:datatype dt:type="int"/></s:AttributeType>)"
    R"(</s:ElementType></s:Schema><rs:data><z:row NAME="债券甲" CODE="1"/><z:row NAME="beta" CODE="2"/>)"
    R"(</rs:data></xml>)";

// A folder of its own, named in Chinese, removed with what is in it.
class RowsetToolProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr)) << GetLastError();
        std::ofstream(std::filesystem::path(wide(input)), std::ios::binary) << kRowset;
    }
    void TearDown() override
    {
        DeleteFileW(wide(input).c_str());
        DeleteFileW(wide(output).c_str());
        RemoveDirectoryW(wide(dir).c_str());
    }

    // Runs rowset.exe with that command-line tail, its output into a file; answers
    // the exit code, the output in `out`.
    DWORD run(const std::wstring &arguments, std::string &out)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE file = CreateFileW(wide(output).c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 1000 + GetLastError();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = file;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command =
            L"\"" + wide(ym::os::testing::binDir()) + L"\\rowset.exe\" " + arguments;
        PROCESS_INFORMATION process{};
        const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &startup, &process);
        CloseHandle(file);
        if (!started)
            return 2000 + GetLastError();
        WaitForSingleObject(process.hProcess, 60000);
        DWORD code = 3000;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::ostringstream bytes;
        bytes << std::ifstream(std::filesystem::path(wide(output)), std::ios::binary).rdbuf();
        out = bytes.str();
        return code;
    }

    const std::string dir =
        ym::os::testing::binDir() + "\\记录集-" + std::to_string(GetCurrentProcessId());
    const std::string input = dir + "\\债券.xml";
    const std::string output = dir + "\\输出.tsv";
};

TEST_F(RowsetToolProgram, ChineseFilterAndFileNameFromTheCommandLine)
{
    std::string out;
    const std::wstring arguments =
        L"--tsv --filter \"NAME = '\u503a\u5238\u7532'\" \"" + wide(input) + L"\"";
    ASSERT_EQ(run(arguments, out), 0u) << out;
    EXPECT_EQ(out, "NAME\tCODE\n债券甲\t1\n"); // LF only, as on every system
}

TEST_F(RowsetToolProgram, MissingFileFailsWithStatusOne)
{
    std::string out;
    EXPECT_EQ(run(L"--tsv \"" + wide(dir + "\\没有.xml") + L"\"", out), 1u);
    EXPECT_EQ(out, "");
}

} // namespace
