/*
 * Keeps the rows of a record set column by column: a cell is a null flag plus, depending on the
 * column's storage, an integer, a double, or a pointer and length into the column's text arena.
 * The constructor settles the field definitions first, since the storage and the decimal scale
 * used later come from them. Rows are appended as Null and then filled through store or setText,
 * and value reads a cell back by the same field type. Every append grows all columns together, so
 * one row number is valid in each of them.
 */
#include "platform/ado/table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace ym::ado::detail {

namespace {
// Shared by all empty texts and fresh rows, so a cell without bytes still has a pointer that is
// not null.
const char kEmpty[] = "";

std::string describe(const ym::Variant &value)
{
    return value.isNull() ? std::string("Null") : "'" + value.toString() + "'";
}

bool fitsInteger(FieldType type, std::int64_t v)
{
    switch (type) {
    case FieldType::Int16:
        return v >= std::numeric_limits<std::int16_t>::min() &&
               v <= std::numeric_limits<std::int16_t>::max();
    case FieldType::Int32:
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    default:
        return true;
    }
}
} // namespace

// Copies the bytes and adds no terminator, so the length must be kept beside the pointer. Earlier
// pointers stay valid as blocks are added, because growing m_blocks moves only the owning
// pointers. Overwritten texts are not reclaimed.
const char *TextArena::store(std::string_view text)
{
    if (text.empty())
        return kEmpty;
    if (text.size() > m_left) {
        // Large texts get a block of their own so the current block's rest stays usable.
        const std::size_t size = std::max(m_blockSize, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        if (size > m_blockSize) {
            std::memcpy(m_blocks.back().get(), text.data(), text.size());
            return m_blocks.back().get();
        }
        // The rest of the previous block is given up here. Block sizes double up to kLargestBlock,
        // which keeps the blocks few as a column grows.
        m_next = m_blocks.back().get();
        m_left = size;
        m_blockSize = std::min(m_blockSize * 2, kLargestBlock);
    }
    char *out = m_next;
    std::memcpy(out, text.data(), text.size());
    m_next += text.size();
    m_left -= text.size();
    return out;
}

// Builds the index on first use and again when it is out of date. appendRow leaves updates alone,
// so the row count is compared too. Neither store nor setText advances updates, so a changed value
// in an existing row is noticed only if the caller does. A rebuild invalidates references returned
// earlier.
TextIndex &Column::textIndex(std::size_t rowCount) const
{
    if (!m_index || m_indexUpdates != updates || m_index->ids().size() != rowCount) {
        m_index = std::make_unique<TextIndex>(*this, rowCount);
        m_indexUpdates = updates;
    }
    return *m_index;
}

// Settles the scale that store and value both rely on: Currency is forced to 4, Decimal must lie
// in range or this throws, and other types get 0.
void normaliseField(FieldDef &field)
{
    if (field.type == FieldType::Currency) {
        field.scale = 4;
        if (field.precision == 0)
            field.precision = 19;
    }
    if (field.type == FieldType::Decimal && (field.scale < 0 || field.scale > Decimal::kMaxScale))
        throw Error("field '" + field.name + "': scale " + std::to_string(field.scale) +
                    " is outside 0.." + std::to_string(Decimal::kMaxScale));
    if (field.type != FieldType::Decimal && field.type != FieldType::Currency)
        field.scale = 0;
}

Table::Table(std::vector<FieldDef> defs)
    : fields(std::move(defs))
{
    columns.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        normaliseField(fields[i]);
        columns[i].storage = storageOf(fields[i].type);
    }
}

// Sets aside capacity only: rowCount stays as it is, and the arenas get no room for text bytes.
void Table::reserve(std::size_t rows)
{
    deleted.reserve(rows);
    for (Column &c : columns) {
        c.nulls.reserve(rows);
        switch (c.storage) {
        case Storage::Text:
            c.texts.reserve(rows);
            c.lengths.reserve(rows);
            break;
        case Storage::Int:
            c.ints.reserve(rows);
            break;
        case Storage::Real:
            c.reals.reserve(rows);
            break;
        }
    }
}

void Table::appendRow()
{
    if (rowCount >= std::numeric_limits<Bookmark>::max())
        throw Error("too many rows for one record set");
    deleted.push_back(0);
    for (Column &c : columns) {
        // The new cell is Null, but a placeholder value is still pushed below to keep the vectors
        // equally long.
        c.nulls.push_back(1);
        switch (c.storage) {
        case Storage::Text:
            c.texts.push_back(kEmpty);
            c.lengths.push_back(0);
            break;
        case Storage::Int:
            c.ints.push_back(0);
            break;
        case Storage::Real:
            c.reals.push_back(0);
            break;
        }
    }
    ++rowCount;
}

