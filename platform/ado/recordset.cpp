/*
 * Keeps an in-memory table of records and the views through which callers read it. Row values and
 * a deleted flag per row live in a Table that several RecordSets may share, while each RecordSet
 * has its own list of visible row numbers, cursor, filter and sort. Deleting a row only sets its
 * flag and raises a counter; the views compare that counter with the last one they saw and drop
 * such rows when next used. Changed values are visible at once but do not move a row in or out of
 * a view until a filter or sort is set again. RecordSetBuilder fills a table row by row and hands
 * it over in finish().
 */
#include "platform/ado/recordset.h"

#include "platform/ado/filter.h"
#include "platform/ado/table.h"
#include "platform/rtl/text.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace ym::ado {

using detail::Column;
using detail::Storage;
using detail::Table;

// An empty tag for the constructor: std::make_shared has to be able to call it, and the tag marks
// the calls that clone(), the builder and makeRecordSet make.
struct RecordSet::Private
{
};

namespace {

// Entry in m_posOf for a row that the view does not show. It is the largest 32-bit number, so real
// view positions must stay below it.
constexpr std::uint32_t kNotInView = std::numeric_limits<std::uint32_t>::max();

// One sort key's column, read the way the sort compares it: texts by their place in
// pinyin order (one number per distinct value, made once and kept with the table),
// other values as stored. Null sorts first.
struct KeyColumn
{
    // Borrowed pointers into the table and its text index: a KeyColumn is good for the length of
    // one sort, during which the table must not change.
    const Column *column;
    const std::uint32_t *ids = nullptr;   // texts: each row's value number
    const std::uint32_t *ranks = nullptr; // texts: each value's place
    bool descending = false;

    KeyColumn(const Table &t, detail::SortKey key)
        : column(&t.columns[key.field])
        , descending(key.descending)
    {
        if (column->storage == Storage::Text) {
            detail::TextIndex &index = t.textIndex(key.field);
            ids = index.ids().data();
            ranks = index.ranks().data();
        }
    }

    // An order-preserving 64-bit key of a cell: ranks of texts, integers with the sign
    // bit flipped, doubles by their IEEE bits made monotonic. Not for Null cells.
    std::uint64_t key(Bookmark row) const
    {
        // Keys are compared as unsigned numbers, so each storage maps its smallest value to the
        // smallest key.
        const Column &c = *column;
        switch (c.storage) {
        case Storage::Text:
            return ranks[ids[row]];
        case Storage::Int:
            // Without the flip, negative numbers would sort above positive ones: -1 becomes
            // 0x7FFF...FF and 0 becomes 0x8000...00, so -1 comes first.
            return static_cast<std::uint64_t>(c.ints[row]) ^ (std::uint64_t{1} << 63);
        case Storage::Real: {
            const double d = c.reals[row] == 0 ? 0.0 : c.reals[row]; // -0 sorts as 0
            const auto bits = std::bit_cast<std::uint64_t>(d);
            // The bits of negative doubles grow with magnitude, so they are all inverted; the
            // others get the top bit set to lie above them. -2.0 gives 0x3FFF..., -1.0 gives
            // 0x400F... and 1.0 gives 0xBFF0..., which is their numeric order.
            return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
        }
        }
        return 0;
    }

