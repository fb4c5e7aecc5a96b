#pragma once

// TfrmShowdovarn_list: the list of bond default announcements. A generic list frame
// with the announcements' 24 columns (codes shown through their pick lists, amounts
// with four decimals, the first four columns frozen), keyed by the row key
// VC_ISIN, L_SCLB, D_WYRQ, D_CXWY, L_CLBZ, and the handlers that fetch the list,
// open the edit dialog, delete records and export the grid to Excel.
//
// What to fetch comes from the host through the parameter callback, asked before
// every load and before the add dialog. Without a callback the frame behaves as if
// it answered false: nothing loads and no add dialog opens.
//
// Which records a delete may touch is the owner's decision, asked through the
// base frame's MultiSelectAction with the word "delete".
//
// The export (导出, Ctrl+E) is also on the pop-up menu, after the list commands.
// The pop-up menu's last item, "修改记录", shows the current row's change history
// (announcements/dovarnhistory.h).

#include <QDate>
#include <QString>

#include "listframe/baselistframe.h"
#include "module/ymDovarn.h"
#include "platform/rtl/variant.h"
#include "platform/ui/action.h"

namespace ym::ui {
class TADODataSet;
}

namespace ym::dovarn {

class TfrmShowdovarn_list final : public listframe::TBaseListFrame
{
    Q_OBJECT
    // Found by name by the main window, which binds its export button to it. Typed
    // as Qt's own QObject *: Qt keeps the type of a property it has read for the
    // life of the process, and a type of this library's would point into it after
    // a host unloaded the module.
    Q_PROPERTY(QObject *acExcel READ acExcelObject CONSTANT)

public:
    explicit TfrmShowdovarn_list(QWidget *owner = nullptr);

    ui::TADODataSet *ADODataSet1 = nullptr;
    ui::TAction *actExcel = nullptr;
    ui::TAction *actHistory = nullptr;
    ui::TMenuItem *NacReportSep = nullptr;
    ui::TMenuItem *NacExcel = nullptr;
    ui::TMenuItem *NacHistory = nullptr;

    ui::TAction *acExcel() const { return actExcel; }
    QObject *acExcelObject() const { return actExcel; }

    const TParamCallback &ParamCallback() const { return FParamCallback; }
    void SetParamCallback(TParamCallback callback) { FParamCallback = callback; }

    // The amount fields shown with thousands separators and four decimals.
    static inline const QString AmountFormat = QStringLiteral("#,##0.0000");

    // --- handlers
    void LoadList(ui::TADODataSet *&dataSet);
    bool AddNode(ym::Variant &nodeID);
    bool ViewNode(const ym::Variant &nodeID);
    bool EditNode(const ym::Variant &nodeID);
    bool DeleteNodes(const ym::Variant &nodeID);
    void actExcelExecute();
    void actHistoryExecute();

    // What the list holds, from the parameter document of its last load: "市场：…
    // 违约日期：… 至 …" as the printed head says it; empty before a load or when the
    // host's document names no market and dates.
    QString LoadedHeadLine() const;
    // The export's file name (without extension): the title with the market and
    // the dates, e.g. 债券违约公告_上海证券交易所_2026-01-01_2026-12-31.
    QString ExportFileName() const;
    // How the delete question and the history name a listed record: its 证券代码,
    // 证券名称 and 违约日期, one per line or joined by `separator`; empty when the
    // list does not hold the key.
    QString RecordLabel(const ym::Variant &nodeID,
                        const QString &separator = QStringLiteral("\n")) const;

private:
    void SetupColumns();
    void createExportItem();
    void createHistoryItem();
    // Asks the callback for the parameter document; false without a callback.
    bool AskParams(QString &params) const;
    void noteLoadedRange(const QString &params);
    QString marketCaption(const QString &code) const;

    TParamCallback FParamCallback;
    // The market code and the dates of the last load (empty and null before one).
    QString m_loadedMarket;
    QDate m_loadedFrom, m_loadedTo;
};

} // namespace ym::dovarn
