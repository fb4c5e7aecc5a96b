// Reading rows through the driver's own handle: sqlite3_step and sqlite3_column_*
// on SQLite, one PQexecParams result on PostgreSQL. Values go from the engine's bytes
// straight into the record set's columns; Qt's driver would build a QVariant (and a
// QString for every text) per value, which costs as much as the query itself.

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/params.h"
#include "host/server/rows.h"
#include "host/server/xmlchars.h"

#include "platform/rtl/decimal.h"

#include <QDateTime>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <memory>

namespace ym::server {

namespace {

constexpr std::int64_t kAmountScale = 10000;

[[noreturn]] void unreadable(const OutField &field, std::string_view value)
{
    fail(Status::DatabaseError,
         "数据库中字段 " + std::string(field.name) + " 的值" + quoted(value) + "无法读取");
}

// The common form of an amount as the engine writes it, "123" or "123.4500" (at most
// 4 decimals, at most 15 digits), read straight to its unscaled value at scale 4;
// nullopt for anything else, which the general parser then reads.
std::optional<std::int64_t> plainAmount(std::string_view text)
{
    std::int64_t value = 0;
    std::size_t i = 0, digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 4;
             ++i, ++decimals, ++digits)
            value = value * 10 + (text[i] - '0');
    }
    if (i != text.size() || digits == 0 || digits > 15)
        return std::nullopt;
    for (; decimals < 4; ++decimals)
        value *= 10;
    return value;
}

// One value in the engine's text form: what PostgreSQL hands out for every type and
// SQLite for its text values.
void setFromText(ado::RecordSetBuilder &builder, int i, const OutField &field,
                 std::string_view text, std::string &scratch)
{
    switch (field.kind) {
    case Kind::Text:
        builder.setText(i, xmlSafeText(text, scratch));
        return;
    case Kind::Int: {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size())
            unreadable(field, text);
        builder.setInt(i, v);
        return;
    }
    case Kind::Amount: {
        if (const std::optional<std::int64_t> unscaled = plainAmount(text)) {
            builder.setDecimalUnscaled(i, *unscaled);
            return;
        }
        std::optional<Decimal> d = Decimal::parse(text);
        if (d)
            d = d->rescaled(4);
        if (!d)
            unreadable(field, text);
        builder.setDecimalUnscaled(i, d->unscaled);
        return;
    }
    case Kind::Date: {
        const std::optional<DateTime> date = parseIsoDate(text.substr(0, 10));
        if (!date)
            unreadable(field, text);
        builder.setDate(i, *date);
        return;
    }
    case Kind::DateTime: {
        const QDateTime stamp = QDateTime::fromString(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
        const std::optional<DateTime> day = parseIsoDate(text.substr(0, 10));
        if (!stamp.isValid() || !day)
            unreadable(field, text);
        builder.setDate(i, DateTime{day->days + stamp.time().msecsSinceStartOfDay() / 86400000.0});
        return;
    }
    }
}

// --- SQLite

sqlite3 *sqliteHandle(Connection &connection)
{
    const QVariant handle = connection.db().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        fail(Status::DatabaseError, "数据库错误：无法取得 SQLite 连接");
    return *static_cast<sqlite3 *const *>(handle.constData());
}

[[noreturn]] void sqliteFailure(sqlite3 *db)
{
    fail(Status::DatabaseError, std::string("数据库错误：") + sqlite3_errmsg(db));
}