void Table::appendRows(std::size_t count)
{
    // Compared by subtraction because rowCount + count could wrap around for a huge count.
    if (count >= std::numeric_limits<Bookmark>::max() - rowCount)
        throw Error("too many rows for one record set");
    const std::size_t n = rowCount + count;
    deleted.resize(n, 0);
    for (Column &c : columns) {
        c.nulls.resize(n, 1);
        switch (c.storage) {
        case Storage::Text:
            c.texts.resize(n, kEmpty);
            c.lengths.resize(n, 0);
            break;
        case Storage::Int:
            c.ints.resize(n, 0);
            break;
        case Storage::Real:
            c.reals.resize(n, 0);
            break;
        }
    }
    rowCount = n;
}

// The row must already exist. An empty text becomes a value of length 0, distinct from Null. The
// size check protects the narrowing to 32 bits below.
void Table::setText(std::size_t row, int field, std::string_view text)
{
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error("field '" + fields[field].name + "': text too long");
    Column &c = columns[field];
    c.texts[row] = c.arena.store(text);
    c.lengths[row] = static_cast<std::uint32_t>(text.size());
    c.nulls[row] = 0;
}

void Table::store(std::size_t row, int field, const ym::Variant &value, bool checkNullable)
{
    const FieldDef &def = fields[field];
    Column &c = columns[field];
    // Always throws, so the dereferences after each check below are reached only with a usable
    // value, and a refused value leaves the cell unchanged.
    auto fail = [&]() -> void {
        throw Error("field '" + def.name + "': " + describe(value) + " is not a valid " +
                    std::string(fieldTypeName(def.type)) + " value");
    };
    if (value.isNull()) {
        if (checkNullable && !def.nullable)
            throw Error("field '" + def.name + "' may not be Null");
        // The old value stays in place under the flag, so readers must test nulls first, as value
        // does.
        c.nulls[row] = 1;
        return;
    }
    switch (def.type) {
    case FieldType::Text:
        // The string from toString is a temporary; that is enough because the arena copies it
        // before the statement ends.
        setText(row, field,
                value.type() == ym::Variant::Type::Text ? value.text() : value.toString());
        return;
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: {
        const auto v = value.toInt();
        if (!v || !fitsInteger(def.type, *v))
            fail();
        c.ints[row] = *v;
        break;
    }
    case FieldType::Boolean: {
        const auto v = value.toBool();
        if (!v)
            fail();
        c.ints[row] = *v ? 1 : 0;
        break;
    }
    case FieldType::Float: {
        const auto v = value.toDouble();
        if (!v)
            fail();
        c.reals[row] = *v;
        break;
    }
    case FieldType::Decimal:
    case FieldType::Currency: {
        const auto v = value.toDecimal();
        // Only the unscaled integer is kept: 1.5 in a Currency field is stored as 15000, and value
        // restores it with the field's scale of 4.
        const auto scaled = v ? v->rescaled(def.scale) : std::nullopt;
        if (!scaled)
            fail();
        c.ints[row] = scaled->unscaled;
        break;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const auto v = value.toDate();
        if (!v || !isValidDateTime(*v))
            fail();
        c.reals[row] = v->days;
        break;
    }
    }
    // Text returned earlier, since setText clears the flag itself.
    c.nulls[row] = 0;
}

ym::Variant Table::value(std::size_t row, int field) const
{
    const Column &c = columns[field];
    if (c.nulls[row])
        return {};
    switch (fields[field].type) {
    case FieldType::Text:
        return ym::Variant(c.text(row));
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
        return ym::Variant(c.ints[row]);
    case FieldType::Boolean:
        return ym::Variant(c.ints[row] != 0);
    case FieldType::Float:
        return ym::Variant(c.reals[row]);
    case FieldType::Decimal:
    case FieldType::Currency:
        return ym::Variant(ym::Decimal{c.ints[row], fields[field].scale});
    case FieldType::Date:
    case FieldType::DateTime:
        return ym::Variant(ym::DateTime{c.reals[row]});
    }
    // Reached only when the type is none of the enumerators above; the result is then Null.
    return {};
}

} // namespace ym::ado::detail

namespace ym::ado {

// These names end up in the error messages of store, as in "'abc' is not a valid 16-bit integer
// value".
std::string_view fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return "text";
    case FieldType::Int16:
        return "16-bit integer";
    case FieldType::Int32:
        return "32-bit integer";
    case FieldType::Int64:
        return "64-bit integer";
    case FieldType::Float:
        return "float";
    case FieldType::Decimal:
        return "decimal";
    case FieldType::Currency:
        return "currency";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Date:
        return "date";
    case FieldType::DateTime:
        return "date-time";
    }
    return "unknown";
}

} // namespace ym::ado
