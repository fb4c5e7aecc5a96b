/*
 * Runs a window that shows bond default announcements in a list frame under a tool bar and a
 * filter bar. A navigation tree, built but kept hidden, drives it: making a leaf current creates
 * that leaf's frame on first use, loads it and binds the tool buttons to its actions. While
 * loading, the frame calls back into the window for its query parameters, read from the market box
 * and the two dates. The code box instead filters records already loaded. The update rules enable
 * commands from the current frame, its ticked keys and the user's grants, so they all depend on
 * the tree's current item.
 */
#include "mainwindow/frmdovarn.h"

#include "announcements/inputkeyfilter.h"
#include "announcements/showdovarnlist.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/strings.h"
#include "host/report/exportexcel.h"
#include "host/report/printaction.h"
#include "host/tb/grants.h"
#include "host/tb/xmloperator.h"
#include "listframe/baselistframe.h"
#include "listframe/selectedids.h"
#include "mainwindow/pictures.h"
#include "mainwindow/ywlbnode.h"
#include "module/common.h"
#include "platform/ado/searchcriteria.h"
#include "platform/ui/action.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/guard.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/popupmenu.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ym::mainwindow {

using listframe::TBaseListFrame;
using ui::TAction;

namespace {

const QString kLeafCaption = QStringLiteral("债券违约公告");
// Why 新建, 编辑 and 删除 stay off on a read-only database.
const QString kReadOnlyTip =
    QStringLiteral("数据库是只读的（文件或所在文件夹不可写，或数据库设为只读），只能查看，"
                   "不能新建、编辑或删除记录");
// Wide enough for "yyyy-MM-dd" and the drop-down button in the CJK font.
constexpr int kDateWidth = 104;

// Redrawing of a widget held back for one scope, resumed on every way out.
class UpdatesSuspended final
{
public:
    // Meant to live as a local variable: the constructor stops painting and the destructor turns
    // it back on without looking at the earlier state, so an inner scope on the same widget would
    // end the outer one early.
    explicit UpdatesSuspended(QWidget *widget)
        : m_widget(widget)
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { m_widget->setUpdatesEnabled(true); }
    // A copy would switch redrawing back on when it dies, while the first scope is still running.
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    // Not owned; the widget has to outlive the scope because the destructor calls it.
    QWidget *m_widget;
};

// Tool buttons show their caption under a 36 x 34 picture.
constexpr QSize kToolButtonSize{43, 54};

// A leaf's icon: picture 2, and 3 while selected; a folder's: picture 1 for both.
QIcon nodeIcon(const ui::TImageList &pictures, int normal, int selected)
{
    // Item views ask an icon for its Selected mode when the row is selected, so one icon carries
    // both pictures and no code has to swap them on a selection change.
    QIcon icon;
    icon.addPixmap(pictures.Image(normal).pixmap(pictures.Size()), QIcon::Normal);
    icon.addPixmap(pictures.Image(selected).pixmap(pictures.Size()), QIcon::Selected);
    return icon;
}

// Creates a label sized to its text. The size is settled here and not left to a layout, because
// createFilterBar reads the width straight away to place the box that follows.
QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    l->move(x, y);
    return l;
}

} // namespace

// --- TNavTree ----------------------------------------------------------------------

TNavTree::TNavTree(QWidget *parent)
    : QTreeWidget(parent)
{
    // Qt emits itemCollapsed after the node has closed, so a refusal cannot prevent the collapse
    // and undoes it by expanding the node again.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        ui::guarded(this, [&] {
            if (OnCollapsing && !OnCollapsing(item))
                item->setExpanded(true);
        });
    });
}

// Turns Qt's notice of a finished change into the pair OnChanging, which may refuse, and OnChange.
// The base class runs first so that the view's own state is up to date before a handler looks at
// it. While Suspended is set neither handler is called, which lets BuildNavigation clear and
// refill the tree quietly.
void TNavTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeWidget::currentChanged(current, previous);
    if (m_reverting || Suspended)
        return;
    ui::guarded(this, [&] {
        QTreeWidgetItem *node = itemFromIndex(current);
        if (OnChanging && !OnChanging(node)) {
            // Going back to the previous index calls currentChanged again from inside itself. The
            // flag makes that inner call stop early; without it the way back would be put to
            // OnChanging and reported by OnChange as a new choice.
            m_reverting = true;
            setCurrentIndex(previous);
            m_reverting = false;
            return;
        }
        if (OnChange)
            OnChange(node);
    });
}

// --- TfrmDovarn: construction --------------------------------------------------------

TfrmDovarn::TfrmDovarn(QWidget *parent)
    : QWidget(parent)
{
    createForm();
    FormCreate();
}

TfrmDovarn::~TfrmDovarn()
{
    // The tree is a child widget and is destroyed by the QWidget base destructor, after this body
    // and the window's own members are gone. Dropping the handlers now keeps a late selection
    // change in the dying tree from calling into the window.
    m_destroying = true;
    tvYwlb->OnChange = nullptr;
    tvYwlb->OnChanging = nullptr;
}

