/*
 * Runs an import from the command line and prints its outcome. importCommand reads the options,
 * completes the connection, opens the server, sets the user, checks the right to import and opens
 * the file, in that order; a step that fails ends the run with its exit status before the next
 * begins. The rows themselves are handled by importAnnouncements, and printImportReport turns its
 * report into text and a status. printImportReport and terminalProgress also serve the securities
 * import.
 */
#include "app/commands/importcommand.h"

#include "app/commands/commandtable.h"

#include "app/useridentity.h"
#include "host/server/importing.h"
#include "host/server/server.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#define YM_ISATTY _isatty
#define YM_FILENO _fileno
#else
#include <unistd.h>
#define YM_ISATTY isatty
#define YM_FILENO fileno
#endif

namespace ym::app {

namespace {

int usage(std::ostream &err, const QString &why)
{
    err << "dovarn-host import：" << why.toStdString() << "\n" << CommandUsage("import");
    return ImportUsageError;
}

} // namespace

bool terminalProgress(double share)
{
    static const bool terminal = YM_ISATTY(YM_FILENO(stderr)) != 0;
    if (terminal) {
        std::fprintf(stderr, "\r读取中 %3d%%", static_cast<int>(share * 100));
        if (share >= 1.0)
            std::fputs("\r            \r", stderr);
        std::fflush(stderr);
    }
    return true;
}

int printImportReport(const server::ImportReport &report, bool dryRun, std::ostream &out,
                      std::ostream &err)
{
    if (!report.source.empty())
        out << "读取：" << report.source << "\n";
    for (const std::string &column : report.ignoredColumns)
        out << "忽略未识别的列：" << column << "\n";
    // An error without refused rows is printed alone, without the counts; when rows were refused,
    // the error comes after their list.
    if (!report.error.empty() && report.refused == 0) {
        err << "dovarn-host import：" << report.error << "\n";
        return 1;
    }
    out << report.counts() << "\n";
    for (const server::ImportIssue &issue : report.issues) {
        err << "第 " << issue.row << " 行";
        if (!issue.column.empty())
            err << "，“" << issue.column << "”";
        err << "：" << issue.reason << "\n";
    }
    // The list of issues may be shorter than the count: with 250 refused and 200 listed, this
    // reports 50 more. The cast keeps the subtraction signed.
    if (report.refused > static_cast<std::int64_t>(report.issues.size()))
        err << "……另有 " << report.refused - static_cast<std::int64_t>(report.issues.size())
            << " 行被拒绝，未逐一列出\n";
    if (!report.error.empty())
        err << "dovarn-host import：" << report.error << "\n";
    if (report.status != 0) {
        err << "有被拒绝的行，未写入任何数据\n";
        return 1;
    }
    if (report.cancelled) {
        err << "已取消，未写入任何数据\n";
        return 1;
    }
    out << (dryRun ? "检查通过，未写入（--dry-run）" : "已全部写入") << "\n";
    return 0;
}

int importCommand(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    server::ServerConfig config;
    QString user, database, pg, sheet, file;
    bool userGiven = false, update = false, dryRun = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--update") {
            update = true;
        } else if (a == u"--dry-run") {
            dryRun = true;
        } else if (a == u"--database" || a == u"--pg" || a == u"--user" || a == u"--sheet") {
            if (i + 1 == arguments.size() || arguments[i + 1].isEmpty())
                return usage(err, a + QStringLiteral(" needs a value"));
            QString &target = a == u"--database" ? database
                              : a == u"--pg"     ? pg
                              : a == u"--user"   ? user
                                                 : sheet;
            // Remembers that --user was on the line, since completeConnection is told that apart
            // from the name.
            userGiven = userGiven || a == u"--user";
            target = arguments[++i];
        } else if (a.startsWith(QStringLiteral("--"))) {
            return usage(err, QStringLiteral("未知选项 ") + a);
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage(err, QStringLiteral("多余的参数 ") + a);
        }
    }
    if (file.isEmpty())
        return usage(err, QStringLiteral("缺少要导入的文件 FILE"));
    config.pgConnInfo = pg;
    config.sqlitePath = database;
    const QString refusal =
        completeConnection(config, user, !pg.isEmpty(), !database.isEmpty(), userGiven);
    if (!refusal.isEmpty())
        return usage(err, refusal);

    QString error;
    const std::unique_ptr<server::Server> server = server::Server::open(config, &error);
    if (!server) {
        err << "dovarn-host import：无法打开数据库：" << error.toStdString() << "\n";
        return 1;
    }
    // The right check below takes nothing but the server, so the user has to be set on it first.
    server->setCurrentUser(user);
    // Someone who may not import learns so before the file is read.
    if (const server::Answer right = server::mayImportAnnouncements(*server); right.status < 0) {
        err << "dovarn-host import：" << right.error << "\n";
        return 1;
    }

    tabular::OpenOptions open;
    open.sheet = sheet.toStdString();
    std::string readError;
    const tabular::TableReaderPtr table = tabular::openTable(file.toStdString(), open, &readError);
    if (!table) {
        err << "dovarn-host import：" << readError << "\n";
        return 1;
    }
    server::ImportOptions options;
    options.updateExisting = update;
    // A dry run takes the same path through importAnnouncements with writing turned off.
    options.write = !dryRun;
    options.progress = terminalProgress;
    return printImportReport(server::importAnnouncements(*server, *table, options), dryRun, out,
                             err);
}

int runImportCommand(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Taken from Qt rather than from argv, because on Windows Qt builds this list from the Unicode
    // command line.
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program name and the word "import"; the bound keeps the erase inside a list of
    // fewer than two entries.
    arguments.erase(arguments.begin(),
                    arguments.begin() + std::min<qsizetype>(2, arguments.size()));
    return importCommand(arguments, std::cout, std::cerr);
}

} // namespace ym::app
