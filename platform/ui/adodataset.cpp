/*
 * Presents a record set as a dataset with a current record, field objects, begin and end flags and
 * change signals. Opening applies the stored filter and sort, builds the fields and goes to the
 * first record. Moves follow one pattern: position the record set, set m_bof and m_eof, then call
 * afterMove(). Signals pass through the notify methods, which collect them while controls are
 * disabled. During painting, a scope object makes another row stand in for the current one.
 */
#include "platform/ui/adodataset.h"

#include <algorithm>

namespace ym::ui {

namespace {

// With BCD off, decimals become floats and currency keeps its own type. With it on, precision 18
// still gives ftBCD and 19 gives ftFMTBcd. A type outside the cases ends as ftUnknown.
TFieldType fieldTypeOf(const ado::FieldDef &def, bool enableBcd)
{
    switch (def.type) {
    case ado::FieldType::Text:
        return TFieldType::ftWideString;
    case ado::FieldType::Int16:
        return TFieldType::ftSmallint;
    case ado::FieldType::Int32:
        return TFieldType::ftInteger;
    case ado::FieldType::Int64:
        return TFieldType::ftLargeint;
    case ado::FieldType::Float:
        return TFieldType::ftFloat;
    case ado::FieldType::Decimal:
        if (!enableBcd)
            return TFieldType::ftFloat;
        // More digits than a BCD field's 64 bits carry need the wide form.
        return def.precision > 18 ? TFieldType::ftFMTBcd : TFieldType::ftBCD;
    case ado::FieldType::Currency:
        return enableBcd ? TFieldType::ftBCD : TFieldType::ftCurrency;
    case ado::FieldType::Boolean:
        return TFieldType::ftBoolean;
    case ado::FieldType::Date:
        return TFieldType::ftDate;
    case ado::FieldType::DateTime:
        return TFieldType::ftDateTime;
    }
    return TFieldType::ftUnknown;
}

} // namespace

TADODataSet::TADODataSet(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
}

TADODataSet::~TADODataSet() = default;

// --- state -----------------------------------------------------------------------

void TADODataSet::setRecordset(ado::RecordSetPtr recordset)
{
    Close();
    m_recordset = std::move(recordset);
    if (m_recordset)
        Open();
}

void TADODataSet::setActive(bool active)
{
    if (active == m_active)
        return;
    if (!active) {
        m_active = false;
        // The field objects die here, so pointers from Fields() or FindField() do not outlive a
        // close. The record set itself is kept and can be opened again.
        m_fields.clear();
        m_fieldDefs.clear();
        ++m_fieldsGeneration;
        m_bof = m_eof = true;
        notifyActive();
        if (AfterClose) {
            Event handler = AfterClose;
            handler(*this);
        }
        return;
    }
    if (!m_recordset)
        throw EDatabaseError("数据集没有记录集，无法打开");
    // Filter, sort and fields come before m_active is set, so if one of them throws the dataset
    // stays closed.
    if (m_filtered && !m_filter.isEmpty())
        m_recordset->setFilter(m_filter.toStdString());
    if (!m_sort.isEmpty()) {
        m_recordset->setSort(m_sort.toStdString());
        m_sort.clear();
    }
    buildFields();
    m_recordset->moveFirst();
    m_active = true;
    m_bof = true;
    m_eof = m_recordset->recordCount() == 0;
    notifyActive();
    if (AfterOpen) {
        Event handler = AfterOpen;
        handler(*this);
    }
}

void TADODataSet::buildFields()
{
    m_fields.clear();
    m_fieldDefs.clear();
    const auto &defs = m_recordset->fields();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const ado::FieldDef &source = defs[i];
        TFieldDef def;
        def.Name = QString::fromStdString(source.name);
        def.DataType = fieldTypeOf(source, m_enableBcd);
        def.Size = source.type == ado::FieldType::Text ? source.maxLength : source.scale;
        def.Precision = source.precision;
        def.Attributes = (source.hidden ? faHiddenCol : 0u) | (source.nullable ? 0u : faRequired) |
                         (source.fixedLength ? faFixed : 0u);
        // Numbered from 1 with hidden columns included, so it can differ from the index in
        // Fields(): of A, hidden H and B, B has FieldNo 3 but is Fields(1).
        def.FieldNo = int(i) + 1;
        m_fieldDefs.push_back(def);
    }
    // Hidden columns stay in the definitions but get no field.
    for (const TFieldDef &def : m_fieldDefs) {
        if (!(def.Attributes & faHiddenCol))
            m_fields.push_back(std::make_unique<TField>(this, def));
    }
    ++m_fieldsGeneration;
}

bool TADODataSet::IsEmpty() const
{
    return !m_active || m_recordset->recordCount() == 0;
}

int TADODataSet::RecordCount() const
{
    return m_active ? int(m_recordset->recordCount()) : 0;
}

