// Answering rows through the driver's own handle: sqlite3_step and sqlite3_column_*
// on SQLite, one PQexecParams result on PostgreSQL. Values go from the engine's bytes
// straight into the answer's rowset XML, each checked and brought into its field's
// form on the way; Qt's driver would build a QVariant (and a QString for every text)
// per value, and a record set in between would be written only to be read again.

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/params.h"
#include "host/server/rows.h"
#include "host/server/servererrors.h"
#include "host/server/xmlchars.h"

#include "platform/ado/rowsetxml.h"
#include "platform/rtl/decimal.h"

#include <QDateTime>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <memory>
#include <optional>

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
void setFromText(ado::RowsetXmlStream &builder, int i, const OutField &field, std::string_view text,
                 std::string &scratch)
{
    switch (field.kind) {
    case Kind::Text:
        builder.text(i, xmlSafeText(text, scratch));
        return;
    case Kind::Int: {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size())
            unreadable(field, text);
        builder.integer(i, v);
        return;
    }
    case Kind::Amount: {
        if (const std::optional<std::int64_t> unscaled = plainAmount(text)) {
            builder.decimal(i, *unscaled, 4);
            return;
        }
        std::optional<Decimal> d = Decimal::parse(text);
        if (d)
            d = d->rescaled(4);
        if (!d)
            unreadable(field, text);
        builder.decimal(i, d->unscaled, 4);
        return;
    }
    case Kind::Date: {
        const std::optional<DateTime> date = parseIsoDate(text.substr(0, 10));
        if (!date)
            unreadable(field, text);
        builder.date(i, *date);
        return;
    }
    case Kind::DateTime:
    case Kind::UtcDateTime: {
        const QDateTime stamp = QDateTime::fromString(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
        if (!stamp.isValid() || !parseIsoDate(text.substr(0, 10)))
            unreadable(field, text);
        builder.date(i,
                     answerDateTime(stamp.date(), stamp.time(), field.kind == Kind::UtcDateTime));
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
    failWith(describeSqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
}

std::string answerSqlite(Connection &connection, const char *sql, std::span<const SqlParam> params,
                         std::span<const OutField> fields)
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

    ado::RowsetXmlStream builder(fieldDefs(fields));
    const int count = static_cast<int>(fields.size());
    if (sqlite3_column_count(raw) < count)
        fail(Status::DatabaseError, "数据库错误：查询的列少于答复的字段");
    std::string scratch;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        builder.beginRow();
        for (int i = 0; i < count; ++i) {
            const OutField &field = fields[static_cast<std::size_t>(i)];
            switch (sqlite3_column_type(raw, i)) {
            case SQLITE_NULL:
                break; // the new row's fields start Null
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(raw, i);
                if (field.kind == Kind::Int)
                    builder.integer(i, v);
                else if (field.kind == Kind::Amount)
                    builder.decimal(i, v * kAmountScale, 4);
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
                builder.decimal(i, d->unscaled, 4);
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
        builder.endRow();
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

// The failure of a statement (or of the connection, without a result) as the clerk
// reads it.
ServerError pgFailure(PGconn *conn, const PGresult *result)
{
    std::string text = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    if (text.empty())
        text = PQerrorMessage(conn);
    const char *state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return describePostgresError(state != nullptr ? state : "", text);
}

// The statement with its "?" placeholders replaced by the values as literals,
// escaped by libpq itself: COPY takes no parameters. The statements hold no "?" in
// literals of their own.
std::string withLiterals(PGconn *conn, const char *sql, std::span<const SqlParam> params)
{
    std::string out;
    std::size_t next = 0;
    for (const char *c = sql; *c != '\0'; ++c) {
        if (*c != '?') {
            out += *c;
            continue;
        }
        if (next == params.size())
            fail(Status::DatabaseError, "数据库错误：语句的参数多于给出的值");
        const SqlParam &param = params[next++];
        if (const auto *number = std::get_if<std::int64_t>(&param)) {
            out += std::to_string(*number);
            continue;
        }
        const std::string &text = std::get<std::string>(param);
        const std::unique_ptr<char, decltype(&PQfreemem)> literal(
            PQescapeLiteral(conn, text.data(), text.size()), &PQfreemem);
        if (!literal)
            failWith(pgFailure(conn, nullptr));
        out += literal.get();
    }
    return out;
}

// One field of a COPY text row: "\N" is Null; backslash sequences stand for the
// characters COPY escapes (backslash, tab, line breaks and a few controls).
std::optional<std::string_view> copyField(std::string_view raw, std::string &scratch)
{
    if (raw == "\\N")
        return std::nullopt;
    if (raw.find('\\') == std::string_view::npos)
        return raw;
    scratch.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            scratch += raw[i];
            continue;
        }
        switch (raw[++i]) {
        case 'b':
            scratch += '\b';
            break;
        case 'f':
            scratch += '\f';
            break;
        case 'n':
            scratch += '\n';
            break;
        case 'r':
            scratch += '\r';
            break;
        case 't':
            scratch += '\t';
            break;
        case 'v':
            scratch += '\v';
            break;
        default:
            scratch += raw[i]; // "\\" and anything else stands for itself
        }
    }
    return std::string_view(scratch);
}

// The rows come as COPY's text form: the fastest way out of PostgreSQL (one message
// per row, nothing kept by libpq), read line by line while the server still sends.
std::string answerPostgres(Connection &connection, const char *sql,
                           std::span<const SqlParam> params, std::span<const OutField> fields)
{
    PGconn *conn = pgHandle(connection);
    const std::string statement = "COPY (" + withLiterals(conn, sql, params) + ") TO STDOUT";
    {
        const std::unique_ptr<PGresult, decltype(&PQclear)> started(PQexec(conn, statement.c_str()),
                                                                    &PQclear);
        if (PQresultStatus(started.get()) != PGRES_COPY_OUT)
            failWith(pgFailure(conn, started.get()));
    }

    const int count = static_cast<int>(fields.size());
    ado::RowsetXmlStream builder(fieldDefs(fields));
    std::string unescaped, scratch;
    bool shortRow = false;
    char *buffer = nullptr;
    int size;
    try {
        while ((size = PQgetCopyData(conn, &buffer, 0)) > 0) {
            const std::unique_ptr<char, decltype(&PQfreemem)> row(buffer, &PQfreemem);
            std::string_view line(buffer, static_cast<std::size_t>(size));
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            builder.beginRow();
            for (int i = 0; i < count; ++i) {
                const std::size_t tab = line.find('\t');
                if (tab == std::string_view::npos && i + 1 < count) {
                    shortRow = true;
                    break;
                }
                const std::optional<std::string_view> value =
                    copyField(line.substr(0, tab), unescaped);
                line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
                if (value)
                    setFromText(builder, i, fields[static_cast<std::size_t>(i)], *value, scratch);
            }
            builder.endRow();
            if (shortRow)
                break;
        }
    } catch (...) {
        // The connection serves the next statement only once the copy has ended.
        while ((size = PQgetCopyData(conn, &buffer, 0)) > 0)
            PQfreemem(buffer);
        while (PGresult *rest = PQgetResult(conn))
            PQclear(rest);
        throw;
    }
    if (shortRow) {
        while ((size = PQgetCopyData(conn, &buffer, 0)) > 0)
            PQfreemem(buffer);
    }
    std::optional<ServerError> error;
    while (PGresult *result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            error = pgFailure(conn, result);
        PQclear(result);
    }
    if (size == -2 && !error)
        error = pgFailure(conn, nullptr);
    if (error)
        failWith(*error);
    if (shortRow)
        fail(Status::DatabaseError, "数据库错误：查询的列少于答复的字段");
    return builder.finish();
}

} // namespace

std::string answerRowsNative(Connection &connection, const char *sql,
                             std::span<const SqlParam> params, std::span<const OutField> fields)
{
    return connection.dialect() == Dialect::SQLite
               ? answerSqlite(connection, sql, params, fields)
               : answerPostgres(connection, sql, params, fields);
}

} // namespace ym::server
