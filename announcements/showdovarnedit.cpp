/*
 * Builds and runs the modal dialog in which one bond default announcement is viewed, added or
 * edited. The constructor creates and places the boxes, FormCreate fills the lists and default
 * dates, and runDialog then sets the row key, the mode and the loaded record before it runs the
 * dialog. Choosing a market code goes through cbbscdmChange, which fills the fields that follow
 * from the bond. OK passes the entries through Doubts to SaveRecord, which sends them together
 * with the key and version the row was loaded with. The key and the mode must be set before
 * LoadRecord, which reads the row by the one and branches on the other.
 */
#include "announcements/showdovarnedit.h"

#include "announcements/dovarnmethods.h"
#include "announcements/dovarnrecord.h"
#include "announcements/inputkeyfilter.h"
#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/msgbox.h"
#include "module/common.h"
#include "platform/ui/currencyedit.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>

#include <stdexcept>

namespace ym::dovarn {

namespace {

constexpr int kRowHeight = 22;
constexpr int kLabelGap = 3;
// A label ends kLabelGap before its box. For a box at left 132 it starts at 132 - 3 - 124 = 5 and
// ends at 129, so a box placed further left than 127 would push its label off the panel.
constexpr int kLabelWidth = 124;
constexpr int kHeadHeight = 27;
// Height of the whole dialog with head and foot strips. The body panel gets 506 - 27 = 479 less
// the height of PanelFoot.
constexpr int kDesignHeight = 506;
// Room for the widest row (是否暂停估值 ends at 668) and a vertical scroll bar
// beside it within the design width of 701.
constexpr int kBodyWidth = 676;

// The parse result is dereferenced without a test, so AmountMaxText has to stay a text that
// Decimal::parse accepts.
ym::Decimal amountUpperBound()
{
    return *ym::Decimal::parse(AmountMaxText);
}

// Reads from the record set's current row, so callers move to the first row beforehand. A column
// the answer lacks reads as an empty string, which callers cannot tell from an empty value.
QString fieldText(ym::ado::RecordSet &record, const char *name)
{
    const int index = record.fieldIndex(name);
    return index < 0 ? QString() : QString::fromStdString(record.value(index).toString());
}

} // namespace

TShowdovarn_edit::TShowdovarn_edit(QWidget *parent)
    : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("Showdovarn_edit"));
    setWindowTitle(QStringLiteral("债券违约公告"));
    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(13);
    setFont(font);
    PanelHead->resize(PanelHead->width(), kHeadHeight);
    // The body scrolls between the head and the foot strip when the screen is too
    // small for the whole dialog (a large scale factor); at its design size it shows
    // everything and no scroll bar.
    sbBody = new QScrollArea(this);
    sbBody->setObjectName(QStringLiteral("sbBody"));
    sbBody->setFrameShape(QFrame::NoFrame);
    sbBody->setFocusPolicy(Qt::NoFocus);
    // The panel keeps its own size instead of following the viewport. That is what makes the
    // scroll bars appear when the dialog is smaller than designed.
    sbBody->setWidgetResizable(false);
    // Needs no parent here, because QScrollArea::setWidget below takes ownership of it.
    pnlBody = new QWidget;
    pnlBody->setObjectName(QStringLiteral("pnlBody"));
    pnlBody->resize(kBodyWidth, kDesignHeight - kHeadHeight - PanelFoot->height());
    sbBody->setWidget(pnlBody);
    // A resize event leads to layoutBody, which uses sbBody without a test, so the scroll area has
    // to exist before the size is set.
    SetClientSize(701, kDesignHeight);
    buildBody();
    // Qt holds back the resize event of a widget that is not shown yet, so the first layout is
    // done by hand.
    layoutBody();
    // Whatever gets the focus in the body is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Climbs from the focused widget to the direct child of pnlBody that contains it, so focus
        // in an inner editor scrolls its whole box into view. Focus outside the body runs the loop
        // out at a null parent and scrolls nothing.
        for (QWidget *w = now; w && w != pnlBody; w = w->parentWidget()) {
            if (w->parentWidget() == pnlBody) {
                sbBody->ensureWidgetVisible(w, 4, 4);
                return;
            }
        }
    });
}

void TShowdovarn_edit::resizeEvent(QResizeEvent *event)
{
    TBaseDialogForm::resizeEvent(event);
    layoutBody();
}