    // Three-way comparison of two rows' cells.
    int compare(Bookmark a, Bookmark b) const
    {
        const Column &c = *column;
        // Nulls are settled before any value is read, since key() has no answer for them. Two
        // Nulls are equal, so the next sort key decides between them.
        const bool na = c.nulls[a] != 0, nb = c.nulls[b] != 0;
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        if (c.storage == Storage::Real)
            return c.reals[a] < c.reals[b] ? -1 : (c.reals[a] > c.reals[b] ? 1 : 0);
        const std::uint64_t ka = key(a), kb = key(b);
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    }
};

// Sorts the view in place. There must be at least one key, because the first is taken without a
// check; both callers see to that.
void sortView(const Table &t, const std::vector<detail::SortKey> &keys, std::vector<Bookmark> &view)
{
    // The first key's cell as one integer, so that most comparisons settle on the
    // sorted items alone, with no reach into the columns.
    struct Item
    {
        std::uint64_t key;
        Bookmark row;
        std::uint32_t present; // 0 for Null (Nulls first)
    };
    // One reader per sort key, in order of importance.
    std::vector<KeyColumn> columns;
    columns.reserve(keys.size());
    for (const detail::SortKey &key : keys)
        columns.emplace_back(t, key);
    const KeyColumn &first = columns.front();
    std::vector<Item> items(view.size());
    for (std::size_t i = 0; i < view.size(); ++i) {
        const Bookmark r = view[i];
        const bool null = first.column->nulls[r] != 0;
        // The separate present flag is needed because 0 is also a real key, for instance that of
        // the smallest 64-bit integer. Nulls share key 0 and so tie among themselves.
        items[i] = {null ? 0 : first.key(r), r, null ? 0u : 1u};
    }
    // Descending reverses the whole comparison, Nulls included: they come first in an ascending
    // sort and last in a descending one. Later keys are read from the columns only when the first
    // one ties.
    auto less = [&](const Item &a, const Item &b) {
        int r;
        if (a.present != b.present)
            r = a.present < b.present ? -1 : 1;
        else
            r = a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
        if (r != 0)
            return first.descending ? r > 0 : r < 0;
        for (std::size_t k = 1; k < columns.size(); ++k) {
            r = columns[k].compare(a.row, b.row);
            if (r != 0)
                return columns[k].descending ? r > 0 : r < 0;
        }
        // Equal keys keep the stored order, whatever order the rows came in: a sorted
        // subset of the rows is then the same as the sorted rows filtered.
        return a.row < b.row;
    };
    // A stable sort is not needed, as the row number already breaks every tie between different
    // rows.
    std::sort(items.begin(), items.end(), less);
    for (std::size_t i = 0; i < items.size(); ++i)
        view[i] = items[i].row;
}

// Guards the callers' direct indexing into fields and columns. A bad field number is
// std::out_of_range, whereas a missing current record is an Error.
void checkField(const Table &t, int field)
{
    if (field < 0 || static_cast<std::size_t>(field) >= t.fields.size())
        throw std::out_of_range("no field number " + std::to_string(field));
}

} // namespace

RecordSet::RecordSet(Private, std::shared_ptr<detail::Table> table, bool readOnly)
    : m_table(std::move(table))
    , m_readOnly(readOnly)
{
    // With no filter or sort set yet, this shows every undeleted row in stored order.
    rebuildView();
}

RecordSet::~RecordSet() = default;

RecordSetPtr RecordSet::create(std::vector<FieldDef> fields)
{
    return RecordSetBuilder(std::move(fields)).finish();
}

int RecordSet::fieldCount() const
{
    return static_cast<int>(m_table->fields.size());
}

const FieldDef &RecordSet::field(int index) const
{
    checkField(*m_table, index);
    return m_table->fields[index];
}

const std::vector<FieldDef> &RecordSet::fields() const
{
    return m_table->fields;
}