void TfrmDovarn::createForm()
{
    setObjectName(QStringLiteral("frmDovarn"));
    setWindowTitle(QStringLiteral("frmDovarn"));
    // The font comes before any child is created: children inherit it, and the filter bar measures
    // its labels in it to work out positions.
    QFont formFont(QStringLiteral("宋体"));
    formFont.setPixelSize(13);
    setFont(formFont);
    setGeometry(303, 140, 1044, 529);

    // Both picture lists have to exist before the widgets below, since createToolBar takes button
    // pictures and sizes from ImageList and the tree takes its icon size from ilTreeView. Pictures
    // are addressed by position, so the order of adding fixes the numbers used in the button table
    // and in nodeIcon.
    ImageList = new ui::TImageList(this, QStringLiteral("ImageList"), ToolbarPictureSize);
    for (int i = 0; i < ToolbarPictureCount; ++i)
        ImageList->Add(ToolbarPicture(i));
    ilTreeView = new ui::TImageList(this, QStringLiteral("ilTreeView"), TreePictureSize);
    for (int i = 0; i < TreePictureCount; ++i)
        ilTreeView->Add(TreePicture(i));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBar();
    layout->addWidget(ToolBar1);
    createFilterBar();
    layout->addWidget(panelpnl1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(169);
    Panel1->setAccessibleName(QStringLiteral("导航栏"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    tvYwlb = new TNavTree(Panel1);
    tvYwlb->setObjectName(QStringLiteral("tvYwlb"));
    tvYwlb->setHeaderHidden(true);
    tvYwlb->setIndentation(23);
    tvYwlb->setRootIsDecorated(false);
    tvYwlb->setItemsExpandable(false);
    tvYwlb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvYwlb->setIconSize(ilTreeView->Size());
    tvYwlb->OnChanging = [this](QTreeWidgetItem *node) { return tvYwlbChanging(node); };
    tvYwlb->OnChange = [this](QTreeWidgetItem *node) { tvYwlbChange(node); };
    tvYwlb->OnCollapsing = [this](QTreeWidgetItem *node) { return tvYwlbCollapsing(node); };
    panelLayout->addWidget(tvYwlb);
    body->addWidget(Panel1);

    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    body->addWidget(pnlClient, 1);
    layout->addLayout(body, 1);
}

void TfrmDovarn::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(ImageList->Size());
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Only the lower edge is drawn; separators are 8 wide.
    ToolBar1->setStyleSheet(
        QStringLiteral("QToolBar#ToolBar1 { border: none; border-bottom: 1px solid palette(mid); }"
                       "QToolBar#ToolBar1::separator:horizontal { width: 8px; }"));

    struct Button
    {
        // Address of the window's own pointer field, so that the loop below can fill in BtnOpen,
        // btnAdd and the rest from the table.
        QToolButton **member;
        const char *name;
        const char *caption;
        int picture;
        const char *separatorBefore; // its name; null for none
    };
    // The order here is the order on the bar. A name in the last column puts a separator in front
    // of that button: "btn1" stands between 查看 and 新建.
    const Button buttons[] = {
        {&BtnOpen, "BtnOpen", "查看", 17, nullptr},      {&btnAdd, "btnAdd", "新建", 15, "btn1"},
        {&btnEdit, "btnEdit", "编辑", 8, nullptr},       {&btnDel, "btnDel", "删除", 0, nullptr},
        {&btnRefresh, "btnRefresh", "刷新", 20, "btn2"}, {&btnExcel, "btnExcel", "导出", 9, "btn3"},
        {&btnPrint, "btnPrint", "打印", 19, nullptr},    {&btnClose, "btnClose", "关闭", 3, "btn4"},
    };
    for (const Button &b : buttons) {
        if (b.separatorBefore) {
            // The separator is a control of the tool bar like the buttons, and goes by
            // its name like them.
            QAction *separator = ToolBar1->addSeparator();
            ToolBar1->widgetForAction(separator)->setObjectName(
                QString::fromLatin1(b.separatorBefore));
        }
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setIcon(ImageList->Image(b.picture));
        // Kept on the button after its icon is set, because it is needed again later: bindButton
        // falls back on it for an action without an image index, and installRules gives it to the
        // frame's own export and print actions.
        button->setProperty("ImageIndex", b.picture);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true); // flat
        button->setIconSize(ImageList->Size());
        button->setFixedSize(kToolButtonSize);
        // As on the desktop's tool bars the buttons take no focus: their commands
        // have keys, and Tab goes round the filter bar and the list.
        button->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(button);
        *b.member = button;
        m_buttons.emplace_back(button);
    }
}

void TfrmDovarn::createFilterBar()
{
    panelpnl1 = new QFrame(this);
    panelpnl1->setObjectName(QStringLiteral("panelpnl1"));
    panelpnl1->setFixedHeight(34);

    cbbCodePos = new QLineEdit(panelpnl1);
    cbbCodePos->setObjectName(QStringLiteral("cbbCodePos"));
    cbbCodePos->setGeometry(7, 7, 121, 21);
    cbbCodePos->setMaxLength(64);
    // No context menu (cbbCodePosContextPopup) and the key filter of the free-text
    // boxes without exceptions (edtFilterKeyPress).
    cbbCodePos->setContextMenuPolicy(Qt::NoContextMenu);
    dovarn::InstallInputKeyFilter(cbbCodePos, QString(),
                                  dovarn::TInputKeyFilter::ContextMenu::Suppress);
    connect(cbbCodePos, &QLineEdit::textChanged, this,
            [this] { ui::guarded(this, [this] { edtFilterChange(); }); });
    // Ctrl+F (find is off in this window's list) goes to the code box, its text
    // selected for typing over. An action of the window's own list, so a list in
    // front that finds with the same key still has the first say.
    auto *windowActions = new ui::TActionList(this, QStringLiteral("alWindow"));
    acFocusCode = new TAction(windowActions, QStringLiteral("acFocusCode"));
    acFocusCode->setCaption(QStringLiteral("证券代码"));
    acFocusCode->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_F));
    acFocusCode->OnExecute = [this](TAction &) {
        cbbCodePos->setFocus(Qt::ShortcutFocusReason);
        cbbCodePos->selectAll();
    };
    cbbCodePos->setPlaceholderText(QStringLiteral("Ctrl+F"));

    cbbPosType = new TymComboBoxValue(panelpnl1);
    cbbPosType->setObjectName(QStringLiteral("cbbPosType"));
    cbbPosType->setGeometry(130, 7, 78, 21);
    cbbPosType->AddItemValue(QStringLiteral("证券代码"), QStringLiteral("1"));
    cbbPosType->AddItemValue(QStringLiteral("证券名称"), QStringLiteral("2"));
    cbbPosType->AddItemValue(QStringLiteral("市场代码"), QStringLiteral("3"));
    cbbPosType->SetItemIndex(0);

    // The labels carry mnemonics (Alt+M the market, Alt+D the first default date);
    // each box follows its label at a small gap, whatever the label's width.
    constexpr int kLabelGap = 4;
    // Gives the x position for the next control. With lbl4 at 215 and, say, 85 wide, the market
    // box starts at 215 + 85 + 4 = 304; being 129 wide, it puts the date label at 304 + 129 + 4 +
    // 19 = 456. A control must therefore have its final geometry before the next one is placed.
    const auto rightOf = [](const QWidget *w) { return w->x() + w->width() + kLabelGap; };
    lbl4 = label(panelpnl1, "lbl4", QStringLiteral("市场类别(&M)"), 215, 10);
    cbbSc = new TymComboBoxValue(panelpnl1);
    cbbSc->setObjectName(QStringLiteral("cbbSc"));
    cbbSc->setGeometry(rightOf(lbl4), 7, 129, 21);
    cbbSc->setMaxVisibleItems(16);
    cbbSc->OnChange = [this](QObject *) { cbbScChange(); };
    lbl4->setBuddy(cbbSc);

    lb2 = label(panelpnl1, "lb2", QStringLiteral("违约日期(&D)"), rightOf(cbbSc) + 19, 10);
    dtpBegin = new TymfDateTimePicker(panelpnl1);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpBegin->setGeometry(rightOf(lb2), 6, kDateWidth, 22);
    dtpBegin->SetFormat(QString()); // the short date
    dtpBegin->OnChange = [this](QObject *) { dtpBeginChange(); };
    lb2->setBuddy(dtpBegin);
    lb1 = label(panelpnl1, "lb1", QStringLiteral("－"), dtpBegin->x() + kDateWidth + 2, 9);
    dtpEnd = new TymfDateTimePicker(panelpnl1);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    dtpEnd->setGeometry(dtpBegin->x() + kDateWidth + 15, 6, kDateWidth, 22);
    dtpEnd->SetFormat(QString());
    dtpEnd->OnChange = [this](QObject *) { dtpEndChange(); };

    setTabOrder(cbbCodePos, cbbPosType);
    setTabOrder(cbbPosType, cbbSc);
    setTabOrder(cbbSc, dtpEnd);
    setTabOrder(dtpEnd, dtpBegin);
}

