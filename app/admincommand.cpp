/*
 * Turns the words after "admin" into one administrative action and an exit status. A single pass
 * over the arguments gathers options and plain words, and the checks after it run from the most
 * special route to the general one: the securities command, then init of an embedded file, then
 * init, grant or revoke on a PostgreSQL server. Each route returns, so later checks rely on the
 * earlier ones having ruled their cases out.
 */
#include "app/admincommand.h"

#include "app/commands/commandtable.h"
#include "app/commands/securitiescommand.h"
#include "app/useridentity.h"
#include "host/server/administration.h"

#include <QCoreApplication>

#include <iostream>
#include <ostream>

namespace ym::app {

namespace {

// Returns the usage status itself, so a caller can refuse with a single return statement.
int usage(std::ostream &err, const std::string &why)
{
    err << "dovarn-host admin：" << why << "\n" << CommandUsage("admin");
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
            // An empty string stands for "not given yet", so a repeated option and one without a
            // following word get the same refusal.
            if (!config.pgConnInfo.isEmpty() || i + 1 == arguments.size())
                return usage(err, "--pg 需要一个值");
            config.pgConnInfo = arguments[++i];
        } else if (a == u"--sample") {
            sample = true;
        } else if (a == u"--user" || a == u"--database") {
            QString &target = a == u"--user" ? user : database;
            if (!target.isEmpty() || i + 1 == arguments.size())
                return usage(err, a.toStdString() + " 需要一个值");
            target = arguments[++i];
        } else if (!words.isEmpty() && words.front() == u"securities") {
            // Must come before the "--" test, which would refuse options meant for the subcommand.
            // The four options tested above are still taken here, even after the word securities.
            words << a; // the securities command's own options
        } else if (a.startsWith(QStringLiteral("--"))) {
            return usage(err, "未知选项 " + a.toStdString());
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
        // Only a usage error carries its reason back in why; other statuses pass through
        // unchanged.
        return status == AdminUsageError ? usage(err, why.toStdString()) : status;
    }
    if (!database.isEmpty()) {
        if (!config.pgConnInfo.isEmpty() || !user.isEmpty() || words != QStringList{"init"})
            return usage(err, "--database FILE 只用于 init 和 securities：内嵌数据库没有用户组，"
                              "它的权限只是提示性的");
        return initEmbeddedDatabase(database, sample, out, err);
    }
    if (!user.isEmpty())
        return usage(err, UserWithPgRefusal);
    if (config.pgConnInfo.isEmpty())
        return usage(err, "缺少 --pg CONNINFO");
    if (words.isEmpty())
        return usage(err, "需要 init、grant 或 revoke");
    const QString &command = words.front();
    const bool membership = command == u"grant" || command == u"revoke";
    // init must stand alone, and grant or revoke needs exactly two words after it: "grant ROLE"
    // has size 2 and is refused. This makes words[1] and words[2] below valid.
    if (command == u"init" ? words.size() != 1 : !membership || words.size() != 3)
        return usage(err, "需要 init，或带 ROLE 和 GROUP 的 grant/revoke");
    if (sample && command != u"init")
        return usage(err, "--sample 只用于 init");

    const server::AdminOutcome outcome = command == u"init" ? server::initDatabase(config, sample)
                                         : command == u"grant"
                                             ? server::grantGroup(config, words[1], words[2])
                                             : server::revokeGroup(config, words[1], words[2]);
    if (!outcome.ok) {
        err << "dovarn-host admin：" << outcome.text.toStdString() << "\n";
        return 1;
    }
    out << outcome.text.toStdString() << "\n";
    // Warnings go to the error stream but leave the exit status at 0.
    for (const QString &warning : outcome.warnings)
        err << "dovarn-host admin：" << warning.toStdString() << "\n";
    if (command == u"init" && !sample)
        out << fillMasterHint(QStringLiteral("--pg \"%1\"").arg(config.pgConnInfo)) << "\n";
    return 0;
}

int runAdminCommand(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program name and "admin"; the minimum keeps the range inside a shorter list.
    arguments.erase(arguments.begin(),
                    arguments.begin() + std::min<qsizetype>(2, arguments.size()));
    return adminCommand(arguments, std::cout, std::cerr);
}

} // namespace ym::app
