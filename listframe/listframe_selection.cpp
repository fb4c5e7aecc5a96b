// Multi-select (the check column, selected keys, clicks with modifiers, pruning after
// a reload) and the verification switches.

#include "listframe/baselistframe.h"

#include "platform/rtl/text.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"

#include <unordered_set>

namespace ym::listframe {

using ui::TADODataSet;
using ui::TColumnEh;

namespace {

// Locating compares texts ignoring ASCII case; a set of the loaded keys that does the
// same answers "would Locate find this key" without a scan per key.
struct LocateHash
{
    // This hash has to agree with LocateEqual: keys that compare equal there must hash alike here,
    // or the set would miss a loaded key and ValidateSelection would drop its tick.
    std::size_t operator()(const ym::Variant &value) const
    {
        // Upper-casing first sends "ab1" and "AB1" to the same bucket, where LocateEqual then
        // treats them as one key.
        if (value.type() == ym::Variant::Type::Text)
            return std::hash<std::string>{}(ym::UpperAscii(value.text()));
        if (value.isArray()) {
            // The running seed is shifted into each step, so element order counts. Elements come
            // back through this operator, so texts inside a composite key ignore case too.
            std::size_t seed = value.array().size();
            for (const ym::Variant &element : value.array())
                seed ^= (*this)(element) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
            return seed;
        }
        return VariantHash{}(value);
    }
};

struct LocateEqual
{
    bool operator()(const ym::Variant &a, const ym::Variant &b) const
    {
        return ym::Variant::equalsIgnoringCase(a, b);
    }
};

} // namespace

// A key is selectable unless an OnCanSelect handler clears the flag; without a handler every key
// passes. ValidateSelection asks again after a reload, so a key can lose its tick later.
bool TBaseListFrame::canSelect(const ym::Variant &key) const
{
    bool allowed = true;
    if (OnCanSelect)
        OnCanSelect(key, allowed);
    return allowed;
}

// --- multi-select switch

void TBaseListFrame::setMultiSelect(bool on)
{
    // Repeating the current state must do nothing: a second pass would replace the held keys and
    // shift the frozen column count once more.
    if (on == MultiSelect())
        return;
    m_selectAnchor = -1;
    if (on) {
        m_selectedIDs = std::make_unique<TSelectedIDs>();
        TColumnEh *column = FindColumn(kSelect, true);
        const TColumnEh *serial = FindColumn(kSerialNo, false);
        // The check column stands right after the serial number: with that at index 0 it gets 1,
        // and without a serial number column it gets 0.
        const int position = serial ? serial->Index() + 1 : 0;
        ApplyColumnSpec(column,
                        QStringLiteral("Width=30;Title=选择;Checkbox=true;Index=%1").arg(position));
        column->OnGetCellParams = [this](TColumnEh &sender, bool, ui::TCellParams &params) {
            SelectColumnGetCellParams(sender, params);
        };
        DBGridEh1->OnTitleClick = [this](TColumnEh &clicked) { SelectTitleClick(clicked); };
        DBGridEh1->OnMouseDown = [this](ui::TDBGridEh &, Qt::MouseButton button,
                                        Qt::KeyboardModifiers shift, int x,
                                        int y) { GridMouseDown(button, shift, x, y); };
        changeFrozenCols(+1);
        const ym::Variant current = GetCurrentNodeID();
        if (!current.isNull())
            m_selectedIDs->Add(current);
        DBGridEh1->Invalidate();
        return;
    }
    // Switching off mirrors the steps above: keys freed, both handlers detached, the column
    // removed and the frozen count lowered by the same one.
    m_selectedIDs.reset();
    DBGridEh1->OnTitleClick = nullptr;
    DBGridEh1->OnMouseDown = nullptr;
    if (TColumnEh *column = FindColumn(kSelect, false))
        DBGridEh1->RemoveColumn(column);
    changeFrozenCols(-1);
    DBGridEh1->Invalidate();
}

void TBaseListFrame::SelectColumnGetCellParams(TColumnEh &, ui::TCellParams &params)
{
    // The tick is worked out from the key set whenever a cell is asked for, so code that changes
    // the set has to call Invalidate to show it.
    if (m_selectedIDs)
        params.CheckState =
            m_selectedIDs->Contains(ReadNodeIDAt(params.Row)) ? Qt::Checked : Qt::Unchecked;
}

// --- title click: select none, or all

void TBaseListFrame::SelectTitleClick(TColumnEh &column)
{
    if (!m_selectedIDs || column.FieldName() != kSelect)
        return;
    m_selectAnchor = -1;
    // A partly ticked list is cleared by the first click; the next click then ticks all.
    if (!m_selectedIDs->IsEmpty())
        m_selectedIDs->Clear();
    else
        selectAll();
    DBGridEh1->Invalidate();
}

void TBaseListFrame::selectAll()
{
    const TADODataSet *dataSet = openDataSet();
    if (!dataSet || !dataSet->Recordset())
        return;
    // A read-only clone with the record set's filter: the records in their stored
    // order, walked by their rows so that the grid's cursor never moves.
    const ado::RecordSetPtr clone = dataSet->Recordset()->clone(true);
    clone->setFilter(dataSet->Recordset()->filter());
    const std::size_t count = clone->viewSize();
    for (std::size_t pos = 0; pos < count; ++pos) {
        const ym::Variant key = ReadNodeIDAt(clone->rowAt(pos));
        if (canSelect(key))
            m_selectedIDs->Add(key);
    }
}

// --- clicks

void TBaseListFrame::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                   int y)
{
    TADODataSet *dataSet = openDataSet();
    if (!dataSet || dataSet->IsEmpty() || !m_selectedIDs)
        return;
    // With the indicator shown, grid column 0 is the indicator and the list's columns start at 1,
    // so a click at X = 3 means column 2.
    const int offset = (DBGridEh1->Options() & ui::dgIndicator) ? 1 : 0;
    const ui::TGridCoord cell = DBGridEh1->cellAt(QPoint(x, y));
    if (cell.X < offset || cell.Y <= 0)
        return;
    TColumnEh *column = DBGridEh1->Column(cell.X - offset);
    if (!column)
        return;
    // The clicked record is taken from the dataset's cursor, not from cell.Y, so the grid must
    // have moved the cursor before this handler runs.
    const int recNo = dataSet->RecNo();
    // Other flags, such as the keypad one, are masked out so that the exact comparison with Ctrl
    // below can hold.
    const Qt::KeyboardModifiers mods =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool left = button == Qt::LeftButton;
    const bool onCheckColumn = column->FieldName() == kSelect;

    const auto toggleCurrent = [&] {
        const ym::Variant key = GetCurrentNodeID();
        if (!canSelect(key))
            return;
        // Remove answers false when the key was not held, which makes these two calls a toggle.
        if (!m_selectedIDs->Remove(key))
            m_selectedIDs->Add(key);
        DBGridEh1->Invalidate();
    };

    // Ctrl has to stand alone here; Ctrl+Shift falls through to the range branch. Clicks in the
    // check column leave the range anchor where it was.
    if (onCheckColumn || (left && mods == Qt::ControlModifier)) {
        if (!onCheckColumn)
            m_selectAnchor = recNo;
        toggleCurrent();
    } else if (left && (mods & Qt::ShiftModifier)) {
        // Without an anchor there is no range yet: this click becomes its start and the selection
        // stays as it is.
        if (m_selectAnchor < 0) {
            m_selectAnchor = recNo;
            return;
        }
        m_selectedIDs->Clear();
        // The anchor is kept, so further Shift clicks span from the same row: with anchor 5, a
        // click on 8 selects 5 to 8 and a following click on 3 selects 3 to 5.
        selectRange(std::min(m_selectAnchor, recNo), std::max(m_selectAnchor, recNo));
        DBGridEh1->Invalidate();
    } else if (!left) {
        m_selectAnchor = -1;
    } else {
        m_selectAnchor = recNo;
        if (m_multiSelectEx) {
            toggleCurrent();
            return;
        }
        const ym::Variant key = GetCurrentNodeID();
        if (!canSelect(key))
            return;
        m_selectedIDs->Clear();
        m_selectedIDs->Add(key);
        DBGridEh1->Invalidate();
    }
}

