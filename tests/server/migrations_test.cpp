// The schema's migrations: parsing the file and bringing databases up to date once.

#include "tests/server/serverfixture.h"

#include "host/server/administration.h"
#include "host/server/migrations.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace ym::server::test {
namespace {

// Covers migrations from text to live database: splitting a script into versioned statements,
// refusing a database newer than the program, reopening one without changing its data, and
// upgrading a PostgreSQL database from version 4. The parser tests need only strings. The others
// create a real database, prepare its state through the server or direct SQL, then open or
// initialize it and look at what remains. Each database test closes or finishes its setup before
// the step it checks.
TEST(Migrations, FileSplitsIntoVersionedStatements)
{
    const auto parsed =
        parseMigrations("-- comment\n-- @migration 1\nCREATE TABLE a (\n  x INTEGER\n);\n"
                        "INSERT INTO a VALUES (1);\n\n-- @migration 2\n"
                        "-- about b\nCREATE TABLE b (y INTEGER);\n");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].version, 1);
    // The closing semicolon is dropped while line breaks inside a statement stay. Comment lines
    // between statements, such as "-- about b", belong to none of them.
    EXPECT_EQ(parsed[0].statements, (std::vector<std::string>{"CREATE TABLE a (\n  x INTEGER\n)",
                                                              "INSERT INTO a VALUES (1)"}));
    EXPECT_EQ(parsed[1].statements, (std::vector<std::string>{"CREATE TABLE b (y INTEGER)"}));

    // Refused in turn: numbering that starts at 2, SQL ahead of the first marker, and a last
    // statement without its semicolon.
    for (const char *bad : {"-- @migration 2\nCREATE TABLE a (x INTEGER);\n",
                            "CREATE TABLE a (x INTEGER);\n-- @migration 1\n",
                            "-- @migration 1\nCREATE TABLE a (x INTEGER)\n"})
        EXPECT_THROW(parseMigrations(bad), std::runtime_error) << bad;

    // From here on the program's own migrations are checked, not the test strings.
    EXPECT_GE(latestSchemaVersion(), 1);
    EXPECT_FALSE(migrations().front().statements.empty());
}

TEST(Migrations, DollarQuotedBodiesStayWholeAndBlocksMayBeForOneDatabase)
{
    // Semicolons between dollar quotes must not end a statement. Block 2 has several of them
    // inside its function and DO bodies, under both the plain $$ and the tagged $body$ form, yet
    // yields two statements. A word after the version limits the block to one database; without
    // one it is for both.
    const auto parsed = parseMigrations("-- @migration 1\nCREATE TABLE a (x INTEGER);\n"
                                        "-- @migration 2 postgresql\n"
                                        "CREATE FUNCTION f() RETURNS trigger AS $$\n"
                                        "BEGIN\n"
                                        "-- kept: inside the body\n"
                                        "    RETURN NEW;\n"
                                        "END\n"
                                        "$$ LANGUAGE plpgsql;\n"
                                        "DO $body$ BEGIN PERFORM 1; END $body$;\n"
                                        "-- @migration 3 sqlite\n"
                                        "CREATE INDEX b ON a (x) WHERE x > 0;\n");
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[0].only, MigrationFor::Both);
    EXPECT_EQ(parsed[1].only, MigrationFor::PostgreSQL);
    EXPECT_EQ(parsed[2].only, MigrationFor::SQLite);
    EXPECT_EQ(parsed[2].statements,
              std::vector<std::string>{"CREATE INDEX b ON a (x) WHERE x > 0"});
    ASSERT_EQ(parsed[1].statements.size(), 2u);
    // A comment line inside the body is part of the function's source, so it is kept, unlike one
    // between statements.
    EXPECT_EQ(parsed[1].statements[0], "CREATE FUNCTION f() RETURNS trigger AS $$\nBEGIN\n"
                                       "-- kept: inside the body\n    RETURN NEW;\nEND\n"
                                       "$$ LANGUAGE plpgsql");
    EXPECT_EQ(parsed[1].statements[1], "DO $body$ BEGIN PERFORM 1; END $body$");

    // An unknown database name and a dollar quote still open at the end of the text are both
    // errors.
    for (const char *bad : {"-- @migration 1 oracle\nCREATE TABLE a (x INTEGER);\n",
                            "-- @migration 1\nDO $$ BEGIN\nPERFORM 1;\n"})
        EXPECT_THROW(parseMigrations(bad), std::runtime_error) << bad;
}

