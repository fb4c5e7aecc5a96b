// A session that loses its PostgreSQL connection: a terminated backend or a server
// restart between calls, in the middle of a read and in the middle of a write, before
// and during its COMMIT. Reads and writes that never reached COMMIT are repeated;
// a write whose COMMIT got no answer is looked up and answered as applied or not;
// nothing is lost and nothing is written twice.

#include "tests/server/pgcluster.h"
#include "tests/server/resiliencesupport.h"
#include "tests/server/serverfixture.h"

#include "host/server/administration.h"
#include "host/server/connectfailure.h"
#include "host/server/connection.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

namespace ym::server::test {
namespace {

class ReconnectTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        events.watch(*server);
        clerk = identity("admin");
    }

    std::string backendsOf(const char *condition) const
    {
        return "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + databaseName() +
               "' AND usename = '" + clerk + "'" + condition;
    }
    // Terminates the session's backend once it is in the state the condition names.
    void terminateWhen(const char *condition) const
    {
        ASSERT_TRUE(waitForValue(testPgConnInfo(), backendsOf(condition), "1"))
            << "the session never reached: " << condition;
        runPgAdmin(testPgConnInfo(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = '" +
                                         databaseName() + "' AND usename = '" + clerk + "'");
    }
    std::string scalar(const std::string &sql) const { return queryText(config.pgConnInfo, sql); }

    EventLog events;
    std::string clerk;
};

TEST_P(ReconnectTest, TheNextCallAfterATerminatedBackendReconnectsAndAnswers)
{
    const SampleBond bond = firstBond(*server);
    terminateWhen(" AND state = 'idle'");
    const Answer list = call("ymDovarn_List", listDocument());
    EXPECT_GE(list.status, 0) << list.error;
    EXPECT_EQ(events.texts(),
              (std::vector<std::string>{ConnectionText::Lost, ConnectionText::Restored}));
    // The new connection writes as the same user.
    const Answer added = call("ymDovarn_Add", document("param", addDocument(bond)));
    EXPECT_GT(added.status, 0) << added.error;
}

TEST_P(ReconnectTest, AReadCutOffInTheMiddleIsRepeated)
{
    firstBond(*server);
    LockHolder lock(config.pgConnInfo, "LOCK TABLE dovarn_announcement IN ACCESS EXCLUSIVE MODE");
    auto read = std::async(std::launch::async,
                           [&] { return server->call("ymDovarn_List", listDocument()); });
    terminateWhen(" AND wait_event_type = 'Lock'");
    // The repeated read waits for the lock again; then it may go on.
    ASSERT_TRUE(waitForValue(testPgConnInfo(), backendsOf(" AND wait_event_type = 'Lock'"), "1"));
    lock.release();
    const Answer answer = read.get();
    EXPECT_GE(answer.status, 0) << answer.error;
    EXPECT_EQ(events.texts().front(), ConnectionText::Lost);
}

TEST_P(ReconnectTest, AWriteCutOffBeforeItsCommitIsRepeatedOnce)
{
    const SampleBond bond = firstBond(*server);
    const Attributes added = addDocument(bond);
    ASSERT_GT(call("ymDovarn_Add", document("param", added)).status, 0);
    LockHolder lock(config.pgConnInfo, "LOCK TABLE dovarn_announcement IN ACCESS EXCLUSIVE MODE");
    auto edit = std::async(std::launch::async, [&] {
        return server->call("ymDovarn_Edit", document("param", editDocument(added, 1, "改后")));
    });
    terminateWhen(" AND wait_event_type = 'Lock'");
    ASSERT_TRUE(waitForValue(testPgConnInfo(), backendsOf(" AND wait_event_type = 'Lock'"), "1"));
    lock.release();
    const Answer answer = edit.get();
    EXPECT_GT(answer.status, 0) << answer.error;
    EXPECT_EQ(scalar(recordState(bond)), "2019-03-15/2改后");
    EXPECT_EQ(scalar(changesOf(bond)), "2");
}

// A COMMIT that waits in a deferred trigger is cut off: the transaction is rolled
// back, and each kind of write is answered as not applied.
TEST_P(ReconnectTest, AWriteCutOffDuringItsCommitIsCheckedAndReportedNotApplied)
{
    const SampleBond bond = firstBond(*server);
    const Attributes kept = addDocument(bond, "2019-05-01");
    ASSERT_GT(call("ymDovarn_Add", document("param", kept)).status, 0);
    runSql("CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
           "$$BEGIN PERFORM pg_sleep(60); RETURN NULL; END$$");
    runSql("CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT OR UPDATE OR DELETE ON "
           "dovarn_announcement DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
           "slow_commit()");
    struct Case
    {
        const char *method;
        Attributes params;
    };
    const Case cases[] = {{"ymDovarn_Add", addDocument(bond, "2019-06-01")},
                          {"ymDovarn_Edit", editDocument(kept, 1, "改后")},
                          {"ymDovarn_Del", deleteDocument(kept)}};
    for (const Case &c : cases) {
        auto write = std::async(std::launch::async, [&] {
            return server->call(c.method, document("param", c.params));
        });
        terminateWhen(" AND query = 'COMMIT' AND wait_event = 'PgSleep'");
        const Answer answer = write.get();
        EXPECT_EQ(answer.status, Status::DatabaseError) << c.method;
        EXPECT_NE(answer.error.find("这次修改没有保存"), std::string::npos) << answer.error;
    }
    EXPECT_EQ(scalar(recordState(bond)), "2019-05-01/1已召开持有人会议");
    EXPECT_EQ(scalar(changesOf(bond)), "1");
}

// A session never waits on the server for ever: a statement timeout unless the site
// sets its own, and a connect timeout.
TEST_P(ReconnectTest, SessionsHaveAStatementTimeoutUnlessTheSiteSetsOne)
{
    struct Case
    {
        QString extra;
        const char *timeout;
    };
    for (const Case &c : {Case{QString(), "2min"},
                          Case{QStringLiteral(" options='-c statement_timeout=5s'"), "5s"}}) {
        ServerConfig site = config;
        site.pgConnInfo += c.extra;
        QString error;
        const std::unique_ptr<Connection> connection = Connection::open(site, &error);
        ASSERT_TRUE(connection) << error.toStdString();
        QSqlQuery show = connection->prepare("SELECT current_setting('statement_timeout')");
        exec(show);
        ASSERT_TRUE(show.next());
        EXPECT_EQ(show.value(0).toString().toStdString(), c.timeout);
        const QVariant handle = connection->db().driver()->handle();
        PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
        std::string connectTimeout;
        PQconninfoOption *options = PQconninfo(pg);
        for (PQconninfoOption *o = options; o->keyword != nullptr; ++o)
            if (std::string_view(o->keyword) == "connect_timeout" && o->val != nullptr)
                connectTimeout = o->val;
        PQconninfoFree(options);
        EXPECT_EQ(connectTimeout, "10");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ReconnectTest, testing::Values(Backend::PostgreSQL),
                         backendName);

// A server of the test's own, restarted while calls run.
class RestartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString why = PgTestCluster::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(cluster.startPrimary(false, &error)) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(config = makeRegister(cluster.socketConnInfo(
                                    PgTestCluster::Primary, QStringLiteral("postgres"))));
        server = Server::open(config, &error);
        ASSERT_TRUE(server) << error.toStdString();
        events.watch(*server);
    }
    std::string scalar(const std::string &sql) const { return queryText(config.pgConnInfo, sql); }
    std::string admin(const std::string &sql) const
    {
        return queryText(
            withKeyword(config.pgConnInfo, QStringLiteral("user"), QStringLiteral("postgres")),
            sql);
    }

