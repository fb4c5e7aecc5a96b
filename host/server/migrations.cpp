/*
 * Turns the embedded schema script into numbered migrations and brings a database up to the last
 * of them. The script is parsed once, on first use, and kept. An upgrade first reads the recorded
 * version in a short read transaction, and only when that is behind does it open a write
 * transaction, read the version again and run what is missing. Each migration is recorded in
 * schema_version, whose highest number is the database's version. A database that started at 0
 * also gets the reference data and, if asked for, the sample before the single commit.
 */
#include "host/server/migrations.h"

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/sample.h"

#include <QFile>
#include <QSqlQuery>

#include <cctype>
#include <sstream>

namespace ym::server {

namespace {

constexpr const char *kMarker = "-- @migration ";

std::string trimmed(const std::string &line)
{
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

// Follows the dollar quotes ($$ or $tag$) of one line: `open` holds the tag of the
// body the line starts in (empty outside one) and the tag it ends in.
void followDollarQuotes(const std::string &line, std::string &open)
{
    std::size_t i = 0;
    while ((i = line.find('$', i)) != std::string::npos) {
        // Scans a possible tag name after the "$". The cast to unsigned char is needed because
        // isalnum is undefined for the negative values that UTF-8 bytes can have as plain char.
        std::size_t end = i + 1;
        while (end < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
            ++end;
        // A "$" without a closing partner, as in the parameter "$1,", is no quote. The search
        // resumes at the character that ended the name.
        if (end == line.size() || line[end] != '$') {
            i = end;
            continue;
        }
        const std::string tag = line.substr(i, end - i + 1);
        // Only the tag that opened a body closes it: after "$fn$" a "$$" inside is plain text, and
        // the next "$fn$" empties `open` again.
        if (open.empty())
            open = tag;
        else if (open == tag)
            open.clear();
        i = end + 1;
    }
}

} // namespace

std::vector<Migration> parseMigrations(const std::string &text)
{
    std::vector<Migration> result;
    std::istringstream in(text);
    std::string line;
    std::string statement;
    std::string dollarTag; // the body being read, if any
    while (std::getline(in, line)) {
        const std::string t = trimmed(line);
        // Inside a dollar-quoted body a marker line is part of the statement and starts no
        // migration.
        if (dollarTag.empty() && t.rfind(kMarker, 0) == 0) {
            if (!trimmed(statement).empty())
                throw std::runtime_error("schema.sql: a statement without \";\" before " + t);
            statement.clear();
            std::istringstream marker(t.substr(std::string(kMarker).size()));
            int version = 0;
            std::string only;
            marker >> version >> only;
            // With two blocks read only 3 is accepted, so a gap or a repeat throws. A marker
            // without a readable number leaves version at 0 and throws as well.
            if (version != static_cast<int>(result.size()) + 1)
                throw std::runtime_error("schema.sql: migration " + std::to_string(version) +
                                         " is out of order");
            MigrationFor scope = MigrationFor::Both;
            if (only == "postgresql")
                scope = MigrationFor::PostgreSQL;
            else if (only == "sqlite")
                scope = MigrationFor::SQLite;
            else if (!only.empty())
                throw std::runtime_error("schema.sql: migration " + std::to_string(version) +
                                         " names an unknown database " + only);
            result.push_back(Migration{version, scope, {}});
            continue;
        }
        if (dollarTag.empty() && (t.empty() || t.rfind("--", 0) == 0))
            continue;
        if (result.empty())
            throw std::runtime_error("schema.sql: a statement before the first migration");
        // The line goes in untrimmed, so the indentation and comments of a function body reach the
        // database as written.
        statement += line;
        statement += '\n';
        followDollarQuotes(line, dollarTag);
        // The tag is tested as it stands after this line, so "$$ LANGUAGE plpgsql;" closes the
        // body and ends the statement at once. The ";" must be the last character: with a comment
        // behind it the statement runs on.
        if (dollarTag.empty() && !t.empty() && t.back() == ';') {
            statement = trimmed(statement);
            statement.pop_back();
            result.back().statements.push_back(statement);
            statement.clear();
        }
    }
    // Text left over here never met its ";", which also catches a dollar quote that was never
    // closed.
    if (!trimmed(statement).empty())
        throw std::runtime_error("schema.sql: the last statement has no \";\"");
    return result;
}

const std::vector<Migration> &migrations()
{
    // If opening or parsing throws, the static stays uninitialised and the next call tries again.
    static const std::vector<Migration> all = [] {
        QFile file(QStringLiteral(":/ymserver/schema.sql"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the schema is missing from the server library");
        return parseMigrations(file.readAll().toStdString());
    }();
    return all;
}

int latestSchemaVersion()
{
    // The count equals the last version because the parser accepts only 1, 2, 3 and so on.
    return static_cast<int>(migrations().size());
}

int migrate(Connection &connection, bool sample)
{
    std::vector<Migration> const *all = nullptr;
    try {
        // Parsing reports failure as a plain runtime_error, which is turned here into the
        // MethodError that callers are promised.
        all = &migrations();
    } catch (const std::exception &e) {
        fail(Status::DatabaseError, e.what());
    }
    const int latest = static_cast<int>(all->size());

    // Most opens find the schema up to date: a read, without the write lock (which a
    // read-only file could not take).
    int current = 0;
    {
        Transaction look(connection, Transaction::Kind::Read);
        current = schemaVersion(connection);
        look.commit();
    }
    // A schema from a newer program is refused before anything is written to it.
    if (current > latest)
        fail(Status::DatabaseError, "数据库的结构版本 " + std::to_string(current) +
                                        " 比本程序支持的版本 " + std::to_string(latest) +
                                        " 新，请升级程序");
    if (current == latest)
        return current;
    if (connection.isReadOnly())
        fail(Status::DatabaseError, "数据库是只读的，无法把它的结构从版本 " +
                                        std::to_string(current) + " 升级到 " +
                                        std::to_string(latest));

    const std::vector<std::string> noStatements;
    Transaction transaction(connection, Transaction::Kind::Write);
    // Two first uses of one PostgreSQL database at once: the second waits here and
    // then finds the schema made.
    if (connection.dialect() == Dialect::PostgreSQL)
        connection.run("SELECT pg_advisory_xact_lock(74300501)");
    // Must come before the loop, which inserts into this table even when the first migration has
    // only just run.
    connection.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL "
                   "PRIMARY KEY)");
    current = schemaVersion(connection); // another session may have migrated meanwhile
    for (const Migration &migration : *all) {
        // If the first look found 0 and another session has since reached the latest version,
        // every migration is skipped here, and the reference data and sample below are left out
        // too.
        if (migration.version <= current)
            continue;
        const MigrationFor here = connection.dialect() == Dialect::PostgreSQL
                                      ? MigrationFor::PostgreSQL
                                      : MigrationFor::SQLite;
        // A migration for the other database runs nothing but is still recorded, so that version
        // numbers mean the same on both.
        const bool runs = migration.only == MigrationFor::Both || migration.only == here;
        for (const std::string &statement : runs ? migration.statements : noStatements)
            connection.run(statement.c_str());
        QSqlQuery record = connection.prepare("INSERT INTO schema_version (version) VALUES (?)");
        record.addBindValue(migration.version);
        exec(record);
    }
    // The loop does not change current, so 0 still means that the database had no schema when this
    // transaction read it.
    if (current == 0)
        writeReferenceData(connection);
    if (current == 0 && sample) {
        // Generated records are no one's changes: on PostgreSQL they go in without
        // the triggers that would stamp them with the initialising role and give
        // each a history.
        const bool postgres = connection.dialect() == Dialect::PostgreSQL;
        if (postgres)
            connection.run("SET LOCAL session_replication_role = replica");
        writeSample(connection, SampleOptions{});
        // LOCAL would undo the setting only when the transaction ends, so it is set back at once
        // for anything that still follows in it.
        if (postgres)
            connection.run("SET LOCAL session_replication_role = origin");
    }
    transaction.commit();
    // The version from before the upgrade: 0 tells the caller that the schema was made just now.
    return current;
}

int schemaVersion(Connection &connection)
{
    // The catalogue is asked first because selecting from a missing table is an error, and on
    // PostgreSQL that would abort the surrounding transaction.
    const bool exists = [&] {
        QSqlQuery query = connection.prepare(
            connection.dialect() == Dialect::PostgreSQL
                ? "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = 'public' AND "
                  "tablename = 'schema_version'"
                : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                  "'schema_version'");
        exec(query);
        return query.next();
    }();
    if (!exists)
        return 0;
    QSqlQuery query = connection.prepare("SELECT MAX(version) FROM schema_version");
    exec(query);
    // MAX over an empty table still gives one row, holding Null, which counts as version 0.
    return query.next() && !query.value(0).isNull() ? query.value(0).toInt() : 0;
}

} // namespace ym::server