TEST(Migrations, NewerDatabaseIsRefusedAndSchemaWithoutSampleIsEmpty)
{
    QTemporaryDir dir;
    ServerConfig config;
    config.sqlitePath = dir.filePath(QStringLiteral("bare.sqlite"));
    config.sampleOnCreate = false;
    QString error;
    {
        // The server lives only in this scope, so its connection is closed before the file is
        // opened directly below.
        const std::unique_ptr<Server> server = Server::open(config, &error);
        ASSERT_TRUE(server) << error.toStdString();
        const Answer users = checked(server->call("Host_Users", "<param/>"));
        EXPECT_EQ(users.status, 0);
        // The call succeeds and its answer holds no row element, which is how an empty user list
        // shows.
        EXPECT_EQ(users.xml.find("z:row"), std::string::npos);
    }
    {
        const QString name = QUuid::createUuid().toString();
        {
            // Qt wants no QSqlDatabase copy or query alive when a connection is removed, so both
            // end with this inner block, before removeDatabase. The random connection name keeps
            // it apart from other connections in the process.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(config.sqlitePath);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("INSERT INTO schema_version VALUES (99)"));
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The refusal is a null server plus an error that names the version found, 99.
    EXPECT_FALSE(Server::open(config, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("99"))) << error.toStdString();
}

using ReopenTest = ServerTest;

TEST_P(ReopenTest, ReopeningKeepsTheDataAndAddsNoSecondSample)
{
    const std::string all =
        R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)";
    const std::size_t before = callRows("ymDovarn_List", all)->recordCount();
    // Closes the fixture's server first, so that the next open starts from what was stored.
    server.reset();
    ServerConfig again = config;
    again.sampleOnCreate = true; // a database with its schema gets no sample whatever this says
    QString error;
    server = Server::open(again, &error);
    ASSERT_TRUE(server) << error.toStdString();
    // An equal count covers both halves of the test's name: lost records would lower it, and a
    // second sample would raise it.
    EXPECT_EQ(callRows("ymDovarn_List", all)->recordCount(), before);
    EXPECT_EQ(callRows("Host_Users", "<param/>")->recordCount(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReopenTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

// A shared database made by an earlier version, with records and history, is brought
// up to date by init: new records are numbered after every existing one and the
// counter, and the history's times, kept in the session's zone before, are UTC.
TEST(PgMigrations, InitUpgradesAnEarlierDatabaseKeepingNumbersAndTimes)
{
    if (testPgConnInfo().isEmpty())
        GTEST_SKIP() << "YM_TEST_PG is not set";
    // Twelve hex digits of a fresh UUID keep runs on the same PostgreSQL server from colliding,
    // and the name needs no quoting in SQL.
    const std::string name =
        "ymold_" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    runPgAdmin(testPgConnInfo(), "CREATE DATABASE " + name);
    // A database's timezone setting applies to sessions started afterwards, so it is set before
    // anything connects to the new database.
    runPgAdmin(testPgConnInfo(), "ALTER DATABASE " + name + " SET timezone = 'Asia/Shanghai'");
    ServerConfig config;
    config.backend = Backend::PostgreSQL;
    config.pgConnInfo = withDatabase(testPgConnInfo(), name);

    runPgAdmin(config.pgConnInfo,
               "CREATE TABLE schema_version (version INTEGER NOT NULL PRIMARY KEY)");
    // Builds the old database by replaying the first four versions, recording each after its
    // statements. Stopping at the first higher version relies on the list being in ascending
    // order.
    for (const Migration &migration : migrations()) {
        if (migration.version > 4)
            break;
        for (const std::string &statement : migration.statements)
            runPgAdmin(config.pgConnInfo, statement);
        runPgAdmin(config.pgConnInfo,
                   "INSERT INTO schema_version VALUES (" + std::to_string(migration.version) + ")");
    }
    // The last date literal is left open on purpose: each insert appends the final digit and the
    // quote. IDs 41 and 42 get 2020-01-01 and 2020-01-02, and the insert after the upgrade gets
    // 2020-01-03.
    const std::string record =
        "'CN0001', '0001', '旧记录', 1, DATE '2020-01-02', DATE '2020-01-02', DATE '2020-01-0";
    for (const char *id : {"41", "42"})
        runPgAdmin(config.pgConnInfo,
                   std::string("INSERT INTO dovarn_announcement (ID, VC_ISIN, VC_ZQDM, VC_ZQJC, "
                               "L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, VC_WYJD, EN_YFBXJE, EN_YFLXJE, "
                               "EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, "
                               "VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR) "
                               "VALUES (") +
                       id + ", " + record + (id[1] == '1' ? "1'" : "2'") +
                       ", '201', 0, 0, 0, 0, 0, 0, 0, '', '', '', 0, 0, '', 1, 'x')");
    // Puts the counter above the highest ID, 42, so the number given after the upgrade shows which
    // of the two was followed.
    runPgAdmin(config.pgConnInfo, "UPDATE id_counter SET value = 50");
    const std::string history = queryText(config.pgConnInfo, "SELECT COUNT(*) FROM dovarn_history");
    // Without history rows the update below would change nothing and the time check would have
    // nothing to read.
    ASSERT_NE(history, "0") << "the adds wrote their history";
    runPgAdmin(config.pgConnInfo,
               "UPDATE dovarn_history SET D_XGSJ = TIMESTAMP '2026-01-01 12:00:00'");

    const AdminOutcome upgraded = initDatabase(config, false);
    EXPECT_TRUE(upgraded.ok) << upgraded.text.toStdString();
    // The target version is left out of the expected text, so adding a migration does not break
    // this test.
    EXPECT_TRUE(upgraded.text.contains(QStringLiteral("从版本 4 升级到")))
        << upgraded.text.toStdString();
    // All rows were set to 12:00 in Shanghai, eight hours ahead of UTC, so a correct conversion
    // leaves the single distinct value 04:00.
    EXPECT_EQ(queryText(config.pgConnInfo, "SELECT DISTINCT to_char(D_XGSJ, 'YYYY-MM-DD HH24:MI') "
                                           "FROM dovarn_history"),
              "2026-01-01 04:00");
    // No ID is given here, so the database assigns it: one past the counter's 50, not one past 42.
    EXPECT_EQ(queryText(config.pgConnInfo,
                        "INSERT INTO dovarn_announcement (VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, "
                        "D_YWRQ, D_FBRQ, D_WYRQ, VC_WYJD, EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, "
                        "EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, "
                        "VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR) VALUES (" +
                            record +
                            "3', '201', 0, 0, 0, 0, 0, 0, 0, '', '', '', 0, 0, '', 1, "
                            "'x') RETURNING ID"),
              "51");
    // Runs over the original connection string because PostgreSQL cannot drop the database a
    // session is connected to. FORCE ends sessions still open on it.
    runPgAdmin(testPgConnInfo(), "DROP DATABASE " + name + " WITH (FORCE)");
}

} // namespace
} // namespace ym::server::test
