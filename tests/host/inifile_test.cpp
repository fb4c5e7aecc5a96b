/*
 * Drives the ini reader and writer on real files and checks both the values it answers and the
 * exact bytes it leaves on disk. Each fixture test gets its own temporary folder, fills host.ini
 * through write() or leaves it absent, works on it through TymIniFile or ReadIniValue, and may
 * read it back raw with read(). Raw bytes matter because line ends, byte order mark and code page
 * are part of what must survive a write. The last test needs no file; it sets the process-wide
 * settings name and has to clear it again.
 */
#include "host/lib/inifile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

class IniFile : public testing::Test
{
protected:
    QByteArray read() const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    void write(const QByteArray &bytes) const
    {
        QFile f(path);
        // The assertion returns from this helper only, so the calling test goes on after a failed
        // open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in declaration
    // order.
    QString path = dir.filePath("host.ini");
};

TEST_F(IniFile, ReadsValuesAsTheyStand)
{
    write("; 主机配置\r\n[SysInfo]\r\nAccountDateStep = -1\r\nTitle=债券, 违约\\公告\r\n"
          "Empty=\r\n\r\n[LastSelect]\r\nFieldName1=VC_ZQDM\r\n");
    const TymIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("sysinfo", "accountdatestep", 0), -1) << "names ignore case";
    EXPECT_EQ(ini.ReadString("SysInfo", "Title", ""), "债券, 违约\\公告");
    EXPECT_EQ(ini.ReadString("SysInfo", "Empty", "x"), "");
    EXPECT_EQ(ini.ReadString("SysInfo", "Missing", "默认"), "默认");
    // A value that is present but is no number gives the default, as a missing key would.
    EXPECT_EQ(ini.ReadInteger("SysInfo", "Title", 7), 7);
    EXPECT_EQ(ini.ReadSection("SysInfo"), QStringList({"AccountDateStep", "Title", "Empty"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"SysInfo", "LastSelect"}));
    EXPECT_TRUE(ini.SectionExists("lastselect"));
    EXPECT_FALSE(ini.ValueExists("LastSelect", "FieldName2"));
}

TEST_F(IniFile, WritingKeepsTheRestOfTheFile)
{
    const QByteArray original = "\xEF\xBB\xBF; 注释\r\n[SysInfo]\r\nAccountDateStep=2\r\n\r\n"
                                "[Other]\r\nKey=值\r\n";
    write(original);
    TymIniFile ini(path);
    ini.WriteInteger("SysInfo", "AccountDateStep", 3);
    // A new key joins the end of its section, before the blank line that closes it; a new section
    // goes to the end of the file. Both take the CRLF the file already uses.
    ini.WriteString("SysInfo", "新键", "中文值");
    ini.WriteString("LastSelect", "RowCount", "2");
    EXPECT_EQ(read(), QByteArray("\xEF\xBB\xBF; 注释\r\n[SysInfo]\r\nAccountDateStep=3\r\n"
                                 "新键=中文值\r\n\r\n[Other]\r\nKey=值\r\n[LastSelect]\r\n"
                                 "RowCount=2\r\n"));
    const TymIniFile again(path);
    EXPECT_EQ(again.ReadString("SysInfo", "新键", ""), "中文值");

    ini.DeleteKey("SysInfo", "新键");
    ini.EraseSection("Other");
    EXPECT_EQ(read(), QByteArray("\xEF\xBB\xBF; 注释\r\n[SysInfo]\r\nAccountDateStep=3\r\n\r\n"
                                 "[LastSelect]\r\nRowCount=2\r\n"));
}

TEST_F(IniFile, MissingFileIsCreatedByTheFirstWrite)
{
    TymIniFile ini(path);
    EXPECT_FALSE(ini.SectionExists("LastSelect"));
    ini.WriteBool("LastSelect", "Saved", true);
    // With no file to follow, lines end in a bare LF and there is no byte order mark; true is
    // stored as 1.
    EXPECT_EQ(read(), QByteArray("[LastSelect]\nSaved=1\n"));
    EXPECT_TRUE(TymIniFile(path).ReadBool("LastSelect", "Saved", false));
}

TEST_F(IniFile, OlderCodePageIsKept)
{
    // "[SysInfo]\n名称=债券违约公告\n" and "[SysInfo]\n名称=公告\n" in GB18030.
    write("[SysInfo]\n\xC3\xFB\xB3\xC6=\xD5\xAE\xC8\xAF\xCE\xA5\xD4\xBC\xB9\xAB\xB8\xE6\n");
    TymIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SysInfo", "名称", ""), "债券违约公告");
    ini.WriteString("SysInfo", "名称", "公告");
    // The value shrinks from twelve bytes to four, two per character; in UTF-8 it would take six.
    EXPECT_EQ(read(), QByteArray("[SysInfo]\n\xC3\xFB\xB3\xC6=\xB9\xAB\xB8\xE6\n"));
}

TEST_F(IniFile, BadWritesAreClearErrors)
{
    TymIniFile ini(path);
    EXPECT_THROW(ini.WriteString("S", "a=b", "1"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), std::invalid_argument);
    EXPECT_FALSE(QFile::exists(path)) << "a refused write writes nothing";

    TymIniFile unwritable(dir.filePath("no/such/folder/host.ini"));
    EXPECT_THROW(unwritable.WriteString("S", "k", "v"), std::runtime_error);
}

TEST_F(IniFile, ReadIniValueKeepsThePresetWhenAbsent)
{
    write("[SysInfo]\nAccountDateStep=-1\nText=abc\n");
    int value = 0;
    EXPECT_TRUE(ReadIniValue(path, "SysInfo", "AccountDateStep", value));
    EXPECT_EQ(value, -1);
    // Back to 0 so that the last check shows the three failed reads left it alone.
    value = 0;
    EXPECT_FALSE(ReadIniValue(path, "SysInfo", "Missing", value));
    EXPECT_FALSE(ReadIniValue(path, "SysInfo", "Text", value));
    EXPECT_FALSE(ReadIniValue(dir.filePath("none.ini"), "SysInfo", "AccountDateStep", value));
    EXPECT_EQ(value, 0);
}

TEST(IniFilename, HostNamesItsSettingsFile)
{
    EXPECT_TRUE(HostConfigFilename().endsWith("host_test.ini"));
    EXPECT_EQ(IniFilename(), HostConfigFilename());
    SetIniFilename("/tmp/settings.ini");
    EXPECT_EQ(IniFilename(), "/tmp/settings.ini");
    SetIniFilename({});
}

} // namespace
