#pragma once

// A disconnected, typed, columnar record set: the form in which every list of the
// product travels from the server's rowset XML to the grid.
//
// The stored rows live in one shared table (one typed array per field with its null
// marks, texts in an arena whose bytes never move). A RecordSet object is a view
// over that table: its own cursor, filter, sort and the resulting list of row
// bookmarks. clone() makes a second view over the same rows; deleting a row through
// any view removes it from the shared table, and every view stops seeing it the next
// time it is asked anything.
//
// Not thread-safe: every view of one table is used from one thread.

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/variant.h"

#include <ymrt_export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ym::ado {

enum class FieldType {
    Text,
    Int16,
    Int32,
    Int64,
    Float,
    Decimal,
    Currency,
    Boolean,
    Date,
    DateTime
};

// The field's attributes as the rowset schema carries them. For Decimal, `scale` is
// the number of digits after the point that every value of the field is stored with;
// Currency always has scale 4.
struct FieldDef
{
    std::string name;
    FieldType type = FieldType::Text;
    int precision = 0;
    int scale = 0;
    int maxLength = 0; // 0: not given
    bool nullable = true;
    bool hidden = false;
    bool fixedLength = false; // rs:fixedlength, kept for writing back
    bool isLong = false;      // rs:long (memo texts), kept for writing back
};

// A stored row's identity: valid across filter and sort changes and shared by every
// clone of one record set. Never reused for another row.
using Bookmark = std::uint32_t;

// Base of the record set's errors.
class YMRT_EXPORT Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A change asked of a read-only view.
class YMRT_EXPORT ReadOnlyError : public Error
{
public:
    ReadOnlyError()
        : Error("the record set is read-only")
    {}
};

// A malformed filter or sort text. position() is the 0-based byte offset in the text
// where the fault was found; expected() says what should have stood there.
class YMRT_EXPORT ExpressionError : public Error
{
public:
    ExpressionError(std::string kind, std::size_t position, std::string expected, std::string text);
    std::size_t position() const { return m_position; }
    const std::string &expected() const { return m_expected; }

private:
    std::size_t m_position;
    std::string m_expected;
};

class YMRT_EXPORT FilterError : public ExpressionError
{
public:
    FilterError(std::size_t position, std::string expected, std::string text)
        : ExpressionError("filter", position, std::move(expected), std::move(text))
    {}
};

class YMRT_EXPORT SortError : public ExpressionError
{
public:
    SortError(std::size_t position, std::string expected, std::string text)
        : ExpressionError("sort", position, std::move(expected), std::move(text))
    {}
};

namespace detail {
struct Table;
struct Filter;
struct SortKey
{
    int field;
    bool descending;
};
} // namespace detail

class RecordSet;
using RecordSetPtr = std::shared_ptr<RecordSet>;

class YMRT_EXPORT RecordSet final
{
public:
    struct Private; // construction only, through RecordSetBuilder and clone()
    RecordSet(Private, std::shared_ptr<detail::Table> table, bool readOnly);
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    // An empty record set with the given fields (no rows).
    static RecordSetPtr create(std::vector<FieldDef> fields);

    // --- fields
    int fieldCount() const;
    const FieldDef &field(int index) const;
    const std::vector<FieldDef> &fields() const;
    int fieldIndex(std::string_view name) const; // ignoring ASCII case; -1 when absent

    // --- cursor over the current view (filtered rows in sort order)
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    // 1-based position of the current record in the view; 0 at BOF or EOF.
    std::size_t absolutePosition() const;
    // Moves to the n-th record of the view (1-based); throws Error when out of range.
    void setAbsolutePosition(std::size_t position);
    std::size_t recordCount() const;
    Bookmark bookmark() const; // throws Error at BOF or EOF
    // Moves to the row; throws Error when it was deleted or is not in this view.
    void setBookmark(Bookmark bookmark);

    // --- values at the cursor (throw Error at BOF or EOF, std::out_of_range for a bad
    // field index or name)
    ym::Variant value(int field) const;
    ym::Variant value(std::string_view name) const;

    // --- direct access by view position and bookmark, for the grid's model
    std::size_t viewSize() const; // the same as recordCount()
    Bookmark rowAt(std::size_t viewPos) const;
    // View position of a row; nullopt when it is not in the view.
    std::optional<std::size_t> viewPosOf(Bookmark bookmark) const;
    bool isNull(Bookmark row, int field) const;
    // Typed getters: the field's own storage, no conversion. A Null cell gives the
    // zero value. textAt is valid for Text fields (the view stays valid as long as
    // any view of this table lives); int64At for the integer types and Boolean;
    // doubleAt for Float; decimalAt for Decimal and Currency (unscaled value at the
    // field's scale); dateAt for Date and DateTime.
    std::string_view textAt(Bookmark row, int field) const;
    std::int64_t int64At(Bookmark row, int field) const;
    double doubleAt(Bookmark row, int field) const;
    ym::Decimal decimalAt(Bookmark row, int field) const;
    ym::DateTime dateAt(Bookmark row, int field) const;
    ym::Variant valueAt(Bookmark row, int field) const;

