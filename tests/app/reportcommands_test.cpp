// "dovarn-host export" and "dovarn-host print" run as a script runs them: the real
// executable on a temporary database, the files read back with openpyxl and
// pdftotext.

#include "tests/support/readback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran
{
    int exitCode = -1;
    QString out, err;
};

// Runs a program; what it keeps in the user's settings goes to `home`, and `login`
// is the login name it sees.
Ran run(const QString &program, const QStringList &arguments, const QString &home = {},
        const QString &login = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!home.isEmpty())
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    if (!login.isEmpty()) {
        environment.insert(QStringLiteral("USER"), login);
        environment.insert(QStringLiteral("LOGNAME"), login);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class ReportCommandTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    Ran host(const QString &command, const QStringList &arguments, const QString &login = {})
    {
        return run(
            QStringLiteral(YM_HOST_EXE),
            QStringList{command, QStringLiteral("--database"), path(QStringLiteral("db.sqlite"))} +
                arguments,
            dir.path(), login);
    }
};

const QStringList kRange{"--market", "0", "--from", "2000-01-01", "--to", "2099-12-31"};

TEST_F(ReportCommandTest, ExportWritesTheListsWorkbook)
{
    const QString xlsx = path(QStringLiteral("list.xlsx"));
    const Ran r = host(QStringLiteral("export"), kRange + QStringList{xlsx});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Says where the file is, as the system writes paths.
    EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(xlsx))) << r.out.toStdString();

    const ym::testsupport::ReadBack read = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), xlsx});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject book = QJsonDocument::fromJson(read.out).object();
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_GT(rows.size(), 2);
    // The list's 24 columns in the list's order, frozen as the list freezes them.
    const QJsonArray titles = rows[1].toArray();
    ASSERT_EQ(titles.size(), 24);
    EXPECT_EQ(titles[0].toObject()[QStringLiteral("v")].toString(), QStringLiteral("市场代码"));
    EXPECT_EQ(titles[9].toObject()[QStringLiteral("v")].toString(), QStringLiteral("应付本息额"));
    EXPECT_EQ(rows[0].toArray()[0].toObject()[QStringLiteral("v")].toString(),
              QStringLiteral("债券违约公告"));
    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("E3"));
    EXPECT_EQ(rows[2].toArray()[9].toObject()[QStringLiteral("f")].toString(),
              QStringLiteral("#,##0.0000"));
}

TEST_F(ReportCommandTest, PrintWritesThePdfWithTheWindowsHead)
{
    const QString pdf = path(QStringLiteral("list.pdf"));
    const Ran r = host(QStringLiteral("print"), {"--market", "1", "--from", "2000-01-01", "--to",
                                                 "2099-12-31", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ym::testsupport::ReadBack read =
        ym::testsupport::RunReader(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", pdf, "-"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QString text = QString::fromUtf8(read.out);
    EXPECT_TRUE(text.contains(QStringLiteral("债券违约公告")));
    EXPECT_TRUE(text.contains(QStringLiteral("违约日期：2000-01-01 至 2099-12-31")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("市场：")));
    EXPECT_TRUE(text.contains(QStringLiteral("应付本息额")));
}

TEST_F(ReportCommandTest, BadArgumentsAreRefusedWithAReason)
{
    struct Case
    {
        const char *command;
        QStringList arguments;
        int exitCode;
        const char *reason;
    };
    const Case cases[] = {
        {"export", {"--market", "0", "--from", "2024-01-01", "--to", "2024-12-31"}, 2, "FILE.xlsx"},
        {"export", {"--from", "2024-01-01", "--to", "2024-12-31", "a.xlsx"}, 2, "--market"},
        {"export",
         {"--market", "0", "--from", "2024-13-01", "--to", "2024-12-31", "a.xlsx"},
         2,
         "not a date"},
        {"export",
         {"--market", "0", "--from", "2024-12-01", "--to", "2024-01-31", "a.xlsx"},
         2,
         "after"},
        {"export",
         {"--market", "0", "--from", "2024-01-01", "--to", "2024-12-31", "a.pdf"},
         2,
         ".xlsx"},
        {"print", {"--market", "0", "--from", "2024-01-01", "--to", "2024-12-31"}, 2, "--pdf"},
        {"print", {"--market", "0", "--colour", "red"}, 2, "unknown option"},
        {"export",
         {"--market", "77", "--from", "2024-01-01", "--to", "2024-12-31", "a.xlsx"},
         1,
         "not a market"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Ran r = host(QString::fromLatin1(c.command), c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("a.xlsx")));

    // On PostgreSQL the user is the server's login, never a command-line word.
    const Ran r = run(QStringLiteral(YM_HOST_EXE),
                      QStringList{"export", "--pg", "host=/nonexistent", "--user", "admin"} +
                          kRange + QStringList{path(QStringLiteral("pg.xlsx"))},
                      dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("--user cannot be used with --pg")))
        << r.err.toStdString();
}

// A report that creates the database makes the login user its owner with every
// right, as the window does, so that user can edit and delete in it afterwards.
TEST_F(ReportCommandTest, AReportThatCreatesTheDatabaseGivesItsLoginUserEveryRight)
{
    const QString login = QStringLiteral("clerkwang");
    const Ran r = host(QStringLiteral("export"), kRange + QStringList{path("list.xlsx")}, login);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The login user may delete: a key that is not in the register is then the only
    // reason for a refusal.
    const Ran del = host(QStringLiteral("call"),
                         {"ymDovarn_Del", "<Params VC_ISIN=\"XS0000000000\" l_SCLB=\"1\" "
                                          "D_WYRQ=\"1999-01-01\"/>"},
                         login);
    EXPECT_FALSE(del.out.contains(QStringLiteral("status=-2"))) << del.out.toStdString();
    EXPECT_FALSE(del.out.contains(QStringLiteral("没有删除"))) << del.out.toStdString();
}

} // namespace
