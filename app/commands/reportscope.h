#pragma once

// What the report-like commands (export, print, stats) share on their command lines:
// the database and the user, the market and the range of default dates, checked and
// completed as the window would.

#include "host/server/server.h"

#include <QDate>
#include <QString>

#include <optional>

namespace ym::app {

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

} // namespace ym::app
