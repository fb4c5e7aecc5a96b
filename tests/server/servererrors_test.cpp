// Database failures in the clerk's words: each kind says in Chinese what happened and
// what to do, with the server's own text as the detail; on a real server, the
// failures a clerk meets (a terminated backend, a refused connection, an unknown
// role, a missing right, a statement timeout).

#include "tests/server/serverfixture.h"

#include "host/server/servererrors.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <tuple>

namespace ym::server::test {
namespace {

using Kind = ServerErrorKind;

// Feeds each row of the table to describePostgresError and checks the kind, the wording, and that
// the server's text appears as the detail but not in the message.
TEST(ServerErrors, PostgresFailuresByTheirCodeOrTheirText)
{
    // An empty state stands for a failure that came without a code. `says` is a fragment that must
    // occur somewhere in the full text, not the whole message.
    struct Case
    {
        const char *state;
        const char *serverText;
        Kind kind;
        const char *says;
    };
    // Some failures appear both with and without a code, such as the failed password under 28P01
    // and under "". Both routes must lead to the same kind, though the expected wording may
    // differ.
    const Case cases[] = {
        {"57P01", "FATAL:  terminating connection due to administrator command",
         Kind::ServerRestart, "重试"},
        {"57P03", "FATAL:  the database system is starting up", Kind::ServerRestart, "启动"},
        {"57014", "ERROR:  canceling statement due to statement timeout", Kind::Timeout, "超时"},
        {"40001", "ERROR:  could not serialize access due to concurrent update", Kind::Conflict,
         "刷新后重试"},
        {"40P01", "ERROR:  deadlock detected", Kind::Conflict, "冲突"},
        {"42501", "ERROR:  permission denied for table dovarn_announcement", Kind::Permission,
         "权限"},
        {"53100", "ERROR:  could not extend file: No space left on device", Kind::DiskFull,
         "磁盘已满"},
        {"25006", "ERROR:  cannot execute UPDATE in a read-only transaction", Kind::ReadOnly,
         "只读"},
        {"08006", "server closed the connection unexpectedly", Kind::ConnectionLost, "连接"},
        {"28P01", "FATAL:  password authentication failed for user \"wangxy\"",
         Kind::Authentication, "密码"},
        {"53300", "FATAL:  sorry, too many clients already", Kind::Resources, "连接数"},
        {"23514", "ERROR:  new row violates check constraint", Kind::BadData, "检查"},
        {"XX000", "ERROR:  internal error", Kind::Other, "详细信息"},
        // Without a code: the connection's own failures, told by libpq's text.
        {"",
         "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: Connection "
         "refused",
         Kind::ConnectionLost, "服务器是否在运行"},
        {"",
         "server closed the connection unexpectedly\n\tThis probably means the server "
         "terminated abnormally",
         Kind::ConnectionLost, "连接已断开"},
        {"", "no connection to the server", Kind::ConnectionLost, "连接"},
        {"", "FATAL:  password authentication failed for user \"wangxy\"", Kind::Authentication,
         ".pgpass"},
        {"", "FATAL:  role \"nobody_here\" does not exist", Kind::Authentication, "登录"},
        {"", "FATAL:  database \"dovarn\" does not exist", Kind::Schema, "数据库名"},
        {"", "FATAL:  the database system is shutting down", Kind::ServerRestart, "关闭"},
    };
    for (const Case &c : cases) {
        // All rows share the same assertions, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.state) + " " + c.serverText);
        const ServerError error = describePostgresError(c.state, c.serverText);
        EXPECT_EQ(error.kind, c.kind);
        // The row for XX000 looks for the detail's label, so it asks no particular wording of the
        // message itself.
        EXPECT_NE(error.text().find(c.says), std::string::npos) << error.text();
        // The message is the clerk's: Chinese, and never the server's text itself.
        EXPECT_EQ(error.message.find(c.serverText), std::string::npos);
        // The search for the complete server text would miss a shortened quotation, so the
        // severity word is looked for separately.
        EXPECT_EQ(error.message.find("FATAL"), std::string::npos);
        // Compared with error.detail rather than the input, because the detail may differ from the
        // server's text, as the password case below shows.
        EXPECT_NE(error.text().find("详细信息：" + error.detail), std::string::npos);
        // With an empty detail the check above would pass on the label alone.
        EXPECT_FALSE(error.detail.empty());
    }
    // The table gives 57P01 the kind ServerRestart, yet connectionLost() must be true for it: the
    // predicate covers more than the kind ConnectionLost.
    EXPECT_TRUE(describePostgresError("57P01", "terminating").connectionLost());
    EXPECT_FALSE(describePostgresError("42501", "denied").connectionLost());

    // A password the server's text repeats stays out of the detail.
    const ServerError uri = describePostgresError(
        "", "invalid URI \"postgresql://clerk:s3cret@db/dovarn\": missing \"=\" after password");
    EXPECT_EQ(uri.text().find("s3cret"), std::string::npos) << uri.text();
}

TEST(ServerErrors, SqliteFailuresByTheirResultCode)
{
    struct Case
    {
        int code;
        Kind kind;
        const char *says;
    };
    // SQLite's extended result codes keep the primary code in their low byte: 517 is 2 * 256 + 5
    // and 1032 is 4 * 256 + 8, so they must be described like 5 and 8.
    for (const Case c : {Case{13, Kind::DiskFull, "磁盘已满"}, Case{5, Kind::Busy, "锁定"},
                         Case{517, Kind::Busy, "锁定"}, Case{8, Kind::ReadOnly, "只读"},
                         Case{1032, Kind::ReadOnly, "只读"}, Case{11, Kind::Other, "备份"},
                         Case{1, Kind::Other, "详细信息"}}) {
        SCOPED_TRACE(c.code);
        // The text is the same for every code, so the kind has to come from the number: code 5
        // must be Busy although the text speaks of a full disk.
        const ServerError error = describeSqliteError(c.code, "database or disk is full");
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_NE(error.text().find(c.says), std::string::npos) << error.text();
        EXPECT_NE(error.text().find("database or disk is full"), std::string::npos);
    }
}

using ServerErrorsTest = ServerTest;

// The list's answer after the failure, as the window would show it.
std::string listError(Server &session)
{
    const Answer answer =
        session.call("ymDovarn_List", R"(<param ywlb="1" Sclb="0" )"
                                      R"(dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)");
    // EXPECT lets the text be returned even when the status is wrong, so the caller's own checks
    // still show what was answered.
    EXPECT_EQ(answer.status, Status::DatabaseError) << answer.error;
    return answer.error;
}

TEST_P(ServerErrorsTest, FailuresOnARealServerAreToldInChinese)
{
    // SetUp leaves the user of YM_TEST_PG in config and changes just the database; configFor is
    // what swaps in a sample role. Statements sent through `super` therefore run with that user's
    // rights.
    const QString super = config.pgConnInfo;
    {
        SCOPED_TRACE("a terminated backend");
        QString error;
        const std::unique_ptr<Server> session =
            Server::open(configFor(QStringLiteral("viewer")), &error);
        ASSERT_TRUE(session) << error.toStdString();
        // The session must already be open, or there would be no backend to end. The role name is
        // unique to this test, so neither the admin session nor tests running in parallel are hit.
        runRaw(super, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" +
                          identity("viewer") + "'");
        // The session connects again and the read is answered; no clerk sees it.
        const Answer answer =
            session->call("ymDovarn_List", R"(<param ywlb="1" Sclb="0" )"
                                           R"(dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)");
        EXPECT_EQ(answer.status, 0) << answer.error;
    }
    {
        SCOPED_TRACE("a missing right");
        // Group roles belong to the whole cluster, but table rights are stored in each database,
        // so other tests keep theirs. The right stays revoked for the rest of this test, and no
        // later block opens a viewer session.
        runRaw(super, "REVOKE SELECT ON dovarn_announcement FROM dovarn_viewer");
        QString error;
        const std::unique_ptr<Server> session =
            Server::open(configFor(QStringLiteral("viewer")), &error);
        ASSERT_TRUE(session) << error.toStdString();
        const std::string text = listError(*session);
        // rfind with position 0 can match at the start alone, so this asks that the text begins
        // with the Chinese message; the server's English wording follows as the detail.
        EXPECT_EQ(text.rfind("数据库拒绝了此操作：当前用户没有相应的权限", 0), 0u) << text;
        EXPECT_NE(text.find("permission denied"), std::string::npos) << text;
    }
    {
        SCOPED_TRACE("a statement timeout");
        // A role setting takes effect when a session starts, so it has to be in place before
        // Server::open below.
        runRaw(super, "ALTER ROLE " + identity("editor") + " IN DATABASE " + databaseName() +
                          " SET statement_timeout = '300ms'");
        QString error;
        const std::unique_ptr<Server> session =
            Server::open(configFor(QStringLiteral("editor")), &error);
        ASSERT_TRUE(session) << error.toStdString();
        // Another session (a clerk's psql) holds the table while the list waits for it.
        QProcess holder;
        holder.start(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), super});
        ASSERT_TRUE(holder.waitForStarted());
        // ACCESS EXCLUSIVE conflicts even with a plain SELECT, so the list has to wait. The sleep
        // holds the lock for 5 s, well past the 300 ms after which the list is cancelled.
        holder.write("BEGIN;\nLOCK TABLE dovarn_announcement IN ACCESS EXCLUSIVE MODE;\n"
                     "SELECT pg_sleep(5);\nROLLBACK;\n");
        holder.waitForBytesWritten();
        holder.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        // psql works in its own time, so the list may start only once the lock shows in pg_locks.
        // If it does not show within 10 s, the loop gives up and the status check in listError
        // reports the failure.
        while (queryText(super, "SELECT COUNT(*) FROM pg_locks WHERE mode = "
                                "'AccessExclusiveLock' AND relation = "
                                "'dovarn_announcement'::regclass") == "0" &&
               waited.elapsed() < 10000)
            QThread::msleep(50);
        const std::string text = listError(*session);
        EXPECT_EQ(text.rfind("数据库操作超时或被取消", 0), 0u) << text;
        // Ends psql without sitting out the sleep; the wait keeps the QProcess from being
        // destroyed while its process still runs.
        holder.kill();
        holder.waitForFinished();
    }
    {
        SCOPED_TRACE("an unknown role and a server that is not there");
        // Each case spoils one keyword and leaves the rest valid, so the failure can be put down
        // to that keyword. The second case relies on nothing listening on port 1.
        for (const auto &[keyword, value, says] :
             {std::tuple{"user", "ym_nobody_here_at_all", "数据库或用户不存在"},
              std::tuple{"port", "1", "无法连接到数据库服务器"}}) {
            ServerConfig wrong = config;
            wrong.pgConnInfo = withKeyword(config.pgConnInfo, QString::fromLatin1(keyword),
                                           QString::fromLatin1(value));
            QString error;
            EXPECT_FALSE(Server::open(wrong, &error));
            EXPECT_TRUE(error.contains(QString::fromUtf8(says))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("详细信息："))) << error.toStdString();
        }
    }
}

// The cases need roles, rights and backends, so SQLite is left out; without YM_TEST_PG, SetUp
// skips them.
INSTANTIATE_TEST_SUITE_P(Backends, ServerErrorsTest, testing::Values(Backend::PostgreSQL),
                         backendName);

} // namespace
} // namespace ym::server::test