void TShowdovarn_edit::layoutBody()
{
    const int foot = PanelFoot->height();
    sbBody->setGeometry(0, kHeadHeight, width(), height() - kHeadHeight - foot);
    // Still null while the constructor has not reached the end of buildBody.
    if (lblBodyBottomLine) {
        lblBodyBottomLine->setGeometry(0, height() - foot - 1, width(), 1);
        // The line covers the last pixel row of the scroll area, at height - foot - 1, and would
        // be hidden behind it if it were not raised.
        lblBodyBottomLine->raise();
    }
}

void TShowdovarn_edit::buildBody()
{
    // A control at its left, top (in the dialog, as designed) and width with its
    // label standing left of it.
    const auto place = [this](QWidget *control, const char *name, const QString &caption, int left,
                              int top, int width) {
        control->setObjectName(QString::fromLatin1(name));
        // Tops are given in dialog coordinates and turned into pnlBody's by taking off the head
        // strip. A top of 38 becomes 38 - 27 = 11.
        control->setGeometry(left, top - kHeadHeight, width, kRowHeight);
        if (!caption.isEmpty()) {
            auto *label = new QLabel(caption, pnlBody);
            label->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(name));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setGeometry(left - kLabelGap - kLabelWidth, top - kHeadHeight, kLabelWidth,
                               kRowHeight);
            // Doubts finds the caption of a box through this buddy link. A box without it would
            // appear in the question with no name.
            label->setBuddy(control);
        }
    };
    const auto valueBox = [this](int visibleRows) {
        auto *box = new TymComboBoxValue(pnlBody);
        box->setEditable(false);
        box->setMaxVisibleItems(visibleRows);
        return box;
    };
    const auto textBox = [this](int maxLength) {
        auto *edit = new ym::dlg::TEdit(pnlBody);
        edit->setMaxLength(maxLength);
        return edit;
    };
    const auto dateBox = [this] {
        auto *picker = new TymfDateTimePicker(pnlBody);
        picker->SetFormat(QString());
        return picker;
    };
    const auto amountBox = [this] {
        auto *edit = new ym::ui::TCurrencyEdit(pnlBody);
        edit->SetDecimalPlaces(AmountDecimals);
        edit->SetDisplayFormat(QString::fromLatin1(AmountDisplayFormat));
        edit->SetFormatOnEditing(true);
        edit->SetMaxLength(AmountMaxLength);
        edit->SetMinValue(ym::Decimal{});
        edit->SetMaxValue(amountUpperBound());
        return edit;
    };
    const auto unitBox = [this] {
        auto *edit = new ym::dlg::TEdit(pnlBody);
        // The unit is for display only. cbbscdmChange writes it, and without a focus policy the
        // box is passed over by mouse and Tab.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setTextMargins(0, 0, 0, 0);
        return edit;
    };

    // Created row by row, left before right, which is also the tab order the base
    // derives from the positions (corrected for 违约日期 at creation).
    cbbscdm = valueBox(16);
    place(cbbscdm, "cbbscdm", QStringLiteral("＊市场代码"), 132, 38, 200);
    cbbZqmc = textBox(100);
    place(cbbZqmc, "cbbZqmc", QStringLiteral("证券名称"), 465, 38, 200);
    cbbSc = valueBox(16);
    place(cbbSc, "cbbSc", QStringLiteral("市场类别"), 132, 70, 200);
    cbbZqdm = textBox(20);
    cbbZqdm->setFont(font());
    place(cbbZqdm, "cbbZqdm", QStringLiteral("证券代码"), 465, 70, 200);
    dtprq = dateBox();
    place(dtprq, "dtprq", QStringLiteral("日期"), 132, 102, 200);
    dtpfbrq = dateBox();
    place(dtpfbrq, "dtpfbrq", QStringLiteral("信息发布日期"), 465, 102, 200);
    cbbwyjd = valueBox(20);
    // The box shows the text but its value is the code, and it is the code that the save document
    // carries.
    for (const ProgressCode &entry : ProgressCodes())
        cbbwyjd->AddItemValue(QString::fromUtf8(entry.text), QString::fromLatin1(entry.code));
    cbbwyjd->SetItemIndex(0);
    place(cbbwyjd, "cbbwyjd", QStringLiteral("违约进度"), 465, 133, 200);
    dtpwyrq = dateBox();
    place(dtpwyrq, "dtpwyrq", QStringLiteral("违约日期"), 131, 134, 200);
    dtpcxwy = dateBox();
    // The checkbox makes this date optional. While it is unticked the save sends an empty value,
    // whatever date the picker still holds.
    dtpcxwy->SetShowCheckbox(true);
    place(dtpcxwy, "dtpcxwy", QStringLiteral("撤销违约日期"), 131, 165, 200);

    // The amounts, each with its unit box on the right.
    struct AmountPlace
    {
        // Address of the dialog's member, so that the loop below can both create the box and store
        // it in its own field.
        ym::ui::TCurrencyEdit **box;
        const char *name;
        const char *unitName;
        const char *caption;
        int left, top, unitLeft, unitTop;
    };
    // The rows stand in the order of AmountBoxes(), and unit box i belongs to amount i.
    const AmountPlace amounts[] = {
        {&edtyfbx, "edtyfbx", "cbbjsbz1", "应付本息额", 465, 165, 637, 164},
        {&edtqzyflx, "edtqzyflx", "cbbjsbz2", "其中：应付利息额", 131, 197, 303, 197},
        {&edtqzyfbj, "edtqzyfbj", "cbbjsbz3", "其中：应付本金额", 465, 197, 637, 196},
        {&edtsjje, "edtsjje", "cbbjsbz4", "涉及金额", 131, 229, 303, 229},
        {&edtqzlxje, "edtqzlxje", "cbbjsbz5", "其中：利息金额", 465, 229, 637, 228},
        {&edtqzbjje, "edtqzbjje", "cbbjsbz6", "其中：本金金额", 131, 261, 303, 261},
        {&edtewbcje, "edtewbcje", "cbbjsbz7", "额外补偿金额", 465, 261, 637, 260},
    };
    for (std::size_t i = 0; i < std::size(amounts); ++i) {
        const AmountPlace &a = amounts[i];
        *a.box = amountBox();
        // An amount is 172 wide and its unit 28, together the 200 of an ordinary box. The unit
        // starts where the amount ends: 465 + 172 = 637 on the right, 131 + 172 = 303 on the left.
        place(*a.box, a.name, QString::fromUtf8(a.caption), a.left, a.top, 172);
        cbbjsbz[i] = unitBox();
        // The empty caption makes place skip the label.
        place(cbbjsbz[i], a.unitName, QString(), a.unitLeft, a.unitTop, 28);
    }

    cbbjgbh = textBox(200);
    place(cbbjgbh, "cbbjgbh", QStringLiteral("违约担保机构编号"), 131, 292, 200);
    cbbsfztgz = valueBox(20);
    cbbsfztgz->AddItemValue(SfztgzText(Sfztgz::No), QString::number(Sfztgz::No));
    cbbsfztgz->AddItemValue(SfztgzText(Sfztgz::Yes), QString::number(Sfztgz::Yes));
    cbbsfztgz->SetItemIndex(0);
    place(cbbsfztgz, "cbbsfztgz", QStringLiteral("是否暂停估值"), 468, 292, 200);
    cbbsfwy = valueBox(20);
    // The order of the entries decides the default, since index 0 is selected below. Here Yes
    // comes first, while the box before has No first, so a new announcement starts as defaulted
    // and with its valuation not suspended.
    cbbsfwy->AddItemValue(SfwyText(Sfwy::Yes), QString::number(Sfwy::Yes));
    cbbsfwy->AddItemValue(SfwyText(Sfwy::No), QString::number(Sfwy::No));
    cbbsfwy->SetItemIndex(0);
    place(cbbsfwy, "cbbsfwy", QStringLiteral("是否违约"), 132, 323, 200);
    cbbwyyy = textBox(200);
    place(cbbwyyy, "cbbwyyy", QStringLiteral("发债人违约原因"), 132, 354, 529);
    cbbblyyy = textBox(200);
    place(cbbblyyy, "cbbblyyy", QStringLiteral("担保机构不履约原因"), 132, 386, 529);
    cbbbz = textBox(200);
    place(cbbbz, "cbbbz", QStringLiteral("备注"), 132, 418, 529);

    // The line across the bottom of the body, above the foot strip.
    lblBodyBottomLine = ym::dlg::NewLineLabel(this, QStringLiteral("lblBodyBottomLine"));
    lblBodyBottomLine->setGeometry(0, height() - PanelFoot->height() - 1, width(), 1);

    // cbbZqmc and cbbZqdm are not in this list. runDialog makes them read-only for adding and
    // editing, so nothing can be typed there.
    for (ym::dlg::TEdit *edit : {cbbjgbh, cbbwyyy, cbbblyyy, cbbbz})
        InstallInputKeyFilter(edit, FreeTextExceptions, TInputKeyFilter::ContextMenu::Suppress);

    cbbscdm->OnChange = [this](QObject *) { cbbscdmChange(); };
    // BuildSaveDocument can throw, and Qt does not allow an exception to leave a slot, so the
    // click runs inside guarded.
    connect(BBtnOK, &QPushButton::clicked, this,
            [this] { ym::ui::guarded(this, [this] { BBtnOKClick(); }); });
    // Ctrl+Enter confirms from any box, as 确定 does.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        // Return and the keypad's Enter are different keys to Qt, so each needs a shortcut of its
        // own.
        auto *confirm = new QShortcut(QKeySequence(key), this);
        connect(confirm, &QShortcut::activated, this, [this] {
            // SetMode hides the button when viewing, which also switches the shortcut off. Going
            // through click() keeps a single path into the checks and the guard.
            if (BBtnOK->isVisible() && BBtnOK->isEnabled())
                BBtnOK->click();
        });
    }
}

