/*
 * Shows the bond default announcements in a grid and runs the user's commands on them. The
 * constructor hooks the base frame's refresh, open, add, edit and delete events to the methods
 * here. LoadList gets its query document from the host through a callback, fetches the rows and
 * notes the market and dates they were loaded for, which the export later uses for its head line
 * and file name. Rows are named by a node id, an array of key values in the order of
 * RowKeyFieldText, which the dialogs, the history and the deletion work with. The exported
 * function at the end creates such a frame, gives it the callback and keeps it fitted to its
 * container.
 */
#include "announcements/showdovarnlist.h"

#include "announcements/dovarnhistory.h"
#include "announcements/dovarnmethods.h"
#include "announcements/dovarnrecord.h"
#include "announcements/showdovarnedit.h"
#include "host/lib/msgbox.h"
#include "host/report/exportexcel.h"
#include "host/report/printaction.h"
#include "host/tb/xmloperator.h"
#include "module/common.h"
#include "module/exportedwindows.h"
#include "module/lifecycle.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <span>
#include <vector>

namespace ym::dovarn {

namespace {

// One grid column: the field it shows and a specification of name=value parts separated by
// semicolons, which ApplyColumnSpec takes. Titles are Chinese text, so SetupColumns decodes the
// specification as UTF-8 and the field name as Latin-1.
struct ColumnRow
{
    const char *field;
    const char *spec; // UTF-8
};

// The grid's columns in their order, with their specifications.
constexpr ColumnRow kColumns[] = {
    {"VC_ISIN", "width=120;title=市场代码;align=left"},
    {"VC_ZQDM", "width=80;title=证券代码;align=left"},
    {"VC_ZQJC", "width=100;title=证券名称;align=left"},
    {"L_SCLB", "width=80;title=市场类别;align=center"},
    {"D_YWRQ", "width=100;title=日期;align=center"},
    {"D_FBRQ", "width=100;title=信息发布日期;align=center"},
    {"D_WYRQ", "width=100;title=违约日期;align=center"},
    {"D_CXWY", "width=100;title=撤销违约日期;align=center"},
    {"VC_WYJD", "width=100;title=违约进度;align=center"},
    {"EN_YFBXJE", "width=80;title=应付本息额;align=right"},
    {"EN_YFLXJE", "width=120;title=其中：应付利息额;align=right"},
    {"EN_YFBJJE", "width=120;title=其中：应付本金额;align=right"},
    {"EN_SJJE", "width=80;title=涉及金额;align=right"},
    {"EN_LXJE", "width=120;title=其中：利息金额;align=right"},
    {"EN_BJJE", "width=120;title=其中：本金金额;align=right"},
    {"EN_EWBCJE", "width=120;title=额外补偿金额;align=right"},
    {"VC_FZRWYYY", "width=120;title=发债人违约原因;align=left"},
    {"VC_DBJGBH", "width=120;title=违约担保机构编号;align=left"},
    {"VC_DBJGBLYYY", "width=140;title=担保机构不履约原因;align=left"},
    {"L_SFWY", "width=80;title=是否违约;align=center"},
    {"L_SFZTGZ", "width=80;title=是否暂停估值;align=center"},
    {"VC_BZ", "width=160;title=备注;align=left"},
    {"l_clbz", "width=100;title=处理标志;align=center"},
    {"vc_llr", "width=100;title=修改人;align=center"},
};

// LoadList gives these fields the amount display format after each successful load. A new amount
// column has to be added here as well as to kColumns.
constexpr const char *kAmountFields[] = {"EN_YFBXJE", "EN_YFLXJE", "EN_YFBJJE", "EN_SJJE",
                                         "EN_LXJE",   "EN_BJJE",   "EN_EWBCJE"};

// Keeps the first four entries of kColumns, VC_ISIN to L_SCLB, in view when the grid scrolls
// sideways. Reordering the table changes which columns these are.
constexpr int kFrozenColumns = 4;

const QString kTitle = QStringLiteral("债券违约公告");

// Lets a column show a text for each stored code: keys[i] is displayed as texts[i], so both lists
// need the same order and length.
void setCodes(ui::TColumnEh *column, const QStringList &keys, const QStringList &texts)
{
    column->setKeyList(keys);
    column->setPickList(texts);
}

} // namespace

TfrmShowdovarn_list::TfrmShowdovarn_list(QWidget *owner)
    : TBaseListFrame(owner)
{
    setObjectName(QStringLiteral("frmShowdovarn_list"));

    ADODataSet1 = new ui::TADODataSet(this, QStringLiteral("ADODataSet1"));
    ADODataSet1->setEnableBCD(false); // amounts as float fields
    dsData->setDataSet(ADODataSet1);

    actExcel = new ui::TAction(ActionList1, QStringLiteral("actExcel"));
    actExcel->setCaption(QStringLiteral("导出"));
    actExcel->setHint(QStringLiteral("导出|导出到Excel文件"));
    actExcel->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actExcel->OnExecute = [this](ui::TAction &) { actExcelExecute(); };

    acUndo->setCaption(QStringLiteral("撤回"));
    setFindEnabled(false);
    acFind->setEnabled(false);
    acFind->setVisible(false);
    acFind->setShortCut(QKeySequence());

    SetupColumns();
    // The text holds the key field names separated by commas. RecordLabel splits it again and
    // expects the values of a node id in the same order.
    setLookField(QString::fromLatin1(RowKeyFieldText));
    createExportItem();
    createHistoryItem();

    OnRefresh = [this](ui::TADODataSet *&dataSet) { LoadList(dataSet); };
    setOnOpenNode([this](const ym::Variant &id) { return ViewNode(id); });
    OnAddNode = [this](ym::Variant &id) { return AddNode(id); };
    OnEditNode = [this](const ym::Variant &id) { return EditNode(id); };
    OnDelNode = [this](const ym::Variant &id) { return DeleteNodes(id); };
    setSortEnabled(true);
}

void TfrmShowdovarn_list::createExportItem()
{
    // After the list commands, a group of its own: the export, and whatever report
    // commands the owner adds behind it (the main window's print).
    NacReportSep = new ui::TMenuItem(PopupMenu1, QStringLiteral("NacReportSep"));
    NacReportSep->setCaption(QStringLiteral("-"));
    PopupMenu1->Add(NacReportSep);
    NacExcel = new ui::TMenuItem(PopupMenu1, QStringLiteral("NacExcel"));
    NacExcel->setAction(actExcel);
    PopupMenu1->Add(NacExcel);
}

void TfrmShowdovarn_list::createHistoryItem()
{
    actHistory = new ui::TAction(ActionList1, QStringLiteral("actHistory"));
    actHistory->setCaption(QStringLiteral("修改记录"));
    actHistory->setHint(QStringLiteral("修改记录|查看当前记录的修改记录"));
    // The command is available only while the grid has a current row. actHistoryExecute tests the
    // id once more for itself.
    actHistory->OnUpdate = [this](ui::TAction &action) {
        action.setEnabled(!GetCurrentNodeID().isNull());
    };
    actHistory->OnExecute = [this](ui::TAction &) { actHistoryExecute(); };
    NacHistory = new ui::TMenuItem(PopupMenu1, QStringLiteral("NacHistory"));
    NacHistory->setAction(actHistory);
    PopupMenu1->Add(NacHistory);
    // Items the frame adds while the menu opens (the column submenu) go before it.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        // Moves the item only when something stands behind it. With 6 items the last index is 5,
        // so an index of 4 leads to the move, and removing and adding puts it at the end.
        if (PopupMenu1->IndexOf(NacHistory) != PopupMenu1->Count() - 1) {
            PopupMenu1->Remove(NacHistory);
            PopupMenu1->Add(NacHistory);
        }
    });
}

