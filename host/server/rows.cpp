#include "host/server/rows.h"

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/params.h"
#include "host/server/server.h"
#include "host/server/xmlchars.h"

#include "platform/ado/rowsetxml.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QVariant>

namespace ym::server {

namespace {

// Unscaled amounts count ten-thousandths, so 12 is held as 120000. The 4 passed to fromDouble and
// rescaled below has to match.
constexpr std::int64_t kAmountScale = 10000;

[[noreturn]] void unreadable(const OutField &field, const QVariant &value)
{
    fail(Status::DatabaseError, "数据库中字段 " + std::string(field.name) + " 的值“" +
                                    value.toString().toStdString() + "”无法读取");
}

DateTime fromQDate(const QDate &date)
{
    return makeDate(date.year(), date.month(), date.day()).value_or(DateTime{});
}

// SQLite keeps dates as "yyyy-MM-dd" text; PostgreSQL hands out QDate.
std::optional<DateTime> toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return fromQDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return fromQDate(value.toDateTime().date());
    const QString text = value.toString();
    // Only the first ten characters count, so "2024-05-01 12:30:00" reads as 2024-05-01.
    return parseIsoDate(text.left(10).toStdString());
}

std::optional<DateTime> toDateTime(const QVariant &value, bool utc)
{
    const QDateTime stamp = value.toDateTime();
    if (!stamp.isValid())
        return std::nullopt;
    return answerDateTime(stamp.date(), stamp.time(), utc);
}

// PostgreSQL's numeric comes as exact text; SQLite hands out integers for whole
// amounts and doubles (exact to 15 significant digits, all an amount has) otherwise.
std::optional<std::int64_t> toUnscaledAmount(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() * kAmountScale;
    case QMetaType::Double: {
        const std::optional<Decimal> d = Decimal::fromDouble(value.toDouble(), 4);
        return d ? std::optional(d->unscaled) : std::nullopt;
    }
    default: {
        const QByteArray text = value.toString().toLatin1();
        std::optional<Decimal> d = Decimal::parse(std::string_view(text.data(), text.size()));
        if (d)
            d = d->rescaled(4);
        // Text that gives no Decimal gets a second try as a double; only if that fails too is the
        // value unreadable.
        if (!d) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (ok)
                d = Decimal::fromDouble(v, 4);
        }
        return d ? std::optional(d->unscaled) : std::nullopt;
    }
    }
}

} // namespace

DateTime answerDateTime(const QDate &date, const QTime &time, bool utc)
{
    QDateTime stamp(date, time);
    if (utc)
        stamp = QDateTime(date, time, Qt::UTC).toLocalTime();
    const DateTime day = fromQDate(stamp.date());
    return DateTime{day.days + stamp.time().msecsSinceStartOfDay() / 86400000.0};
}

std::vector<ado::FieldDef> fieldDefs(std::span<const OutField> fields)
{
    std::vector<ado::FieldDef> defs;
    defs.reserve(fields.size());
    for (const OutField &f : fields) {
        ado::FieldDef def;
        def.name = std::string(f.name);
        def.hidden = f.hidden;
        switch (f.kind) {
        case Kind::Text:
            def.type = ado::FieldType::Text;
            def.maxLength = f.maxLength;
            break;
        case Kind::Int:
            def.type = ado::FieldType::Int32;
            break;
        case Kind::Amount:
            def.type = ado::FieldType::Decimal;
            def.precision = 15;
            def.scale = 4;
            break;
        case Kind::Date:
            def.type = ado::FieldType::Date;
            break;
        case Kind::DateTime:
        case Kind::UtcDateTime:
            def.type = ado::FieldType::DateTime;
            break;
        }
        defs.push_back(std::move(def));
    }
    return defs;
}

ado::RecordSetPtr readRows(QSqlQuery &query, std::span<const OutField> fields)
{
    ado::RecordSetBuilder builder(fieldDefs(fields));
    const int count = static_cast<int>(fields.size());
    std::string scratch;
    while (query.next()) {
        builder.appendRow();
        for (int i = 0; i < count; ++i) {
            const QVariant value = query.value(i);
            if (value.isNull())
                continue; // the new row's fields start Null
            const OutField &field = fields[static_cast<std::size_t>(i)];
            switch (field.kind) {
            case Kind::Text: {
                const QByteArray text = value.toString().toUtf8();
                builder.setText(i,
                                xmlSafeText(std::string_view(text.data(), text.size()), scratch));
                break;
            }
            case Kind::Int: {
                bool ok = false;
                const qlonglong v = value.toLongLong(&ok);
                if (!ok)
                    unreadable(field, value);
                builder.setInt(i, v);
                break;
            }
            case Kind::Amount: {
                const std::optional<std::int64_t> unscaled = toUnscaledAmount(value);
                if (!unscaled)
                    unreadable(field, value);
                builder.setDecimalUnscaled(i, *unscaled);
                break;
            }
            case Kind::Date: {
                const std::optional<DateTime> date = toDate(value);
                if (!date)
                    unreadable(field, value);
                builder.setDate(i, *date);
                break;
            }
            case Kind::DateTime:
            case Kind::UtcDateTime: {
                const std::optional<DateTime> stamp =
                    toDateTime(value, field.kind == Kind::UtcDateTime);
                if (!stamp)
                    unreadable(field, value);
                builder.setDate(i, *stamp);
                break;
            }
            }
        }
    }
    if (query.lastError().isValid())
        databaseFailure(query.lastError());
    return builder.finish();
}

std::string answerRows(QSqlQuery &query, std::span<const OutField> fields)
{
    // The record set is a temporary that lives until the whole expression is done, so the writer
    // can use it by reference.
    return ado::writeRowsetXml(*readRows(query, fields));
}

} // namespace ym::server