    PgTestCluster cluster;
    ServerConfig config;
    std::unique_ptr<Server> server;
    EventLog events;
};

TEST_F(RestartTest, CallsGoOnAfterARestartBetweenThemAndDuringARead)
{
    const SampleBond bond = firstBond(*server);
    ASSERT_GT(server->call("ymDovarn_Add", document("param", addDocument(bond))).status, 0);
    const std::size_t records =
        rowsOf(server->call("ymDovarn_List", listDocument()))->recordCount();
    ASSERT_TRUE(cluster.control(PgTestCluster::Primary, {"restart", "-m", "fast"}));
    Answer list = server->call("ymDovarn_List", listDocument());
    EXPECT_GE(list.status, 0) << list.error;
    EXPECT_EQ(rowsOf(list)->recordCount(), records);

    // A read waiting on a lock when the server goes down and comes back.
    LockHolder lock(config.pgConnInfo, "LOCK TABLE dovarn_announcement IN ACCESS EXCLUSIVE MODE");
    auto read = std::async(std::launch::async,
                           [&] { return server->call("ymDovarn_List", listDocument()); });
    ASSERT_TRUE(waitForValue(config.pgConnInfo,
                             "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'",
                             "1"));
    ASSERT_TRUE(cluster.control(PgTestCluster::Primary, {"restart", "-m", "immediate"}));
    lock.release();
    list = read.get();
    EXPECT_GE(list.status, 0) << list.error;
    EXPECT_EQ(rowsOf(list)->recordCount(), records);
    EXPECT_EQ(events.texts().back(), ConnectionText::Restored);
}