// Ignores ASCII case. If two names differ only in case, the first one wins; -1 means no such
// field.
int RecordSet::fieldIndex(std::string_view name) const
{
    const auto &fields = m_table->fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (EqualsIgnoringCase(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// ---- view maintenance

void RecordSet::sync() const
{
    // Removes from this view the rows deleted since it last looked, through whichever record set
    // on the table that happened. Methods that use m_view or m_pos call this first, directly or
    // through bof() and eof(), so that the two agree.
    if (m_seenDeletes == m_table->deletes)
        return;
    const auto &deleted = m_table->deleted;
    const auto oldSize = static_cast<std::ptrdiff_t>(m_view.size());
    const bool onRecord = m_pos >= 0 && m_pos < oldSize;
    const bool currentDeleted = onRecord && deleted[m_view[m_pos]];
    // Counts the surviving rows before the cursor, which is the cursor's new position. With the
    // cursor at 2 of four rows and rows 0 and 2 deleted, it ends at 1, the place of the former row
    // 3.
    std::ptrdiff_t newPos = m_pos < 0 ? -1 : 0;
    std::size_t out = 0;
    for (std::ptrdiff_t i = 0; i < oldSize; ++i) {
        const Bookmark r = m_view[i];
        if (deleted[r])
            continue;
        if (i < m_pos)
            ++newPos;
        // Compacts in place; out never passes i, so no unread entry is overwritten.
        m_view[out++] = r;
    }
    m_view.resize(out);
    const auto newSize = static_cast<std::ptrdiff_t>(out);
    // A cursor before the first row stays there, and one past the last row moves to the new end.
    if (!onRecord)
        m_pos = m_pos < 0 ? -1 : newSize;
    else
        // A deleted current record hands the cursor to the next one, or to the new
        // last one when it was the last.
        m_pos = (currentDeleted && newPos == newSize) ? newSize - 1 : newPos;
    // Positions have shifted, so the row-to-position map is dropped; viewPosOf() makes it again
    // when asked.
    m_posOf.clear();
    m_seenDeletes = m_table->deletes;
    ++m_viewGeneration;
}

const std::vector<Bookmark> *RecordSet::sortedOrder()
{
    // No sort keys means stored order, which needs no list; callers take nullptr for that.
    if (m_sortKeys.empty())
        return nullptr;
    const Table &t = *m_table;
    // The cached order is remade after a value change or a new sort, but not after a deletion. It
    // may therefore list rows deleted since it was made, and users of it must test the deleted
    // flag.
    if (!m_orderValid || m_orderUpdates != t.updates) {
        m_order.clear();
        m_order.reserve(t.rowCount);
        for (std::size_t r = 0; r < t.rowCount; ++r)
            if (!t.deleted[r])
                m_order.push_back(static_cast<Bookmark>(r));
        if (m_order.size() > 1)
            sortView(t, m_sortKeys, m_order);
        m_orderValid = true;
        m_orderUpdates = t.updates;
    }
    return &m_order;
}

void RecordSet::rebuildView(const detail::Filter *previous)
{
    // Fills m_view from the current filter and sort, either by thinning out the rows already shown
    // or by going through the whole table. It leaves m_pos alone, so callers must place the cursor
    // afterwards.
    const Table &t = *m_table;
    // The shortcut needs unchanged values: after an update, a row outside the old view might meet
    // the new filter, or the old sort order might no longer hold.
    if (m_filter && previous && m_viewUpdates == t.updates &&
        detail::implies(*m_filter, *previous, t)) {
        // Every row of the new filter is among those shown: pick them from the view,
        // which is in sort order already.
        sync();
        detail::keepMatching(*m_filter, t, m_view);
    } else {
        const std::vector<Bookmark> *order = sortedOrder();
        // Without a sort this counts all stored rows, deleted ones too; each path below leaves
        // those out itself.
        const std::size_t count = order ? order->size() : t.rowCount;
        auto rowAt = [&](std::size_t i) { return order ? (*order)[i] : static_cast<Bookmark>(i); };
        m_view.clear();
        if (m_filter) {
            // The filter runs over the stored rows in storage order (the columns are
            // read front to back); the view then takes the matches in sort order.
            std::vector<std::uint8_t> mask(t.rowCount);
            // selectRows() only clears entries, so starting from the undeleted rows keeps deleted
            // ones out of the result.
            for (std::size_t r = 0; r < t.rowCount; ++r)
                mask[r] = !t.deleted[r];
            detail::selectRows(*m_filter, t, mask);
            for (std::size_t i = 0; i < count; ++i)
                if (const Bookmark r = rowAt(i); mask[r])
                    m_view.push_back(r);
        } else if (order && t.deletes == 0) {
            m_view = *order; // nothing deleted: the whole order, copied at once
        } else {
            m_view.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                if (const Bookmark r = rowAt(i); !t.deleted[r])
                    m_view.push_back(r);
        }
    }
    // Records which state of the table the view reflects. Later calls compare these numbers to
    // decide whether the view can be reused.
    m_viewUpdates = t.updates;
    m_posOf.clear();
    m_seenDeletes = t.deletes;
    ++m_viewGeneration;
}

void RecordSet::requireCurrent() const
{
    // bof() and eof() bring the view up to date first, so once this returns m_view[m_pos] is a
    // valid access.
    if (bof() || eof())
        throw Error("no current record (BOF or EOF)");
}

void RecordSet::requireWritable() const
{
    // Read-only belongs to this record set, not to the table: changes made through a writable one
    // on the same table still show here.
    if (m_readOnly)
        throw ReadOnlyError();
}

// ---- cursor

bool RecordSet::bof() const
{
    sync();
    // An empty view is at BOF and EOF at once, whatever m_pos holds, so the move methods need no
    // special case for it.
    return m_view.empty() || m_pos < 0;
}

bool RecordSet::eof() const
{
    sync();
    return m_view.empty() || m_pos >= static_cast<std::ptrdiff_t>(m_view.size());
}

void RecordSet::moveFirst()
{
    sync();
    m_pos = 0;
}

void RecordSet::moveNext()
{
    sync();
    // Stops one past the last row, which is EOF; further calls change nothing.
    if (m_pos < static_cast<std::ptrdiff_t>(m_view.size()))
        ++m_pos;
}

void RecordSet::movePrevious()
{
    sync();
    // Stops at -1, which is BOF.
    if (m_pos >= 0)
        --m_pos;
}

void RecordSet::moveLast()
{
    sync();
    m_pos = static_cast<std::ptrdiff_t>(m_view.size()) - 1;
}

std::size_t RecordSet::absolutePosition() const
{
    // Counts from 1, with 0 for no current record.
    return bof() || eof() ? 0 : static_cast<std::size_t>(m_pos) + 1;
}

void RecordSet::setAbsolutePosition(std::size_t position)
{
    sync();
    if (position < 1 || position > m_view.size())
        throw Error("position " + std::to_string(position) + " is outside 1.." +
                    std::to_string(m_view.size()));
    m_pos = static_cast<std::ptrdiff_t>(position) - 1;
}

std::size_t RecordSet::recordCount() const
{
    sync();
    return m_view.size();
}

Bookmark RecordSet::bookmark() const
{
    requireCurrent();
    return m_view[m_pos];
}

void RecordSet::setBookmark(Bookmark bookmark)
{
    // Fails for a deleted row and for one the filter hides; the cursor then stays where it was.
    const auto pos = viewPosOf(bookmark);
    if (!pos)
        throw Error("record " + std::to_string(bookmark) + " is not in this view");
    m_pos = static_cast<std::ptrdiff_t>(*pos);
}

// ---- values

ym::Variant RecordSet::value(int field) const
{
    requireCurrent();
    checkField(*m_table, field);
    return m_table->value(m_view[m_pos], field);
}

ym::Variant RecordSet::value(std::string_view name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw std::out_of_range("no field '" + std::string(name) + "'");
    return value(field);
}

std::size_t RecordSet::viewSize() const
{
    return recordCount();
}

Bookmark RecordSet::rowAt(std::size_t viewPos) const
{
    // May shorten the view, so a position obtained before a deletion can now mean another row.
    // viewGeneration() changes whenever that may have happened.
    sync();
    if (viewPos >= m_view.size())
        throw std::out_of_range("view position " + std::to_string(viewPos) + " out of range");
    return m_view[viewPos];
}

std::optional<std::size_t> RecordSet::viewPosOf(Bookmark bookmark) const
{
    sync();
    if (bookmark >= m_table->rowCount || m_table->deleted[bookmark])
        return std::nullopt;
    // An empty map means it is out of date, so whatever changes m_view must clear it. It has one
    // entry per stored row: a view of rows 5, 2 gives entry 5 the value 0, entry 2 the value 1 and
    // the rest kNotInView.
    if (m_posOf.empty()) {
        m_posOf.assign(m_table->rowCount, kNotInView);
        for (std::size_t i = 0; i < m_view.size(); ++i)
            m_posOf[m_view[i]] = static_cast<std::uint32_t>(i);
    }
    const std::uint32_t pos = m_posOf[bookmark];
    if (pos == kNotInView)
        return std::nullopt;
    return pos;
}

bool RecordSet::isNull(Bookmark row, int field) const
{
    // This and the typed readers below check nothing: row and field must be in range, and the
    // reader must suit the field's storage. They go by stored row, not by view, so the cursor
    // plays no part.
    return m_table->columns[field].nulls[row] != 0;
}

std::string_view RecordSet::textAt(Bookmark row, int field) const
{
    return m_table->columns[field].text(row);
}

std::int64_t RecordSet::int64At(Bookmark row, int field) const
{
    return m_table->columns[field].ints[row];
}

double RecordSet::doubleAt(Bookmark row, int field) const
{
    return m_table->columns[field].reals[row];
}

ym::Decimal RecordSet::decimalAt(Bookmark row, int field) const
{
    // The column holds the unscaled integer: 12345 in a field of scale 2 is 123.45.
    return {m_table->columns[field].ints[row], m_table->fields[field].scale};
}

ym::DateTime RecordSet::dateAt(Bookmark row, int field) const
{
    // Dates are kept as day numbers in the same column of doubles that Float fields use.
    return {m_table->columns[field].reals[row]};
}

ym::Variant RecordSet::valueAt(Bookmark row, int field) const
{
    // Checks the ranges but not the deleted flag, so the values of a deleted row can still be read
    // by its bookmark.
    checkField(*m_table, field);
    if (row >= m_table->rowCount)
        throw std::out_of_range("no record " + std::to_string(row));
    return m_table->value(row, field);
}

// ---- changes

void RecordSet::deleteCurrent()
{
    requireWritable();
    requireCurrent();
    Table &t = *m_table;
    // The row is only marked, so the bookmarks of other rows stay valid. The sync() at the end
    // moves the cursor to the next row, or to the new last one.
    t.deleted[m_view[m_pos]] = 1;
    ++t.deletes;
    ++t.generation;
    sync();
}

void RecordSet::deleteRows(const std::vector<Bookmark> &rows)
{
    requireWritable();
    Table &t = *m_table;
    // All rows are checked before the first is marked, so one bad number leaves the table
    // unchanged.
    for (const Bookmark r : rows)
        if (r >= t.rowCount)
            throw Error("record " + std::to_string(r) + " does not exist");
    sync();
    std::uint64_t count = 0;
    for (const Bookmark r : rows) {
        // Repeated and already deleted rows are not counted. For 3, 3, 7 with 7 already deleted,
        // the count is 1.
        if (!t.deleted[r]) {
            t.deleted[r] = 1;
            ++count;
        }
    }
    if (count == 0)
        return;
    t.deletes += count;
    ++t.generation;
    sync();
}

void RecordSet::setValue(Bookmark row, int field, const ym::Variant &value)
{
    requireWritable();
    checkField(*m_table, field);
    if (row >= m_table->rowCount || m_table->deleted[row])
        throw Error("record " + std::to_string(row) + " does not exist");
    // The counters rise only after the value is stored, so an exception from store() leaves them
    // as they were. The view is not rebuilt: a row that no longer fits the filter or sort keeps
    // its place until one of them is set again.
    m_table->store(row, field, value, true);
    ++m_table->columns[field].updates;
    ++m_table->updates;
    ++m_table->generation;
}

std::uint64_t RecordSet::generation() const
{
    return m_table->generation;
}

std::uint64_t RecordSet::viewGeneration() const
{
    sync();
    return m_viewGeneration;
}

RecordSetPtr RecordSet::clone(bool readOnly) const
{
    // The copy shares the table but starts with its own view, without this one's filter, sort or
    // cursor. A read-only record set cannot give a writable clone.
    return std::make_shared<RecordSet>(Private{}, m_table, readOnly || m_readOnly);
}

// ---- filter and sort

void RecordSet::setFilter(std::string_view criteria)
{
    auto compiled = detail::compileFilter(criteria, *m_table); // throws, changing nothing
    // Holding the old filter here keeps it alive while rebuildView() compares the new one with it.
    const std::shared_ptr<const detail::Filter> previous = std::exchange(m_filter, compiled);
    m_filterText = std::string(criteria);
    rebuildView(previous.get());
    // The cursor goes to the first match, even if the former current row is still shown.
    m_pos = 0;
}

void RecordSet::setSort(std::string_view sort)
{
    auto keys = detail::compileSort(sort, *m_table); // throws, changing nothing
    // After "A, B", sorting by "B DESC" gives the keys B DESC, A: the old key on B is dropped and
    // A still breaks ties. A blank text skips this and clears the sort entirely.
    if (!keys.empty())
        // Rows equal on the new keys keep the order the previous sort gave them.
        for (const detail::SortKey &previous : m_sortKeys)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const detail::SortKey &k) { return k.field == previous.field; }))
                keys.push_back(previous);
    // The current record is remembered by row number, since its position changes with the order.
    std::optional<Bookmark> current;
    if (!bof() && !eof())
        current = m_view[m_pos];
    m_sortKeys = std::move(keys);
    m_sortText = std::string(sort);
    m_orderValid = false;
    m_order.clear();
    // The rows shown are still the right ones, so putting them in order is enough. With values
    // changed since, or with the sort cleared, the view has to be rebuilt.
    if (m_filter && m_viewUpdates == m_table->updates && !m_sortKeys.empty()) {
        // Only the filtered rows are sorted now; the whole order waits for a filter
        // change that needs it.
        sync();
        if (m_view.size() > 1)
            sortView(*m_table, m_sortKeys, m_view);
        m_posOf.clear();
        ++m_viewGeneration;
    } else {
        rebuildView();
    }
    m_pos = 0;
    // The row may have left the view, for instance when a changed value no longer meets the
    // filter; the cursor then stays on the first row.
    if (current)
        if (const auto pos = viewPosOf(*current))
            m_pos = static_cast<std::ptrdiff_t>(*pos);
}