void TfrmShowdovarn_list::actHistoryExecute()
{
    const ym::Variant nodeId = GetCurrentNodeID();
    if (nodeId.isNull())
        return;
    // The history names fields, users and values as this list's columns show them.
    ShowHistoryDialog(this, nodeId, report::ListTexts(*DBGridEh1),
                      RecordLabel(nodeId, QStringLiteral("　")));
}

void TfrmShowdovarn_list::SetupColumns()
{
    // Has to run before the code lists below are attached, as those look up columns that this loop
    // sets up.
    for (const ColumnRow &row : kColumns)
        ApplyColumnSpec(FindColumn(QString::fromLatin1(row.field), true),
                        QString::fromUtf8(row.spec));

    QStringList keys, texts;
    FillDictItems(QStringLiteral("交易市场"), &keys, &texts);
    setCodes(FindColumn(QStringLiteral("L_SCLB"), false), keys, texts);

    // Both lists are reused and filled by appending, so entries of the market column would stay in
    // front if they were not cleared.
    keys.clear();
    texts.clear();
    for (const ProgressCode &code : ProgressCodes()) {
        keys << QString::fromLatin1(code.code);
        texts << QString::fromUtf8(code.text);
    }
    setCodes(FindColumn(QStringLiteral("VC_WYJD"), false), keys, texts);

    const QString no = QStringLiteral("否"), yes = QStringLiteral("是");
    // The two columns use opposite codes: 1 reads 否 (no) in L_SFWY but 是 (yes) in L_SFZTGZ. The
    // key lists carry this difference while the texts stay the same, so they must not be made
    // alike.
    setCodes(FindColumn(QStringLiteral("L_SFWY"), false), {"1", "0"}, {no, yes});
    setCodes(FindColumn(QStringLiteral("L_SFZTGZ"), false), {"0", "1"}, {no, yes});
    setCodes(FindColumn(QStringLiteral("l_clbz"), false), {"1", "2"},
             {QStringLiteral("手工"), QStringLiteral("自动")});

    keys.clear();
    texts.clear();
    FillDictItems(QStringLiteral("用户列表"), &keys, &texts);
    setCodes(FindColumn(QStringLiteral("vc_llr"), false), keys, texts);

    DBGridEh1->setFrozenCols(kFrozenColumns);
}

