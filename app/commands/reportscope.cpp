#include "app/commands/reportscope.h"

#include "app/commanddate.h"
#include "app/database/hostdatabase.h"
#include "app/hostappearance.h"
#include "app/servedbackend.h"
#include "app/useridentity.h"

#include <tuple>

namespace ym::app {

std::optional<ReportScope> takeReportScope(const ReportScopeOptions &given, QString *error)
{
    ReportScope scope;
    scope.user = given.user;
    scope.config.pgConnInfo = given.pg;
    scope.config.sqlitePath = given.database;
    // As in the window: a report that creates the database makes its login user the
    // one who holds every right on it, and acts as that user by default.
    *error = completeConnection(scope.config, scope.user, !given.pg.isEmpty(),
                                !given.database.isEmpty(), !given.user.isEmpty());
    if (!error->isEmpty())
        return std::nullopt;

    if (given.market.isEmpty()) {
        *error = QStringLiteral("缺少 --market");
        return std::nullopt;
    }
    scope.market = given.market;
    for (const auto &[text, date, name] : {std::tuple{&given.from, &scope.from, "--from"},
                                           std::tuple{&given.to, &scope.to, "--to"}}) {
        if (text->isEmpty()) {
            *error = QStringLiteral("缺少 %1").arg(QLatin1String(name));
            return std::nullopt;
        }
        *date = parseCommandDate(*text);
        if (!date->isValid()) {
            *error = QStringLiteral("%1 %2 不是日期（yyyy-MM-dd）").arg(QLatin1String(name), *text);
            return std::nullopt;
        }
    }
    if (scope.from > scope.to) {
        *error = QStringLiteral("--from %1 晚于 --to %2").arg(given.from, given.to);
        return std::nullopt;
    }
    return scope;
}

std::unique_ptr<ReportHost> ReportHost::open(const ReportScope &scope, QString *error)
{
    std::unique_ptr<ReportHost> host(new ReportHost);
    host->m_appearance = HostAppearanceBlock::publish(error);
    if (!host->m_appearance)
        return nullptr;
    host->m_server = OpenHostDatabase(scope.config, error);
    if (!host->m_server) {
        *error = QStringLiteral("无法打开数据库：%1").arg(*error);
        return nullptr;
    }
    host->m_server->setCurrentUser(scope.user);
    host->m_backend = std::make_unique<ServedBackend>(*host->m_server);
    return host;
}

// The service first, then the server, then the appearance: the members in reverse.
ReportHost::~ReportHost() = default;

} // namespace ym::app