// While the server is down: the first call tries for a while and says in Chinese that
// the link is gone, the calls right after it fail at once (the window asks on every
// idle pass), and the first call after the server is back connects.
TEST_F(RestartTest, WhileTheServerIsDownCallsFailClearlyAndTheFirstOneAfterItConnects)
{
    ASSERT_GE(server->call("ymDovarn_List", listDocument()).status, 0);
    ASSERT_TRUE(cluster.control(PgTestCluster::Primary, {"stop", "-m", "fast"}));
    const Answer down = server->call("ymDovarn_List", listDocument());
    EXPECT_EQ(down.status, Status::DatabaseError);
    EXPECT_EQ(down.error.rfind(kConnectionLostText, 0), 0u) << down.error;
    EXPECT_EQ(events.texts(),
              (std::vector<std::string>{ConnectionText::Lost, kConnectionLostText}));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server->call("ymDovarn_List", listDocument()).status, Status::DatabaseError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    ASSERT_TRUE(cluster.control(PgTestCluster::Primary, {"start"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const Answer back = server->call("ymDovarn_List", listDocument());
    EXPECT_GE(back.status, 0) << back.error;
    EXPECT_EQ(events.texts().back(), ConnectionText::Restored);
}

// A server that hangs (its backend stopped) answers neither the call nor its cancel:
// asked again, the session drops the link, the call says it was cancelled, and the
// next call connects anew.
TEST_F(RestartTest, ACancelledCallToAServerThatHangsIsGivenUp)
{
    ASSERT_GE(server->call("ymDovarn_List", listDocument()).status, 0);
    const int backend = std::stoi(admin("SELECT pid FROM pg_stat_activity WHERE usename = "
                                        "'clerk' AND datname = 'dovarn'"));
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    auto read = std::async(std::launch::async,
                           [&] { return server->call("ymDovarn_List", listDocument()); });
    // As the wait form does: 取消, then the same request every 300 ms.
    while (read.wait_for(std::chrono::milliseconds(300)) != std::future_status::ready &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        server->cancel();
    ::kill(backend, SIGCONT);
    ASSERT_EQ(read.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const Answer cancelled = read.get();
    EXPECT_EQ(cancelled.status, Status::DatabaseError);
    EXPECT_NE(cancelled.error.find("操作已取消"), std::string::npos) << cancelled.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    const Answer again = server->call("ymDovarn_List", listDocument());
    EXPECT_GE(again.status, 0) << again.error;
}

// A COMMIT that waits for a synchronous standby that never comes is already durable
// on the server: after an immediate restart it is found applied, and answered so.
TEST_F(RestartTest, AWriteWhoseCommitWasCutOffByARestartIsFoundApplied)
{
    const SampleBond bond = firstBond(*server);
    const Attributes added = addDocument(bond);
    const Answer first = server->call("ymDovarn_Add", document("param", added));
    ASSERT_GT(first.status, 0) << first.error;
    admin("ALTER SYSTEM SET synchronous_standby_names = 'nobody'");
    admin("SELECT pg_reload_conf()");
    // The server reloads its settings in its own time: once a new session sees them,
    // the postmaster has told the running ones too.
    ASSERT_TRUE(waitForValue(config.pgConnInfo, "SHOW synchronous_standby_names", "nobody"));
    // Whether a COMMIT waits is decided by a flag the checkpointer sets when it takes
    // in the new settings; a checkpoint asked for now begins only after it has.
    admin("CHECKPOINT");

    auto edit = std::async(std::launch::async, [&] {
        return server->call("ymDovarn_Edit", document("param", editDocument(added, 1, "改后")));
    });
    ASSERT_TRUE(waitForValue(config.pgConnInfo,
                             "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'",
                             "1"));
    ASSERT_TRUE(cluster.control(PgTestCluster::Primary, {"restart", "-m", "immediate"}));
    const Answer answer = edit.get();
    EXPECT_EQ(answer.status, first.status) << answer.error;
    EXPECT_EQ(scalar(recordState(bond)), "2019-03-15/2改后");
    EXPECT_EQ(scalar(changesOf(bond)), "2");
    const std::vector<std::string> told = events.texts();
    EXPECT_NE(told.back().find("已经保存"), std::string::npos) << told.back();
}

} // namespace
} // namespace ym::server::test