ado::RecordSetPtr readSqlite(Connection &connection, const char *sql,
                             std::span<const SqlParam> params, std::span<const OutField> fields)
{
    sqlite3 *db = sqliteHandle(connection);
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        sqliteFailure(db);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw,
                                                                               &sqlite3_finalize);
    for (std::size_t p = 0; p < params.size(); ++p) {
        const int index = static_cast<int>(p) + 1;
        const int rc = std::visit(
            [&](const auto &value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::int64_t>)
                    return sqlite3_bind_int64(raw, index, value);
                else
                    return sqlite3_bind_text(raw, index, value.data(),
                                             static_cast<int>(value.size()), SQLITE_STATIC);
            },
            params[p]);
        if (rc != SQLITE_OK)
            sqliteFailure(db);
    }

    ado::RecordSetBuilder builder(fieldDefs(fields));
    const int count = static_cast<int>(fields.size());
    if (sqlite3_column_count(raw) < count)
        fail(Status::DatabaseError, "数据库错误：查询的列少于答复的字段");
    std::string scratch;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        builder.appendRow();
        for (int i = 0; i < count; ++i) {
            const OutField &field = fields[static_cast<std::size_t>(i)];
            switch (sqlite3_column_type(raw, i)) {
            case SQLITE_NULL:
                break; // the new row's fields start Null
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(raw, i);
                if (field.kind == Kind::Int)
                    builder.setInt(i, v);
                else if (field.kind == Kind::Amount)
                    builder.setDecimalUnscaled(i, v * kAmountScale);
                else
                    setFromText(builder, i, field, std::to_string(v), scratch);
                break;
            }
            case SQLITE_FLOAT: {
                // Amounts of at most 15 significant digits, exact when rounded to 4
                // places.
                const double v = sqlite3_column_double(raw, i);
                const std::optional<Decimal> d =
                    field.kind == Kind::Amount ? Decimal::fromDouble(v, 4) : std::nullopt;
                if (!d)
                    unreadable(field, std::to_string(v));
                builder.setDecimalUnscaled(i, d->unscaled);
                break;
            }
            default: { // text, or bytes stored as a blob
                const auto *text = static_cast<const char *>(sqlite3_column_blob(raw, i));
                const int size = sqlite3_column_bytes(raw, i);
                setFromText(
                    builder, i, field,
                    std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(size)),
                    scratch);
                break;
            }
            }
        }
    }
    if (rc != SQLITE_DONE)
        sqliteFailure(db);
    return builder.finish();
}

// --- PostgreSQL

PGconn *pgHandle(Connection &connection)
{
    const QVariant handle = connection.db().driver()->handle();
    // Qt names the type by libpq's struct ("pg_conn*"), PGconn being its typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        fail(Status::DatabaseError, "数据库错误：无法取得 PostgreSQL 连接");
    return *static_cast<PGconn *const *>(handle.constData());
}

// "?" placeholders as PostgreSQL's "$1", "$2", …; the statements hold no "?" in
// literals.
std::string numberedPlaceholders(const char *sql)
{
    std::string out;
    int n = 0;
    for (const char *c = sql; *c != '\0'; ++c) {
        if (*c == '?')
            out += '$' + std::to_string(++n);
        else
            out += *c;
    }
    return out;
}

ado::RecordSetPtr readPostgres(Connection &connection, const char *sql,
                               std::span<const SqlParam> params, std::span<const OutField> fields)
{
    PGconn *conn = pgHandle(connection);
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const SqlParam &param : params)
        texts.push_back(std::holds_alternative<std::int64_t>(param)
                            ? std::to_string(std::get<std::int64_t>(param))
                            : std::get<std::string>(param));
    std::vector<const char *> values;
    for (const std::string &text : texts)
        values.push_back(text.c_str());
    const std::string statement = numberedPlaceholders(sql);
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(conn, statement.c_str(), static_cast<int>(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        std::string text = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        fail(Status::DatabaseError, "数据库错误：" + text);
    }

    const int count = static_cast<int>(fields.size());
    if (PQnfields(result.get()) < count)
        fail(Status::DatabaseError, "数据库错误：查询的列少于答复的字段");
    ado::RecordSetBuilder builder(fieldDefs(fields));
    const int rows = PQntuples(result.get());
    builder.reserve(static_cast<std::size_t>(rows));
    std::string scratch;
    for (int r = 0; r < rows; ++r) {
        builder.appendRow();
        for (int i = 0; i < count; ++i) {
            if (PQgetisnull(result.get(), r, i))
                continue;
            setFromText(builder, i, fields[static_cast<std::size_t>(i)],
                        std::string_view(PQgetvalue(result.get(), r, i),
                                         static_cast<std::size_t>(PQgetlength(result.get(), r, i))),
                        scratch);
        }
    }
    return builder.finish();
}

} // namespace

ado::RecordSetPtr readRowsNative(Connection &connection, const char *sql,
                                 std::span<const SqlParam> params, std::span<const OutField> fields)
{
    return connection.dialect() == Dialect::SQLite ? readSqlite(connection, sql, params, fields)
                                                   : readPostgres(connection, sql, params, fields);
}

} // namespace ym::server