void TfrmDovarn::FormCreate()
{
    // The window's own print and export actions are the fallback for a frame that brings none.
    // They are wrapped by applyFilterBefore once, here, and get their source and title later, in
    // bindToolBar, when a list comes to the front.
    PrintAction = new report::TRepPrintAction(this, QStringLiteral("actReportPrint"));
    PrintAction->setCaption(QStringLiteral("打印"));
    PrintAction->setHint(QStringLiteral("打印|打印预览"));
    PrintAction->setImageIndex(19);
    PrintAction->setPreview(true);
    PrintAction->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Every printed page says which market and default dates the list holds.
    // The head describes the rows printed: the filter they were loaded with.
    PrintAction->OnGetHeadLine = [this] {
        const ListFilter shown = ShownFilter();
        return report::ListHeadLine(shown.market, shown.from, shown.to);
    };
    applyFilterBefore(*PrintAction);
    bindButton(btnPrint, PrintAction);

    ExportAction = new report::TRepExportExcel(this, QStringLiteral("actExportExcel"));
    ExportAction->setCaption(QStringLiteral("导出"));
    ExportAction->setHint(QStringLiteral("导出|导出到Excel文件"));
    ExportAction->setImageIndex(9);
    ExportAction->setOpenAfterExport(true);
    ExportAction->setShownRowsOnly(true);
    applyFilterBefore(*ExportAction);
    bindButton(btnExcel, ExportAction);

    // The entry for all markets is put in front only when the dictionary delivered something; its
    // value "0" is then what GetListParams sends until the user picks a market. With an empty
    // dictionary the box stays without entries.
    if (FillDictItems(QStringLiteral("交易市场"), cbbSc) > 0) {
        cbbSc->InsertItemValue(0, QStringLiteral("<全部>"), QStringLiteral("0"));
        cbbSc->SetItemIndex(0);
    }
    // Both ends start on the account date, so the first load asks for a single day. No leaf is
    // current yet, so a change notice raised here would find no frame to refresh.
    dtpBegin->SetDateTime(GetAccountDate());
    dtpEnd->SetDateTime(GetAccountDate());
}

