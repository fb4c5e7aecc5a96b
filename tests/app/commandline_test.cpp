// The command line as a user meets it: --help and -h print the whole usage with every
// command, --version the product's version, and every message is Chinese. The real
// dovarn-host runs as a subprocess.

#include "app/commands/commandtable.h"

#include "ymversion.h"

#include "tests/support/runprogram.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ym::test::Ran;

// Checks the program from outside, by exit code, standard output and standard error. host() passes
// the arguments to runProgram together with the test's temporary folder as the XDG config and data
// home, so settings and default data stay out of the user's own folders. The help tests compare
// the output with the command table, and the message test walks a table of refused command lines.
// hasChinese() then judges the error output line by line.
Ran host(const QStringList &arguments, const QString &home)
{
    return ym::test::runProgram(
        QStringLiteral(YM_HOST_EXE), arguments,
        {{QStringLiteral("XDG_CONFIG_HOME"), home}, {QStringLiteral("XDG_DATA_HOME"), home}},
        60000);
}

// One character from U+4E00 to U+9FFF is enough. Full-width punctuation such as the colon U+FF1A
// lies outside that range, so a line with nothing but punctuation and Latin words fails.
bool hasChinese(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")));
}

class CommandLineTest : public testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so each test starts with an empty folder,
    // which is removed when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(CommandLineTest, HelpPrintsTheWholeUsageWithEveryCommand)
{
    for (const char *flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const Ran r = host({QString::fromLatin1(flag)}, dir.path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("用法：dovarn-host"))) << r.out.toStdString();
        // The expected lines come from the table, so a command added there must show up in the
        // help without an edit here.
        for (const ym::app::HostCommand &command : ym::app::HostCommands()) {
            const QString line =
                QStringLiteral("dovarn-host ") + QString::fromUtf8(command.synopsis);
            EXPECT_TRUE(r.out.contains(line)) << line.toStdString();
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(command.summary)));
        }
        EXPECT_TRUE(r.out.contains(QStringLiteral("--version")));
    }
}

TEST_F(CommandLineTest, ACommandsHelpIsItsOwnUsage)
{
    const Ran r = host({QStringLiteral("export"), QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("用法：dovarn-host export")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("--market KEY")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--database FILE")));
    // The line of another command must be absent, or a command's help that went on to print the
    // whole usage would pass.
    EXPECT_FALSE(r.out.contains(QStringLiteral("dovarn-host admin")));
}

TEST_F(CommandLineTest, VersionIsTheProjectsVersion)
{
    const Ran r = host({QStringLiteral("--version")}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("dovarn-host %1\n").arg(QLatin1String(YM_VERSION)));
    // An empty version would satisfy the comparison above on both sides, so it is ruled out
    // separately.
    EXPECT_FALSE(QString::fromLatin1(YM_VERSION).isEmpty());
}

// Every refusal names its reason in Chinese, then the command's usage.
TEST_F(CommandLineTest, EveryMessageIsChinese)
{
    const QString db = dir.filePath(QStringLiteral("db.sqlite"));
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *reason;
    };
    // Exit 2 marks arguments refused for their form. Exit 1 belongs to the export case, where the
    // options are well formed but market 9 is not in the dictionary.
    const Case cases[] = {
        {{"--colour"}, 2, "未知参数 --colour"},
        {{"--database", "a", "--pg", "b"}, 2, "--database 与 --pg 不能同用"},
        {{"call", "--database", db, "ymDovarn_List"}, 2, "需要 METHOD 和 PARAMS 两个参数"},
        {{"call", "--verbose", "x", "y"}, 2, "未知选项 --verbose"},
        {{"history", "--database", db, "--from", "2026-01-01", "--to", "2025-01-01", "h.xlsx"},
         2,
         "--to 早于 --from"},
        {{"history", "--from", "2026-01-01", "--to", "2026-12-31"}, 2, "需要一个要写入的文件"},
        {{"admin", "init"}, 2, "缺少 --pg CONNINFO"},
        {{"export", "--database", db, "--market", "9", "--from", "2026-01-01", "--to", "2026-12-31",
          dir.filePath("a.xlsx")},
         1,
         "--market 9 不是字典“交易市场”中的市场"},
        {{"print", "--database", db, "--market", "0", "--from", "2026-13-01", "--to", "2026-12-31",
          "--pdf", "a.pdf"},
         2,
         "--from 2026-13-01 不是日期（yyyy-MM-dd）"},
        {{"print", "--pg", "host=/nowhere", "--user", "admin", "--market", "0"},
         2,
         "--user 不能与 --pg 同用"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Ran r = host(c.arguments, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
        // Compares two truth values: the usage must follow an exit of 2 and must not follow an
        // exit of 1.
        EXPECT_EQ(r.err.contains(QStringLiteral("用法：dovarn-host")), c.exitCode == 2)
            << r.err.toStdString();
        // Nothing in English: every line the program wrote has Chinese in it, or is
        // a usage line (commands and options are words of the command line).
        for (const QString &line : r.err.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("QStandardPaths:")))
                continue; // Qt's own note about its runtime folder
            // A usage line begins with the program's name once trimmed, or with eight spaces when
            // it continues the line before.
            const bool usage = line.trimmed().startsWith(QStringLiteral("dovarn-host ")) ||
                               line.startsWith(QStringLiteral("        "));
            EXPECT_TRUE(hasChinese(line) || usage) << line.toStdString();
        }
    }
}

} // namespace
