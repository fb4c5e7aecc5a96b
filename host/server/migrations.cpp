#include "host/server/migrations.h"

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/sample.h"

#include <QFile>
#include <QSqlQuery>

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

} // namespace

std::vector<Migration> parseMigrations(const std::string &text)
{
    std::vector<Migration> result;
    std::istringstream in(text);
    std::string line;
    std::string statement;
    while (std::getline(in, line)) {
        const std::string t = trimmed(line);
        if (t.rfind(kMarker, 0) == 0) {
            if (!trimmed(statement).empty())
                throw std::runtime_error("schema.sql: a statement without \";\" before " + t);
            statement.clear();
            const int version = std::stoi(t.substr(std::string(kMarker).size()));
            if (version != static_cast<int>(result.size()) + 1)
                throw std::runtime_error("schema.sql: migration " + std::to_string(version) +
                                         " is out of order");
            result.push_back(Migration{version, {}});
            continue;
        }
        if (t.empty() || t.rfind("--", 0) == 0)
            continue;
        if (result.empty())
            throw std::runtime_error("schema.sql: a statement before the first migration");
        statement += line;
        statement += '\n';
        if (t.back() == ';') {
            statement = trimmed(statement);
            statement.pop_back();
            result.back().statements.push_back(statement);
            statement.clear();
        }
    }
    if (!trimmed(statement).empty())
        throw std::runtime_error("schema.sql: the last statement has no \";\"");
    return result;
}

const std::vector<Migration> &migrations()
{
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
    return static_cast<int>(migrations().size());
}

namespace {

// The schema version the database holds: 0 without the version table.
int schemaVersion(Connection &connection)
{
    QSqlQuery table = connection.prepare(
        connection.dialect() == Dialect::SQLite
            ? "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"
            : "SELECT 1 FROM pg_catalog.pg_tables WHERE tablename = 'schema_version' "
              "AND schemaname = current_schema()");
    exec(table);
    if (!table.next())
        return 0;
    QSqlQuery query = connection.prepare("SELECT MAX(version) FROM schema_version");
    exec(query);
    return query.next() && !query.value(0).isNull() ? query.value(0).toInt() : 0;
}

} // namespace

int migrate(Connection &connection, bool sample)
{
    std::vector<Migration> const *all = nullptr;
    try {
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

    Transaction transaction(connection, Transaction::Kind::Write);
    // Two first uses of one PostgreSQL database at once: the second waits here and
    // then finds the schema made.
    if (connection.dialect() == Dialect::PostgreSQL)
        connection.run("SELECT pg_advisory_xact_lock(74300501)");
    connection.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL "
                   "PRIMARY KEY)");
    current = schemaVersion(connection); // another session may have migrated meanwhile
    for (const Migration &migration : *all) {
        if (migration.version <= current)
            continue;
        for (const std::string &statement : migration.statements)
            connection.run(statement.c_str());
        QSqlQuery record = connection.prepare("INSERT INTO schema_version (version) VALUES (?)");
        record.addBindValue(migration.version);
        exec(record);
    }
    if (current == 0 && sample)
        writeSample(connection, SampleOptions{});
    transaction.commit();
    return current;
}

} // namespace ym::server
