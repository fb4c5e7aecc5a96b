#include "app/hostoptions.h"

#include "app/useridentity.h"

namespace ym::app {

std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString *error)
{
    HostOptions options;
    bool database = false, pg = false, user = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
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
            *error = QStringLiteral("未知参数 %1").arg(a);
            return std::nullopt;
        }
        if (i + 1 == arguments.size() || arguments[i + 1].isEmpty()) {
            *error = QStringLiteral("%1 需要一个值").arg(a);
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
    if (!error->isEmpty())
        return std::nullopt;
    return options;
}

} // namespace ym::app
