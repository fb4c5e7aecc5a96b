// Rights kept and enforced by the database: on PostgreSQL a clerk's raw connection
// can write no further than its groups allow and never the history; init and the
// group administration; opening a database never changes it. On SQLite the creator
// of a new file holds every right.

#include "tests/server/serverfixture.h"

#include "host/server/administration.h"

#include "platform/ado/rowsetxml.h"

namespace ym::server::test {
namespace {

using DatabaseRightsTest = ServerTest;

// The announcement columns, for raw statements that must not depend on their order.
const std::string kColumns =
    "VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, "
    "EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, "
    "VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ";

TEST_P(DatabaseRightsTest, RawConnectionsWriteOnlyWhatTheGroupsAllow)
{
    const QString super = config.pgConnInfo;
    // The record with the lowest ID is the template of the inserts and the target of the updates.
    // It must outlive the deletes, which is why the victims are taken from offset 1 on.
    const std::string firstId = queryText(super, "SELECT MIN(ID) FROM dovarn_announcement");
    const std::string historyBefore = queryText(super, "SELECT COUNT(*) FROM dovarn_history");

    struct Case
    {
        const char *user;
        // Insert and update go together here and delete is a right of its own, so the four users
        // cover all four combinations of the two.
        bool mayAddEdit, mayDelete;
    };
    int n = 0;
    for (const Case c : {Case{"viewer", false, false}, Case{"editor", true, false},
                         Case{"auditor", false, true}, Case{"admin", true, true}}) {
        SCOPED_TRACE(c.user);
        // Runs from 1 to 4 and keeps the clerks apart: the second one, say, inserts under the day
        // 1901-01-02 and aims at the record at offset 2, so an earlier clerk's work does not
        // collide with a later one's.
        ++n;
        const QString clerk = configFor(QString::fromLatin1(c.user)).pgConnInfo;
        const std::string victim =
            queryText(super, "SELECT ID FROM dovarn_announcement ORDER BY ID OFFSET " +
                                 std::to_string(n) + " LIMIT 1");

        // A copy of a record on a day of its own, claiming to be someone else's.
        const RawOutcome insert = runRaw(
            clerk, "INSERT INTO dovarn_announcement (" + kColumns + ", VC_LLR) SELECT " +
                       std::string(kColumns).replace(kColumns.find("D_WYRQ"), 6,
                                                     "DATE '1901-01-0" + std::to_string(n) + "'") +
                       ", 'admin' FROM dovarn_announcement WHERE ID = " + firstId);
        // Success alone proves nothing, because a statement can run without error and touch no
        // row; only ok together with exactly one row counts as a write. The same goes for the
        // update and the delete below.
        EXPECT_EQ(insert.ok && insert.rows == 1, c.mayAddEdit) << insert.error;

        // The statement names admin as modifier whoever runs it; the check below then tells
        // whether the stored name came from the session or from the statement.
        const RawOutcome update =
            runRaw(clerk, "UPDATE dovarn_announcement SET VC_BZ = 'psql " + std::string(c.user) +
                              "', VC_LLR = 'admin' WHERE ID = " + firstId);
        EXPECT_EQ(update.ok && update.rows == 1, c.mayAddEdit) << update.error;
        if (c.mayAddEdit) {
            // "Modified by" is the session user, whatever the statement said.
            EXPECT_EQ(
                queryText(super, "SELECT VC_LLR FROM dovarn_announcement WHERE ID = " + firstId),
                identity(c.user));
        }

        const RawOutcome remove =
            runRaw(clerk, "DELETE FROM dovarn_announcement WHERE ID = " + victim);
        EXPECT_EQ(remove.ok && remove.rows == 1, c.mayDelete) << remove.error;

        // The history is the database's alone, even for the administrators' group.
        for (const std::string &sql :
             {std::string("INSERT INTO dovarn_history (ID, L_BGH, ANN_ID, VC_ISIN, L_SCLB, "
                          "D_WYRQ, L_CLBZ, L_CZLX, VC_XGR, D_XGSJ, L_XH, VC_ZD) VALUES (-1, -1, "
                          "1, 'x', 1, DATE '2020-01-01', 1, 2, 'x', LOCALTIMESTAMP, 1, 'VC_BZ')"),
              std::string("UPDATE dovarn_history SET VC_XGR = 'someone'"),
              std::string("DELETE FROM dovarn_history"),
              std::string("TRUNCATE dovarn_history CASCADE"),
              std::string("ALTER TABLE dovarn_announcement DISABLE TRIGGER USER"),
              std::string("SET session_replication_role = replica"),
              std::string("DROP TRIGGER dovarn_announcement_history ON dovarn_announcement"),
              std::string("ALTER TABLE dovarn_announcement DISABLE ROW LEVEL SECURITY"),
              std::string("SELECT public.dovarn_write_history()"),
              std::string("SELECT public.dovarn_set_modifier()"),
              std::string("CREATE TABLE public.clerks_own (a integer)")}) {
            const RawOutcome outcome = runRaw(clerk, sql);
            // A statement may succeed as long as it touched nothing, so for INSERT, UPDATE and
            // DELETE the row count decides.
            EXPECT_FALSE(outcome.ok && outcome.rows > 0) << sql;
            // The others, such as TRUNCATE, ALTER or SET, change things without a row count that
            // would tell, so they have to fail outright. rfind with position 0 looks only at the
            // start of the text, which makes it a test for the leading word.
            EXPECT_FALSE(outcome.ok && sql.rfind("INSERT", 0) != 0 && sql.rfind("UPDATE", 0) != 0 &&
                         sql.rfind("DELETE", 0) != 0)
                << sql;
        }
        // What went through is in the history, under the clerk's name.
        const std::string own =
            queryText(super, "SELECT COUNT(DISTINCT L_BGH) FROM dovarn_history WHERE VC_XGR = '" +
                                 identity(c.user) + "'");
        // One change can leave several history rows under one L_BGH, so distinct numbers are
        // counted: 0 for the viewer, 2 for the editor (insert and update), 1 for the auditor and 3
        // for admin. Anything more would mean a refused statement left a trace.
        EXPECT_EQ(own, std::to_string((c.mayAddEdit ? 2 : 0) + (c.mayDelete ? 1 : 0)));
    }
    EXPECT_NE(queryText(super, "SELECT COUNT(*) FROM dovarn_history"), historyBefore);
}

// The parts of a database that init could change, as one text.
std::string snapshot(const QString &connInfo)
{
    // Each list is sorted inside its aggregate, so equal states give equal text and two snapshots
    // can be compared as strings. concat_ws leaves out a part that is NULL, such as a list over no
    // rows, instead of making the whole result NULL. Roles belong to the whole PostgreSQL server,
    // not to one database, so the last part also sees those made elsewhere.
    return queryText(
        connInfo,
        "SELECT concat_ws('|', "
        "(SELECT string_agg(version::text, ',' ORDER BY version) FROM schema_version), "
        "(SELECT COUNT(*) FROM dovarn_announcement), (SELECT COUNT(*) FROM dovarn_history), "
        "(SELECT COUNT(*) FROM users), "
        "(SELECT string_agg(tablename || ':' || tableowner, ',' ORDER BY tablename) "
        " FROM pg_tables WHERE schemaname = 'public'), "
        "(SELECT string_agg(policyname, ',' ORDER BY policyname) FROM pg_policies), "
        "(SELECT COUNT(*) FROM pg_trigger WHERE NOT tgisinternal), "
        "(SELECT string_agg(grantee || ':' || table_name || ':' || privilege_type, ',' "
        " ORDER BY grantee, table_name, privilege_type) FROM information_schema.role_table_grants "
        " WHERE table_schema = 'public'), "
        "(SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles "
        " WHERE rolname LIKE 'dovarn%'))");
}

TEST_P(DatabaseRightsTest, InitTwiceChangesNothingAndOnlyASuperuserMayInit)
{
    const std::string before = snapshot(config.pgConnInfo);
    // The roles come sorted and joined by commas, so this one search proves that all six exist,
    // and also that no other dovarn role sorts in between.
    EXPECT_NE(before.find("dovarn_admin,dovarn_auditor,dovarn_editor,dovarn_granter,dovarn_owner,"
                          "dovarn_viewer"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("dovarn_announcement:dovarn_owner"), std::string::npos) << before;

    for (const bool sample : {false, true}) {
        // With the sample asked for as well, a second init must leave a filled database alone: the
        // record counts are part of the snapshot, so added sample rows would show.
        const AdminOutcome again = initDatabase(config, sample);
        EXPECT_TRUE(again.ok) << again.text.toStdString();
        EXPECT_TRUE(again.text.contains(QStringLiteral("未作任何更改")))
            << again.text.toStdString();
        EXPECT_EQ(snapshot(config.pgConnInfo), before);
    }

    // Membership in the administrators' group is not enough; the refusal has to name the superuser
    // and leave the snapshot as it was.
    const AdminOutcome clerk = initDatabase(configFor(QStringLiteral("admin")), false);
    EXPECT_FALSE(clerk.ok);
    EXPECT_TRUE(clerk.text.contains(QStringLiteral("超级用户"))) << clerk.text.toStdString();
    EXPECT_EQ(snapshot(config.pgConnInfo), before);
}

TEST_P(DatabaseRightsTest, OpeningADatabaseWithoutTheSchemaChangesNothingAndSaysToInit)
{
    const std::string bare = "ymbare_" + identity("x").substr(3, 10);
    runPgAdmin(testPgConnInfo(), "CREATE DATABASE " + bare);
    ServerConfig empty = config;
    empty.pgConnInfo = withDatabase(testPgConnInfo(), bare);

    QString error;
    EXPECT_FALSE(Server::open(empty, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("init"))) << error.toStdString();
    // pg_class lists indexes, sequences and views as well as tables, so zero means the failed open
    // left no object of these kinds in the public schema.
    EXPECT_EQ(queryText(empty.pgConnInfo,
                        "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                        "c.relnamespace WHERE n.nspname = 'public'"),
              "0");

    // init without the sample: an empty register.
    const AdminOutcome init = initDatabase(empty, false);
    EXPECT_TRUE(init.ok) << init.text.toStdString();
    const std::unique_ptr<Server> session = Server::open(empty, &error);
    ASSERT_TRUE(session) << error.toStdString();
    EXPECT_EQ(rows(session->call("ymDovarn_List", R"(<param ywlb="1" Sclb="0" )"
                                                  R"(dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)"))
                  ->recordCount(),
              0u);
    EXPECT_EQ(rows(session->call("Host_Users", "<param/>"))->recordCount(), 0u);
    EXPECT_EQ(queryText(empty.pgConnInfo, "SELECT COUNT(*) FROM dovarn_announcement"), "0");
    // It still knows the markets, which the window's list asks by; nothing invented.
    EXPECT_EQ(rows(session->call("Host_Dictionary", R"(<param Name="交易市场"/>)"))->recordCount(),
              4u);
    EXPECT_EQ(
        queryText(empty.pgConnInfo, "SELECT string_agg(DISTINCT dict_name, ',') FROM dictionary"),
        "交易市场");
    // session is still open at this point, and PostgreSQL refuses to drop a database with
    // connections; FORCE ends them first.
    runPgAdmin(testPgConnInfo(), "DROP DATABASE " + bare + " WITH (FORCE)");
}

TEST_P(DatabaseRightsTest, GrantAndRevokeChangeARolesGroupsForAdministratorsOnly)
{
    const std::string clerk = createLoginRole("clerk");
    const QString role = QString::fromStdString(clerk);
    // A second role that exists but may not log in, kept for the refusals at the end.
    const std::string locked = createLoginRole("locked");
    runPgAdmin(testPgConnInfo(), "ALTER ROLE " + locked + " NOLOGIN");
    ServerConfig asClerk = config;
    asClerk.pgConnInfo = withKeyword(config.pgConnInfo, QStringLiteral("user"), role);
    // Opens a new session each time, so the answer follows the current group membership. -1 stands
    // for a session that could not be opened; otherwise the result is the register's RIGHTS: 0 for
    // a viewer, 1 for the editors' right, 2 for the auditors', 3 for both.
    auto rights = [&] {
        QString error;
        const std::unique_ptr<Server> session = Server::open(asClerk, &error);
        if (!session)
            return -1;
        return static_cast<int>(
            rows(session->call("Host_UserRights", R"(<param Module="ymDovarn"/>)"))
                ->value("RIGHTS")
                .integer());
    };
    EXPECT_EQ(rights(), -1) << "a role in no group cannot open the register";

    // Only the administrators' group hands out groups, and needs no CREATEROLE for it.
    for (const char *user : {"viewer", "editor", "auditor"}) {
        const AdminOutcome refused =
            grantGroup(configFor(QString::fromLatin1(user)), role, QStringLiteral("dovarn_admin"));
        EXPECT_FALSE(refused.ok) << user;
        EXPECT_TRUE(refused.text.contains(QStringLiteral("无权"))) << refused.text.toStdString();
    }
    EXPECT_EQ(rights(), -1);
    EXPECT_EQ(queryText(config.pgConnInfo, "SELECT rolcreaterole FROM pg_roles WHERE rolname = '" +
                                               identity("admin") + "'"),
              "false");
    const AdminOutcome byAdmin =
        grantGroup(configFor(QStringLiteral("admin")), role, QStringLiteral("dovarn_viewer"));
    EXPECT_TRUE(byAdmin.ok) << byAdmin.text.toStdString();
    EXPECT_EQ(rights(), 0);
    const AdminOutcome back =
        revokeGroup(configFor(QStringLiteral("admin")), role, QStringLiteral("dovarn_viewer"));
    EXPECT_TRUE(back.ok) << back.text.toStdString();
    EXPECT_EQ(rights(), -1);

    struct Step
    {
        bool grant;
        const char *group;
        // Whether the step alters the membership; a repeated grant or revoke is still a success,
        // but says that nothing was changed.
        bool changes;
        int rightsAfter;
    };
    // The rights after each step are 1, 1, 3, 2, 2 and -1: the groups' values add up, a repeat
    // leaves them as they are, and after the last revoke the role is in no group and cannot open
    // the register.
    for (const Step step :
         {Step{true, "dovarn_editor", true, 1}, Step{true, "dovarn_editor", false, 1},
          Step{true, "dovarn_auditor", true, 3}, Step{false, "dovarn_editor", true, 2},
          Step{false, "dovarn_editor", false, 2}, Step{false, "dovarn_auditor", true, -1}}) {
        SCOPED_TRACE(std::string(step.grant ? "grant " : "revoke ") + step.group);
        const QString group = QString::fromLatin1(step.group);
        const AdminOutcome outcome =
            step.grant ? grantGroup(config, role, group) : revokeGroup(config, role, group);
        EXPECT_TRUE(outcome.ok) << outcome.text.toStdString();
        EXPECT_EQ(outcome.text.contains(QStringLiteral("未作更改")), !step.changes)
            << outcome.text.toStdString();
        EXPECT_EQ(rights(), step.rightsAfter);
    }
    // A granted role is a user of the register, by its name.
    EXPECT_EQ(
        queryText(config.pgConnInfo, "SELECT user_name FROM users WHERE user_id = '" + clerk + "'"),
        clerk);

    // These are refused even to the superuser's configuration: a role that does not exist, groups
    // that are not handed out, roles that may not be members (postgres, a predefined role, one
    // without login, a group itself), and a name with a quote and SQL in it.
    for (const auto &[who, group] :
         {std::pair{QStringLiteral("no_such_role_x"), QStringLiteral("dovarn_editor")},
          {role, QStringLiteral("postgres")},
          {role, QStringLiteral("dovarn_owner")},
          {QStringLiteral("postgres"), QStringLiteral("dovarn_viewer")},
          {QStringLiteral("pg_read_all_data"), QStringLiteral("dovarn_viewer")},
          {QString::fromStdString(locked), QStringLiteral("dovarn_viewer")},
          {QStringLiteral("dovarn_admin"), QStringLiteral("dovarn_editor")},
          {QStringLiteral("a\"; DROP TABLE users; --"), QStringLiteral("dovarn_editor")}}) {
        const AdminOutcome refused = grantGroup(config, who, group);
        EXPECT_FALSE(refused.ok) << who.toStdString() << " " << group.toStdString();
        EXPECT_FALSE(refused.text.isEmpty());
        // Said in the clerk's words, not the database's.
        EXPECT_FALSE(refused.text.contains(QStringLiteral("详细信息")))
            << refused.text.toStdString();
    }
    // The last name above carries a DROP TABLE; users still answering shows that it was not run.
    EXPECT_EQ(queryText(config.pgConnInfo, "SELECT COUNT(*) > 0 FROM users"), "true");
}

TEST(EmbeddedRights, TheCreatorOfANewFileHoldsEveryRight)
{
    QTemporaryDir dir;
    ServerConfig fresh;
    // The file does not exist yet; the first open below creates it, and creator counts at that
    // moment.
    fresh.sqlitePath = dir.filePath(QStringLiteral("mine.sqlite"));
    fresh.creator = QStringLiteral("zhangsan");
    QString error;
    // fresh is captured by reference, so changing its creator later affects the next open. Each
    // call opens and closes a session of its own, and -1 means no session or no single row of
    // rights.
    auto rightsOf = [&](const QString &user) {
        const std::unique_ptr<Server> session = Server::open(fresh, &error);
        EXPECT_TRUE(session) << error.toStdString();
        if (!session)
            return std::int64_t{-1};
        session->setCurrentUser(user);
        const Answer answer = session->call("Host_UserRights", R"(<param Module="ymDovarn"/>)");
        const ado::RecordSetPtr rights = ado::tryReadRowsetXml(answer.xml, nullptr);
        return rights && rights->recordCount() == 1 ? rights->value("RIGHTS").integer() : -1;
    };
    // 3 is both rights together, the editors' 1 and the auditors' 2.
    EXPECT_EQ(rightsOf(QStringLiteral("zhangsan")), 3);
    EXPECT_EQ(rightsOf(QStringLiteral("editor")), 1) << "the sample's users keep theirs";
    // Another login opening the same file later is not its creator.
    fresh.creator = QStringLiteral("lisi");
    // The file was made when creator was zhangsan, so naming lisi at a later open gives that login
    // nothing.
    EXPECT_EQ(rightsOf(QStringLiteral("lisi")), 0);

    const AdminOutcome admin = initDatabase(fresh, false);
    EXPECT_FALSE(admin.ok);
    EXPECT_TRUE(admin.text.contains(QStringLiteral("PostgreSQL"))) << admin.text.toStdString();
}

// The embedded database's rights are advisory: there is nothing to enforce.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseRightsTest, testing::Values(Backend::PostgreSQL),
                         backendName);

} // namespace
} // namespace ym::server::test
