#pragma once

// TADODataSet: a data-set cursor over a record set (ym::ado::RecordSet), with fields,
// locate, filter and sort, and the notifications its bound controls (through a
// TDataSource) repaint from.
//
// The data set works on the record set itself: its current record is the record
// set's current record (RecNo is the record set's AbsolutePosition), its Filter and
// Sort are the record set's. On top it keeps the platform's BOF/EOF rule: the cursor
// always stands on a record while there is one; moving past either end only raises
// the flag.
//
// While a grid paints a row, the data set's active record is that row
// (ActiveRecordScope): fields, RecNo and Bookmark read it, and the cursor does not
// move.

#include <ymplatform_export.h>

#include "platform/ado/recordset.h"
#include "platform/ui/field.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ym::ui {

// Options of Locate.
enum TLocateOption : unsigned {
    loCaseInsensitive = 1u << 0,
};

using TBookmark = std::optional<ado::Bookmark>;

// Raised for a request the data set cannot serve: a closed or empty data set, an
// unknown field name.
class YMPLATFORM_EXPORT EDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class YMPLATFORM_EXPORT TADODataSet : public QObject
{
    Q_OBJECT

public:
    using Event = std::function<void(TADODataSet &sender)>;

    explicit TADODataSet(QObject *owner = nullptr, const QString &name = {});
    ~TADODataSet() override;

    // --- the record set behind the data set
    const ado::RecordSetPtr &Recordset() const { return m_recordset; }
    // Closes the data set, takes the record set and opens on it (on its first record).
    // A null record set leaves the data set closed.
    void setRecordset(ado::RecordSetPtr recordset);

    // Decimals (and currency) as BCD fields; off, they come through as float fields.
    // Takes effect on the next open.
    bool EnableBCD() const { return m_enableBcd; }
    void setEnableBCD(bool enable) { m_enableBcd = enable; }

    // --- state
    bool Active() const { return m_active; }
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    bool IsEmpty() const;
    int RecordCount() const; // of the current view; 0 when closed
    // 1-based position in the current view (the painted row inside a paint); 0 when
    // closed or empty.
    int RecNo() const;
    // Moves to the n-th record of the view; a number out of range does nothing.
    void setRecNo(int recNo);

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Bof() const { return !m_active || m_bof; }
    bool Eof() const { return !m_active || m_eof; }

    // --- bookmarks: the identity of a record across filter and sort changes
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark &bookmark) const;
    // Moves to the record; throws EDatabaseError when it is no longer in the view.
    void GotoBookmark(const TBookmark &bookmark);

    // --- fields
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;   // ignoring case; null when absent
    TField *FieldByName(const QString &name) const; // throws EDatabaseError when absent
    QStringList FieldNames() const;
    // Every column of the record set, hidden ones included.
    const std::vector<TFieldDef> &FieldDefs() const { return m_fieldDefs; }
    const TFieldDef *FindFieldDef(const QString &name) const;
    // Moves whenever the fields are made anew (open, close), so that a control holding
    // a field knows to look it up again.
    std::uint64_t FieldsGeneration() const { return m_fieldsGeneration; }

    // --- searching, filtering, sorting
    // Finds the first record whose fields ("A;B", names of the record set, hidden ones
    // too) equal the values (a scalar for one field, an array otherwise) and moves
    // there. Null matches Null, numbers compare by value. Answers false (and stays)
    // when none matches or the values do not fit the field list; throws
    // EDatabaseError for an unknown field name.
    bool Locate(const QString &keyFields, const ym::Variant &keyValues, unsigned options = 0);

    // The record set's filter (criteria text); applied while Filtered is on. A bad
    // criteria text throws (ado::FilterError) and changes nothing.
    const QString &Filter() const { return m_filter; }
    void setFilter(const QString &criteria);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);

    // The record set's sort text ("F1 ASC, F2 DESC"); a bad one throws
    // (ado::SortError) and changes nothing. The cursor stays on its record.
    QString Sort() const;
    void setSort(const QString &sort);

    // Deletes the current record (throws EDatabaseError on an empty data set,
    // ado::ReadOnlyError on a read-only record set). The cursor moves to the next
    // record, or to the new last one.
    void Delete();
    // Deletes many records at once with one notification (a find that drops most of
    // a large list stays linear). The cursor moves as Delete moves it.
    void DeleteRows(const std::vector<ado::Bookmark> &rows);

    // --- bound controls
    // Nested: bound controls hear nothing until the last EnableControls, which tells
    // them once about everything that happened meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Events of the platform's data set, after the fact.
    Event AfterOpen;
    Event AfterClose;
    Event AfterScroll;

    // While alive, the data set's active record is the given view position (0-based);
    // the grid opens one around each painted row.
    class ActiveRecordScope
    {
    public:
        ActiveRecordScope(TADODataSet &dataSet, std::size_t viewPos);
        ~ActiveRecordScope();
        ActiveRecordScope(const ActiveRecordScope &) = delete;
        ActiveRecordScope &operator=(const ActiveRecordScope &) = delete;

    private:
        TADODataSet &m_dataSet;
        std::optional<std::size_t> m_previousPos;
        std::optional<ado::Bookmark> m_previousRow;
    };

    // The row the fields read now: the painted row inside an ActiveRecordScope,
    // otherwise the current record; none when closed or empty.
    std::optional<ado::Bookmark> ActiveRow() const;

Q_SIGNALS:
    // For the data sources; held back while the controls are disabled.
    void activeChanged();                    // opened or closed: fields and rows are new
    void dataSetChanged();                   // the rows of the view changed
    void recordChanged(std::size_t viewPos); // values of one row changed
    void scrolled();                         // the cursor moved

private:
    friend class TField;
    void requireActive() const;
    void requireRecord() const;
    void buildFields();
    void afterMove(); // flags cleared by the caller; tells the controls
    void afterDelete();
    void notifyActive();
    void notifyDataSet();
    void notifyRecord(std::size_t viewPos);
    void notifyScroll();
    void applyFilter(const QString &criteria, bool filtered);

    ado::RecordSetPtr m_recordset;
    bool m_active = false;
    bool m_enableBcd = true;
    bool m_bof = true;
    bool m_eof = true;
    QString m_filter;
    bool m_filtered = false;
    QString m_sort; // kept while closed
    std::vector<TFieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::uint64_t m_fieldsGeneration = 0;

    int m_disableCount = 0;
    enum Pending : unsigned { pendingActive = 1, pendingData = 2, pendingScroll = 4 };
    unsigned m_pending = 0;

    std::optional<std::size_t> m_paintPos;
    std::optional<ado::Bookmark> m_paintRow;
};

// A data set's bound controls held back for one scope (DisableControls) and told once
// on every way out; a data set gone by then is left alone. A null data set is allowed.
class YMPLATFORM_EXPORT ControlsDisabledScope final
{
public:
    explicit ControlsDisabledScope(TADODataSet *dataSet)
        : m_dataSet(dataSet)
    {
        if (m_dataSet)
            m_dataSet->DisableControls();
    }
    ~ControlsDisabledScope()
    {
        if (m_dataSet)
            m_dataSet->EnableControls();
    }
    ControlsDisabledScope(const ControlsDisabledScope &) = delete;
    ControlsDisabledScope &operator=(const ControlsDisabledScope &) = delete;

private:
    QPointer<TADODataSet> m_dataSet;
};

} // namespace ym::ui