void TfrmDovarn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, for instance after being hidden. The
    // flag keeps the navigation from being rebuilt, and the list from being loaded again, on those
    // later shows.
    if (m_shown)
        return;
    m_shown = true;
    ui::guarded(this, [this] { FormShow(); });
}

void TfrmDovarn::FormShow()
{
    // Hiding the panel does not put the tree out of use: its current item still decides what
    // SelectedLeaf and CurrentFrame return, and with them the whole tool bar.
    Panel1->hide(); // the navigation tree is never shown to the user
    // A database stays read-only for the session: asked once, shown on every update.
    m_databaseReadOnly = GetFormGrant(this).readOnly;
    BuildNavigation();
}

// --- host-facing extras --------------------------------------------------------------

std::int32_t TfrmDovarn::QueryInterface(const QUuid &iid, void **object)
{
    if (!object)
        return E_NOINTERFACE_RESULT;
    // The cast matters: the window has more than one base, and the caller must receive the address
    // of its IModuleWindow part, which need not be that of the widget. An unknown interface sets
    // the result to null as well as returning the error code.
    if (iid == IID_IModuleWindow) {
        *object = static_cast<IModuleWindow *>(this);
        return 0;
    }
    *object = nullptr;
    return E_NOINTERFACE_RESULT;
}

// Rebuilds the whole tree and does not merely refresh the list. The new leaf starts without a
// frame, so selecting it runs the factory again and loads from the beginning.
void TfrmDovarn::ModuleReload()
{
    BuildNavigation();
}

bool TfrmDovarn::event(QEvent *event)
{
    if (event->type() == QEvent::Type(WM_MODULE_1594)) {
        event->accept(); // swallowed: no default handling
        return true;
    }
    return QWidget::event(event);
}

bool TfrmDovarn::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    // 0x063A is 1594 in decimal, the number in the name of the event type that event() swallows.
    // Returning true with a result of 0 ends the handling here, before Qt or the default window
    // procedure sees the message.
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == 0x063A) {
        *result = 0;
        return true;
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

// --- navigation ----------------------------------------------------------------------

void TfrmDovarn::BuildNavigation()
{
    {
        // The inner block ends before the first leaf is selected. By then painting is on again and
        // Suspended is off, and both are needed: selecting the leaf while Suspended was still set
        // would skip OnChange, and no frame would be created or loaded.
        UpdatesSuspended suspended(tvYwlb);
        tvYwlb->Suspended = true;
        // Frames of the deleted leaves stay: the window owns them.
        tvYwlb->clear();
        m_firstLeaf = nullptr;
        AddNavItem(QString(), kLeafCaption, 1, &SHOW_Showdovarn_List);
        tvYwlb->expandAll();
        if (tvYwlb->topLevelItemCount() > 0)
            tvYwlb->scrollToItem(tvYwlb->topLevelItem(0), QAbstractItemView::PositionAtTop);
        tvYwlb->Suspended = false;
    }
    if (m_firstLeaf)
        tvYwlb->setCurrentItem(m_firstLeaf);
}

// Adds a leaf below the folders named in path, parts separated by "|", creating those that are
// missing. For "A|B" the part A is looked up first, then B among the children of A; an empty path
// puts the leaf at the top level. An entry without a factory is dropped, as it could not produce a
// list. The first leaf added is remembered as the one BuildNavigation selects.
void TfrmDovarn::AddNavItem(const QString &path, const QString &caption, std::int32_t ywlb,
                            TListFactory factory)
{
    if (!factory)
        return;
    TYwlbNode *folder = nullptr;
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty()) {
        for (const QString &part : StrToArray(trimmed, QStringLiteral("|")))
            folder = FindOrAddFolder(part, folder);
    }
    auto *node = new TYwlbNode(ywlb, factory);
    node->setText(0, caption);
    node->setIcon(0, nodeIcon(*ilTreeView, 2, 3));
    if (folder)
        folder->addChild(node);
    else
        tvYwlb->addTopLevelItem(node);
    if (!m_firstLeaf)
        m_firstLeaf = node;
}

