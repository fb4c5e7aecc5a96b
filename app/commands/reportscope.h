#pragma once

// What the report-like commands (export, print, stats) share: on their command lines
// the database and the user, the market and the range of default dates, checked and
// completed as the window would; while they run, the host's side a window would have.

#include "host/server/server.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace ym::app {

class HostAppearanceBlock;
class ServedBackend;

// The option values as given ("" for an option left out).
struct ReportScopeOptions
{
    QString database, pg, user, market, from, to;
};

struct ReportScope
{
    server::ServerConfig config;
    QString user;
    QString market;
    QDate from, to;
};

// Null, with the reason in Chinese in *error, for a conflicting connection, a missing
// market, a missing or malformed date, or a range that ends before it begins.
std::optional<ReportScope> takeReportScope(const ReportScopeOptions &given, QString *error);

// The host's side of a report made without a window: the appearance block published,
// the database opened as the window opens it, its user set, and the module's business
// methods served by it, for the lifetime of this object.
class ReportHost final
{
public:
    // Null, with the reason in Chinese in *error.
    static std::unique_ptr<ReportHost> open(const ReportScope &scope, QString *error);
    ~ReportHost();
    ReportHost(const ReportHost &) = delete;
    ReportHost &operator=(const ReportHost &) = delete;

private:
    ReportHost() = default;
    std::unique_ptr<HostAppearanceBlock> m_appearance;
    std::unique_ptr<server::Server> m_server;
    std::unique_ptr<ServedBackend> m_backend;
};

} // namespace ym::app
