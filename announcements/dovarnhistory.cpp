/*
 * Fetches the change history of one announcement and shows it in a modal grid that can be exported
 * to Excel. ShowHistoryDialog turns a row's node identifier into a key, calls the server, converts
 * the answer to a record set and moves it into the dialog. There the records reach the grid
 * through a data set and a data source, and lookup lists or a cell callback turn stored values
 * into readable texts. The export works from that same grid and reuses the record line above it as
 * its head.
 */
#include "announcements/dovarnhistory.h"

#include "announcements/dovarnmethods.h"
#include "announcements/dovarnrecord.h"
#include "host/lib/msgbox.h"
#include "host/report/exportexcel.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/action.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "platform/ui/screenfit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ym::dovarn {

namespace {

const QString kCaption = QStringLiteral("修改记录");
const QString kReadFailed = QStringLiteral("获取修改记录");

// The field name is converted as Latin-1 and the title as UTF-8, so only the title may hold
// Chinese text.
struct Column
{
    const char *field;
    const char *title;
    int width;
};
// Columns are added in this order. A plain field needs just an entry here; one whose stored values
// must be translated also needs a branch in the constructor's loop.
constexpr Column kColumns[] = {{"D_XGSJ", "修改时间", 150}, {"VC_XGR", "修改人", 100},
                               {"VC_CZLX", "操作", 50},     {"VC_ZD", "字段", 140},
                               {"VC_XGQ", "修改前", 200},   {"VC_XGH", "修改后", 200}};

} // namespace

TfrmDovarnHistory::TfrmDovarnHistory(QWidget *parent, ym::ado::RecordSetPtr history,
                                     const report::ListTexts &texts, const QString &record)
    : QDialog(parent)
    , m_texts(texts)
    , m_record(record)
{
    setObjectName(QStringLiteral("frmDovarnHistory"));
    setWindowTitle(kCaption);

    m_dataSet = new ui::TADODataSet(this, QStringLiteral("ADODataSet1"));
    // The records go in before FindField is asked for the time field. A history without D_XGSJ
    // simply skips the format. In that format nn is the minutes, because mm is the month.
    m_dataSet->setRecordset(std::move(history));
    if (ui::TField *time = m_dataSet->FindField(QStringLiteral("D_XGSJ")))
        time->setDisplayFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    m_source = new ui::TDataSource(this, QStringLiteral("dsData"));
    m_source->setDataSet(m_dataSet);

    m_grid = new ui::TDBGridEh(this, QStringLiteral("DBGridEh1"));
    m_grid->setDataSource(m_source);
    for (const Column &c : kColumns) {
        const QString field = QString::fromLatin1(c.field);
        ui::TColumnEh *column = m_grid->AddColumn(field);
        column->setTitleCaption(QString::fromUtf8(c.title));
        column->setWidth(c.width);
        // Key and pick lists pair up by position: a stored field name found in the first is shown
        // as the title at the same place in the second.
        if (field == u"VC_ZD") {
            column->setKeyList(m_texts.fields());
            column->setPickList(m_texts.titles());
        } else if (field == u"VC_XGR") {
            // The user names are filed under the list's own field VC_LLR, so the lookup uses that
            // name and not VC_XGR.
            column->setKeyList(m_texts.codes(QStringLiteral("VC_LLR")));
            column->setPickList(m_texts.codeTexts(QStringLiteral("VC_LLR")));
        } else if (field == u"VC_XGQ" || field == u"VC_XGH") {
            // Values read as the list shows them ("是", not its "0"; "1,000.0000").
            column->OnGetCellParams = [this](ui::TColumnEh &, bool, ui::TCellParams &params) {
                // One column mixes values of different fields, so no fixed key list fits. The
                // field named in the data set's current record decides how the value reads: with
                // VC_ZD naming L_SFWY, a stored "0" becomes "是". Without a VC_ZD field the text
                // stays as stored.
                if (const ui::TField *changed = m_dataSet->FindField(QStringLiteral("VC_ZD")))
                    params.Text = m_texts.shown(changed->AsString(), params.Text);
            };
        }
    }

    auto *actions = new ui::TActionList(this, QStringLiteral("ActionList1"));
    m_excel = new ui::TAction(actions, QStringLiteral("actExcel"));
    m_excel->setCaption(QStringLiteral("导出"));
    m_excel->setHint(QStringLiteral("导出|导出到Excel文件"));
    m_excel->OnExecute = [this](ui::TAction &) { exportExecute(); };

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *exportButton =
        buttons->addButton(m_excel->Caption(), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("btnExcel"));
    // The click goes through the action, so the button and a caller using acExcel() run the same
    // export.
    connect(exportButton, &QPushButton::clicked, m_excel, &QAction::trigger);
    QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    auto *recordLabel = new QLabel(m_record, this);
    recordLabel->setObjectName(QStringLiteral("lblRecord"));
    recordLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(recordLabel);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(900, 480);
    // Comes after resize, so that the fitting starts from the wanted 900 by 480.
    ui::FitWindowToScreen(*this, parent);
}

void TfrmDovarnHistory::exportExecute()
{
    // Each export is an action of its own, freed with the dialog.
    auto *action = new report::TRepExportExcel(this);
    action->setSource(m_grid);
    action->setTitle(QStringLiteral("债券违约公告修改记录"));
    action->OnGetHeadLine = [this] { return m_record; };
    // Read at the time of each export, so a name given through setFileName after construction
    // still counts; otherwise the member's default applies.
    action->setFileName(m_fileName);
    action->setSheetName(kCaption);
    action->setOpenAfterExport(true);
    action->Execute();
}

bool ShowHistoryDialog(QWidget *parent, const ym::Variant &nodeId, const report::ListTexts &texts,
                       const QString &record)
{
    // Raises for a malformed identifier before any server call is made; nothing here catches it.
    const RowKey key = RowKey::FromNodeId(nodeId);
    ym::Variant result;
    QString error;
    const std::int32_t status =
        BussinessMethod(QStringLiteral("ymDovarn_History"),
                        ItemDocument(key.isin, key.sclb, key.wyrq, key.clbz), result, error);
    // Only a negative status is a failure. With an empty error text the function returns false
    // without showing a message.
    if (status < 0) {
        if (!error.isEmpty())
            ymMsgBox(error, kReadFailed, MsgBoxFlags::Warning);
        return false;
    }
    // A successful call can still yield XML that does not convert. The server gave no error text
    // then, so a fixed one is shown. Only a null record set is refused here; one without rows
    // still opens the dialog.
    ym::ado::RecordSetPtr history = XmlToRecordSet(result);
    if (!history) {
        ymMsgBox(QStringLiteral("服务器返回的修改记录无法读取。"), kReadFailed,
                 MsgBoxFlags::Warning);
        return false;
    }
    // A record the list no longer shows is still named by its key.
    const QString named = !record.isEmpty()
                              ? record
                              : QStringLiteral("市场代码：%1　违约日期：%2")
                                    .arg(key.isin, QString::fromStdString(formatDate(key.wyrq)));
    // The dialog lives on the stack and exec blocks until it closes, so the file name has to be
    // set in between.
    TfrmDovarnHistory dialog(parent, std::move(history), texts, named);
    dialog.setFileName(QStringLiteral("修改记录_%1_%2")
                           .arg(key.isin, QString::fromStdString(formatDate(key.wyrq))));
    dialog.exec();
    return true;
}

} // namespace ym::dovarn
