// A primary and its streaming standby on servers of the test's own: a session with
// both hosts finds the primary, and when the primary stops and the standby is
// promoted it goes on against the new primary without being opened again. TLS: a
// server that takes only TLS connections, checked against the right and a wrong root
// certificate.

#include "tests/server/pgcluster.h"
#include "tests/server/resiliencesupport.h"
#include "tests/server/serverfixture.h"

#include <QThread>

#include <future>

namespace ym::server::test {
namespace {

class ClusterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A reason means that a cluster cannot be run here; skipping in SetUp keeps the test body
        // from running at all.
        if (const QString why = PgTestCluster::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // googletest builds a new fixture for each test, so each has servers of its own and may stop
    // or promote them freely.
    PgTestCluster cluster;
};

using FailoverTest = ClusterTest;

TEST_F(FailoverTest, CallsBeforeDuringAndAfterThePromotionSucceedAndNoWriteIsLost)
{
    QString error;
    ASSERT_TRUE(cluster.startPrimary(false, &error)) << error.toStdString();
    ServerConfig primary;
    // makeRegister returns a value, so a fatal failure inside it would not by itself end this
    // test; the macro does. The standby is started after this, when the register is already there.
    ASSERT_NO_FATAL_FAILURE(primary = makeRegister(cluster.socketConnInfo(
                                PgTestCluster::Primary, QStringLiteral("postgres"))));
    ASSERT_TRUE(cluster.startStandby(&error)) << error.toStdString();

    ServerConfig both = primary;
    both.pgConnInfo = withKeyword(cluster.failoverConnInfo(QStringLiteral("dovarn")),
                                  QStringLiteral("user"), QStringLiteral("clerk"));
    const std::unique_ptr<Server> server = Server::open(both, &error);
    ASSERT_TRUE(server) << error.toStdString();
    EventLog events;
    events.watch(*server);

    // Before: writes on the primary, which the standby receives.
    const SampleBond bond = firstBond(*server);
    for (const char *day : {"2019-01-01", "2019-01-02", "2019-01-03"}) {
        const Answer added =
            server->call("ymDovarn_Add", document("param", addDocument(bond, day)));
        ASSERT_GT(added.status, 0) << added.error;
    }
    const QString standby =
        cluster.socketConnInfo(PgTestCluster::Standby, QStringLiteral("dovarn"));
    // Replication may lag behind the commits; without this wait the primary could stop before the
    // three records have been seen on the standby. The days before 2020 single out this test's
    // records of the bond.
    ASSERT_TRUE(waitForValue(standby,
                             "SELECT count(*) FROM dovarn_announcement WHERE VC_ISIN = '" +
                                 bond.isin + "' AND D_WYRQ < '2020-01-01'",
                             "3"));

    // During: the primary is gone; a write waits for the promotion.
    ASSERT_TRUE(cluster.control(PgTestCluster::Primary, {"stop", "-m", "fast"}));
    // The call blocks until a primary is back, so it runs on a thread of its own; launch::async
    // rules out a deferred start, which would begin the call only at get(). This thread leaves the
    // server alone until then.
    auto during = std::async(std::launch::async, [&] {
        return server->call("ymDovarn_Add", document("param", addDocument(bond, "2019-01-04")));
    });
    // Gives the call time to run into the stopped primary before the standby takes over.
    QThread::msleep(700);
    ASSERT_TRUE(cluster.control(PgTestCluster::Standby, {"promote"}, &error))
        << error.toStdString();
    const Answer written = during.get();
    EXPECT_GT(written.status, 0) << written.error;

    // After: everything written before and during is there, once.
    const Answer after =
        server->call("ymDovarn_Add", document("param", addDocument(bond, "2019-01-05")));
    EXPECT_GT(after.status, 0) << after.error;
    // Each day appears once with the same content: the write made during the change-over was
    // neither lost nor repeated.
    EXPECT_EQ(
        queryText(standby, recordState(bond)),
        "2019-01-01/1已召开持有人会议,2019-01-02/1已召开持有人会议,2019-01-03/1已召开持有人会议,"
        "2019-01-04/1已召开持有人会议,2019-01-05/1已召开持有人会议");
    EXPECT_EQ(queryText(standby, changesOf(bond)), "5");
    // Further texts may lie between the two, so only the first and the last are fixed.
    const std::vector<std::string> told = events.texts();
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front(), ConnectionText::Lost);
    EXPECT_EQ(told.back(), ConnectionText::Restored);
}

using TlsTest = ClusterTest;

TEST_F(TlsTest, VerifiedCertificateIsTakenAndOthersAreRefusedClearly)
{
    QString error;
    ASSERT_TRUE(cluster.startPrimary(true, &error)) << error.toStdString();
    ServerConfig local;
    ASSERT_NO_FATAL_FAILURE(local = makeRegister(cluster.socketConnInfo(
                                PgTestCluster::Primary, QStringLiteral("postgres"))));
    // TCP is used because PostgreSQL does not use TLS on Unix sockets, and verify-full compares
    // the certificate's name with the host given here, localhost.
    const QString network = QStringLiteral("host=localhost port=%1 dbname=dovarn user=clerk")
                                .arg(cluster.port(PgTestCluster::Primary));
    struct Case
    {
        QString options;
        const char *says; // empty: connects
    };
    const Case cases[] = {
        {QStringLiteral("sslmode=verify-full sslrootcert=") + cluster.rootCertificate(), ""},
        {QStringLiteral("sslmode=verify-full sslrootcert=") + cluster.otherRootCertificate(),
         "无法验证数据库服务器的证书"},
        {QStringLiteral("sslmode=disable"), "不接受这个连接"},
    };
    for (const Case &c : cases) {
        ServerConfig config = local;
        config.pgConnInfo = network + u' ' + c.options;
        const std::unique_ptr<Server> server = Server::open(config, &error);
        if (*c.says == '\0') {
            ASSERT_TRUE(server) << error.toStdString();
            EXPECT_GE(server->call("ymDovarn_List", listDocument()).status, 0);
            // Asks the server about a connection opened with the same options; true shows that it
            // really runs over TLS and was not just accepted.
            EXPECT_EQ(queryText(config.pgConnInfo,
                                "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"),
                      "true");
        } else {
            EXPECT_FALSE(server) << c.options.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        }
    }
}

} // namespace
} // namespace ym::server::test