// BuildSaveDocument copies these by index into the amounts of SaveValues. Changing the order here
// would put amounts into the wrong fields without any error.
std::array<ym::ui::TCurrencyEdit *, 7> TShowdovarn_edit::AmountBoxes() const
{
    return {edtyfbx, edtqzyflx, edtqzyfbj, edtsjje, edtqzlxje, edtqzbjje, edtewbcje};
}

void TShowdovarn_edit::FormCreate()
{
    TBaseDialogForm::FormCreate();
    for (ym::dlg::TEdit *unit : cbbjsbz)
        unit->SetColor(ym::dlg::ReadOnlyColor);
    for (ym::ui::TCurrencyEdit *amount : AmountBoxes())
        amount->SetMaxValue(amountUpperBound());

    // Bonds by internal number; the second lists hold the same entries for the
    // change handler's look-up. Typing in the open list also finds a bond by its
    // security code (and by part of its name, which the caption holds).
    QStringList numbers;
    QStringList captions;
    QStringList codes;
    // The three lists run in parallel: entry i of each belongs to the same bond. Sorting or
    // filtering one of them alone would tie captions to the wrong numbers.
    FillStockList(QStringLiteral("2"), QString(), &numbers, &captions, &codes);
    cbbscdm->SetItems(captions, numbers);
    cbbscdm->SetSearchTexts(codes);
    // cbbscdmChange takes the position of a value in this list as the item index, so it must match
    // the items in order and length.
    cbbscdm->SecondValues() = numbers;
    cbbscdm->SecondItems() = captions;
    FillDictItems(QStringLiteral("交易市场"), cbbSc);
    // A loaded record gives the box its market code: the option finds the bond whose
    // caption starts with it.
    cbbscdm->SetMatchCaptionPrefix(true);

    // The pickers start at the account date rather than the computer's date. Adding keeps these
    // defaults, while a loaded record replaces them with its own dates.
    const ym::DateTime accountDate = GetAccountDate();
    for (TymfDateTimePicker *picker : {dtprq, dtpfbrq, dtpwyrq, dtpcxwy})
        picker->SetDateTime(accountDate);
    dtpcxwy->SetChecked(false);

    // The body's boxes by position, row by row; 违约进度 stands one pixel above
    // 违约日期 but follows it.
    QList<QWidget *> body = ControlsByPosition(pnlBody);
    // Taken out first, so that the index of cbbwyjd is found in the shortened list. Inserting at
    // that index puts dtpwyrq directly before it: progress, date becomes date, progress.
    body.removeOne(dtpwyrq);
    body.insert(body.indexOf(cbbwyjd), dtpwyrq);
    ChainTabOrder(body);
}