// Returns the folder for one part of a path. Below a known parent its direct children are
// searched, from last to first; without a parent the search covers the whole tree. All nodes are
// created here or in AddNavItem as TYwlbNode, and the static casts throughout the window rely on
// that, so no plain QTreeWidgetItem may be added to this tree.
TYwlbNode *TfrmDovarn::FindOrAddFolder(const QString &part, TYwlbNode *parent)
{
    if (parent) {
        for (int i = parent->childCount() - 1; i >= 0; --i)
            if (parent->child(i)->text(0) == part)
                return static_cast<TYwlbNode *>(parent->child(i));
    } else {
        // Every node of the tree, at any depth, from the last to the first.
        std::vector<QTreeWidgetItem *> all;
        for (QTreeWidgetItemIterator it(tvYwlb); *it; ++it)
            all.push_back(*it);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->text(0) == part)
                return static_cast<TYwlbNode *>(*it);
    }
    // A null factory marks the folder as something that opens no list: tvYwlbChange creates a
    // frame just for nodes that have one.
    auto *folder = new TYwlbNode(0, nullptr);
    folder->setText(0, part);
    folder->setIcon(0, nodeIcon(*ilTreeView, 1, 1));
    if (parent)
        parent->addChild(folder);
    else
        tvYwlb->addTopLevelItem(folder);
    return folder;
}

TYwlbNode *TfrmDovarn::SelectedLeaf() const
{
    auto *node = static_cast<TYwlbNode *>(tvYwlb->currentItem());
    return node && node->IsLeaf() ? node : nullptr;
}

// Null when no leaf is current, when its frame has not been created yet, or when the factory
// returned a widget that is not a TBaseListFrame. Callers have to check for it.
TBaseListFrame *TfrmDovarn::CurrentFrame() const
{
    TYwlbNode *leaf = SelectedLeaf();
    return leaf ? qobject_cast<TBaseListFrame *>(leaf->ListFrame.data()) : nullptr;
}

bool TfrmDovarn::tvYwlbChanging(QTreeWidgetItem *node)
{
    return node && static_cast<TYwlbNode *>(node)->IsLeaf();
}

bool TfrmDovarn::tvYwlbCollapsing(QTreeWidgetItem *)
{
    return false;
}

// Brings the list of the newly selected leaf to the front. The frame is created on the first visit
// and kept in the node, so a later visit reuses it, though bindToolBar reloads its data each time.
void TfrmDovarn::tvYwlbChange(QTreeWidgetItem *item)
{
    if (m_destroying || !item)
        return;
    auto *node = static_cast<TYwlbNode *>(item);
    if (!node->ListFrame && node->ListFactory) {
        // The factory receives the callback together with this window as its context; that pair is
        // how the frame later gets the filter from GetListParams.
        node->ListFrame =
            node->ListFactory(pnlClient, node->Ywlb, &TfrmDovarn::GetListParamsCallback, this);
        if (auto *frame = qobject_cast<TBaseListFrame *>(node->ListFrame.data()))
            installRules(*frame);
    }
    // Pending events are handled before the load. They can run other code of the window, so the
    // closing flag and the frame are checked again afterwards.
    QCoreApplication::processEvents();
    if (m_destroying || !node->ListFrame)
        return;
    if (auto *frame = qobject_cast<TBaseListFrame *>(node->ListFrame.data()))
        bindToolBar(*node, *frame);
    else
        node->ListFrame->raise();
}

// --- binding the tool bar ------------------------------------------------------------

void TfrmDovarn::installRules(TBaseListFrame &frame)
{
    // Runs once for each frame, right after its creation. A second run would wrap the export and
    // print commands again and add another print item to the pop-up menu. The rules capture the
    // window and look up the current frame at the time of the call, so they do not depend on the
    // frame they were installed for.
    frame.acOpen->OnUpdate = [this](TAction &a) { OpenUpdate(a); };
    frame.acAdd->OnUpdate = [this](TAction &a) { AddUpdate(a); };
    frame.acEdit->OnUpdate = [this](TAction &a) { EditUpdate(a); };
    frame.acDel->OnUpdate = [this](TAction &a) { DelUpdate(a); };
    frame.setSortEnabled(true);
    frame.MultiSelectAction = [this](QObject *sender, ym::Variant &selects, const QString &act) {
        CheckMultiSelectAction(sender, selects, act);
    };
    // The frame publishes its export action, if it has one, as a dynamic property; a missing
    // property yields a null pointer and the branch is skipped. acPrint below is handled the same
    // way.
    if (auto *excel = qobject_cast<TAction *>(frame.property("acExcel").value<QObject *>())) {
        excel->OnUpdate = [this](TAction &a) { ExportUpdate(a); };
        applyFilterBefore(*excel);
        excel->setImageIndex(btnExcel->property("ImageIndex").toInt());
    }
    auto *print = qobject_cast<TAction *>(frame.property("acPrint").value<QObject *>());
    if (print) {
        print->OnUpdate = [this](TAction &a) { ExportUpdate(a); };
        applyFilterBefore(*print);
        print->setImageIndex(btnPrint->property("ImageIndex").toInt());
    }
    addPrintItem(frame, print ? print : PrintAction);
}

