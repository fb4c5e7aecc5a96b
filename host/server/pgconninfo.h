#pragma once

// A PostgreSQL connection string in any form libpq reads: keyword/value pairs
// ("host=a,b port=5433,5432 dbname='my db' target_session_attrs=read-write", hostaddr
// and every other keyword) or a URI ("postgresql://ym@db1:5433,db2/dovarn?sslmode=
// verify-full"). libpq parses it itself, so what it accepts is accepted here; the
// keywords then go to Qt's PostgreSQL driver as its connect options.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QSqlDatabase;

namespace ym::server {

struct PgConnInfo
{
    // The keywords the text sets, with their values, in libpq's order.
    std::vector<std::pair<QString, QString>> keywords;
    // For labels and messages: the hosts as given ("a,b"), the database, the user.
    QString host;
    QString dbname;
    QString user;

    bool has(QStringView keyword) const;
    // The driver's connect-option form: keyword='value' items, ";" between them.
    QString connectOptions() const;
    // Hands every keyword to a QPSQL connection (before it is opened).
    void applyTo(QSqlDatabase &db) const;
};

// The keyword/value pairs of keyword/value text in their order; nullopt with the
// reason in *error for text libpq would not read (a keyword without "=", an
// unclosed quote). For tests and tools that edit such text.
std::optional<std::vector<std::pair<QString, QString>>> splitConnInfo(const QString &text,
                                                                      QString *error);

// The text with every password in it masked ("***"): the password of a URI's user
// part or its query, and the value of a password or sslpassword keyword. What a
// message may repeat of a connection string.
QString withoutSecrets(const QString &connInfo);

// Refuses a password (as a keyword or in a URI): the password comes from libpq's own
// sources only. No message repeats the text, which may hold one.
std::optional<PgConnInfo> parsePgConnInfo(const QString &text, QString *error);

} // namespace ym::server