// ---- find

namespace {

// One searched value prepared for its field's storage.
struct Probe
{
    int field = 0;
    bool null = false;
    bool impossible = false; // no stored value can equal it
    std::string text;
    // Used for Boolean fields (0 or 1), whole numbers and unscaled decimals; real serves Float and
    // date fields.
    std::int64_t integer = 0;
    double real = 0;
};

// Converts the sought value once to the form its column stores, so that the scan compares plain
// values with no conversion per row.
Probe prepareProbe(const Table &t, int field, const ym::Variant &v, bool ignoreCase)
{
    Probe p;
    p.field = field;
    if (v.isNull()) {
        p.null = true;
        return p;
    }
    const FieldDef &def = t.fields[field];
    switch (def.type) {
    case FieldType::Text:
        // A value of another type is searched for by its text form.
        p.text = v.type() == ym::Variant::Type::Text ? v.text() : v.toString();
        if (ignoreCase)
            p.text = LowerAscii(p.text);
        break;
    case FieldType::Boolean:
        if (const auto b = v.toBool())
            p.integer = *b ? 1 : 0;
        else
            p.impossible = true;
        break;
    case FieldType::Float:
        if (const auto d = v.toDouble())
            p.real = *d;
        else
            p.impossible = true;
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (const auto d = v.toDate())
            p.real = d->days;
        else
            p.impossible = true;
        break;
    default: { // integers, Decimal, Currency: by value at the field's scale
        const auto d = v.toDecimal();
        const auto r = d ? d->rescaled(def.scale) : std::nullopt;
        // Rescaling must not change the value. At scale 2, 1.50 becomes 150, but 1.005 cannot be
        // held exactly and so matches no row, rather than a rounded neighbour.
        if (r && *r == *d)
            p.integer = r->unscaled;
        else
            p.impossible = true;
        break;
    }
    }
    return p;
}

bool probeMatches(const Table &t, const Probe &p, Bookmark row, bool ignoreCase)
{
    const Column &c = t.columns[p.field];
    // A Null cell matches only a search for Null, and a search for Null matches nothing else.
    if (c.nulls[row])
        return p.null;
    if (p.null || p.impossible)
        return false;
    switch (c.storage) {
    case Storage::Text:
        return ignoreCase ? EqualsIgnoringCase(c.text(row), p.text) : c.text(row) == p.text;
    case Storage::Int:
        return c.ints[row] == p.integer;
    case Storage::Real:
        return c.reals[row] == p.real;
    }
    return false;
}

} // namespace