void TfrmDovarn::addPrintItem(TBaseListFrame &frame, TAction *print)
{
    // Printing is on the list's pop-up menu too, behind its export when it has one.
    ui::TPopupMenu *menu = frame.PopupMenu1;
    auto *item = new ui::TMenuItem(menu, QStringLiteral("NacPrint"));
    item->setAction(print);
    const auto *excel = menu->findChild<ui::TMenuItem *>(QStringLiteral("NacExcel"));
    // With the export item at position 3, for example, printing goes in at 4; without an export
    // item it goes to the end of the menu.
    const int at = excel ? menu->IndexOf(excel) : -1;
    if (at >= 0)
        menu->Insert(at + 1, item);
    else
        menu->Add(item);
}

// Loads the frame before raising it, so it comes forward with its data in place. Then the shared
// print and export actions are pointed at it and each button takes over the frame's action, with
// the window's own export and print standing in where the frame has none.
void TfrmDovarn::bindToolBar(TYwlbNode &node, TBaseListFrame &frame)
{
    frame.RefreshData();
    frame.SetZOrder(true);

    PrintAction->setSource(&frame);
    PrintAction->setTitle(node.text(0));
    ExportAction->setSource(&frame);
    ExportAction->setTitle(node.text(0));
    ExportAction->setFileName(node.text(0));

    bindButton(BtnOpen, frame.acOpen);
    bindButton(btnAdd, frame.acAdd);
    bindButton(btnEdit, frame.acEdit);
    bindButton(btnDel, frame.acDel);
    bindButton(btnRefresh, frame.acRefresh);
    bindButton(btnClose, frame.acClose);
    auto *excel = qobject_cast<TAction *>(frame.property("acExcel").value<QObject *>());
    bindButton(btnExcel, excel ? excel : ExportAction);
    auto *print = qobject_cast<TAction *>(frame.property("acPrint").value<QObject *>());
    bindButton(btnPrint, print ? print : PrintAction);
}

// Makes the button show and run the given action. Binding the same action again does nothing. The
// previous action is removed explicitly because setDefaultAction adds the new one to the button's
// actions without taking the old one out.
void TfrmDovarn::bindButton(QToolButton *button, TAction *action)
{
    if (QAction *previous = button->defaultAction()) {
        if (previous == action)
            return;
        button->removeAction(previous);
    }
    // The tool bar shows the picture of the action's image index.
    if (action->icon().isNull()) {
        // Reached only when the action has no icon. An image index of 0 is a valid picture, hence
        // the test for >= 0; a negative one falls back on the picture the button was created with.
        const int index = action->ImageIndex() >= 0 ? action->ImageIndex()
                                                    : button->property("ImageIndex").toInt();
        action->setIcon(ImageList->Image(index));
    }
    button->setDefaultAction(action);
}

// --- enable rules --------------------------------------------------------------------

