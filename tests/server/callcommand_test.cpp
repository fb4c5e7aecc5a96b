// "dovarn-host call": its options, its exact output and its exit status.

#include "app/callcommand.h"

#include "host/server/server.h"
#include "tests/server/serverfixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace ym::app {
namespace {

// Checks the call command by its exit status, its exact output and its error text. The helper runs
// it in this process with string streams and packs the three results together; tests that need raw
// bytes or standard input use other overloads directly, and two tests start the host executable as
// a child process. The first fixture gives each test its own folder and so a database file that
// does not exist yet, which the rights and creator checks depend on. The last test needs a
// PostgreSQL server and watches its sessions from outside while the child runs.
struct Outcome
{
    int exit;
    std::string out, err;
};

Outcome call(const QStringList &arguments)
{
    std::ostringstream out, err;
    const int exit = callCommand(arguments, out, err);
    return {exit, out.str(), err.str()};
}

class CallCommandTest : public testing::Test
{
protected:
    // Must stay declared before the database path: members are initialised in declaration order
    // and the path is built from this folder. The folder and the files in it go away with the
    // fixture.
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("cli.sqlite"));
};

TEST_F(CallCommandTest, UsageErrorsExitWithTwo)
{
    // In order: nothing at all, a method without its document, an option without its value, two
    // databases at once, an option given twice, an unknown option, and one argument too many.
    const QStringList cases[] = {
        {},
        {QStringLiteral("Host_Users")},
        {QStringLiteral("--database")},
        {QStringLiteral("--database"), database, QStringLiteral("--pg"), QStringLiteral("host=x"),
         QStringLiteral("Host_Users"), QStringLiteral("<param/>")},
        {QStringLiteral("--user"), QStringLiteral("a"), QStringLiteral("--user"),
         QStringLiteral("b"), QStringLiteral("Host_Users"), QStringLiteral("<param/>")},
        {QStringLiteral("--verbose"), QStringLiteral("Host_Users"), QStringLiteral("<param/>")},
        {QStringLiteral("Host_Users"), QStringLiteral("<param/>"), QStringLiteral("extra")},
        // On PostgreSQL the server says who the user is.
        {QStringLiteral("--pg"), QStringLiteral("host=x"), QStringLiteral("--user"),
         QStringLiteral("admin"), QStringLiteral("Host_Users"), QStringLiteral("<param/>")},
    };
    for (const QStringList &arguments : cases) {
        const Outcome run = call(arguments);
        EXPECT_EQ(run.exit, CallUsageError) << arguments.join(u' ').toStdString();
        // The usage text goes to the error stream alone, so a script reading the output never
        // takes it for an answer.
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("用法：dovarn-host call"), std::string::npos) << run.err;
    }
}

TEST_F(CallCommandTest, PrintsStatusErrorAndTheAnswer)
{
    const Outcome ok = call({QStringLiteral("--database"), database, QStringLiteral("--user"),
                             QStringLiteral("admin"), QStringLiteral("Host_UserRights"),
                             QStringLiteral("<param Module=\"ymDovarn\"/>")});
    EXPECT_EQ(ok.exit, 0);
    // Searching backwards from position 0 can only match at position 0, so a result of 0 means
    // "starts with". It is an ASSERT because back() below must not run on an empty string.
    ASSERT_EQ(ok.out.rfind("status=0\nerror=\n<xml ", 0), 0u) << ok.out;
    EXPECT_NE(ok.out.find("<z:row RIGHTS='3' READONLY='0'/>"), std::string::npos) << ok.out;
    EXPECT_EQ(ok.out.back(), '\n');

    // A user without the right: a negative status, its text, no answer.
    const Outcome refused =
        call({QStringLiteral("--database"), database, QStringLiteral("--user"),
              QStringLiteral("viewer"), QStringLiteral("ymDovarn_Del"),
              QStringLiteral("<Params VC_ISIN=\"x\" l_SCLB=\"1\" D_WYRQ=\"2020-01-01\" "
                             "L_CLBZ=\"1\"/>")});
    // A call that was understood but refused exits with 1, which keeps it apart from the usage
    // error. Comparing the whole output below also proves that no document follows the error line.
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.out, "status=-2\nerror=用户“viewer”没有删除债券违约公告的权限\n");

    const Outcome bad = call({QStringLiteral("--database"), database,
                              QStringLiteral("Host_Dictionary"), QStringLiteral("<param/>")});
    EXPECT_EQ(bad.exit, 1);
    EXPECT_EQ(bad.out, "status=-1\nerror=缺少参数 Name（字典名称）\n");
}