std::optional<ado::Bookmark> TADODataSet::ActiveRow() const
{
    // While a row is painted it stands in for the current record and the record set is not
    // touched. Otherwise the shared record set may be moved below, although the method is const.
    if (m_paintRow)
        return m_paintRow;
    if (!m_active || m_recordset->recordCount() == 0)
        return std::nullopt;
    // Someone walked the record set itself off its ends: stand on the nearest record.
    if (m_recordset->eof())
        m_recordset->moveLast();
    else if (m_recordset->bof())
        m_recordset->moveFirst();
    return m_recordset->bookmark();
}

int TADODataSet::RecNo() const
{
    if (m_paintPos)
        return int(*m_paintPos) + 1;
    // Called for its side effect as well: it brings the record set back onto a record before the
    // position is read.
    if (!ActiveRow())
        return 0;
    return int(m_recordset->absolutePosition());
}

void TADODataSet::requireActive() const
{
    if (!m_active)
        throw EDatabaseError("数据集未打开");
}

void TADODataSet::requireRecord() const
{
    requireActive();
    if (m_recordset->recordCount() == 0)
        throw EDatabaseError("数据集为空，无法执行此操作");
}

// --- navigation ------------------------------------------------------------------

void TADODataSet::afterMove()
{
    // Bound controls hear of the move before the handler does. DisableControls() holds back the
    // signal but not AfterScroll.
    notifyScroll();
    if (AfterScroll) {
        Event handler = AfterScroll;
        handler(*this);
    }
}

void TADODataSet::setRecNo(int recNo)
{
    requireActive();
    const int count = RecordCount();
    if (recNo < 1 || recNo > count || recNo == RecNo())
        return;
    m_recordset->setAbsolutePosition(std::size_t(recNo));
    // The flags record how a position was reached: First(), Last() or a step past an end sets
    // them, a jump to record 1 does not.
    m_bof = m_eof = false;
    afterMove();
}

void TADODataSet::First()
{
    requireActive();
    m_recordset->moveFirst();
    m_bof = true;
    m_eof = m_recordset->recordCount() == 0;
    afterMove();
}

void TADODataSet::Last()
{
    requireActive();
    m_recordset->moveLast();
    m_eof = true;
    m_bof = m_recordset->recordCount() == 0;
    afterMove();
}

void TADODataSet::MoveBy(int distance)
{
    requireActive();
    const int count = RecordCount();
    if (count == 0) {
        m_bof = m_eof = true;
        return;
    }
    const int from = RecNo();
    const int target = std::clamp(from + distance, 1, count);
    // Taken from the unclamped sum. With 5 records, a distance of 3 from record 4 stops at 5 with
    // m_eof set. Next() from 4 to 5 leaves m_eof clear, so a loop until the end still sees record
    // 5; another Next() sets the flag without moving or notifying.
    m_bof = from + distance < 1;
    m_eof = from + distance > count;
    if (target != from) {
        m_recordset->setAbsolutePosition(std::size_t(target));
        afterMove();
    }
}

void TADODataSet::Next()
{
    MoveBy(1);
}

void TADODataSet::Prior()
{
    MoveBy(-1);
}

// --- bookmarks -------------------------------------------------------------------

TBookmark TADODataSet::GetBookmark() const
{
    return m_active ? ActiveRow() : std::nullopt;
}

bool TADODataSet::BookmarkValid(const TBookmark &bookmark) const
{
    return m_active && bookmark && m_recordset->viewPosOf(*bookmark).has_value();
}

void TADODataSet::GotoBookmark(const TBookmark &bookmark)
{
    requireActive();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError("书签指向的记录已不存在");
    m_recordset->setBookmark(*bookmark);
    m_bof = m_eof = false;
    afterMove();
}

// --- fields ----------------------------------------------------------------------

TField *TADODataSet::Fields(int index) const
{
    return index >= 0 && index < FieldCount() ? m_fields[std::size_t(index)].get() : nullptr;
}