std::optional<std::size_t> RecordSet::find(const std::vector<int> &fields,
                                           const std::vector<ym::Variant> &values, bool ignoreCase,
                                           std::size_t from) const
{
    // Lists of different lengths, or no fields at all, find nothing instead of throwing; a bad
    // field number does throw.
    if (fields.size() != values.size() || fields.empty())
        return std::nullopt;
    std::vector<Probe> probes;
    probes.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        checkField(*m_table, fields[i]);
        probes.push_back(prepareProbe(*m_table, fields[i], values[i], ignoreCase));
    }
    sync();
    // Searches in view order and returns a view position without moving the cursor. A start past
    // the end finds nothing.
    for (std::size_t pos = from; pos < m_view.size(); ++pos) {
        const Bookmark row = m_view[pos];
        bool all = true;
        for (const Probe &p : probes)
            if (!probeMatches(*m_table, p, row, ignoreCase)) {
                all = false;
                break;
            }
        if (all)
            return pos;
    }
    return std::nullopt;
}

// ---- builder

RecordSetBuilder::RecordSetBuilder(std::vector<FieldDef> fields)
    : m_table(std::make_shared<Table>(std::move(fields)))
{}

RecordSetBuilder::~RecordSetBuilder() = default;

const std::vector<FieldDef> &RecordSetBuilder::fields() const
{
    return m_table->fields;
}

