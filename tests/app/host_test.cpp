// The host application: its options, the appearance block it hands to the modules,
// and dovarn-host itself, run the way the README runs it, rendering its window.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "app/hostappearance.h"
#include "app/hostmainwindow.h"
#include "app/hostoptions.h"
#include "app/useridentity.h"
#include "platform/os/dynamiclibrary.h"
#include "tests/support/offscreenscreen.h"

#include <gtest/gtest.h>

using ym::app::HostAppearanceBlock;
using ym::app::parseHostOptions;

namespace {

// Exercises the host at three levels: option parsing and the shared colour block are called
// in-process, while the executable itself is judged from outside by exit code, output and the
// files it leaves. The subprocess tests go through runHost, which points the child's home,
// configuration and data directories into the fixture's temporary folder. Runs within one test
// therefore see each other's database and settings, and some tests depend on that. Exit code 2 is
// expected for bad options, 1 for a failure after parsing, and 0 for a normal end.
TEST(HostOptions, ModesAndValues)
{
    QString error;
    const auto defaults = parseHostOptions({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->listOnly);
    EXPECT_EQ(defaults->user, ym::app::osLoginName()); // who holds every right on a new file
    EXPECT_EQ(defaults->config.creator, ym::app::osLoginName());
    EXPECT_EQ(defaults->config.backend, ym::server::ServerConfig::Backend::SQLite);
    EXPECT_EQ(defaults->config.sqlitePath, ym::server::Server::defaultSqlitePath());

    const auto all = parseHostOptions({"list", "--database", "/tmp/x.sqlite", "--user", "viewer",
                                       "--screenshot", "s.png", "--maximized"},
                                      &error);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->listOnly);
    EXPECT_EQ(all->config.sqlitePath, QStringLiteral("/tmp/x.sqlite"));
    EXPECT_EQ(all->user, QStringLiteral("viewer"));
    EXPECT_EQ(all->screenshot, QStringLiteral("s.png"));
    EXPECT_TRUE(all->maximized);

    const auto pg = parseHostOptions({"--pg", "host=/run/pg dbname=dovarn"}, &error);
    ASSERT_TRUE(pg);
    EXPECT_EQ(pg->config.backend, ym::server::ServerConfig::Backend::PostgreSQL);
    EXPECT_EQ(pg->config.pgConnInfo, QStringLiteral("host=/run/pg dbname=dovarn"));
    EXPECT_TRUE(pg->user.isEmpty()) << "the server says who the user is";
}

TEST(HostOptions, BadCombinationsAreRefusedWithAReason)
{
    struct Case
    {
        QStringList arguments;
        const char *reason;
    };
    const Case cases[] = {
        {{"--database", "a", "--pg", "b"}, "不能同用"},
        {{"--user"}, "需要一个值"},
        {{"--screenshot", ""}, "需要一个值"},
        {{"--colour", "red"}, "未知参数"},
        {{"--user", "a", "list"}, "未知参数"}, // the mode word comes first
        {{"--pg", "host=x", "--user", "admin"}, "不能与 --pg 同用"},
        {{"--user", "admin", "--pg", "host=x"}, "不能与 --pg 同用"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(parseHostOptions(c.arguments, &error)) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(HostAppearance, WritesTheLightSchemeLittleEndianAndRemovesItsName)
{
    // The process id spreads the handle over 990000 to 990999, so test processes running at once
    // rarely share a block: pid 41234 gives 990234 and the name GlobalMemoryVariantOf990234.
    const std::int64_t handle = 990000 + QCoreApplication::applicationPid() % 1000;
    const std::string name = HostAppearanceBlock::nameFor(handle);
    EXPECT_EQ(name, "GlobalMemoryVariantOf" + std::to_string(handle));
    {
        HostAppearanceBlock block(handle);
        block.writeLightScheme();
        EXPECT_EQ(block.color(HostAppearanceBlock::RowColor), 0x00FFFFFFu);
        EXPECT_EQ(block.color(HostAppearanceBlock::HighlightRowColor), 0x00F7E4CCu); // 0x00BBGGRR
        // A module of the process reads the same bytes.
        ym::os::SharedMemory reader = ym::os::SharedMemory::openExisting(name);
        // The enumerators are byte offsets into the block. 0x00F7E4CC is stored as CC E4 F7 00, so
        // the offset itself holds red and offset + 2 holds blue.
        const auto *bytes = static_cast<const unsigned char *>(reader.data());
        EXPECT_EQ(bytes[HostAppearanceBlock::HighlightRowColor], 0xCC); // red first
        EXPECT_EQ(bytes[HostAppearanceBlock::HighlightRowColor + 2], 0xF7);
        EXPECT_NE(block.color(HostAppearanceBlock::EvenRowColor),
                  block.color(HostAppearanceBlock::RowColor));
    }
    // Both the block and the reader went out of scope at the brace above; the name has to be gone
    // by then, or this open would succeed.
    EXPECT_THROW(ym::os::SharedMemory::openExisting(name), ym::os::SystemError);
}

// dovarn-host as a subprocess on the offscreen platform.
struct HostRun
{
    int exitCode = -1;
    QString out, err;
};

HostRun runHost(const QStringList &arguments, const QTemporaryDir &home,
                const QString &closeHow = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!closeHow.isEmpty())
        env.insert(QStringLiteral("YM_HOST_TEST_CLOSE"), closeHow);
    // Settings and data stay in the test (Windows keeps the settings in the registry,
    // cleared by each test, and the data under %APPDATA%).
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("APPDATA"),
               QDir::toNativeSeparators(home.filePath(QStringLiteral("data"))));
    // A screen as large as a desktop's, so the window opens at its design size.
    ym::test::useOffscreenScreen(process, env, QSize(1600, 1000), home.path());
    process.start(QStringLiteral(YM_HOST_EXE), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class HostRunTest : public testing::Test
{
protected:
#ifdef Q_OS_WIN
    // Windows keeps the host's settings in the registry, which HOME does not move:
    // each test starts from none (the Windows tests run in a Wine prefix of their own).
    void SetUp() override
    {
        hostSettings().clear();
    }
#endif
    static QSettings hostSettings()
    {
        return QSettings(ym::app::HostSettingsOrganization(), ym::app::HostSettingsApplication());
    }
    QString file(const char *name) const
    {
        return home.filePath(QString::fromLatin1(name));
    }
    QTemporaryDir home;
};

TEST_F(HostRunTest, ScreenshotOfTheWindowAtItsDesignSize)
{
    const HostRun run =
        runHost({"--database", file("dovarn.sqlite"), "--screenshot", file("w.png")}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage shot(file("w.png"));
    ASSERT_FALSE(shot.isNull());
    // The form at its design size, the host's menu bar above it and its status bar
    // below.
    EXPECT_EQ(shot.width(), 1044);
    EXPECT_GT(shot.height(), 529);
    EXPECT_LT(shot.height(), 529 + 80);
    EXPECT_TRUE(QFile::exists(file("dovarn.sqlite"))); // created with its sample
}

// A sanitizer's or the runtime's own report of a fault, in a child's output.
bool reportsAFault(const QString &err)
{
    return err.contains(QLatin1String("Sanitizer")) || err.contains(QLatin1String("runtime error"));
}

TEST_F(HostRunTest, ClosingTheWindowEndsTheHostCleanly)
{
    struct Case
    {
        QStringList mode;
        const char *close;
    };
    // The cases share one home: the first creates the database, and the later ones open it again.
    const Case cases[] = {
        {{}, "window"},       // the window manager's close (Alt+F4)
        {{}, "button"},       // the module's own 关闭
        {{"list"}, "window"}, // the host's list window
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.close);
        // The mode goes in front because "list" is accepted only as the first argument.
        const HostRun run =
            runHost(c.mode + QStringList{"--database", file("dovarn.sqlite")}, home, c.close);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Checked apart from the exit code, since a sanitizer can print a runtime error and let
        // the program carry on to exit with 0.
        EXPECT_FALSE(reportsAFault(run.err)) << run.err.toStdString();
    }
}

TEST_F(HostRunTest, TheNextRunOpensAsTheLastOneClosed)
{
    const HostRun first =
        runHost({"--database", file("dovarn.sqlite"), "--maximized"}, home, "window");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
#ifdef Q_OS_WIN
    // In the registry under the user's profile (HKEY_CURRENT_USER\Software\dovarn).
    EXPECT_FALSE(hostSettings().allKeys().isEmpty());
#else
    EXPECT_TRUE(QFile::exists(file("config/dovarn/dovarn-host.conf")));
#endif

    // Without the option, the second run opens maximised from the settings: its
    // window is as large as the screen, not its design size.
    const HostRun second =
        runHost({"--database", file("dovarn.sqlite"), "--screenshot", file("m.png")}, home);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QImage shot(file("m.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_NE(shot.size().width(), 1044);
}

TEST_F(HostRunTest, ListOnlyModeEmbedsTheList)
{
    const HostRun run =
        runHost({"list", "--database", file("dovarn.sqlite"), "--screenshot", file("l.png")}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QImage(file("l.png")).isNull());
}

TEST_F(HostRunTest, MissingModuleIsAClearMessage)
{
    const QString missing = home.filePath(
        "nowhere/" + QString::fromStdString(ym::os::DynamicLibrary::fileName("ymDovarn")));
    const HostRun run = runHost(
        {"--database", file("dovarn.sqlite"), "--module", missing, "--screenshot", file("x.png")},
        home);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("找不到债券违约公告模块")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(missing)) || run.err.contains(missing))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(file("x.png")));
}

TEST_F(HostRunTest, BadOptionsAreAUsageError)
{
    const HostRun run = runHost({"--database", "a", "--pg", "b"}, home);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("用法：dovarn-host")));
}

// The clerk's database that vanished is reported, never replaced by a new one with
// the generated sample: in the window (which cannot ask here, without a screen) and
// on the command line alike, exit 1, the text naming the file, and nothing created.
TEST_F(HostRunTest, AKnownDatabaseThatVanishedIsReportedAndNeverMadeAnew)
{
    const QString defaultPath = file("data/dovarn/dovarn.sqlite");
    const QString named = file("named.sqlite");
    struct Case
    {
        const char *name;
        QStringList database; // the options that name it (none: the default path)
        QString path;
    };
    const Case cases[] = {
        {"the default database", {}, defaultPath},
        {"a database named with --database", {"--database", named}, named},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first use makes it, with the sample.
        const HostRun first =
            runHost(c.database + QStringList{"--screenshot", file("1.png")}, home);
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        ASSERT_TRUE(QFile::exists(c.path));
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(c.path + QLatin1String(suffix));

        const QStringList runs[] = {
            c.database + QStringList{"--screenshot", file("2.png")},
            QStringList{"call"} + c.database +
                QStringList{"ymDovarn_List", "<param ywlb=\"1\" Sclb=\"0\" "
                                             "dtpBegin=\"2020-01-01\" dtpEnd=\"2020-12-31\"/>"},
            QStringList{"export"} + c.database +
                QStringList{"--market", "0", "--from", "2020-01-01", "--to", "2020-12-31",
                            file("x.xlsx")},
            QStringList{"history"} + c.database +
                QStringList{"--from", "2020-01-01", "--to", "2020-12-31", file("h.xlsx")},
            QStringList{"stats"} + c.database +
                QStringList{"--market", "0", "--from", "2020-01-01", "--to", "2020-12-31", "--by",
                            "year", file("s.xlsx")},
        };
        for (const QStringList &arguments : runs) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            const HostRun run = runHost(arguments, home);
            EXPECT_EQ(run.exitCode, 1);
            const QString said = run.out + run.err;
            EXPECT_TRUE(said.contains(QStringLiteral("找不到数据库文件 ") +
                                      QDir::toNativeSeparators(c.path)))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("移动或删除"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("从备份恢复"))) << said.toStdString();
            EXPECT_FALSE(QFile::exists(c.path)) << "nothing made in its place";
        }
        EXPECT_FALSE(QFile::exists(file("2.png")));
    }
}

TEST_F(HostRunTest, UnopenableDatabaseIsReported)
{
    // A regular file stands where the path needs a directory, so the database cannot be created
    // even by root, whom a permission bit would not stop.
    QFile blocker(file("notadir"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const HostRun run =
        runHost({"--database", file("notadir/db.sqlite"), "--screenshot", file("y.png")}, home);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("无法打开数据库"))) << run.err.toStdString();
}

} // namespace
