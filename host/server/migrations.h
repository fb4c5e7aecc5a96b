#pragma once

// The schema's versioned migrations (schema.sql, compiled into the library) and
// bringing a database up to date.

#include <string>
#include <vector>

namespace ym::server {

class Connection;

// The database a migration's statements are for: both, or one of them alone (the
// other records the version and runs nothing).
enum class MigrationFor { Both, PostgreSQL, SQLite };

struct Migration
{
    int version = 0;
    // PostgreSQL alone: its roles, policies and triggers; SQLite alone: index forms
    // that rest on how this library numbers what it writes.
    MigrationFor only = MigrationFor::Both;
    std::vector<std::string> statements;
};

// The migrations of schema.sql in version order.
const std::vector<Migration> &migrations();
int latestSchemaVersion();

// Applies every migration the database lacks, all in one transaction, and, when
// the database had no schema yet and `sample` is set, writes the generated sample in
// the same transaction: a first use that fails leaves the database as it was. A
// database that is up to date is only read. Refuses an existing SQLite file without
// the schema (another program's database) and a read-only database that would need
// a migration. Answers the version the database had before. Throws MethodError.
int migrate(Connection &connection, bool sample);

// The schema version the database holds: 0 without a schema. Throws MethodError.
int schemaVersion(Connection &connection);

// Splits a migration file at its "-- @migration N" lines ("-- @migration N
// postgresql" or "-- @migration N sqlite" for a block of one database alone) and each block into
// statements at a ";" that ends a line outside a dollar-quoted body ($$ ... $$); "--" comment lines
// outside such a body are dropped. Versions must rise one by one from 1.
std::vector<Migration> parseMigrations(const std::string &text);

} // namespace ym::server
