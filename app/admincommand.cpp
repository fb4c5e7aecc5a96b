#include "app/admincommand.h"

#include "app/commands/securitiescommand.h"
#include "app/useridentity.h"
#include "host/server/administration.h"

#include <QCoreApplication>

#include <iostream>
#include <ostream>

namespace ym::app {

namespace {

const char *const kUsage =
    "usage: dovarn-host admin --pg CONNINFO init [--sample]\n"
    "       dovarn-host admin --database FILE init [--sample]\n"
    "       dovarn-host admin [--database FILE | --pg CONNINFO] [--user NAME]\n"
    "                         securities import [--update] [--dry-run] FILE\n"
    "       dovarn-host admin [--database FILE | --pg CONNINFO] securities export FILE\n"
    "       dovarn-host admin --pg CONNINFO grant ROLE GROUP\n"
    "       dovarn-host admin --pg CONNINFO revoke ROLE GROUP\n"
    "  CONNINFO  PostgreSQL connection keywords of an administrator, e.g.\n"
    "            \"host=/run/postgresql dbname=dovarn user=postgres\"; the password comes\n"
    "            from PGPASSWORD or ~/.pgpass, never from here\n"
    "  init      create or bring up to date the schema, the owner and the groups;\n"
    "            --sample also writes the generated sample into a new schema\n"
    "            (--database: a new embedded database file, empty or with the sample)\n"
    "  securities  the bond master from or to an Excel workbook or CSV file\n"
    "  ROLE      an existing PostgreSQL login role (createuser ROLE)\n"
    "  GROUP     dovarn_viewer (read), dovarn_editor (add and edit),\n"
    "            dovarn_auditor (delete) or dovarn_admin (everything)\n";

int usage(std::ostream &err, const std::string &why)
{
    err << "dovarn-host admin: " << why << "\n" << kUsage;
    return AdminUsageError;
}

} // namespace

int adminCommand(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    server::ServerConfig config;
    config.backend = server::ServerConfig::Backend::PostgreSQL;
    bool sample = false;
    QString database, user;
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--pg") {
            if (!config.pgConnInfo.isEmpty() || i + 1 == arguments.size())
                return usage(err, "--pg needs one value");
            config.pgConnInfo = arguments[++i];
        } else if (a == u"--sample") {
            sample = true;
        } else if (a == u"--user" || a == u"--database") {
            QString &target = a == u"--user" ? user : database;
            if (!target.isEmpty() || i + 1 == arguments.size())
                return usage(err, a.toStdString() + " needs one value");
            target = arguments[++i];
        } else if (!words.isEmpty() && words.front() == u"securities") {
            words << a; // the securities command's own options
        } else if (a.startsWith(QStringLiteral("--"))) {
            return usage(err, "unknown option " + a.toStdString());
        } else {
            words << a;
        }
    }
    if (!words.isEmpty() && words.front() == u"securities") {
        const QString refusal = completeConnection(config, user, !config.pgConnInfo.isEmpty(),
                                                   !database.isEmpty(), !user.isEmpty());
        if (!refusal.isEmpty())
            return usage(err, refusal.toStdString());
        if (!database.isEmpty())
            config.sqlitePath = database;
        QString why;
        const int status = securitiesCommand(config, user, words.mid(1), &why, out, err);
        return status == AdminUsageError ? usage(err, why.toStdString()) : status;
    }
    if (!database.isEmpty()) {
        if (!config.pgConnInfo.isEmpty() || !user.isEmpty() || words != QStringList{"init"})
            return usage(err, "--database FILE goes with init or securities only: the embedded "
                              "database has no groups, its rights are advisory");
        return initEmbeddedDatabase(database, sample, out, err);
    }
    if (!user.isEmpty())
        return usage(err, UserWithPgRefusal);
    if (config.pgConnInfo.isEmpty())
        return usage(err, "--pg CONNINFO is required");
    if (words.isEmpty())
        return usage(err, "expected init, grant or revoke");
    const QString &command = words.front();
    const bool membership = command == u"grant" || command == u"revoke";
    if (command == u"init" ? words.size() != 1 : !membership || words.size() != 3)
        return usage(err, "expected init, or grant/revoke with ROLE and GROUP");
    if (sample && command != u"init")
        return usage(err, "--sample belongs to init");

    const server::AdminOutcome outcome = command == u"init" ? server::initDatabase(config, sample)
                                         : command == u"grant"
                                             ? server::grantGroup(config, words[1], words[2])
                                             : server::revokeGroup(config, words[1], words[2]);
    if (!outcome.ok) {
        err << "dovarn-host admin: " << outcome.text.toStdString() << "\n";
        return 1;
    }
    out << outcome.text.toStdString() << "\n";
    if (command == u"init" && !sample)
        out << fillMasterHint(QStringLiteral("--pg \"%1\"").arg(config.pgConnInfo)) << "\n";
    return 0;
}

int runAdminCommand(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.erase(arguments.begin(),
                    arguments.begin() + std::min<qsizetype>(2, arguments.size()));
    return adminCommand(arguments, std::cout, std::cerr);
}

} // namespace ym::app
