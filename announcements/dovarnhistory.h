#pragma once

// TfrmDovarnHistory, "修改记录": the change history of one announcement, opened from
// the list's pop-up menu for the current row. Above, the record it is of (证券代码,
// 证券名称, 违约日期); below, a grid of its changes, newest first, one row per
// changed field: the time, who, the operation, the field (titled as the list titles
// it), its value before and after as the list shows them (codes as their texts,
// amounts with thousands separators); "导出" exports the grid to Excel as the list's
// export does, its head naming the record.
//
// The history comes from ymDovarn_History with the record's read key (the key
// ymDovarn_Item takes); a failure is shown with the server's text under the caption
// "获取修改记录" and the dialog does not open.

#include <QDialog>
#include <QString>

#include "host/report/listtexts.h"

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"

namespace ym::ui {
class TAction;
class TADODataSet;
class TDBGridEh;
class TDataSource;
} // namespace ym::ui

namespace ym::dovarn {

class TfrmDovarnHistory final : public QDialog
{
    Q_OBJECT

public:
    // `texts`: how the list shows its fields (titles, codes, the users' names in
    // VC_LLR). `record` names the record, one line, above the grid and in the export.
    TfrmDovarnHistory(QWidget *parent, ym::ado::RecordSetPtr history,
                      const report::ListTexts &texts, const QString &record);

    ui::TDBGridEh *grid() const { return m_grid; }
    ui::TAction *acExcel() const { return m_excel; }
    // The name the export proposes for its file (without extension).
    void setFileName(const QString &name) { m_fileName = name; }

private:
    void exportExecute();

    ui::TADODataSet *m_dataSet = nullptr;
    ui::TDataSource *m_source = nullptr;
    ui::TDBGridEh *m_grid = nullptr;
    ui::TAction *m_excel = nullptr;
    report::ListTexts m_texts;
    QString m_record;
    QString m_fileName = QStringLiteral("修改记录");
};

// Reads the history of the row with the node identifier and shows it modally.
// Answers false when the server refused (after showing why).
bool ShowHistoryDialog(QWidget *parent, const ym::Variant &nodeId, const report::ListTexts &texts,
                       const QString &record);

} // namespace ym::dovarn