void RecordSetBuilder::reserve(std::size_t rows)
{
    m_table->reserve(rows);
}

void RecordSetBuilder::appendRow()
{
    m_table->appendRow();
}

std::size_t RecordSetBuilder::rowCount() const
{
    return m_table->rowCount;
}

namespace {
void requireRow(const Table &t)
{
    // The setters write to row rowCount - 1, which would wrap round to a huge index with no rows.
    if (t.rowCount == 0)
        throw Error("no row appended yet");
}

void requireStorage(const Table &t, int field, Storage storage)
{
    checkField(t, field);
    requireRow(t);
    if (t.columns[field].storage != storage)
        throw Error("field '" + t.fields[field].name + "' does not store this kind of value");
}
} // namespace

void RecordSetBuilder::setNull(int field)
{
    checkField(*m_table, field);
    requireRow(*m_table);
    // Sets only the flag and leaves the stored value as it is, so readers must ask isNull() before
    // using a cell.
    m_table->columns[field].nulls[m_table->rowCount - 1] = 1;
}

void RecordSetBuilder::setText(int field, std::string_view text)
{
    requireStorage(*m_table, field, Storage::Text);
    m_table->setText(m_table->rowCount - 1, field, text);
}

void RecordSetBuilder::setInt(int field, std::int64_t value)
{
    requireStorage(*m_table, field, Storage::Int);
    // Here the number is a whole amount: 5 in a Decimal field of scale 2 is stored as 500.
    if (m_table->fields[field].type == FieldType::Decimal ||
        m_table->fields[field].type == FieldType::Currency) {
        setValue(field, ym::Variant(value)); // rescales to the field's scale
        return;
    }
    m_table->store(m_table->rowCount - 1, field, ym::Variant(value), false);
}