// Splits the list's node id into the four parts of the row key. LoadRecord reads the row by them,
// and BuildSaveDocument sends them beside the new values, so an edit that changes the bond, market
// or default date still names the row it started from.
void TShowdovarn_edit::SetOriginalKey(const ym::Variant &nodeId)
{
    const RowKey key = RowKey::FromNodeId(nodeId);
    FOrigIsin = key.isin;
    FOrigSclb = key.sclb;
    FOrigWyrq = key.wyrq;
    FOrigClbz = key.clbz;
}

void TShowdovarn_edit::SetMode(Mode mode)
{
    FMode = mode;
    QString title;
    switch (mode) {
    case ModeView:
        title = QStringLiteral("债券违约公告－查看");
        LabelDesc->setText(QStringLiteral("查看债券违约公告记录"));
        // Stays in force only for a record without a withdrawal date. LoadRecord replaces the
        // format when there is one, so this has to be set before the record is loaded.
        dtpcxwy->SetFormat(QStringLiteral("'"));
        BBtnOK->hide();
        BBtnCancel->setText(QStringLiteral("关闭"));
        SetFormReadOnly();
        break;
    case ModeAdd:
        title = QStringLiteral("债券违约公告－新增");
        LabelDesc->setText(QStringLiteral("维护债券违约公告交易记录"));
        break;
    case ModeEdit:
        title = QStringLiteral("债券违约公告记录－编辑");
        LabelDesc->setText(QStringLiteral("维护债券违约公告记录"));
        break;
    }
    LabelTitle->setText(title);
    LabelTitle->adjustSize();
    LabelDesc->adjustSize();
    setWindowTitle(title);
}

