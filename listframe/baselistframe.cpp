/*
 * Builds a list panel around one grid and runs its commands, keys and reloads. A record command
 * picks a key, hands it to the owner's handler and, when that returns true, goes through
 * RefreshData. RefreshData notes the key, sort order and record number, lets OnRefresh load, then
 * restores the sort and finds the record again. setLookField decides which fields form a key, and
 * m_keyFromRecordset, worked out after each load, decides whether they are read from the record
 * set or the data set's fields. The update handlers enable actions by the same state: open data,
 * an assigned handler and the ticked keys.
 */
#include "listframe/baselistframe.h"

#include "listframe/keyfields.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/guard.h"
#include "platform/ui/imagelist.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace ym::listframe {

using ui::TAction;
using ui::TADODataSet;
using ui::TColumnEh;
using ui::TMenuItem;

namespace {

// The hourglass for one reload; the previous cursor comes back on every way out.
class WaitCursor final
{
public:
    // Qt stacks override cursors, so each set needs exactly one restore; a copy of this object
    // would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString u8(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TBaseListFrame::TBaseListFrame(QWidget *owner)
    : QFrame(owner)
    , m_cellParams(std::make_unique<ui::TCellParams>())
{
    setObjectName(QStringLiteral("BaseListFrame"));
    resize(557, 343);
    QFont frameFont(QStringLiteral("宋体"));
    frameFont.setPixelSize(13);
    setFont(frameFont);
    setAttribute(Qt::WA_AlwaysShowToolTips); // hints on

    dsData = new ui::TDataSource(this, QStringLiteral("dsData"));
    DBGridEh1 = new ui::TDBGridEh(this, QStringLiteral("DBGridEh1"));
    DBGridEh1->setFlat(true);
    DBGridEh1->setDataSource(dsData);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setOptions(ui::dgTitles | ui::dgIndicator | ui::dgColumnResize | ui::dgColLines |
                          ui::dgRowLines | ui::dgTabs | ui::dgConfirmDelete | ui::dgCancelOnExit);
    DBGridEh1->setOptionsEh(ui::dghFixed3D | ui::dghHighlightFocus | ui::dghClearSelection |
                            ui::dghRowHighlight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGridEh1);

    // The order is fixed: the menu items take the actions as they are created, and the grid is
    // given the finished menu below.
    createActions();
    createPopupMenu();
    ImageList = new ui::TImageList(this, QStringLiteral("ImageList"), QSize(36, 34));
    DBGridEh1->setPopupMenu(PopupMenu1);

    // These handlers capture this frame, which is why the destructor clears them.
    DBGridEh1->OnDblClick = [this](ui::TDBGridEh &) { GridListDblClick(); };
    DBGridEh1->OnKeyDown = [this](ui::TDBGridEh &, int &key, Qt::KeyboardModifiers shift) {
        DBGridEh1KeyDown(key, shift);
    };
    DBGridEh1->OnGetCellParams = [this](ui::TDBGridEh &, TColumnEh &column,
                                        ui::TCellParams &params) {
        DBGridEh1GetCellParams(column, params);
    };
    DBGridEh1->OnDrawColumnCell = [this](ui::TDBGridEh &, QPainter &canvas, const QRect &rect, int,
                                         TColumnEh &column, ui::TGridDrawState state) {
        DBGridEh1DrawColumnCell(canvas, rect, column, state);
    };
    // The handler paints every cell's text and check box itself.
    DBGridEh1->setDefaultDrawing(false);

    // Runs after createActions so that an action without a hint of its own shows its caption.
    for (TAction *action : ActionList1->Actions()) {
        if (action->Hint().isEmpty() && !action->Caption().isEmpty())
            action->setHint(action->Caption());
    }
}

TBaseListFrame::~TBaseListFrame()
{
    // The grid paints through this frame's handlers; unhook them before the members go.
    DBGridEh1->OnGetCellParams = nullptr;
    DBGridEh1->OnDrawColumnCell = nullptr;
    // With the draw handler gone the grid has to paint its own cells again.
    DBGridEh1->setDefaultDrawing(true);
    DBGridEh1->OnDblClick = nullptr;
    DBGridEh1->OnKeyDown = nullptr;
    // The constructor does not bind this handler, the two title handlers or OnPopup; they are
    // cleared in case they were assigned later.
    DBGridEh1->OnMouseDown = nullptr;
    DBGridEh1->OnTitleClick = nullptr;
    DBGridEh1->OnTitleBtnClick = nullptr;
    PopupMenu1->OnPopup = nullptr;
}

void TBaseListFrame::createActions()
{
    ActionList1 = new ui::TActionList(this, QStringLiteral("ActionList1"));
    struct Spec
    {
        // The frame's member that receives the new action; the loop below writes through it.
        TAction **action;
        const char *name;
        QString caption;
        int image;
        int shortcut; // the platform's shortcut code; 0 for none
        bool enabled;
        bool visible;
        // Null leaves OnExecute empty, and the update handlers keep an action without OnExecute
        // disabled.
        void (TBaseListFrame::*execute)();
    };
    const Spec specs[] = {
        {&acAdd, "acAdd", QStringLiteral("新建"), 15, 45, true, true,
         &TBaseListFrame::acAddExecute},
        {&acOpen, "acOpen", QStringLiteral("查看"), 17, 13, true, false,
         &TBaseListFrame::acOpenExecute},
        {&acEdit, "acEdit", QStringLiteral("编辑"), 8, 0, true, true,
         &TBaseListFrame::acEditExecute},
        {&acDel, "acDel", QStringLiteral("删除"), 0, 46, true, true, &TBaseListFrame::acDelExecute},
        {&acUndo, "acUndo", QStringLiteral("撤销"), 0, 0, false, false,
         &TBaseListFrame::acUndoExecute},
        {&acVerify, "acVerify", QStringLiteral("复核"), 1, 0, false, false,
         &TBaseListFrame::acVerifyExecute},
        {&acUnVerify, "acUnVerify", QStringLiteral("取消复核"), 2, 0, false, false,
         &TBaseListFrame::acUnVerifyExecute},
        {&acRefresh, "acRefresh", QStringLiteral("刷新"), 20, 116, true, true,
         &TBaseListFrame::acRefreshExecute},
        {&acFind, "acFind", QStringLiteral("查找"), 17, 16454, true, true, nullptr},
        {&acClose, "acClose", QStringLiteral("关闭"), 3, 0, true, true,
         &TBaseListFrame::acCloseExecute},
    };
    for (const Spec &spec : specs) {
        auto *action = new TAction(ActionList1, QString::fromLatin1(spec.name));
        action->setCaption(spec.caption);
        action->setImageIndex(spec.image);
        if (spec.shortcut)
            action->setShortCut(ui::shortCutFromCode(spec.shortcut));
        action->setEnabled(spec.enabled);
        action->setVisible(spec.visible);
        if (spec.execute) {
            // Copied out of the table because the lambda outlives specs, which is local to this
            // method.
            const auto execute = spec.execute;
            action->OnExecute = [this, execute](TAction &) { (this->*execute)(); };
        }
        *spec.action = action;
    }
    // Open, edit and delete act on a record and share one rule; find has its own because it does
    // not depend on ticked records.
    const auto selectUpdate = [this](TAction &sender) { acSelectUpdate(sender); };
    acOpen->OnUpdate = selectUpdate;
    acEdit->OnUpdate = selectUpdate;
    acDel->OnUpdate = selectUpdate;
    acFind->OnUpdate = [this](TAction &sender) { acFindUpdate(sender); };
    // acFind leaves the table without an execute handler; find is switched on through its property
    // once the action exists.
    setFindEnabled(true);
}

void TBaseListFrame::createPopupMenu()
{
    PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    // Creates an item, stores it in the given member and appends it, so the calls below fix the
    // menu's order. A null action makes a separator, captioned "-".
    const auto item = [this](TMenuItem *&member, const char *name, TAction *action) {
        member = new TMenuItem(PopupMenu1, QString::fromLatin1(name));
        if (action)
            member->setAction(action);
        else
            member->setCaption(QStringLiteral("-"));
        PopupMenu1->Add(member);
    };
    item(NacOpen, "NacOpen", acOpen);
    item(NacVerify, "NacVerify", acVerify);
    item(Nac_Sep1, "Nac_Sep1", nullptr);
    item(NacAdd, "NacAdd", acAdd);
    item(NacEdit, "NacEdit", acEdit);
    item(NacDel, "NacDel", acDel);
    item(NacUndo, "NacUndo", acUndo);
    item(Nac_SepCheck, "Nac_SepCheck", nullptr);
    item(NacUnVerify, "NacUnVerify", acUnVerify);
    item(Nac_Sep2, "Nac_Sep2", nullptr);
    item(NacRefresh, "NacRefresh", acRefresh);
    item(NacFind, "NacFind", acFind);
    NacOpen->setDefault(true);
    // Stays hidden until setOnOpenNode gets a handler, as acOpen above it starts out invisible
    // too.
    Nac_Sep1->setVisible(false);
    // This shortcut and the caption below are set on the menu items, so acEdit and acUndo keep the
    // values from the table.
    NacEdit->setShortCut(ui::shortCutFromCode(113)); // F2
    NacUndo->setCaption(QStringLiteral("撤回"));
}

// --- data set state

TADODataSet *TBaseListFrame::openDataSet() const
{
    // A missing data set and a closed one both come out as null, so callers need one test only.
    TADODataSet *dataSet = dsData->DataSet();
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

bool TBaseListFrame::dataSetReady() const
{
    const TADODataSet *dataSet = openDataSet();
    return dataSet && !dataSet->IsEmpty();
}

// --- key fields

void TBaseListFrame::setLookField(const QString &text)
{
    // Compares with the stored form. After "a,b" is stored as "a;b", setting "a,b" again is parsed
    // once more and gives the same result.
    if (text == m_lookField)
        return;
    const KeyFieldSpec spec = ParseKeyFields(text.toStdString());
    m_lookField = u8(spec.text);
    if (m_lookField.isEmpty())
        return; // the previous names stay, but every key reads as Null
    m_keyFieldList.clear();
    for (const std::string &name : spec.fields)
        m_keyFieldList.append(u8(name));
}

ym::Variant TBaseListFrame::ReadNodeIDAt(ado::Bookmark row) const
{
    const TADODataSet *dataSet = dsData->DataSet();
    if (!dataSet || m_keyFieldList.isEmpty())
        return {};
    // Reads one key field of the given row. In record set mode an unknown name raises
    // EDatabaseError instead of giving a Null that would pass for "no record".
    const auto read = [&](const QString &name) -> ym::Variant {
        if (m_keyFromRecordset) {
            const ado::RecordSet &records = *dataSet->Recordset();
            const int index = records.fieldIndex(name.toStdString());
            if (index < 0)
                throw ui::EDatabaseError("字段『" + name.toStdString() + "』不存在");
            return records.valueAt(row, index);
        }
        return dataSet->FieldByName(name)->ValueAt(row);
    };
    // A single key field gives its plain value, several give an array in key order: fields "a;b"
    // holding 7 and "x" give [7, "x"]. Keys compared with each other must come from the same field
    // list.
    if (m_keyFieldList.size() == 1)
        return read(m_keyFieldList.front());
    ym::VariantArray values;
    values.reserve(static_cast<std::size_t>(m_keyFieldList.size()));
    for (const QString &name : m_keyFieldList)
        values.push_back(read(name));
    return ym::Variant(std::move(values));
}

ym::Variant TBaseListFrame::ReadNodeID(const ado::RecordSet &records) const
{
    // This variant reads at the record set's own cursor, so a cursor before the first or after the
    // last record has no key.
    if (m_keyFieldList.isEmpty() || records.bof() || records.eof())
        return {};
    if (m_keyFieldList.size() == 1)
        return records.value(m_keyFieldList.front().toStdString());
    ym::VariantArray values;
    for (const QString &name : m_keyFieldList)
        values.push_back(records.value(name.toStdString()));
    return ym::Variant(std::move(values));
}

ym::Variant TBaseListFrame::GetCurrentNodeID() const
{
    const TADODataSet *dataSet = openDataSet();
    // m_lookField is tested as well as the data, because setLookField keeps the old names in
    // m_keyFieldList when the text becomes empty.
    if (!dataSet || dataSet->IsEmpty() || m_lookField.isEmpty())
        return {};
    // The active row is the current record, or the painted one inside a paint. Read
    // by its bookmark, a key from the record set is the key of exactly that row
    // whatever the filter and sort, and the cursor does not move.
    const auto row = dataSet->ActiveRow();
    return row ? ReadNodeIDAt(*row) : ym::Variant();
}

void TBaseListFrame::workOutKeyFromRecordset(TADODataSet &dataSet)
{
    // Reset first, so that a data set without a record set, or with plain key fields, does not
    // inherit the last load's answer.
    m_keyFromRecordset = false;
    const ado::RecordSetPtr &records = dataSet.Recordset();
    if (!records)
        return;
    // True for a BCD field with more decimals than kBcdMaxScale, where the record set is to supply
    // the key. FieldNo counts from 1 and the record set from 0, so field 3 is looked up at index
    // 2.
    const auto wideDecimal = [&](const ui::TFieldDef &def) {
        return def.DataType == ui::TFieldType::ftBCD &&
               records->field(def.FieldNo - 1).scale > ui::kBcdMaxScale;
    };
    // Without key fields RefreshData adopts the first field right after this, so that field is
    // judged in advance.
    if (m_lookField.isEmpty()) {
        if (dataSet.FieldCount() > 0) {
            if (const ui::TFieldDef *def = dataSet.FindFieldDef(dataSet.Fields(0)->FieldName()))
                m_keyFromRecordset = wideDecimal(*def);
        }
        return;
    }
    for (const QString &name : m_keyFieldList) {
        const ui::TFieldDef *def = dataSet.FindFieldDef(name);
        // One such field, wide or hidden, is enough to have the whole key read from the record
        // set, so its parts come from one source.
        if (def && (wideDecimal(*def) || (def->Attributes & ui::faHiddenCol))) {
            m_keyFromRecordset = true;
            return;
        }
    }
}

// --- reload

void TBaseListFrame::RefreshData(const ym::Variant &nodeIDArg)
{
    if (!OnRefresh)
        return;
    TADODataSet *dataSet = dsData->DataSet();
    const bool wasOpen = dataSet && dataSet->Active();
    // Taken before OnRefresh and held to the end of the method, so it spans the load, the sort and
    // the repositioning.
    const ui::ControlsDisabledScope disabled(wasOpen ? dataSet : nullptr);
    WaitCursor waitCursor;

    ym::Variant nodeID = nodeIDArg;
    // Stays -1 when no key was passed: the row number is a substitute only for a key the caller
    // named.
    int fallback = -1;
    // The current key has to be read before OnRefresh, which may replace the rows it is read from.
    if (nodeID.isNull())
        nodeID = GetCurrentNodeID();
    else if (wasOpen)
        fallback = dataSet->RecNo();

    // Noted before the load and set again after it, so a reload does not lose the order the user
    // chose.
    const QString sort = m_sortEnabled && dataSet ? dataSet->Sort() : QString();
    OnRefresh(dataSet);
    if (!sort.isEmpty() && dataSet) {
        try {
            dataSet->setSort(sort);
        } catch (const ado::SortError &) {
            // The new rows lack the sorted field: they stay in the server's order.
        }
    }
    // OnRefresh gets the local pointer by reference and may put another data set in it; only then
    // is the source switched.
    if (dsData->DataSet() != dataSet)
        dsData->setDataSet(dataSet);
    // Must follow the load, since the new rows may have other field types, and come before keys
    // are read from them.
    if (dataSet && dataSet->Active())
        workOutKeyFromRecordset(*dataSet);

    ValidateSelection();

    if (!dataSet || !dataSet->Active())
        return;
    // With no key fields set, the first field becomes the key for later calls. This reload does
    // not reposition, even if a key was passed.
    if (m_lookField.isEmpty()) {
        if (dataSet->FieldCount() > 0)
            setLookField(dataSet->Fields(0)->FieldName());
        return;
    }
    if (nodeID.isNull() || dataSet->IsEmpty())
        return;
    // A key that is gone, as after a delete, falls back to the old row number, capped at the new
    // count: deleting record 5 of 5 leaves 4 records, and min(5, 4) puts the cursor on record 4.
    if (!dataSet->Locate(m_lookField, nodeID, ui::loCaseInsensitive) && fallback > 0) {
        fallback = std::min(fallback, dataSet->RecordCount());
        if (fallback > 0)
            dataSet->setRecNo(fallback);
    }
}

// --- record commands

ym::Variant TBaseListFrame::keyForOpenEdit() const
{
    // Open and edit prefer the first ticked record but fall back to the current one when nothing
    // is ticked.
    if (m_selectedIDs && !m_selectedIDs->IsEmpty())
        return m_selectedIDs->Get(0);
    return GetCurrentNodeID();
}

ym::Variant TBaseListFrame::keyForRecordCommand() const
{
    // Stricter than keyForOpenEdit: while multi-select is on, only a ticked record counts. With
    // nothing ticked the key is Null and runNodeCommand does nothing, so the cursor's record is
    // not deleted or verified unticked.
    if (m_selectedIDs)
        return m_selectedIDs->IsEmpty() ? ym::Variant() : m_selectedIDs->Get(0);
    return GetCurrentNodeID();
}

void TBaseListFrame::runNodeCommand(const TEditNodeEvent &event, const ym::Variant &key)
{
    if (!event || key.isNull())
        return;
    // The reload gets the key just acted on. After an edit the cursor returns to that record;
    // after a delete the key is not found and RefreshData uses the row number.
    if (event(key))
        RefreshData(key);
}

void TBaseListFrame::acAddExecute()
{
    if (!OnAddNode)
        return;
    // If the handler returns true but leaves the key Null, RefreshData goes back to the record
    // that was current before.
    ym::Variant nodeID;
    if (OnAddNode(nodeID))
        RefreshData(nodeID);
}

void TBaseListFrame::acOpenExecute()
{
    // Opening does not count as a change, so unlike the other record commands it is not followed
    // by a reload.
    const ym::Variant key = keyForOpenEdit();
    if (m_onOpenNode && !key.isNull())
        m_onOpenNode(key);
}

void TBaseListFrame::acEditExecute()
{
    runNodeCommand(OnEditNode, keyForOpenEdit());
}

void TBaseListFrame::acDelExecute()
{
    runNodeCommand(OnDelNode, keyForRecordCommand());
}

void TBaseListFrame::acVerifyExecute()
{
    runNodeCommand(OnVerifyNode, keyForRecordCommand());
}

void TBaseListFrame::acUndoExecute()
{
    runNodeCommand(OnUndoNode, keyForRecordCommand());
}

void TBaseListFrame::acUnVerifyExecute()
{
    runNodeCommand(OnUnVerifyNode, keyForRecordCommand());
}

void TBaseListFrame::acRefreshExecute()
{
    RefreshData();
}

void TBaseListFrame::acCloseExecute()
{
    // window() returns the frame itself when it has no parent window; the frame is then left open.
    QWidget *form = window();
    if (form && form != this)
        form->close();
}

void TBaseListFrame::setOnOpenNode(TEditNodeEvent handler)
{
    m_onOpenNode = std::move(handler);
    // An empty handler does not hide the command again; acOpenExecute tests the handler and does
    // nothing without one.
    if (m_onOpenNode) {
        acOpen->setVisible(true);
        Nac_Sep1->setVisible(true);
        NacOpen->setDefault(true);
    }
}

// --- enablement

void TBaseListFrame::acSelectUpdate(TAction &sender)
{
    // Needs a record, a handler and, while multi-select is on, at least one ticked key.
    sender.setEnabled(dataSetReady() && sender.OnExecute &&
                      (!m_selectedIDs || !m_selectedIDs->IsEmpty()));
}

void TBaseListFrame::acFindUpdate(TAction &sender)
{
    sender.setEnabled(dataSetReady() && sender.OnExecute);
}

// --- mouse and keys

void TBaseListFrame::GridListDblClick()
{
    // The event brings no position, so the cell is worked out from the last mouse position.
    const ui::TGridCoord cell = DBGridEh1->cellAt(DBGridEh1->LastMousePos());
    // With titles shown, row 0 is the title row and data starts at 1, so a double-click on a title
    // runs nothing. Without titles row 0 is already a record.
    const int firstDataRow = (DBGridEh1->Options() & ui::dgTitles) ? 1 : 0;
    if (cell.X < 0 || cell.Y < firstDataRow)
        return;
    // Runs an item only if it is the menu's default: by its action, else by its click handler,
    // else by the given action. Replacing an item's action thus changes the double-click too.
    const auto runDefault = [this](TMenuItem *item, TAction *fallback) {
        if (!item->Default())
            return;
        if (item->Action())
            item->Action()->Execute();
        else if (item->OnClick)
            item->OnClick(*item);
        else
            fallback->Execute();
    };
    runDefault(NacEdit, acEdit);
    runDefault(NacOpen, acOpen);
}

void TBaseListFrame::DBGridEh1KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Only Ctrl+C is handled; other keys leave with key unchanged.
    if (key != Qt::Key_C || !(shift & Qt::ControlModifier))
        return;
    const ui::TField *field = DBGridEh1->SelectedField();
    if (!field)
        return;
    TColumnEh *column = DBGridEh1->ColumnByFieldName(field->FieldName());
    if (!column || !dataSetReady())
        return;
    // The text is taken from the column's cell parameters, not from the field's raw value.
    ui::TCellParams params;
    column->GetColCellParams(params);
    QGuiApplication::clipboard()->setText(params.Text);
}

void TBaseListFrame::SetZOrder(bool toFront)
{
    if (toFront)
        raise();
    else
        lower();
    // A QFrame has no focus policy by default, so usually the grid takes the focus in the frame's
    // place.
    if (toFront && isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus();
    else if (toFront && DBGridEh1->isVisible() && DBGridEh1->isEnabled())
        DBGridEh1->setFocus();
    if (!toFront)
        return;
    ui::FormActionLists *lists = ui::FormActionLists::of(this);
    if (!lists)
        return;
    // Starts at 1 because entry 0 is already in front. Moving entry i forward shifts only the
    // entries before it, so the ones still to be visited keep their index.
    for (int i = 1; i < lists->count(); ++i) {
        ui::TActionList *list = lists->at(i);
        if (list && list->parent() == this)
            lists->move(i, 0);
    }
}

} // namespace ym::listframe