TEST_F(CallCommandTest, ArgumentsThatAreNotUtf8AreRefusedAndNothingIsStored)
{
    // The argument list holds string views, which own nothing, so the strings behind them are kept
    // in variables that outlive the calls.
    const std::string path = database.toStdString();
    const std::string users = "<param/>";
    // Texts with bytes that are not UTF-8: a cut-off character, Latin-1, a surrogate.
    for (const std::string &bad :
         {std::string("<param Name=\"\xE4\xBA\"/>"), std::string("<param Name=\"caf\xE9\"/>"),
          std::string("<param Name=\"\xED\xA0\x80\"/>")}) {
        // E4 announces a three-byte character but a quote follows its second byte; E9 likewise has
        // no continuation bytes; ED A0 80 would be U+D800, which UTF-8 does not allow.
        std::ostringstream out, err;
        // Passes the bytes as they are: a QString could not carry them unchanged to the check.
        const int exit = callCommand(
            std::vector<std::string_view>{"--database", path, "Host_Dictionary", bad}, out, err);
        EXPECT_EQ(exit, CallUsageError) << bad;
        EXPECT_TRUE(out.str().empty());
        // Arguments are counted from 1 after "call": the option, its path, the method, then the
        // bad document as the fourth.
        EXPECT_NE(err.str().find("第 4 个参数不是有效的 UTF-8 文本"), std::string::npos)
            << err.str();
    }
    // The counterpart: a user name outside ASCII but in valid UTF-8 is accepted.
    std::ostringstream out, err;
    EXPECT_EQ(callCommand(std::vector<std::string_view>{"--database", path, "--user", "管理员",
                                                        "Host_Users", users},
                          out, err),
              0)
        << err.str();
    EXPECT_EQ(out.str().rfind("status=0\n", 0), 0u) << out.str();
}

TEST_F(CallCommandTest, WithoutAUserTheLoginNameActsAndHoldsEveryRightOnItsNewDatabase)
{
    // The environment belongs to the whole process, so the old value is put back before the
    // expectations and later tests do not run under a made-up login.
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "zhangsan");
    const QStringList rights = {QStringLiteral("--database"), database,
                                QStringLiteral("Host_UserRights"),
                                QStringLiteral("<param Module=\"ymDovarn\"/>")};
    // The order matters: this first call creates the database, so its login gets RIGHTS 3. The
    // second login finds the file already there and gets 0.
    const Outcome creator = call(rights);
    qputenv("USER", "lisi");
    const Outcome other = call(rights);
    qputenv("USER", saved);
    EXPECT_NE(creator.out.find("<z:row RIGHTS='3' READONLY='0'/>"), std::string::npos)
        << creator.out;
    EXPECT_NE(other.out.find("<z:row RIGHTS='0' READONLY='0'/>"), std::string::npos) << other.out;
}

TEST_F(CallCommandTest, UnreachableDatabaseIsAFailureNotAUsageError)
{
    // The arguments are well formed and only the connection fails, so the result is an answer with
    // status -5 and exit 1, not the usage text.
    const Outcome run = call({QStringLiteral("--pg"), QStringLiteral("host=x password=secret"),
                              QStringLiteral("Host_Users"), QStringLiteral("<param/>")});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.out.rfind("status=-5\nerror=", 0), 0u) << run.out;
    // The error describes a failed connection, and the password from the connection text must not
    // be repeated in it.
    EXPECT_EQ(run.out.find("secret"), std::string::npos);
}