bool TShowdovarn_edit::LoadRecord()
{
    if (FMode == ModeAdd)
        return true;
    const Answer answer = ReadAnnouncement(FOrigIsin, FOrigSclb, FOrigWyrq, FOrigClbz);
    if (!answer.hasRows())
        return true;
    ym::ado::RecordSet &record = *answer.records;
    // The whole key names one record. Should the answer ever hold more, no row of it
    // may stand for the record: shown or saved, it could be another one's values.
    if (record.recordCount() > 1) {
        ymMsgBox(QStringLiteral("服务器对该记录的键（市场代码 %1，市场类别 %2，违约日期 %3，"
                                "处理标志 %4）返回了 %5 条记录，无法确定要%6的记录。")
                     .arg(FOrigIsin, FOrigSclb, ymDateToStr(FOrigWyrq), FOrigClbz)
                     .arg(record.recordCount())
                     .arg(FMode == ModeView ? QStringLiteral("查看") : QStringLiteral("编辑")),
                 Caption::Item, MsgBoxFlags::Warning);
        return false;
    }
    record.moveFirst();
    // Kept as read and sent back with the save as origVersion, which tells the server what version
    // of the row the edit is based on.
    FOrigVersion = fieldText(record, "L_BBH");

    const int cxwy = record.fieldIndex("D_CXWY");
    // A missing column is treated like a null value: both mean the default was not withdrawn, and
    // the box stays unticked.
    const ym::Variant withdrawn = cxwy < 0 ? ym::Variant() : record.value(cxwy);
    if (withdrawn.isNull()) {
        dtpcxwy->SetChecked(false);
    } else {
        dtpcxwy->SetChecked(true);
        dtpcxwy->SetFormat(QString());
        dtpcxwy->SetDateTime(withdrawn.asDate());
    }

    // The market-code box first: selecting the record's bond fetches the bond
    // information; the name, category and code the record carries come after it.
    LoadControlsFromRecord(
        record, {cbbscdm,   cbbZqmc, cbbSc,     cbbZqdm,   dtprq,    dtpfbrq,   dtpwyrq,
                 cbbwyjd,   edtyfbx, edtqzyflx, edtqzyfbj, edtsjje,  edtqzlxje, edtqzbjje,
                 edtewbcje, cbbjgbh, cbbsfwy,   cbbwyyy,   cbbblyyy, cbbbz,     cbbsfztgz},
        {"VC_ISIN",      "vc_zqjc", "l_SCLB",    "vc_zqdm",   "D_YWRQ",    "D_FBRQ",
         "D_WYRQ",       "VC_WYJD", "EN_YFBXJE", "EN_YFLXJE", "EN_YFBJJE", "EN_SJJE",
         "EN_LXJE",      "EN_BJJE", "EN_EWBCJE", "VC_DBJGBH", "L_sfwy",    "VC_FZRWYYY",
         "VC_DBJGBLYYY", "VC_BZ",   "L_SFZTGZ"});
    return true;
}