// Answers false when no callback is set or when the host's callback declines. The text is emptied
// first, so nothing from an earlier call is left in it.
bool TfrmShowdovarn_list::AskParams(QString &params) const
{
    params.clear();
    return FParamCallback && FParamCallback(params);
}

void TfrmShowdovarn_list::LoadList(ui::TADODataSet *&dataSet)
{
    QString params;
    // Without parameters nothing is loaded, and dataSet stays as the caller passed it.
    if (!AskParams(params))
        return;
    const Answer answer = ListAnnouncements(params);
    if (!answer.failed()) {
        if (answer.records) {
            ADODataSet1->setRecordset(answer.records);
            // Noted only once the new rows are in the data set. After a failed query the old rows
            // remain, and so does the range that belongs to them.
            noteLoadedRange(params);
            for (const char *name : kAmountFields)
                if (ui::TField *field = ADODataSet1->FindField(QString::fromLatin1(name)))
                    field->setDisplayFormat(AmountFormat);
        } else {
            // A success whose rows cannot be read is no list: keep the one shown.
            ymMsgBox(QStringLiteral("服务器返回的列表数据无法读取。"), Caption::List,
                     MsgBoxFlags::Error);
        }
    }
    // The frame's own data set is handed back whether or not new rows arrived, so the grid goes on
    // showing what it holds.
    dataSet = ADODataSet1;
}

void TfrmShowdovarn_list::noteLoadedRange(const QString &params)
{
    // Cleared before reading, so a document that cannot be parsed leaves no range from the
    // previous load behind. Head line and file name then do without it.
    m_loadedMarket.clear();
    m_loadedFrom = m_loadedTo = QDate();
    try {
        const TXMLOperator document(params);
        m_loadedMarket = document.GetElement(QString(), QStringLiteral("Sclb"));
        // Text in any other form gives an invalid QDate instead of an error, and LoadedHeadLine
        // tests for that.
        const QString format = QStringLiteral("yyyy-MM-dd");
        m_loadedFrom =
            QDate::fromString(document.GetElement(QString(), QStringLiteral("dtpBegin")), format);
        m_loadedTo =
            QDate::fromString(document.GetElement(QString(), QStringLiteral("dtpEnd")), format);
    } catch (const std::exception &) {
        // The server took the document; a head without its range is no failure.
    }
}

