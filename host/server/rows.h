#pragma once

// Answers as rowset XML: the rows of a query read into a typed record set, then
// written. Every reading method sends its rows through readRows, so the answer's
// field types are decided in one place.

#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"

#include <QDate>
#include <QTime>

#include <QSqlQuery>

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ym::server {

class Connection;

// The kinds of values the server answers. Amounts are exact decimals with four
// places; dates are days without time; codes are integers. A UtcDateTime is a time
// the database keeps in UTC, answered in the local time of the reader's machine.
enum class Kind { Text, Int, Amount, Date, DateTime, UtcDateTime };

struct OutField
{
    std::string_view name;
    Kind kind;
    int maxLength = 0;   // texts: their limit in characters
    bool hidden = false; // kept in the record set, shown in no grid column
};

std::vector<ado::FieldDef> fieldDefs(std::span<const OutField> fields);

// A date and time of day as the answer's DateTime; `utc` converts it from UTC to the
// local time first.
DateTime answerDateTime(const QDate &date, const QTime &time, bool utc);

// Reads every remaining row of an executed query; column i becomes field i. A value
// the field cannot hold throws MethodError(DatabaseError).
ado::RecordSetPtr readRows(QSqlQuery &query, std::span<const OutField> fields);

// readRows, then the rowset XML.
std::string answerRows(QSqlQuery &query, std::span<const OutField> fields);

// A parameter of a statement run on the driver's own handle.
using SqlParam = std::variant<std::int64_t, std::string>;

// Runs a reading statement ("?" placeholders, bound in order) on the connection's
// own driver handle (sqlite3* or PGconn*) and writes its rows as the engine hands
// them out straight into rowset XML, without a QVariant per value or a record set in
// between: the way for answers of many rows. Column i becomes field i; a value the
// field cannot hold throws MethodError(DatabaseError); texts come out as readText
// guarantees them for answers (xmlSafeText).
std::string answerRowsNative(Connection &connection, const char *sql,
                             std::span<const SqlParam> params, std::span<const OutField> fields);

} // namespace ym::server