void TShowdovarn_edit::FormShow()
{
    TBaseDialogForm::FormShow();
    // Taken at show time, after LoadRecord, so values filled in by the program do not count as
    // changes by the user. EntriesState gives 20 entries, so an empty list can only mean that no
    // snapshot exists yet, and a second show keeps the first one.
    if (FEntriesShown.isEmpty())
        FEntriesShown = EntriesState();
}

// The result is compared as a whole and by position, so an entry must keep its place. Name,
// security code and units are left out, because they follow from the bond and are not typed.
QStringList TShowdovarn_edit::EntriesState() const
{
    QStringList entries{cbbscdm->GetValue(), cbbSc->GetValue(), cbbwyjd->GetValue(),
                        cbbsfwy->GetValue(), cbbsfztgz->GetValue()};
    for (const TymfDateTimePicker *picker : {dtprq, dtpfbrq, dtpwyrq})
        entries << ymDateToStr(picker->DateTime());
    // An unticked date counts as empty, the same rule the save follows. Ticking the box and
    // unticking it again is therefore no change, even if the date in it moved.
    entries << (dtpcxwy->Checked() ? ymDateToStr(dtpcxwy->DateTime()) : QString());
    for (const ym::ui::TCurrencyEdit *amount : AmountBoxes())
        entries << QString::fromStdString(amount->Value().toString());
    for (const ym::dlg::TEdit *text : {cbbjgbh, cbbwyyy, cbbblyyy, cbbbz})
        entries << text->text();
    return entries;
}

void TShowdovarn_edit::done(int result)
{
    // The message box stands last in the condition, so the question comes only for a cancelled
    // dialog that can be edited, has been shown and was changed. Returning without calling the
    // base leaves the dialog open.
    if (result == ym::dlg::ModalCancel && FMode != ModeView && !FEntriesShown.isEmpty() &&
        EntriesState() != FEntriesShown &&
        ymMsgBox(QStringLiteral("放弃所做的修改吗？"), windowTitle(),
                 MsgBoxFlags::IconQuestion | MsgBoxFlags::YesNo | MsgBoxFlags::DefaultButton2) !=
            MsgBoxAnswer::Yes)
        return;
    TBaseDialogForm::done(result);
}

// Goes from value to index to the dependent boxes. With numbers 101, 205 and 309 in the list, the
// value 205 gives index 1. A value not in the list gives -1, which clears name, code and category.
void TShowdovarn_edit::cbbscdmChange()
{
    // The selection follows the value, found in the second value list.
    cbbscdm->SetItemIndex(static_cast<int>(cbbscdm->SecondValues().indexOf(cbbscdm->GetValue())));
    if (cbbscdm->ItemIndex() < 0) {
        cbbZqmc->clear();
        cbbZqdm->clear();
        cbbSc->SetItemIndex(-1);
        return;
    }
    const Answer answer = BondInfo(cbbscdm->GetValue());
    if (!answer.hasRows())
        return;
    ym::ado::RecordSet &bond = *answer.records;
    bond.moveFirst();
    const auto field = [&bond](const char *name) { return fieldText(bond, name); };
    cbbZqmc->setText(field("vc_zqjc"));
    const QString unit = field("vc_jsbz");
    // The unit belongs to the bond, so the same text goes beside all seven amounts.
    for (ym::dlg::TEdit *box : cbbjsbz)
        box->setText(unit);
    cbbSc->SetValue(field("l_sclb"));
    cbbZqdm->setText(field("vc_zqdm"));
}