void TBaseListFrame::selectRange(int fromRecNo, int toRecNo)
{
    // The rows in display order (the record set's own view carries its filter and
    // sort), read by position: the grid's cursor does not move.
    const ado::RecordSet &records = *openDataSet()->Recordset();
    // Record numbers count from 1 and view positions from 0. For 4 to 9 in a view of 7 rows, last
    // is 7 and positions 3 to 6 are read.
    const int last = std::min<int>(toRecNo, static_cast<int>(records.viewSize()));
    for (int recNo = std::max(fromRecNo, 1); recNo <= last; ++recNo) {
        const ym::Variant key = ReadNodeIDAt(records.rowAt(static_cast<std::size_t>(recNo - 1)));
        if (canSelect(key))
            m_selectedIDs->Add(key);
    }
}

// --- after a reload

void TBaseListFrame::ValidateSelection()
{
    if (!m_selectedIDs)
        return;
    const TADODataSet *dataSet = openDataSet();
    // Without a key field or loaded records no key can be confirmed, so the whole selection goes.
    if (!dataSet || m_lookField.isEmpty() || !dataSet->Recordset()) {
        m_selectedIDs->Clear();
        return;
    }
    if (m_selectedIDs->IsEmpty())
        return;
    // One pass over the loaded keys instead of one search per selected key.
    const ado::RecordSet &records = *dataSet->Recordset();
    std::unordered_set<ym::Variant, LocateHash, LocateEqual> loaded;
    loaded.reserve(records.viewSize());
    for (std::size_t pos = 0; pos < records.viewSize(); ++pos)
        loaded.insert(ReadNodeIDAt(records.rowAt(pos)));
    m_selectedIDs->RetainIf(
        [&](const ym::Variant &key) { return loaded.contains(key) && canSelect(key); });
}

// --- verification

void TBaseListFrame::setVerifyEnabled(bool on)
{
    if (on == m_verifyEnabled)
        return;
    const bool stored = on && m_verifyModes != 0;
    if (stored == m_verifyEnabled)
        return; // switching on with no modes leaves verification off
    m_verifyEnabled = stored;
    if (m_verifyEnabled)
        addVerifyColumns();
    else
        removeVerifyColumns();
    acVerify->setVisible(m_verifyEnabled);
    acUndo->setVisible(m_verifyEnabled && (m_verifyModes & vmUndo));
    acUnVerify->setVisible(m_verifyEnabled && (m_verifyModes & vmUnVerify));
}

void TBaseListFrame::setVerifyModes(TVerifyModes modes)
{
    if (!m_verifyEnabled || modes == m_verifyModes)
        return;
    m_verifyModes = modes;
    if (modes == 0) {
        setVerifyEnabled(false);
        return;
    }
    acUndo->setVisible(modes & vmUndo);
    acUnVerify->setVisible(modes & vmUnVerify);
}

} // namespace ym::listframe
