/*
 * Holds one grid column's settings and turns the data set's active record into the text, check
 * state and alignment of a cell. Setters store a value and report through changed() to the grid,
 * which is told whether the layout is affected. Painting goes the other way: GetColCellParams
 * resolves the field through Field(), maps stored keys to pick texts, then lets the handler
 * override the result. The resolved field is cached and depends on the grid's current data set and
 * its field generation.
 */
#include "platform/ui/column.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <algorithm>

namespace ym::ui {

TColumnEh::TColumnEh(TDBGridEh *grid, const QString &fieldName)
    : m_grid(grid)
    , m_fieldName(fieldName)
{}

void TColumnEh::changed(bool layout)
{
    if (m_grid)
        m_grid->columnChanged(this, layout);
}

int TColumnEh::Index() const
{
    return m_grid ? m_grid->IndexOfColumn(this) : -1;
}

void TColumnEh::setIndex(int index)
{
    if (m_grid && index >= 0 && index < m_grid->ColumnCount())
        m_grid->MoveColumn(Index(), index);
}

void TColumnEh::setFieldName(const QString &name)
{
    m_fieldName = name;
    // Field() never matches a null data set against an open one, so this forces a lookup under the
    // new name.
    m_fieldDataSet = nullptr;
    changed(false);
}

TField *TColumnEh::Field() const
{
    TADODataSet *dataSet = m_grid ? m_grid->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return nullptr;
    // Reopening the same data set makes new field objects, so the pointer alone is not enough:
    // without the generation check m_field could dangle. A failed lookup is cached as null too.
    if (m_fieldDataSet != dataSet || m_fieldGeneration != dataSet->FieldsGeneration()) {
        m_field = m_fieldName.isEmpty() ? nullptr : dataSet->FindField(m_fieldName);
        m_fieldDataSet = dataSet;
        m_fieldGeneration = dataSet->FieldsGeneration();
    }
    return m_field;
}

void TColumnEh::setTitleCaption(const QString &caption)
{
    m_titleCaption = caption;
    changed(false);
}

void TColumnEh::setTitleAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment & Qt::AlignHorizontal_Mask;
    changed(false);
}

void TColumnEh::setSortMarker(TSortMarker marker)
{
    if (m_sortMarker == marker)
        return;
    m_sortMarker = marker;
    changed(false);
}

void TColumnEh::setWidth(int width)
{
    // The maximum is applied last and wins over a larger minimum: with minimum 50 and maximum 40,
    // a request for 60 ends at 40. Callers needing the real width must read Width() back.
    width = std::max(width, m_minWidth);
    if (m_maxWidth > 0)
        width = std::min(width, m_maxWidth);
    width = std::max(width, 0);
    if (width == m_width)
        return;
    m_width = width;
    changed(true);
}

void TColumnEh::setMinWidth(int width)
{
    m_minWidth = std::max(width, 0);
    if (m_width < m_minWidth)
        setWidth(m_minWidth);
}

void TColumnEh::setMaxWidth(int width)
{
    m_maxWidth = std::max(width, 0);
    if (m_maxWidth > 0 && m_width > m_maxWidth)
        setWidth(m_maxWidth);
}

Qt::Alignment TColumnEh::Alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    // Until an alignment is set, the answer follows the field, so a numeric column reads as
    // left-aligned while its data set is closed.
    const TField *field = Field();
    return field && field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

void TColumnEh::setAlignment(Qt::Alignment alignment)
{
    m_alignmentSet = true;
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    changed(false);
}

void TColumnEh::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    changed(false);
}

void TColumnEh::setCheckboxes(bool checkboxes)
{
    m_checkboxes = checkboxes;
    changed(false);
}

void TColumnEh::setAutoFitColWidth(bool autoFit)
{
    m_autoFit = autoFit;
    changed(true);
}

void TColumnEh::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed(true);
}

void TColumnEh::setPickList(const QStringList &list)
{
    m_pickList = list;
    changed(false);
}

void TColumnEh::setKeyList(const QStringList &list)
{
    m_keyList = list;
    rebuildKeyIndex();
    changed(false);
}

void TColumnEh::rebuildKeyIndex()
{
    m_keyIndex.clear();
    // Inserting overwrites, hence the backward walk: for keys "1", "2", "1", position 2 is stored
    // first and then replaced by 0.
    for (int i = int(m_keyList.size()) - 1; i >= 0; --i)
        m_keyIndex.insert(m_keyList[i], i); // the first of equal keys wins
}

QString TColumnEh::PickText(const QString &value) const
{
    if (m_keyList.isEmpty())
        return value;
    const auto it = m_keyIndex.constFind(value);
    // A key beyond the end of a shorter pick list also shows its raw value.
    if (it == m_keyIndex.constEnd() || it.value() >= m_pickList.size())
        return value;
    return m_pickList[it.value()];
}

void TColumnEh::GetColCellParams(TCellParams &params)
{
    params.Alignment = Alignment();
    params.CheckState = Qt::Unchecked;
    params.Text.clear();
    if (TField *field = Field()) {
        if (!field->IsNull()) {
            if (!m_keyList.isEmpty())
                params.Text = PickText(field->AsString());
            else
                params.Text = field->DisplayText();
            if (m_checkboxes)
                params.CheckState = field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
        }
    }
    if (OnGetCellParams) {
        // The copy keeps the callable alive if the handler reassigns OnGetCellParams while
        // running. Unbound columns and Null values get here with empty text and an unchecked
        // state.
        CellParamsHandler handler = OnGetCellParams;
        handler(*this, false, params);
    }
}

} // namespace ym::ui
