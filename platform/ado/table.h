#pragma once

// The stored rows shared by every view of one record set (internal to platform/ado).

#include "platform/ado/recordset.h"
#include "platform/ado/textarena.h"
#include "platform/ado/textindex.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ym::ado::detail {

// Where a field's values live.
enum class Storage { Text, Int, Real };

constexpr Storage storageOf(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return Storage::Text;
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::DateTime:
        return Storage::Real;
    default:
        return Storage::Int; // integers, Boolean, Decimal and Currency (unscaled)
    }
}

constexpr bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}

// One field's values: exactly one of the three arrays is used, by storageOf(type).
// A text column keeps its texts in an arena of its own, so that a scan of one column
// reads contiguous bytes rather than the texts of a whole row.
struct Column
{
    Storage storage = Storage::Text;
    std::vector<std::uint8_t> nulls; // 1: Null
    std::vector<std::int64_t> ints;
    std::vector<double> reals;
    std::vector<const char *> texts;
    std::vector<std::uint32_t> lengths;
    TextArena arena;
    std::uint64_t updates = 0; // value updates of stored rows

    std::string_view text(std::size_t row) const { return {texts[row], lengths[row]}; }

    // The column's distinct values (Text storage), numbered on first use and again
    // after the column changed.
    TextIndex &textIndex(std::size_t rowCount) const;

private:
    mutable std::unique_ptr<TextIndex> m_index;
    mutable std::uint64_t m_indexUpdates = 0;
};

struct Table
{
    std::vector<FieldDef> fields;
    std::vector<Column> columns;
    std::vector<std::uint8_t> deleted; // 1: removed through some view
    std::size_t rowCount = 0;
    std::uint64_t deletes = 0;    // counts deleted rows
    std::uint64_t generation = 0; // counts every change
    std::uint64_t updates = 0;    // counts value updates of stored rows

    explicit Table(std::vector<FieldDef> defs);
    void reserve(std::size_t rows);
    void appendRow();                   // every field Null
    void appendRows(std::size_t count); // the same for many rows at once
    bool isNull(std::size_t row, int field) const { return columns[field].nulls[row] != 0; }
    TextIndex &textIndex(int field) const { return columns[field].textIndex(rowCount); }

    // Stores a value converted to the field's type; throws Error when it does not
    // convert or is Null for a field that is not nullable (when `checkNullable`).
    void store(std::size_t row, int field, const ym::Variant &value, bool checkNullable);
    ym::Variant value(std::size_t row, int field) const;
    void setText(std::size_t row, int field, std::string_view text);
};

// A new view over the table (cursor on the first record), for readers that fill a
// table directly.
RecordSetPtr makeRecordSet(std::shared_ptr<Table> table);

// Checks a field definition and fills in what its type implies (Currency's scale);
// throws Error for a definition the table cannot hold.
void normaliseField(FieldDef &field);

} // namespace ym::ado::detail