// "-": the calls of standard input, each answered in turn; a line that is no call is
// answered as such and the others go on.
TEST_F(CallCommandTest, CallsFromStandardInputAreAnsweredInTurn)
{
    // Six lines: a good call, a blank, one without a tab, one ending in CR LF, one with a Latin-1
    // byte, and a good call without a final newline.
    std::istringstream in("Host_UserRights\t<param Module=\"ymDovarn\"/>\n"
                          "\n"
                          "no tab here\n"
                          "Host_Dictionary\t<param/>\r\n"
                          "Host_Dictionary\t<param Name=\"caf\xE9\"/>\n"
                          "Host_UserRights\t<param Module=\"ymDovarn\"/>");
    std::ostringstream out, err;
    const int exit = callCommand({QStringLiteral("--database"), database, QStringLiteral("--user"),
                                  QStringLiteral("admin"), QStringLiteral("-")},
                                 in, out, err);
    // The last line repeats the first, successful call, so the exit status reflects failures
    // earlier in the input and not just the last answer.
    EXPECT_EQ(exit, 1) << "one call failed";
    EXPECT_TRUE(err.str().empty()) << err.str();
    const std::string rights = "status=0\nerror=\n<xml ";
    const std::string text = out.str();
    ASSERT_EQ(text.rfind(rights, 0), 0u) << text;
    // Starts at 1 to step over the first answer's own "status=" at 0. The text from here to the
    // next "status=" is the whole second answer.
    const std::size_t second = text.find("status=", 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(second, text.find("status=", second + 1) - second),
              "status=-1\nerror=第 3 行应为 方法名、制表符、参数文档\n");
    EXPECT_NE(text.find("status=-1\nerror=缺少参数 Name（字典名称）\n"), std::string::npos) << text;
    EXPECT_NE(text.find("status=-1\nerror=第 5 行不是有效的 UTF-8 文本\n"), std::string::npos)
        << text;
    std::size_t answers = 0;
    for (std::size_t at = text.find("status="); at != std::string::npos;
         at = text.find("status=", at + 1))
        ++answers;
    EXPECT_EQ(answers, 5u) << text;

    // When every call succeeds the exit status is 0. No user is given here, so only the start of
    // the answer is compared and not the rights, which depend on the login.
    std::istringstream good("Host_UserRights\t<param Module=\"ymDovarn\"/>\n");
    std::ostringstream goodOut;
    EXPECT_EQ(callCommand({QStringLiteral("--database"), database, QStringLiteral("-")}, good,
                          goodOut, err),
              0)
        << goodOut.str();
    EXPECT_EQ(goodOut.str().rfind(rights, 0), 0u) << goodOut.str();
}

TEST_F(CallCommandTest, TheHostExecutableRunsTheCommand)
{
    QProcess process;
    // The host's settings (the databases it opened) stay in the test's folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFileInfo(database).absolutePath());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(YM_DOVARN_HOST),
                  {QStringLiteral("call"), QStringLiteral("--database"), database,
                   QStringLiteral("Host_Dictionary"),
                   QStringLiteral("<param Name=\"交易市场\"/>")});
    // False if the program did not start or is still running after 60 seconds; the exit code would
    // mean nothing then, so the test stops.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Lines end in CR LF on Windows, as its text output does.
    const QString out =
        QString::fromUtf8(process.readAllStandardOutput()).replace(QStringLiteral("\r\n"), "\n");
    EXPECT_TRUE(out.startsWith(QStringLiteral("status=0\nerror=\n<xml "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("CAPTION='上海证券交易所'")));

    // The same process object is started again and keeps the environment set above. With no
    // arguments after "call" the usage status must come through as the program's exit code.
    process.start(QStringLiteral(YM_DOVARN_HOST), {QStringLiteral("call")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), CallUsageError);
}

// On a shared server the calls of "-" share one connection, and each is answered
// before the next line is read: a script can hold one session across many calls.
using CallSessionTest = server::test::ServerTest;

TEST_P(CallSessionTest, OneConnectionForAllTheCallsOfStandardInput)
{
    QProcess process;
    // No user option is passed: the login in the connection information decides who acts.
    process.start(QStringLiteral(YM_DOVARN_HOST),
                  {QStringLiteral("call"), QStringLiteral("--pg"),
                   configFor(QStringLiteral("viewer")).pgConnInfo, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted());
    // Lists the process ids of all server sessions of this login, joined by commas. One session
    // gives a single number, two would give something like "41,42".
    const std::string backends =
        "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE usename = '" +
        identity("viewer") + "'";
    // Collects the output of all rounds, so after round i it must hold i + 1 answers.
    QByteArray answers;
    std::string firstBackend;
    for (int i = 0; i < 3; ++i) {
        process.write("Host_UserRights\t<param Module=\"ymDovarn\"/>\n");
        ASSERT_TRUE(process.waitForBytesWritten(10000));
        // The answer comes while standard input is still open.
        while (answers.count("status=") <= i && process.waitForReadyRead(10000))
            answers += process.readAllStandardOutput();
        ASSERT_EQ(answers.count("status=0\nerror=\n"), i + 1) << answers.toStdString();
        const std::string now = server::test::queryText(config.pgConnInfo, backends);
        // The first round only records the session; the later rounds would show a different id if
        // the command had reconnected between calls.
        if (i == 0)
            firstBackend = now;
        EXPECT_EQ(now, firstBackend) << "one backend, the same for every call";
        EXPECT_EQ(now.find(','), std::string::npos) << now;
    }
    // End of input is what ends the command. With the channel left open it would go on waiting for
    // another line and the wait below would time out.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Runs on PostgreSQL alone, since the test counts sessions in a server's own activity view.
INSTANTIATE_TEST_SUITE_P(Backends, CallSessionTest,
                         testing::Values(server::ServerConfig::Backend::PostgreSQL),
                         server::test::backendName);

} // namespace
} // namespace ym::app
