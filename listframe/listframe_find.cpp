// Find: the filter-condition dialog collects up to ten conditions and the frame
// narrows the records already loaded to those that meet all of them. The records
// that fail are deleted from the in-memory record set only; the next reload brings
// the full list back.

#include "listframe/baselistframe.h"

#include "listframe/matchcondition.h"

#include "dialogs/edit.h"
#include "dialogs/selectform.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "host/tb/waitform.h"
#include "platform/rtl/numberformat.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/currencyedit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"

#include <unordered_set>

namespace ym::listframe {

using ui::TADODataSet;
using ui::TColumnEh;
using ui::TFieldType;

// One condition row as the scan evaluates it.
struct TBaseListFrame::FindRow
{
    const ui::TField *field = nullptr; // null: the row cannot be evaluated and passes
    bool isDate = false;
    int code = OpNone;
    std::string value;
    bool pickList = false;
    std::unordered_set<std::string> pickKeys; // the stored keys whose texts match
};

namespace {

const char *typeWord(const ui::TField &field, const TColumnEh &column)
{
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return column.PickList().isEmpty() ? "number" : "string";
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return "date";
    default:
        return "string";
    }
}

std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString &text : list)
        out.push_back(text.toStdString());
    return out;
}

// Deletes the rows from the data set's record set (never from stored data: list
// record sets are disconnected) in one batch, so that dropping most of a large list
// costs one pass, and leaves the cursor on the first record.
void deleteRecords(TADODataSet &dataSet, const std::vector<ado::Bookmark> &rows)
{
    dataSet.DeleteRows(rows);
    if (!dataSet.IsEmpty())
        dataSet.First();
}

} // namespace

bool TBaseListFrame::FindEnabled() const
{
    return bool(acFind->OnExecute);
}

void TBaseListFrame::setFindEnabled(bool enabled)
{
    if (enabled == FindEnabled())
        return;
    if (enabled)
        acFind->OnExecute = [this](ui::TAction &) { acFindExecute(); };
    else
        acFind->OnExecute = nullptr;
}

void TBaseListFrame::acFindExecute()
{
    TADODataSet *dataSet = openDataSet();
    if (!dataSet || dataSet->IsEmpty() || DBGridEh1->ColumnCount() == 0)
        return;
    const auto form = dlg::TBaseDialogForm::Create<dlg::TSelectForm>();
    const int columnCount = DBGridEh1->ColumnCount();
    std::vector<int> columnOf(static_cast<std::size_t>(columnCount + 1), -1);
    form->FieldTypes = QStringList(columnCount + 1, QString());

    int offered = 0;
    for (int j = 0; j < columnCount; ++j) {
        const TColumnEh *column = DBGridEh1->Column(j);
        const ui::TField *field = dataSet->FindField(column->FieldName());
        if (!column->Visible() || column->Checkboxes() || !field)
            continue;
        columnOf[static_cast<std::size_t>(offered)] = j;
        form->FieldTypes[offered] = QString::fromLatin1(typeWord(*field, *column));
        for (int n = 1; n <= dlg::TSelectForm::MaxRows; ++n)
            form->zd(n)->AddItemValue(column->TitleCaption(), column->FieldName());
        ++offered;
    }
    if (offered == 0)
        return; // nothing that could be searched
    for (int n = 1; n <= dlg::TSelectForm::MaxRows; ++n)
        form->zd(n)->SetItemIndex(0);
    form->zd1Change();
    if (form->exec() != dlg::ModalOk)
        return;

    std::vector<FindRow> rows;
    for (int r = 1; r <= form->RowCount; ++r) {
        FindRow row;
        const int f = form->zd(r)->ItemIndex();
        const int j = f >= 0 && f < offered ? columnOf[static_cast<std::size_t>(f)] : -1;
        if (j >= 0) {
            const TColumnEh *column = DBGridEh1->Column(j);
            const QString type = form->FieldTypes.at(f);
            row.field = dataSet->FindField(column->FieldName());
            row.code = ParseOperatorCode(form->tj(r)->GetValue().toStdString());
            if (!column->PickList().isEmpty()) {
                row.pickList = true;
                const auto keys =
                    MatchingPickKeys(toStd(column->PickList()), toStd(column->KeyList()),
                                     form->Edit(r)->text().toStdString(), row.code);
                row.pickKeys.insert(keys.begin(), keys.end());
            } else if (type == QLatin1String("string")) {
                row.value = form->Edit(r)->text().toStdString();
            } else if (type == QLatin1String("number")) {
                row.value = ym::FloatToStr(form->cEdit(r)->AsFloat());
            } else {
                row.isDate = true;
                const TymfDateTimePicker *date = form->dEdit(r);
                if (date->Checked())
                    row.value = ymDateToStr(date->DateTime()).toStdString();
            }
        }
        rows.push_back(std::move(row));
    }
    findScan(rows);
}

void TBaseListFrame::findScan(const std::vector<FindRow> &rows)
{
    TADODataSet *dataSet = openDataSet();
    if (!dataSet)
        return;
    dataSet->Last();
    const ui::ControlsDisabledScope disabled(dataSet);
    const WaitFormScope wait(QStringLiteral("正在努力为您筛选数据，请稍候..."));

    const auto passes = [&](ado::Bookmark record) {
        for (const FindRow &row : rows) {
            if (!row.field)
                continue;
            const std::string text = row.field->TextAt(record).toStdString();
            const bool ok = row.pickList ? row.pickKeys.contains(text)
                                         : MatchCondition(row.value, text, row.isDate, row.code);
            if (!ok)
                return false;
        }
        return true;
    };

    // From the last record backwards, as a record is deleted when it fails. The
    // failing rows are collected and deleted together, so the scan stays linear;
    // those found before an error are deleted all the same.
    const ado::RecordSet &records = *dataSet->Recordset();
    std::vector<ado::Bookmark> failing;
    try {
        for (std::size_t pos = records.viewSize(); pos-- > 0;) {
            const ado::Bookmark record = records.rowAt(pos);
            if (!passes(record))
                failing.push_back(record);
        }
    } catch (...) {
        deleteRecords(*dataSet, failing);
        throw;
    }
    deleteRecords(*dataSet, failing);
    ShowWaitForm(QStringLiteral("筛选数据成功"));
}

} // namespace ym::listframe