QString TfrmShowdovarn_list::marketCaption(const QString &code) const
{
    if (code == u"0")
        return QStringLiteral("<全部>"); // as the window's market box shows every market
    // If the grid has no such column, the bare code serves as the caption.
    const ui::TColumnEh *markets = DBGridEh1->ColumnByFieldName(QStringLiteral("L_SCLB"));
    return markets ? markets->PickText(code) : code;
}

QString TfrmShowdovarn_list::LoadedHeadLine() const
{
    // All three parts are needed. A range known only in part gives no head line at all rather than
    // a misleading one.
    if (m_loadedMarket.isEmpty() || !m_loadedFrom.isValid() || !m_loadedTo.isValid())
        return {};
    return report::ListHeadLine(marketCaption(m_loadedMarket), m_loadedFrom, m_loadedTo);
}

QString TfrmShowdovarn_list::ExportFileName() const
{
    // An empty head line means that the range is not fully known, so the file carries the title
    // alone.
    if (LoadedHeadLine().isEmpty())
        return kTitle;
    QString market = marketCaption(m_loadedMarket);
    // Windows does not allow angle brackets in file names, and the caption for every market has
    // them: <全部> becomes 全部.
    market.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringList{kTitle, market, m_loadedFrom.toString(format), m_loadedTo.toString(format)}
        .join(QLatin1Char('_'));
}

// Describes the row a node id names by security code, name and default date, joined by the
// separator. It searches the rows for the key instead of using the current row, since the id may
// come from a selection. The result is empty when there are no data, when the id does not fit the
// key fields or when no row matches, so callers must do without a label then.
QString TfrmShowdovarn_list::RecordLabel(const ym::Variant &nodeID, const QString &separator) const
{
    const ado::RecordSetPtr &rows = ADODataSet1->Recordset();
    if (!ADODataSet1->Active() || !rows || !nodeID.isArray())
        return {};
    const QStringList keyNames = QString::fromLatin1(RowKeyFieldText).split(QLatin1Char(','));
    std::vector<const ui::TField *> keyFields;
    for (const QString &name : keyNames)
        keyFields.push_back(ADODataSet1->FindField(name));
    const ym::VariantArray &key = nodeID.array();
    // The loop below indexes the key and the fields together and calls each field without a test,
    // so the sizes must agree and no field may be null.
    if (key.size() != keyFields.size() ||
        std::find(keyFields.begin(), keyFields.end(), nullptr) != keyFields.end())
        return {};
    for (std::size_t i = 0; i < rows->viewSize(); ++i) {
        const ado::Bookmark row = rows->rowAt(i);
        bool same = true;
        for (std::size_t k = 0; k < key.size() && same; ++k)
            same = keyFields[k]->ValueAt(row) == key[k];
        if (!same)
            continue;
        QStringList lines;
        for (const auto &[field, title] :
             {std::pair{"VC_ZQDM", "证券代码"}, std::pair{"VC_ZQJC", "证券名称"},
              std::pair{"D_WYRQ", "违约日期"}}) {
            // A field missing from the data leaves its title with nothing behind it, and the other
            // lines are still shown.
            const ui::TField *f = ADODataSet1->FindField(QString::fromLatin1(field));
            lines << QString::fromUtf8(title) + QStringLiteral("：") +
                         (f ? f->DisplayTextAt(row) : QString());
        }
        return lines.join(separator);
    }
    return {};
}

bool TfrmShowdovarn_list::AddNode(ym::Variant &nodeID)
{
    QString params;
    if (!AskParams(params))
        return false;
    // Constructed only for the parsing it does. The object is not read afterwards, and the dialog
    // does not receive the parameters.
    TXMLOperator document(params); // the host's document must be well-formed
    return ShowAddDialog(nodeID);
}

bool TfrmShowdovarn_list::ViewNode(const ym::Variant &nodeID)
{
    return ShowViewDialog(nodeID);
}

bool TfrmShowdovarn_list::EditNode(const ym::Variant &nodeID)
{
    return ShowEditDialog(nodeID);
}