bool TfrmDovarn::frameReady(const TBaseListFrame &frame) const
{
    const ui::TADODataSet *dataSet = frame.dsData ? frame.dsData->DataSet() : nullptr;
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// True when the action belongs to the frame in front. Frames stay alive behind one another and
// share the same rules, so actions of a covered frame must come out disabled. A true answer also
// guarantees that CurrentFrame is not null, which OpenUpdate relies on when it dereferences the
// frame after this test.
bool TfrmDovarn::isCurrentFrameAction(const TAction &action) const
{
    TBaseListFrame *frame = CurrentFrame();
    return frame && action.ActionList() && action.ActionList()->parent() == frame;
}

void TfrmDovarn::OpenUpdate(TAction &sender)
{
    TBaseListFrame *frame = CurrentFrame();
    sender.setEnabled(isCurrentFrameAction(sender) && frameReady(*frame) &&
                      (!frame->MultiSelect() || frame->SelectedIDs()->Count() == 1));
}

void TfrmDovarn::explainReadOnly(TAction &action) const
{
    // Changes the tool tip and nothing else; whether the action is enabled is decided by the
    // caller. On a writable database it puts the action's normal hint back.
    action.setToolTip(m_databaseReadOnly ? kReadOnlyTip : ui::GetShortHint(action.Hint()));
}

void TfrmDovarn::AddUpdate(TAction &sender)
{
    // Unlike the other rules this one does not ask for loaded records, so a new record can be
    // entered into an empty list.
    sender.setEnabled(isCurrentFrameAction(sender) &&
                      (GetFormGrantFunc(this) & Grant::AddEdit) != 0);
    explainReadOnly(sender);
}

// Enabled for exactly one record. CheckMultiSelectAction answers with the count first and the keys
// after it: one ticked record gives [1, key] and passes, two give [2, key, key] and fail on the
// first element. A refusal leaves the variant null, which is not an array.
void TfrmDovarn::EditUpdate(TAction &sender)
{
    ym::Variant selects;
    TBaseListFrame *frame = CurrentFrame();
    CheckMultiSelectAction(frame, selects, QStringLiteral("edit"));
    const bool single = !frame || !frame->MultiSelect() || frame->SelectedIDs()->Count() == 1;
    sender.setEnabled(selects.isArray() && !selects.array().empty() &&
                      selects.array()[0] == ym::Variant(1) && single);
    explainReadOnly(sender);
}

void TfrmDovarn::DelUpdate(TAction &sender)
{
    ym::Variant selects;
    // Any answer will do here, whatever its count, so several ticked records can be deleted
    // together.
    CheckMultiSelectAction(CurrentFrame(), selects, QStringLiteral("delete"));
    sender.setEnabled(!selects.isNull());
    explainReadOnly(sender);
}

void TfrmDovarn::ExportUpdate(TAction &sender)
{
    TBaseListFrame *frame = CurrentFrame();
    if (!frame)
        return; // no list in front: the action keeps its state
    sender.setEnabled(frameReady(*frame) && bool(sender.OnExecute));
}

// --- the parameter callback ----------------------------------------------------------

bool TfrmDovarn::GetListParamsCallback(void *window, QString &params)
{
    // The factory interface takes a plain function and an untyped pointer, so this static function
    // leads back to the object. The cast makes no adjustment: the pointer handed over must have
    // been a TfrmDovarn pointer, as in tvYwlbChange, and not one to a base class.
    return static_cast<TfrmDovarn *>(window)->GetListParams(params);
}

// The address serves as an identity to compare and is not dereferenced; null stands for no frame
// or no data set.
const void *TfrmDovarn::currentRecords() const
{
    const TBaseListFrame *frame = CurrentFrame();
    const ui::TADODataSet *dataSet = frame && frame->dsData ? frame->dsData->DataSet() : nullptr;
    return dataSet ? dataSet->Recordset().get() : nullptr;
}

// Decides whether the last requested filter has become the one on screen. Suppose records A were
// loaded for market X and the user picks Y: GetListParams notes Y and the address of A. If the
// load brings records B, the addresses differ and Y becomes the shown filter; if it fails, A is
// still there and the print head keeps saying X.
void TfrmDovarn::settleShownFilter()
{
    // A load replaces the record set; one that failed keeps it.
    if (currentRecords() == m_recordsAtAsk)
        return;
    m_shownFilter = m_askedFilter;
    m_recordsAtAsk = currentRecords();
}

TfrmDovarn::ListFilter TfrmDovarn::ShownFilter()
{
    settleShownFilter();
    return m_shownFilter;
}

void TfrmDovarn::ApplyPendingFilter()
{
    dtpBegin->CommitPending();
    dtpEnd->CommitPending();
}

// Wraps the action's command so that a date still being typed is committed before it runs. The
// command is copied at the moment of the call, so a handler assigned to the action later replaces
// the wrapper too, and each further call adds another layer.
void TfrmDovarn::applyFilterBefore(TAction &action)
{
    action.OnExecute = [this, command = action.OnExecute](TAction &sender) {
        ApplyPendingFilter();
        if (command)
            command(sender);
    };
}

// Fills in the query parameters in place, as XML, when a frame is about to load. Empty input
// starts from a bare param element; otherwise the given document is extended. False tells the
// caller that there is nothing to fetch.
bool TfrmDovarn::GetListParams(QString &params)
{
    TYwlbNode *leaf = SelectedLeaf();
    if (!leaf)
        return false; // nothing is selected: there is no list to fetch for
    // The previous request has to be settled first: the next lines overwrite both the requested
    // filter and the address it is compared with, and its outcome could no longer be told.
    settleShownFilter();
    // Keeps the market's caption, as the print head is meant for reading, while the query below
    // sends the entry's value.
    m_askedFilter = {cbbSc->currentText(), dtpBegin->ToQDateTime().date(),
                     dtpEnd->ToQDateTime().date()};
    m_recordsAtAsk = currentRecords();
    TXMLOperator document(params.isEmpty() ? QStringLiteral("<param/>") : params);
    document.SetElement(QString(), {"ywlb", "Sclb", "dtpBegin", "dtpEnd"},
                        {ym::Variant(leaf->Ywlb), GetVarValue(cbbSc->GetValue()),
                         GetVarValue(ymDateToStr(dtpBegin->DateTime())),
                         GetVarValue(ymDateToStr(dtpEnd->DateTime()))});
    params = document.Xml();
    return true;
}

// --- filter bar ----------------------------------------------------------------------

void TfrmDovarn::refreshCurrent()
{
    // Without a current frame, as during construction, a filter change loads nothing; the values
    // are read when the first leaf loads.
    if (TBaseListFrame *frame = CurrentFrame())
        frame->RefreshData();
}

void TfrmDovarn::cbbScChange()
{
    refreshCurrent();
}

// Keeps the range in order by moving the other end: with 5 to 8 March shown, a start of 10 March
// makes the end 10 March as well. The date just edited wins, and the correction comes before the
// refresh so that the query sees a valid range. dtpEndChange mirrors this.
void TfrmDovarn::dtpBeginChange()
{
    if (dtpBegin->DateTime() > dtpEnd->DateTime())
        dtpEnd->SetDateTime(dtpBegin->DateTime());
    refreshCurrent();
}

void TfrmDovarn::dtpEndChange()
{
    if (dtpBegin->DateTime() > dtpEnd->DateTime())
        dtpBegin->SetDateTime(dtpEnd->DateTime());
    refreshCurrent();
}

void TfrmDovarn::edtFilterChange()
{
    ApplyCodeFilter();
}

void TfrmDovarn::ApplyCodeFilter()
{
    TBaseListFrame *frame = CurrentFrame();
    ui::TADODataSet *dataSet = frame ? frame->dsData->DataSet() : nullptr;
    // The grid hears one change for the whole re-filtering.
    const ui::ControlsDisabledScope disabled(dataSet);

    // The typed text is taken as it is, and the box beside it names the column to search. An
    // unknown kind leaves the field empty, which is treated like an empty text: no filter.
    const QString text = cbbCodePos->text();
    QString field;
    const QString kind = cbbPosType->GetValue();
    if (kind == QLatin1String("1"))
        field = QStringLiteral("VC_ZQDM");
    else if (kind == QLatin1String("2"))
        field = QStringLiteral("VC_ZQJC");
    else if (kind == QLatin1String("3"))
        field = QStringLiteral("VC_ISIN");

    if (dataSet && (text.isEmpty() || field.isEmpty() || dataSet->IsEmpty())) {
        // All loaded records show again. (A new filter below replaces the old one in
        // one step, so typing re-filters without first showing everything.)
        dataSet->setFiltered(false);
        dataSet->setFilter(QString());
    }
    if (text.isEmpty() || field.isEmpty())
        return;

    // A name anywhere in the field or by its pinyin initials; codes from their start.
    const std::string typed = text.toStdString(), name = field.toStdString();
    const QString expression =
        QString::fromStdString(kind == QLatin1String("2") ? ado::nameSearchCriteria(name, typed)
                                                          : ado::codeSearchCriteria(name, typed));

    // Checked again because the step above may have lifted the old filter, which can turn an empty
    // view into one with records that the new expression can be tried on.
    if (dataSet && dataSet->Active() && !dataSet->IsEmpty() && dataSet->RecordCount() > 0) {
        dataSet->setFilter(expression);
        dataSet->setFiltered(true);
        // Ticks from before may belong to records the filter now hides. Left in place they would
        // still count for the edit and delete rules and be handed out as keys.
        if (listframe::TSelectedIDs *selected = frame->SelectedIDs())
            selected->Clear();
        dataSet->First();
    }
}

// Answers which records a command may work on. The result stays null for a refusal: another sender
// than the frame in front, no loaded records, nothing ticked in a multi-select list, an unknown
// word or a missing grant. The frames call it through MultiSelectAction, and the edit and delete
// rules call it too, so a button and its command follow the same conditions.
void TfrmDovarn::CheckMultiSelectAction(QObject *sender, ym::Variant &selects, const QString &act)
{
    selects = ym::Variant();
    const QString word = act.toLower();
    TBaseListFrame *frame = CurrentFrame();
    if (!frame || sender != frame || !frameReady(*frame))
        return;
    listframe::TSelectedIDs *selected = frame->SelectedIDs();
    if (selected && selected->IsEmpty())
        return;

    int needed = 0;
    if (word == QLatin1String("edit"))
        needed = Grant::AddEdit;
    else if (word == QLatin1String("delete"))
        needed = Grant::Delete;
    // A word other than edit or delete leaves needed at 0 and is refused, so a new command must be
    // given its grant above before it can work.
    if (needed == 0 || (GetFormGrantFunc(this) & needed) == 0)
        return;

    // The count comes first, then the keys in the order they were ticked: three ticked records
    // give [3, k1, k2, k3]. A single-select list has no set of ticked keys and reports its current
    // record in the same form, as [1, key].
    ym::VariantArray answer;
    if (!selected) {
        answer = {ym::Variant(1), frame->GetCurrentNodeID()};
    } else {
        answer.reserve(std::size_t(selected->Count()) + 1);
        answer.emplace_back(selected->Count());
        for (const ym::Variant &key : selected->Keys())
            answer.push_back(key);
    }
    selects = ym::Variant(std::move(answer));
}

} // namespace ym::mainwindow