TField *TADODataSet::FindField(const QString &name) const
{
    // Hidden columns have no field and are not found here; FindFieldDef() does find them.
    for (const auto &field : m_fields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

TField *TADODataSet::FieldByName(const QString &name) const
{
    if (TField *field = FindField(name))
        return field;
    throw EDatabaseError("字段 '" + name.toStdString() + "' 不存在");
}

QStringList TADODataSet::FieldNames() const
{
    QStringList names;
    for (const auto &field : m_fields)
        names << field->FieldName();
    return names;
}

const TFieldDef *TADODataSet::FindFieldDef(const QString &name) const
{
    // The answer points into m_fieldDefs and is stale after the next close or open.
    for (const TFieldDef &def : m_fieldDefs) {
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

// --- locate, filter, sort, delete ------------------------------------------------

bool TADODataSet::Locate(const QString &keyFields, const Variant &keyValues, unsigned options)
{
    requireActive();
    std::vector<int> fields;
    for (const QString &part : keyFields.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const int index = m_recordset->fieldIndex(name.toStdString());
        if (index < 0)
            throw EDatabaseError("字段 '" + name.toStdString() + "' 不存在");
        fields.push_back(index);
    }
    if (fields.empty() || m_recordset->recordCount() == 0)
        return false;
    std::vector<Variant> values;
    // An array lists the values in the order of the names; a plain value serves a single field.
    if (keyValues.isArray())
        values = keyValues.array();
    else if (fields.size() == 1)
        values.push_back(keyValues);
    const auto found = m_recordset->find(fields, values, (options & loCaseInsensitive) != 0);
    if (!found)
        return false;
    // find() counts from 0, absolute positions from 1. A failed search has returned above with
    // flags and controls untouched.
    m_recordset->setAbsolutePosition(*found + 1);
    m_bof = m_eof = false;
    afterMove();
    return true;
}

void TADODataSet::applyFilter(const QString &criteria, bool filtered)
{
    if (m_active) {
        // Throws on a bad text before anything changed.
        m_recordset->setFilter(filtered ? criteria.toStdString() : std::string());
        m_bof = true;
        m_eof = m_recordset->recordCount() == 0;
    }
    // Stored after the record set took the text, so a throw leaves both members as they were. On a
    // closed dataset they wait for setActive().
    m_filter = criteria;
    m_filtered = filtered;
    if (m_active) {
        notifyDataSet();
        afterMove();
    }
}

void TADODataSet::setFilter(const QString &criteria)
{
    if (criteria == m_filter)
        return;
    // While filtering is off the text is kept unchecked; a bad one shows up when the filter is
    // applied.
    if (m_filtered)
        applyFilter(criteria, true);
    else
        m_filter = criteria;
}

void TADODataSet::setFiltered(bool filtered)
{
    if (filtered != m_filtered)
        applyFilter(m_filter, filtered);
}

QString TADODataSet::Sort() const
{
    return m_active ? QString::fromStdString(m_recordset->sort()) : m_sort;
}

void TADODataSet::setSort(const QString &sort)
{
    if (!m_active) {
        m_sort = sort;
        return;
    }
    m_recordset->setSort(sort.toStdString());
    m_bof = m_eof = m_recordset->recordCount() == 0;
    notifyDataSet();
}

void TADODataSet::Delete()
{
    requireRecord();
    m_recordset->deleteCurrent();
    afterDelete();
}

void TADODataSet::DeleteRows(const std::vector<ado::Bookmark> &rows)
{
    requireActive();
    if (rows.empty())
        return;
    m_recordset->deleteRows(rows);
    afterDelete();
}

void TADODataSet::afterDelete()
{
    const std::size_t count = m_recordset->recordCount();
    // Deleting at the end can leave the record set past its last record; the new last one becomes
    // current.
    if (count > 0 && m_recordset->eof())
        m_recordset->moveLast();
    m_bof = m_eof = count == 0;
    notifyDataSet();
    afterMove();
}

// --- bound controls --------------------------------------------------------------

void TADODataSet::DisableControls()
{
    ++m_disableCount;
}

void TADODataSet::EnableControls()
{
    // Calls nest: only the one that brings the count to 0 goes on, and a surplus call is ignored.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // Emptied before emitting, so a slot that disables the controls again starts with nothing
    // pending. One signal goes out, the widest: after a scroll and a data change that is
    // dataSetChanged(), so its receivers must allow for a new position too.
    const unsigned pending = std::exchange(m_pending, 0u);
    if (pending & pendingActive)
        Q_EMIT activeChanged();
    else if (pending & pendingData)
        Q_EMIT dataSetChanged();
    else if (pending & pendingScroll)
        Q_EMIT scrolled();
}

void TADODataSet::notifyActive()
{
    if (m_disableCount > 0)
        m_pending |= pendingActive;
    else
        Q_EMIT activeChanged();
}

void TADODataSet::notifyDataSet()
{
    if (m_disableCount > 0)
        m_pending |= pendingData;
    else
        Q_EMIT dataSetChanged();
}

void TADODataSet::notifyRecord(std::size_t viewPos)
{
    // The position is not remembered while disabled, so a change of one record widens to the whole
    // data.
    if (m_disableCount > 0)
        m_pending |= pendingData;
    else
        Q_EMIT recordChanged(viewPos);
}

void TADODataSet::notifyScroll()
{
    if (m_disableCount > 0)
        m_pending |= pendingScroll;
    else
        Q_EMIT scrolled();
}

// --- the painted row -------------------------------------------------------------

TADODataSet::ActiveRecordScope::ActiveRecordScope(TADODataSet &dataSet, std::size_t viewPos)
    : m_dataSet(dataSet)
    , m_previousPos(dataSet.m_paintPos)
    , m_previousRow(dataSet.m_paintRow)
{
    // Redirects ActiveRow() and RecNo() to the row at viewPos, counted from 0, without moving the
    // record set. It needs a record set; both old values are saved, so scopes may nest.
    dataSet.m_paintPos = viewPos;
    dataSet.m_paintRow = dataSet.m_recordset->rowAt(viewPos);
}

TADODataSet::ActiveRecordScope::~ActiveRecordScope()
{
    // Runs on an exception too, so a failed paint does not leave the dataset on the painted row.
    m_dataSet.m_paintPos = m_previousPos;
    m_dataSet.m_paintRow = m_previousRow;
}

} // namespace ym::ui
