/*
 * Holds the usage text and reads the arguments in one pass from left to right: a flag sets a bool,
 * while an option with a value writes through a pointer to the field it fills. The first bad
 * argument ends the pass with a message; otherwise completeConnection() decides whether the
 * connection options are acceptable together.
 */
#include "app/hostoptions.h"

#include "app/useridentity.h"

namespace ym::app {

// The module's file as the system names it (os::DynamicLibrary::fileName).
#ifdef _WIN32
#define YM_MODULE_FILE "ymDovarn.dll"
#else
#define YM_MODULE_FILE "libymDovarn.so"
#endif

// YM_MODULE_FILE must remain a string literal, as it is joined with its neighbours at compile
// time.
const char *const HostUsage =
    "usage: dovarn-host [list] [--database FILE | --pg CONNINFO] [--user NAME]\n"
    "                   [--module FILE] [--screenshot FILE] [--maximized]\n"
    "       dovarn-host call [--database FILE | --pg CONNINFO] [--user NAME] METHOD PARAMS\n"
    "       dovarn-host history [--database FILE | --pg CONNINFO] [--user NAME]\n"
    "                   --from DATE --to DATE FILE.xlsx\n"
    "       dovarn-host admin --pg CONNINFO init [--sample] | grant ROLE GROUP | revoke ROLE "
    "GROUP\n"
    "  list        only the announcement list, in the host's own window\n"
    "  FILE        the embedded database (default: the user's data folder)\n"
    "  CONNINFO    PostgreSQL connection keywords, e.g. \"host=/run/pg dbname=dovarn "
    "user=ym\";\n"
    "              the password comes from PGPASSWORD or ~/.pgpass, never from here\n"
    "  NAME        the embedded database's user (default: your login name, who holds\n"
    "              every right on a database it created; the sample has admin, editor,\n"
    "              auditor and viewer). Not with --pg: there the server's login counts\n"
    "  --module    the module library (default: " YM_MODULE_FILE " beside the host)\n"
    "  --screenshot  render the window once loaded, save it as PNG and exit\n"
    "  --maximized   open the window maximised\n";

// `error` must not be null: it is written on success too, when it ends up empty.
std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString *error)
{
    HostOptions options;
    // Note which options were given, apart from their values. completeConnection() takes them as
    // pg, database, user, and a swap of these bools would still compile.
    bool database = false, pg = false, user = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // "list" counts only in first place; "--maximized list" ends with "unknown argument list".
        if (i == 0 && a == u"list") {
            options.listOnly = true;
            continue;
        }
        if (a == u"--maximized") {
            options.maximized = true;
            continue;
        }
        QString *target = a == u"--database"     ? &options.config.sqlitePath
                          : a == u"--pg"         ? &options.config.pgConnInfo
                          : a == u"--user"       ? &options.user
                          : a == u"--module"     ? &options.modulePath
                          : a == u"--screenshot" ? &options.screenshot
                                                 : nullptr;
        if (!target) {
            *error = QStringLiteral("unknown argument %1").arg(a);
            return std::nullopt;
        }
        // The bounds test comes first, so nothing is read past the end. With "--user ann", i moves
        // on to "ann" below and the loop then steps past it; a repeated option keeps its last
        // value.
        if (i + 1 == arguments.size() || arguments[i + 1].isEmpty()) {
            *error = QStringLiteral("%1 needs a value").arg(a);
            return std::nullopt;
        }
        if (a == u"--database")
            database = true;
        if (a == u"--pg")
            pg = true;
        if (a == u"--user")
            user = true;
        *target = arguments[++i];
    }
    *error = completeConnection(options.config, options.user, pg, database, user);
    // The assignment above also clears any text the caller left in `error`, so only this call's
    // result counts.
    if (!error->isEmpty())
        return std::nullopt;
    return options;
}

} // namespace ym::app