void RecordSetBuilder::setDouble(int field, double value)
{
    requireStorage(*m_table, field, Storage::Real);
    Column &c = m_table->columns[field];
    // Writes the column directly, so the Null flag has to be cleared here as well, or the new
    // value would still read as Null.
    c.reals[m_table->rowCount - 1] = value;
    c.nulls[m_table->rowCount - 1] = 0;
}

void RecordSetBuilder::setDecimalUnscaled(int field, std::int64_t unscaled)
{
    requireStorage(*m_table, field, Storage::Int);
    Column &c = m_table->columns[field];
    // Taken as already scaled, unlike setInt(): 5 in a field of scale 2 means 0.05.
    c.ints[m_table->rowCount - 1] = unscaled;
    c.nulls[m_table->rowCount - 1] = 0;
}

void RecordSetBuilder::setDate(int field, ym::DateTime value)
{
    requireStorage(*m_table, field, Storage::Real);
    m_table->store(m_table->rowCount - 1, field, ym::Variant(value), false);
}

void RecordSetBuilder::setValue(int field, const ym::Variant &value)
{
    checkField(*m_table, field);
    requireRow(*m_table);
    m_table->store(m_table->rowCount - 1, field, value, false);
}

RecordSetPtr detail::makeRecordSet(std::shared_ptr<Table> table)
{
    // Wraps a table that is already filled; the result is writable.
    return std::make_shared<RecordSet>(RecordSet::Private{}, std::move(table), false);
}

RecordSetPtr RecordSetBuilder::finish()
{
    // The fields are copied first because the builder goes on with a new empty table of the same
    // layout. It can then fill another record set, and later appends do not reach the one returned
    // here.
    auto fields = m_table->fields;
    auto table = std::exchange(m_table, std::make_shared<Table>(std::move(fields)));
    return std::make_shared<RecordSet>(RecordSet::Private{}, std::move(table), false);
}

} // namespace ym::ado