std::vector<TShowdovarn_edit::Doubt> TShowdovarn_edit::Doubts() const
{
    std::vector<Doubt> doubts;
    const QDate earliest(1990, 1, 1);
    // Both limits are compared strictly. A date exactly one year after the account date passes,
    // and the day after it is doubted.
    const QDate latest = ymToQDateTime(GetAccountDate()).date().addYears(1);
    // Finds the label whose buddy is the box. text() returns a copy, so removing the star for the
    // message leaves the label on the form as it is.
    const auto caption = [this](const QWidget *box) {
        for (const QLabel *label : findChildren<QLabel *>())
            if (label->buddy() == box)
                return label->text().remove(QChar(0xFF0A)); // the ＊ of a required box
        return QString();
    };
    const auto day = [](const TymfDateTimePicker *box) { return box->ToQDateTime().date(); };
    const auto dayText = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };

    std::vector<TymfDateTimePicker *> dates{dtprq, dtpfbrq, dtpwyrq};
    // An unticked withdrawal date is not saved, so it is not checked either.
    if (dtpcxwy->Checked())
        dates.push_back(dtpcxwy);
    for (TymfDateTimePicker *box : dates) {
        if (day(box) < earliest)
            doubts.push_back(
                {box, QStringLiteral("%1 %2 早于 1990 年").arg(caption(box), dayText(day(box)))});
        else if (day(box) > latest)
            doubts.push_back({box, QStringLiteral("%1 %2 晚于一年之后（%3）")
                                       .arg(caption(box), dayText(day(box)), dayText(latest))});
    }
    // A withdrawal on the day of the default itself passes. Times of day play no part, since day()
    // keeps only the date.
    if (dtpcxwy->Checked() && day(dtpcxwy) < day(dtpwyrq))
        doubts.push_back({dtpcxwy, QStringLiteral("%1 %2 早于%3 %4")
                                       .arg(caption(dtpcxwy), dayText(day(dtpcxwy)),
                                            caption(dtpwyrq), dayText(day(dtpwyrq)))});

    // Each part against its total.
    const std::pair<ym::ui::TCurrencyEdit *, ym::ui::TCurrencyEdit *> parts[] = {
        {edtqzyflx, edtyfbx}, {edtqzyfbj, edtyfbx}, {edtqzlxje, edtsjje}, {edtqzbjje, edtsjje}};
    // Each part is checked alone and not the sum of both. With a total of 100, a part of 101 is
    // doubted, a part of 100 is not, and neither are parts of 60 and 70 together.
    for (const auto &[part, total] : parts) {
        if (part->Value() > total->Value())
            doubts.push_back(
                {part, QStringLiteral("%1 %2 大于%3 %4")
                           .arg(caption(part), part->text(), caption(total), total->text())});
    }
    return doubts;
}

void TShowdovarn_edit::BBtnOKClick()
{
    // Index -1 means that no listed bond is chosen, so there is no internal number to save. This
    // is the one entry the dialog insists on.
    if (cbbscdm->ItemIndex() < 0) {
        ymMsgBox(QStringLiteral("请选择市场代码"), QStringLiteral("提示"), MsgBoxFlags::Warning);
        cbbscdm->setFocus();
        return;
    }
    // Doubts do not forbid the save. Yes goes on, and any other answer returns to the form.
    if (const std::vector<Doubt> doubts = Doubts(); !doubts.empty()) {
        QStringList lines;
        for (const Doubt &doubt : doubts)
            lines << QStringLiteral("· ") + doubt.text;
        if (ymMsgBox(QStringLiteral("以下数据可能有误：\n%1\n\n仍要保存吗？")
                         .arg(lines.join(QLatin1Char('\n'))),
                     QStringLiteral("请核对数据"),
                     MsgBoxFlags::IconQuestion | MsgBoxFlags::YesNo |
                         MsgBoxFlags::DefaultButton2) != MsgBoxAnswer::Yes) {
            doubts.front().box->setFocus();
            return;
        }
    }
    // A negative status leaves the dialog open with everything as entered, so the user can correct
    // it and try again. A status of 0 counts as success.
    if (SaveRecord() >= 0)
        done(ym::dlg::ModalOk);
}

std::int32_t TShowdovarn_edit::SaveRecord()
{
    QString document;
    switch (FMode) {
    case ModeAdd: {
        BuildSaveDocument(document);
        const std::int32_t status = AddAnnouncement(document);
        // A failed add leaves FAddResult untouched, so AddResult() holds a status only after an
        // add the server accepted.
        if (status >= 0)
            FAddResult = status;
        return status;
    }
    case ModeEdit:
        BuildSaveDocument(document);
        return EditAnnouncement(document);
    case ModeView:
        break;
    }
    return -1;
}

