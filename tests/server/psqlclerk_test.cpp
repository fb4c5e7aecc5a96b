// A clerk at psql beside the program, on a shared PostgreSQL server: the time of a
// change, a record's number and version, and the groups stay the database's, whatever
// the clerk's own session says or does.

#include "tests/server/serverfixture.h"

#include "host/server/administration.h"

#include <QDateTime>

namespace ym::server::test {
namespace {

using PsqlClerkTest = ServerTest;

const std::string kUtcNow =
    "SELECT to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS');\n";

// The record's newest change as the history holds it (UTC, same form as kUtcNow).
std::string lastChangeTime(const QString &connInfo, const std::string &id)
{
    return queryText(connInfo, "SELECT to_char(MAX(D_XGSJ), 'YYYY-MM-DD HH24:MI:SS.MS') FROM "
                               "dovarn_history WHERE ANN_ID = " +
                                   id);
}

TEST_P(PsqlClerkTest, TheHistoryTimeIsTheServersClockInUtcWhateverTheSession)
{
    const QString super = config.pgConnInfo;
    const std::string id = queryText(super, "SELECT MIN(ID) FROM dovarn_announcement");
    const QString editor = configFor(QStringLiteral("editor")).pgConnInfo;

    struct Case
    {
        const char *name;
        QString connInfo;
        std::string before, after; // around the clerk's update
    };
    const Case cases[] = {
        {"a session time zone days off", editor, "SET timezone = '<X>+150';\n", ""},
        {"the time zone in the conninfo",
         withKeyword(editor, QStringLiteral("options"), QStringLiteral("-c TimeZone=<X>-150")), "",
         ""},
        {"a transaction held open", editor, "BEGIN;\nSELECT pg_sleep(2);\n", "COMMIT;\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PsqlOutcome outcome = runPsql(
            c.connInfo, "\\o /dev/null\n" + c.before + "\\o\n" + kUtcNow +
                            "UPDATE dovarn_announcement SET VC_BZ = 'psql " + std::to_string(++n) +
                            "' WHERE ID = " + id + ";\n" + kUtcNow + c.after);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const auto newline = outcome.out.find('\n');
        ASSERT_NE(newline, std::string::npos) << outcome.out;
        const std::string before = outcome.out.substr(0, newline);
        const std::string after = outcome.out.substr(newline + 1);
        const std::string stamp = lastChangeTime(super, id);
        EXPECT_LE(before, stamp) << after;
        EXPECT_LE(stamp, after) << before;
    }
}

TEST_P(PsqlClerkTest, TheRecordNumberAndVersionAreTheDatabasesAlone)
{
    const QString super = config.pgConnInfo;
    const std::string id = queryText(super, "SELECT MIN(ID) FROM dovarn_announcement");
    const std::string sequence = "SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value "
                                 "END FROM public.dovarn_announcement_id_seq";
    const std::string next = queryText(super, sequence); // the number the next add takes
    const std::string history = queryText(super, "SELECT COUNT(*) FROM dovarn_history");
    const std::string copy =
        "SELECT VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, DATE '1901-02-03', D_CXWY, "
        "VC_WYJD, EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, "
        "VC_FZRWYYY, VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR FROM "
        "dovarn_announcement WHERE ID = " +
        id;
    const std::string columns =
        "VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, "
        "EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, "
        "VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR";

    for (const char *user : {"editor", "admin"}) {
        SCOPED_TRACE(user);
        const QString clerk = configFor(QString::fromLatin1(user)).pgConnInfo;
        for (const std::string &sql : {
                 "UPDATE dovarn_announcement SET ID = 2147483647 WHERE ID = " + id,
                 "UPDATE dovarn_announcement SET L_BBH = L_BBH - 1 WHERE ID = " + id,
                 "UPDATE dovarn_announcement SET L_BBH = L_BBH + 5 WHERE ID = " + id,
                 "INSERT INTO dovarn_announcement (ID, " + columns + ") SELECT 2147483000, " +
                     copy.substr(7),
                 "INSERT INTO dovarn_announcement (L_BBH, " + columns + ") SELECT 7, " +
                     copy.substr(7),
                 std::string("SELECT pg_catalog.setval('public.dovarn_announcement_id_seq', "
                             "2147483647)"),
                 std::string("SELECT pg_catalog.nextval('public.dovarn_announcement_id_seq')"),
                 std::string("ALTER SEQUENCE public.dovarn_announcement_id_seq RESTART WITH "
                             "2147483647"),
                 std::string("UPDATE id_counter SET value = 2147483647"),
             }) {
            const PsqlOutcome outcome = runPsql(clerk, sql + ";\n");
            EXPECT_NE(outcome.exitCode, 0) << sql;
        }
    }
    EXPECT_EQ(queryText(super, sequence), next);
    EXPECT_EQ(queryText(super, "SELECT COUNT(*) FROM dovarn_history"), history);

    // What the program itself does goes through: an edit counts the version up by one
    // whether or not the statement says so, and an add takes the next number.
    const QString editor = configFor(QStringLiteral("editor")).pgConnInfo;
    const std::string version =
        queryText(super, "SELECT L_BBH FROM dovarn_announcement WHERE ID = " + id);
    const PsqlOutcome edits = runPsql(
        editor, "UPDATE dovarn_announcement SET VC_BZ = 'a', L_BBH = L_BBH + 1 WHERE ID = " + id +
                    ";\nUPDATE dovarn_announcement SET VC_BZ = 'b' WHERE ID = " + id +
                    ";\nINSERT INTO dovarn_announcement (" + columns + ") " + copy +
                    " RETURNING ID;\n");
    ASSERT_EQ(edits.exitCode, 0) << edits.err;
    EXPECT_EQ(queryText(super, "SELECT L_BBH FROM dovarn_announcement WHERE ID = " + id),
              std::to_string(std::stoi(version) + 2));
    EXPECT_EQ(edits.out, next);
}

TEST_P(PsqlClerkTest, AdministratorsHandOutOnlyTheFourGroupsAndOnlyToLoginRoles)
{
    const QString super = config.pgConnInfo;
    const std::string clerk = createLoginRole("clerk");
    const std::string locked = createLoginRole("locked");
    runPgAdmin(testPgConnInfo(), "ALTER ROLE " + locked + " NOLOGIN");
    const QString admin = configFor(QStringLiteral("admin")).pgConnInfo;
    const std::string self = identity("admin");
    auto grant = [](const std::string &role, const std::string &group) {
        return "SELECT public.dovarn_grant_group('" + role + "', '" + group + "');\n";
    };

    for (const std::string &sql : std::vector<std::string>{
             grant(clerk, "dovarn_owner"), grant(self, "dovarn_granter"), grant(clerk, "postgres"),
             grant("postgres", "dovarn_admin"), grant("pg_read_all_data", "dovarn_viewer"),
             grant("dovarn_owner", "dovarn_viewer"), grant(locked, "dovarn_viewer"),
             grant("no_such_role_x", "dovarn_viewer"), "GRANT dovarn_owner TO " + self + ";\n",
             "GRANT dovarn_editor TO " + clerk + ";\n", "SET ROLE dovarn_owner;\n",
             "SET ROLE dovarn_granter;\n",
             "ALTER FUNCTION public.dovarn_grant_group(text, text) OWNER TO " + self + ";\n"}) {
        const PsqlOutcome outcome = runPsql(admin, sql);
        EXPECT_NE(outcome.exitCode, 0) << sql;
    }
    EXPECT_EQ(queryText(super, "SELECT COUNT(*) FROM pg_auth_members WHERE member IN (SELECT oid "
                               "FROM pg_roles WHERE rolname IN ('" +
                                   clerk + "', '" + locked + "', '" + self +
                                   "')) AND roleid IN (SELECT oid FROM pg_roles WHERE rolname IN "
                                   "('dovarn_owner', 'dovarn_granter', 'dovarn_editor'))"),
              "0");

    // The other groups may not call it at all; an administrator may, for a clerk.
    const PsqlOutcome byEditor =
        runPsql(configFor(QStringLiteral("editor")).pgConnInfo, grant(clerk, "dovarn_viewer"));
    EXPECT_NE(byEditor.exitCode, 0);
    const PsqlOutcome byAdmin = runPsql(admin, grant(clerk, "dovarn_viewer"));
    EXPECT_EQ(byAdmin.exitCode, 0) << byAdmin.err;
    EXPECT_EQ(byAdmin.out, "t");
}

TEST_P(PsqlClerkTest, InitWarnsOfGroupMembersWhoseOwnRightsReachPastTheChecks)
{
    const std::string maker = createLoginRole("maker");
    const std::string owner = createLoginRole("owner");
    runPgAdmin(testPgConnInfo(), "ALTER ROLE " + maker + " CREATEROLE");
    runPgAdmin(testPgConnInfo(), "GRANT dovarn_editor TO " + maker);
    runPgAdmin(testPgConnInfo(), "GRANT dovarn_owner, dovarn_viewer TO " + owner);

    const AdminOutcome init = initDatabase(config, false);
    ASSERT_TRUE(init.ok) << init.text.toStdString();
    const QString warnings = init.warnings.join(u'\n');
    EXPECT_TRUE(warnings.contains(QString::fromStdString(maker) + QStringLiteral("”有 CREATEROLE")))
        << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QString::fromStdString(owner) +
                                  QStringLiteral("”是 dovarn_owner 的成员")))
        << warnings.toStdString();
    // The sample's clerks hold neither.
    EXPECT_FALSE(warnings.contains(QString::fromStdString(identity("admin"))))
        << warnings.toStdString();
}

TEST_P(PsqlClerkTest, TheHistoryShowsTheUtcTimeInTheReadersLocalTime)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai"); // eight hours from UTC, all year
    tzset();
    const std::string id = queryText(config.pgConnInfo, "SELECT MIN(ID) FROM dovarn_announcement");
    runSql(QStringLiteral("UPDATE dovarn_announcement SET VC_BZ = 'local time' WHERE ID = ") +
           QString::fromStdString(id));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const ado::RecordSetPtr changes = callRows(
        "ymDovarn_HistoryList",
        document("param", {{"dtpBegin", today.toStdString()}, {"dtpEnd", today.toStdString()}}));
    ASSERT_TRUE(changes);
    ASSERT_GT(changes->recordCount(), 0u);
    changes->moveFirst();
    const double shown = changes->value("D_XGSJ").date().days;
    const QDateTime now = QDateTime::currentDateTime();
    const double local = now.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay() +
                         now.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(shown, local, 60.0 / 86400) << "shown " << shown << ", now " << local;
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

INSTANTIATE_TEST_SUITE_P(Backends, PsqlClerkTest, testing::Values(Backend::PostgreSQL),
                         backendName);

} // namespace
} // namespace ym::server::test
