// The schema's migrations: parsing the file and bringing databases up to date once.

#include "tests/server/serverfixture.h"

#include "host/server/migrations.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace ym::server::test {
namespace {

// Both tests of the parser feed it a whole script as text and compare the pieces. The size is
// asserted before anything is indexed, because reading parsed[1] of a shorter result would be
// undefined behaviour.
TEST(Migrations, FileSplitsIntoVersionedStatements)
{
    const auto parsed =
        parseMigrations("-- comment\n-- @migration 1\nCREATE TABLE a (\n  x INTEGER\n);\n"
                        "INSERT INTO a VALUES (1);\n\n-- @migration 2\n"
                        "-- about b\nCREATE TABLE b (y INTEGER);\n");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].version, 1);
    // A statement keeps its inner line breaks but loses its closing semicolon, and the comment
    // before the first marker belongs to no version.
    EXPECT_EQ(parsed[0].statements, (std::vector<std::string>{"CREATE TABLE a (\n  x INTEGER\n)",
                                                              "INSERT INTO a VALUES (1)"}));
    EXPECT_EQ(parsed[1].statements, (std::vector<std::string>{"CREATE TABLE b (y INTEGER)"}));

    // Three refusals, in order: numbering that starts at 2, a statement ahead of the first marker,
    // and a last statement that no semicolon ends.
    for (const char *bad : {"-- @migration 2\nCREATE TABLE a (x INTEGER);\n",
                            "CREATE TABLE a (x INTEGER);\n-- @migration 1\n",
                            "-- @migration 1\nCREATE TABLE a (x INTEGER)\n"})
        EXPECT_THROW(parseMigrations(bad), std::runtime_error) << bad;

    EXPECT_GE(latestSchemaVersion(), 1);
    EXPECT_FALSE(migrations().front().statements.empty());
}

TEST(Migrations, DollarQuotedBodiesStayWholeAndBlocksMayBePostgresOnly)
{
    // A semicolon inside a dollar-quoted body must not end the statement. The function body holds
    // two of them after NEW and plpgsql, yet only the second, outside the quotes, splits; the same
    // goes for the tagged form $body$.
    const auto parsed = parseMigrations("-- @migration 1\nCREATE TABLE a (x INTEGER);\n"
                                        "-- @migration 2 postgresql\n"
                                        "CREATE FUNCTION f() RETURNS trigger AS $$\n"
                                        "BEGIN\n"
                                        "-- kept: inside the body\n"
                                        "    RETURN NEW;\n"
                                        "END\n"
                                        "$$ LANGUAGE plpgsql;\n"
                                        "DO $body$ BEGIN PERFORM 1; END $body$;\n");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_FALSE(parsed[0].postgresqlOnly);
    EXPECT_TRUE(parsed[1].postgresqlOnly);
    ASSERT_EQ(parsed[1].statements.size(), 2u);
    // Comment lines are dropped between statements but kept inside a body, where they are part of
    // the function's text.
    EXPECT_EQ(parsed[1].statements[0], "CREATE FUNCTION f() RETURNS trigger AS $$\nBEGIN\n"
                                       "-- kept: inside the body\n    RETURN NEW;\nEND\n"
                                       "$$ LANGUAGE plpgsql");
    EXPECT_EQ(parsed[1].statements[1], "DO $body$ BEGIN PERFORM 1; END $body$");

    // A word after the version other than postgresql is an error, and so is a dollar quote still
    // open at the end of the text.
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
        // The server lives in its own block so that its connection is closed before the raw one
        // below edits the same file.
        const std::unique_ptr<Server> server = Server::open(config, &error);
        ASSERT_TRUE(server) << error.toStdString();
        const Answer users = checked(server->call("Host_Users", "<param/>"));
        // An empty list is a success: status 0 and a document without a single z:row element.
        EXPECT_EQ(users.status, 0);
        EXPECT_EQ(users.xml.find("z:row"), std::string::npos);
    }
    {
        const QString name = QUuid::createUuid().toString();
        {
            // The handle and the query must be gone before removeDatabase runs, since Qt warns
            // about connections still in use; hence the inner block.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(config.sqlitePath);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("INSERT INTO schema_version VALUES (99)"));
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Version 99 is higher than this program's schema, so opening fails and the message names the
    // version found.
    EXPECT_FALSE(Server::open(config, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("99"))) << error.toStdString();
}

using ReopenTest = ServerTest;

TEST_P(ReopenTest, ReopeningKeepsTheDataAndAddsNoSecondSample)
{
    const std::string all =
        R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)";
    // The count is taken first, so after reopening an equal number shows that rows were neither
    // lost nor doubled.
    const std::size_t before = callRows("ymDovarn_List", all)->recordCount();
    server.reset();
    ServerConfig again = config;
    again.sampleOnCreate = true; // a database with its schema gets no sample whatever this says
    QString error;
    server = Server::open(again, &error);
    ASSERT_TRUE(server) << error.toStdString();
    EXPECT_EQ(callRows("ymDovarn_List", all)->recordCount(), before);
    // Four users on both backends: on PostgreSQL the fixture also makes a role for nobody, which
    // joins no group and is not listed.
    EXPECT_EQ(callRows("Host_Users", "<param/>")->recordCount(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReopenTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace ym::server::test
