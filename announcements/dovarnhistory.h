#pragma once

// TfrmDovarnHistory, "修改记录": the change history of one announcement, opened from
// the list's pop-up menu for the current row. A grid of its changes, newest first,
// one row per changed field: the time, who, the operation, the field (titled as the
// list titles it), its value before and after; "导出" exports the grid to Excel as
// the list's export does.
//
// The history comes from ymDovarn_History with the record's read key (the key
// ymDovarn_Item takes); a failure is shown with the server's text under the caption
// "获取修改记录" and the dialog does not open.

#include <QDialog>
#include <QHash>
#include <QStringList>

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"

#include <utility>

namespace ym::ui {
class TAction;
class TADODataSet;
class TDBGridEh;
class TDataSource;
} // namespace ym::ui

namespace ym::dovarn {

// How the list shows a field: the field names (ignoring case) with their titles,
// the user codes with their names, and for each coded field (by its upper-case name)
// its codes with the texts the list shows for them.
struct HistoryCaptions
{
    QStringList fields, titles;
    QStringList userKeys, userNames;
    QHash<QString, std::pair<QStringList, QStringList>> codeTexts;
};

class TfrmDovarnHistory final : public QDialog
{
    Q_OBJECT

public:
    // `keyText` names the record in the export's title.
    TfrmDovarnHistory(QWidget *parent, ym::ado::RecordSetPtr history,
                      const HistoryCaptions &captions, const QString &keyText);

    ui::TDBGridEh *grid() const { return m_grid; }
    ui::TAction *acExcel() const { return m_excel; }

private:
    void exportExecute();

    ui::TADODataSet *m_dataSet = nullptr;
    ui::TDataSource *m_source = nullptr;
    ui::TDBGridEh *m_grid = nullptr;
    ui::TAction *m_excel = nullptr;
    QString m_keyText;
};

// Reads the history of the row with the node identifier and shows it modally.
// Answers false when the server refused (after showing why).
bool ShowHistoryDialog(QWidget *parent, const ym::Variant &nodeId, const HistoryCaptions &captions);

} // namespace ym::dovarn