    // --- changes (throw ReadOnlyError on a read-only view)
    bool readOnly() const { return m_readOnly; }
    // Removes the current row from the shared rows; every view stops seeing it. The
    // cursor moves to the next record, or to the new last one when the last was
    // deleted. Throws Error at BOF or EOF.
    void deleteCurrent();
    // Removes many stored rows at once, with one pass over each view rather than one
    // per row. Rows deleted before are skipped; a bookmark outside the table throws
    // Error before anything changes. The cursor moves as deleteCurrent moves it when
    // its record goes.
    void deleteRows(const std::vector<Bookmark> &rows);
    // Replaces one stored value, converting it to the field's type (Null allowed
    // only for a nullable field); throws Error when the value does not convert.
    // The views keep their rows: a changed row is not re-filtered or re-sorted until
    // the filter or sort is set again.
    void setValue(Bookmark row, int field, const ym::Variant &value);

    // Counts every change to the shared rows (deletes and value updates), through
    // any view; a grid's model compares it to see whether to re-read.
    std::uint64_t generation() const;
    // Counts every change of this view's rows (filter, sort, rows deleted through any
    // view); a grid's model resets when it moves.
    std::uint64_t viewGeneration() const;

    // --- clones: the same rows, an own cursor (on the first record) and an own
    // view, unfiltered and unsorted.
    RecordSetPtr clone(bool readOnly = false) const;

    // --- filter and sort
    // Criteria such as "VC_ZQDM like 'abc%' AND (L_SCLB = 1 OR D_WYRQ >= #2023-01-01#)".
    // Throws FilterError and keeps the previous filter and view; on success the
    // cursor is on the first record of the new view. Empty text: every row.
    void setFilter(std::string_view criteria);
    const std::string &filter() const { return m_filterText; }
    // "F1 ASC, [F 2] DESC": Nulls first ascending, last descending; texts in pinyin
    // order (collation::PinyinCollator). Stable: rows equal on the keys keep the order
    // the previous sort of this view gave them, and then the stored order, so a sort
    // by one field and then by another orders by the second and within it by the
    // first. Throws SortError and keeps the previous sort. Empty text: stored order.
    // The cursor stays on its record.
    void setSort(std::string_view sort);
    const std::string &sort() const { return m_sortText; }

    // First view position at or after `from` whose fields equal the values: texts
    // exactly or ignoring ASCII case, Null matches Null, numbers by value across
    // types, dates by value. nullopt when none, or when the lists differ in length.
    std::optional<std::size_t> find(const std::vector<int> &fields,
                                    const std::vector<ym::Variant> &values, bool ignoreCase,
                                    std::size_t from = 0) const;

private:
    friend class RecordSetBuilder;

    void sync() const; // drops rows deleted through other views
    // Makes the view anew from the filter and sort; `previous` is the filter the view
    // was made with, from whose rows a narrower filter picks its own.
    void rebuildView(const detail::Filter *previous = nullptr);
    // Every stored row in sort order (rows deleted since may be among them); null
    // without a sort, when the order is the stored one.
    const std::vector<Bookmark> *sortedOrder();
    void requireCurrent() const;
    void requireWritable() const;

    std::shared_ptr<detail::Table> m_table;
    bool m_readOnly;
    std::string m_filterText;
    std::string m_sortText;
    std::shared_ptr<const detail::Filter> m_filter; // null: every row
    std::vector<detail::SortKey> m_sortKeys;        // the sort's keys, then the previous sort's
    // The sorted order of every stored row, kept so that a filter change only picks
    // rows from it; made again when stale (sort changed, values updated).
    std::vector<Bookmark> m_order;
    bool m_orderValid = false;
    std::uint64_t m_orderUpdates = 0; // the table's value updates the order has seen
    std::uint64_t m_viewUpdates = 0;  // and those the view has seen
    // Mutable: views catch up with deletes made through other views lazily, inside
    // const accessors too.
    mutable std::vector<Bookmark> m_view;
    mutable std::vector<std::uint32_t> m_posOf; // inverse of m_view, built on demand
    mutable std::uint64_t m_seenDeletes = 0;
    mutable std::uint64_t m_viewGeneration = 0;
    mutable std::ptrdiff_t m_pos = 0; // -1: BOF, m_view.size(): EOF
};

// Builds a record set row by row. A new row has every field Null; the setters fill
// the last appended row. Setters convert nothing: each must match the field's
// storage (setText for Text, setInt for the integer types and Boolean, setDouble for
// Float, setDecimal for Decimal/Currency as an unscaled value at the field's scale,
// setDate for Date/DateTime); setValue converts a Variant and throws Error when it
// does not fit.
class YMRT_EXPORT RecordSetBuilder final
{
public:
    explicit RecordSetBuilder(std::vector<FieldDef> fields);
    ~RecordSetBuilder();
    RecordSetBuilder(const RecordSetBuilder &) = delete;
    RecordSetBuilder &operator=(const RecordSetBuilder &) = delete;

    const std::vector<FieldDef> &fields() const;
    void reserve(std::size_t rows);
    void appendRow();
    std::size_t rowCount() const;

    void setNull(int field);
    void setText(int field, std::string_view text);
    void setInt(int field, std::int64_t value);
    void setDouble(int field, double value);
    void setDecimalUnscaled(int field, std::int64_t unscaled);
    void setDate(int field, ym::DateTime value);
    void setValue(int field, const ym::Variant &value);

    // Hands the rows over to a new record set (cursor on the first record); the
    // builder is empty afterwards.
    RecordSetPtr finish();

private:
    std::shared_ptr<detail::Table> m_table;
};

YMRT_EXPORT std::string_view fieldTypeName(FieldType type);

} // namespace ym::ado
