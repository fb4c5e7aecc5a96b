#pragma once

// "dovarn-host admin ... securities import|export FILE": the bond master (the
// securities the dialog's market-code box offers) from and to a workbook or CSV file
// in one layout, so that a master exported from one database imports into another.
//
//   dovarn-host admin [--database FILE | --pg CONNINFO] [--user NAME]
//                     securities import [--update] [--dry-run] FILE
//   dovarn-host admin [--database FILE | --pg CONNINFO] securities export FILE.xlsx
//
// Import checks every row (market from the dictionary 交易市场, code unique per
// market, names, class) and writes all rows or none; only administrators may (on
// PostgreSQL the database allows only dovarn_admin). Export writes every security.
// Exit status as for the import command: 0 done, 1 refused or failed.

#include <QString>
#include <QStringList>

#include <iosfwd>

namespace ym::server {
struct ServerConfig;
}

namespace ym::app {

// `words` follow "securities": "import" or "export" with its options and FILE.
// Answers the exit status; 2 for a usage error (its reason in *usage).
int securitiesCommand(const server::ServerConfig &config, const QString &user,
                      const QStringList &words, QString *usage, std::ostream &out,
                      std::ostream &err);

// "admin --database FILE init [--sample]": a new embedded database with the schema
// and the dictionaries, empty or with the sample; an existing one is brought up to
// date and keeps its data. Answers the exit status.
int initEmbeddedDatabase(const QString &path, bool sample, std::ostream &out, std::ostream &err);

// What init says when the bond master is empty: how to fill it.
std::string fillMasterHint(const QString &connection);

} // namespace ym::app