// Collects the boxes into SaveValues and turns them into the document text. It does not answer
// false: a bond number that is not an integer is reported by an exception, which passes through
// SaveRecord to the guard around the OK click.
bool TShowdovarn_edit::BuildSaveDocument(QString &document)
{
    bool isNumber = false;
    const int securityNumber = cbbscdm->GetValue().trimmed().toInt(&isNumber);
    if (!isNumber)
        throw std::runtime_error("市场代码的证券内码不是整数：" +
                                 cbbscdm->GetValue().toStdString());
    // Has to come before FNewIsin is read below, because this call is what sets it.
    LookupMarketCode(securityNumber);

    SaveValues values;
    values.isin = FNewIsin;
    values.sclb = cbbSc->GetValue();
    values.ywrq = dtprq->DateTime();
    values.fbrq = dtpfbrq->DateTime();
    values.wyrq = dtpwyrq->DateTime();
    values.wyjd = cbbwyjd->GetValue();
    const auto amounts = AmountBoxes();
    // Copied by position, so the amounts of SaveValues need the same order and at least the seven
    // places of AmountBoxes().
    for (std::size_t i = 0; i < amounts.size(); ++i)
        values.amounts[i] = amounts[i]->text();
    values.dbjgbh = cbbjgbh->text();
    values.sfwy = cbbsfwy->GetValue();
    values.fzrwyyy = cbbwyyy->text();
    values.dbjgblyyy = cbbblyyy->text();
    values.bz = cbbbz->text();
    values.sfztgz = cbbsfztgz->GetValue();
    values.cxwy = dtpcxwy->Checked() ? ymDateToStr(dtpcxwy->DateTime()) : QString();
    values.origIsin = FOrigIsin;
    values.origSclb = FOrigSclb;
    values.origWyrq = FOrigWyrq;
    values.origClbz = FOrigClbz;
    // The value of the box is the bond's internal number, not the market code the user sees. The
    // code itself went into isin above.
    values.zqnm = cbbscdm->GetValue();
    values.origVersion = FOrigVersion;
    document = SaveDocument(values, document);
    return true;
}

// The combo box gives only the internal number, so the market code for the document is asked from
// the server by that number and left in FNewIsin.
void TShowdovarn_edit::LookupMarketCode(int securityNumber)
{
    const Answer answer = SecurityInfo(securityNumber);
    if (!answer.hasRows())
        return;
    answer.records->moveFirst();
    const int isin = answer.records->fieldIndex("vc_isin");
    if (isin >= 0)
        FNewIsin = QString::fromStdString(answer.records->value(isin).toString());
}

namespace {

// Shows one dialog modally and frees it on every way out.
template<typename Prepare>
int runDialog(TShowdovarn_edit::Mode mode, const Prepare &prepare, ym::Variant *addResult)
{
    auto dialog = ym::dlg::TBaseDialogForm::Create<TShowdovarn_edit>();
    prepare(*dialog);
    dialog->SetMode(mode);
    if (!dialog->LoadRecord())
        return ym::dlg::ModalCancel;
    // These three boxes are filled from the chosen bond by cbbscdmChange and must not be altered
    // by hand. Viewing needs no such step, as SetMode has already made the whole form read-only.
    if (mode != TShowdovarn_edit::ModeView)
        ym::dlg::TBaseDialogForm::SetControlsReadOnly(
            {dialog->cbbZqmc, dialog->cbbZqdm, dialog->cbbSc}, true);
    const int result = dialog->exec();
    // Copied out now, because the result lives in the dialog and goes with it when this function
    // returns.
    if (addResult)
        *addResult = dialog->AddResult();
    return result;
}

} // namespace

// nodeId is written only when the dialog closed with OK. A status of 0, or one that is no integer,
// is still stored there but answers false.
bool ShowAddDialog(ym::Variant &nodeId)
{
    ym::Variant added;
    if (runDialog(
            TShowdovarn_edit::ModeAdd, [](TShowdovarn_edit &) {}, &added) != ym::dlg::ModalOk)
        return false;
    nodeId = added;
    const std::optional<std::int64_t> code = added.toInt();
    return code && *code > 0;
}

// The lambda runs inside runDialog, while nodeId still exists, so capturing it by reference is
// enough.
bool ShowEditDialog(const ym::Variant &nodeId)
{
    return runDialog(
               TShowdovarn_edit::ModeEdit,
               [&nodeId](TShowdovarn_edit &dialog) { dialog.SetOriginalKey(nodeId); },
               nullptr) == ym::dlg::ModalOk;
}

// SaveRecord answers -1 in view mode, so BBtnOKClick cannot close this dialog with OK.
bool ShowViewDialog(const ym::Variant &nodeId)
{
    return runDialog(
               TShowdovarn_edit::ModeView,
               [&nodeId](TShowdovarn_edit &dialog) { dialog.SetOriginalKey(nodeId); },
               nullptr) == ym::dlg::ModalOk;
}

} // namespace ym::dovarn