// Ignores the id it is given and asks the host for the selection through MultiSelectAction. The
// answer is an array with the number of keys first and the keys after it, such as 2, key, key.
// Without a handler, or with an empty answer, nothing is deleted.
bool TfrmShowdovarn_list::DeleteNodes(const ym::Variant &)
{
    if (!MultiSelectAction)
        return false;
    ym::Variant selects;
    MultiSelectAction(this, selects, QStringLiteral("delete"));
    if (!selects.isArray() || selects.array().empty())
        return false;
    // The keys start at element 1, so an array of 3 elements has room for 2. Should its first
    // element say 5, the count below becomes min(5, 3 - 1) = 2.
    const ym::VariantArray &answer = selects.array();
    // The count says how many keys follow; never read past those that are there.
    const std::int64_t count =
        std::min<std::int64_t>(answer[0].toInt().value_or(0), std::int64_t(answer.size()) - 1);
    // A first element that is no integer counts as 0 and ends here too. Past this test the count
    // is at least 1, so answer[1] exists and the cast to size_t below cannot wrap.
    if (count <= 0)
        return false;

    QString text, caption;
    if (MultiSelect() && count != 1) {
        text = QStringLiteral("当前选择的记录有") + QString::number(count) +
               QStringLiteral("条可删除，请确认是否批量删除？");
        caption = QStringLiteral("批量删除");
    } else {
        text = QStringLiteral("请确认是否删除当前所选的记录？");
        // The question names the record, so the clerk sees what goes.
        const QString label = RecordLabel(answer[1]);
        if (!label.isEmpty())
            text += QStringLiteral("\n\n") + label;
        caption = QStringLiteral("确认删除");
    }
    if (ymMsgBox(text, caption, MsgBoxFlags::Confirm) != MsgBoxAnswer::Ok)
        return false;

    // A view into the array without copying the keys. It is valid as long as selects lives, which
    // here is until the function returns.
    const std::span<const ym::Variant> keys(answer.data() + 1, std::size_t(count));
    return DeleteAnnouncements(keys) > 0;
}

void TfrmShowdovarn_list::actExcelExecute()
{
    // Each export is an action of its own, owned (and finally freed) by the frame.
    auto *action = new report::TRepExportExcel(this);
    action->setSource(DBGridEh1);
    action->setTitle(kTitle);
    // The head and the file name say which market and dates the sheet holds, so two
    // exports of a day do not overwrite each other.
    action->OnGetHeadLine = [line = LoadedHeadLine()] { return line; };
    // Like the head line captured above, the name is taken now, so a later refresh of the list
    // does not change what this export says.
    action->setFileName(ExportFileName());
    action->setSheetName(kTitle);
    action->setOpenAfterExport(true);
    action->setShownRowsOnly(true);
    action->Execute();
}

} // namespace ym::dovarn

namespace {

// Keeps a frame filling its container's client area, as the container resizes.
class ClientAligner final : public QObject
{
public:
    // The aligner is a child of the frame and is deleted with it, and Qt then drops the event
    // filter from the container by itself. That is why the caller need not keep a pointer to it.
    ClientAligner(QWidget *frame, QWidget *container)
        : QObject(frame)
        , m_frame(frame)
    {
        container->installEventFilter(this);
        // The first fit is done by hand, since the filter acts only when the container is resized
        // later.
        m_frame->setGeometry(container->contentsRect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_frame)
            m_frame->setGeometry(static_cast<QWidget *>(watched)->contentsRect());
        // False passes the event on, so the container still handles its own resize.
        return false;
    }

private:
    QPointer<QWidget> m_frame;
};

} // namespace

// The host's way in: creates a list frame owned by the container and returns it, or null when the
// module cannot start. Without a container the frame is neither placed nor shown here.
extern "C" QWidget *YMDOVARN_CALL SHOW_Showdovarn_List(QWidget *container, std::int32_t,
                                                       TParamCallbackFunc callback, void *object)
{
    if (!EnsureModuleStarted())
        return nullptr;
    auto *frame = new ym::dovarn::TfrmShowdovarn_list(container);
    frame->setObjectName(QString()); // any number of them may share one owner
    // The callback is used later, at each refresh and each add, so the object behind the pointer
    // has to live as long as the frame can call it.
    frame->SetParamCallback(TParamCallback{callback, object});
    AdoptExportedWindow(frame);
    if (container) {
        new ClientAligner(frame, container);
        frame->show();
    }
    return frame;
}
