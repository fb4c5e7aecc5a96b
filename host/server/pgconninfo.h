#pragma once

// libpq connection keywords ("host=/run/pg port=5432 dbname='my db' user=ym") split
// into the settings of Qt's PostgreSQL driver.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ym::server {

struct PgConnInfo
{
    QString host;
    int port = -1; // -1: libpq's default
    QString dbname;
    QString user;
    // Every other keyword (sslmode, connect_timeout, passfile, ...) in the driver's
    // connect-option form, values quoted for libpq.
    QString connectOptions;
};

// The keyword/value pairs in their order; nullopt with the reason in *error for text
// libpq would not read (a keyword without "=", an unclosed quote).
std::optional<std::vector<std::pair<QString, QString>>> splitConnInfo(const QString &text,
                                                                      QString *error);

// The text with every password in it masked ("***"): the password of a URI's user
// part or its query, and the value of a password or sslpassword keyword. What a
// message may repeat of a connection string.
QString withoutSecrets(const QString &connInfo);

// Refuses a "password" keyword: the password comes from libpq's own sources only.
std::optional<PgConnInfo> parsePgConnInfo(const QString &text, QString *error);

} // namespace ym::server
