#pragma once

// The change history of the announcements. On PostgreSQL the database writes it (a
// trigger); on SQLite these functions do, called by the writing methods inside their
// transaction, so a failed or refused write leaves no history either. Both write the
// same rows: see the history tables in schema.sql.

#include "host/server/methods.h"

#include <QSqlQuery>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace ym::server {

enum class Operation { Add = 1, Edit = 2, Delete = 3 };

// One announcement as the history keeps it: its number, key and fields as text, in
// the list's column order (Null stays empty).
struct RecordValues
{
    std::int32_t id = 0;
    std::array<std::optional<QString>, 23> fields;
};

// A field the history follows and its caption in the list.
struct HistoryField
{
    const char *name;
    const char *caption; // UTF-8
};
// The fields in the list's order (the order of RecordValues::fields).
const std::array<HistoryField, 23> &historyFields();

// Whether the library writes the history itself (SQLite) rather than the database.
bool libraryWritesHistory(const Session &session);

// The record's current values; nullopt when it does not exist.
std::optional<RecordValues> readRecordValues(Session &session, std::int32_t id);
// The values of the query's current row, whose columns from `first` on are the
// fields in the list's order (a write's RETURNING HISTORY_COLUMNS).
RecordValues recordValuesAt(QSqlQuery &query, int first, std::int32_t id);

// The fields, as a column list for a statement.
#define YM_HISTORY_COLUMNS                                                                         \
    "VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, "      \
    "EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, "          \
    "VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ"

// Writes the adds of the stored records `first` to `last` (SQLite), one change each
// in the order of their numbers: the same rows as writeHistory with each record's
// values, made by the database from the rows themselves in one statement, without
// reading them back. Throws MethodError.
void writeAddHistory(Session &session, std::int32_t first, std::int32_t last);

// Writes one change: `before` for an edit or delete, `after` for an add or edit. An
// edit that changes no field writes nothing. Throws MethodError.
void writeHistory(Session &session, Operation operation, const RecordValues *before,
                  const RecordValues *after);

} // namespace ym::server
