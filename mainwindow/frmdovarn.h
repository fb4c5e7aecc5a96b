#pragma once

// TfrmDovarn: the stand-alone window of the bond default announcements, as the
// export Showdovarn hands it to the host. A tool bar, a filter bar (code box, field
// choice, market, default-date range) and the list of the selected navigation leaf.
//
// The window owns no data. It routes its tool bar to the actions of the list in
// front, decides which of them are enabled (from the host's rights, asked anew at
// every update, and the list's state), hands the list its filter parameters
// through the parameter callback (market and dates: the server filters) and
// filters the loaded records itself by the code box.
//
// Keys: Alt+M and Alt+D (the labels' mnemonics) go to the market and the first
// default date, Ctrl+F to the code box, Ctrl+P prints (also on the list's pop-up
// menu, behind the list's own export, Ctrl+E). Tab leaves the list for the filter bar.
//
// The navigation tree is kept hidden: for the user the window opens on its one
// list, but the tree still decides which list frame is current.

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include "mainwindow/imodulewindow.h"
#include "module/ymDovarn.h"
#include "platform/rtl/variant.h"

#include <cstdint>
#include <functional>
#include <vector>

class QToolBar;
class QFrame;
class TymComboBoxValue;
class TymfDateTimePicker;

namespace ym::ui {
class TAction;
class TImageList;
} // namespace ym::ui
namespace ym::listframe {
class TBaseListFrame;
}
namespace ym::report {
class TRepPrintAction;
class TRepExportExcel;
} // namespace ym::report

namespace ym::mainwindow {

class TYwlbNode;

// The navigation tree: a tree widget whose selection can be refused
// (OnChanging) and whose nodes can be kept from collapsing (OnCollapsing).
class TNavTree final : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TNavTree(QWidget *parent = nullptr);

    std::function<bool(QTreeWidgetItem *node)> OnChanging;
    std::function<void(QTreeWidgetItem *node)> OnChange;
    std::function<bool(QTreeWidgetItem *node)> OnCollapsing;
    // While set, selection changes pass without the events (the tree is rebuilt).
    bool Suspended = false;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool m_reverting = false;
};

class TfrmDovarn final : public QWidget, public IModuleWindow
{
    Q_OBJECT
    Q_INTERFACES(IModuleWindow)

public:
    // The custom event (and, on Windows, the window message) the window swallows.
    static constexpr int WM_MODULE_1594 = 1594;

    explicit TfrmDovarn(QWidget *parent = nullptr);
    ~TfrmDovarn() override;

    // --- components, named as the form names them
    QToolBar *ToolBar1 = nullptr;
    QToolButton *BtnOpen = nullptr;
    QToolButton *btnAdd = nullptr;
    QToolButton *btnEdit = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnExcel = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnClose = nullptr;
    QWidget *Panel1 = nullptr;
    TNavTree *tvYwlb = nullptr;
    QFrame *panelpnl1 = nullptr;
    QLineEdit *cbbCodePos = nullptr;
    TymComboBoxValue *cbbPosType = nullptr;
    QLabel *lbl4 = nullptr;
    TymComboBoxValue *cbbSc = nullptr;
    QLabel *lb2 = nullptr;
    TymfDateTimePicker *dtpBegin = nullptr;
    QLabel *lb1 = nullptr;
    TymfDateTimePicker *dtpEnd = nullptr;
    // The client area the list frames fill (what the tool bar, filter bar and the
    // navigation panel leave free); it is the container the factories get.
    QWidget *pnlClient = nullptr;
    // The tool bar's pictures (36 x 34) and the navigation tree's (20 x 20).
    ui::TImageList *ImageList = nullptr;
    ui::TImageList *ilTreeView = nullptr;

    // Ctrl+F: the focus to the code box.
    ui::TAction *acFocusCode = nullptr;

    report::TRepPrintAction *PrintAction = nullptr;
    report::TRepExportExcel *ExportAction = nullptr;

    // --- IModuleWindow
    std::int32_t QueryInterface(const QUuid &iid, void **object) override;
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    std::int32_t ModuleState() override { return 0; }
    void ModuleReload() override;

    // --- navigation
    void BuildNavigation();
    void AddNavItem(const QString &path, const QString &caption, std::int32_t ywlb,
                    TListFactory factory);
    TYwlbNode *FindOrAddFolder(const QString &part, TYwlbNode *parent);
    // The selected leaf and its frame (null when none).
    TYwlbNode *SelectedLeaf() const;
    listframe::TBaseListFrame *CurrentFrame() const;

    // --- the parameter callback of the list frames
    bool GetListParams(QString &params);
    static bool GetListParamsCallback(void *window, QString &params);

    // --- filter bar
    void ApplyCodeFilter();
    // Reports the change a date box still holds back (the list then reloads), so that
    // a command acts on the rows of the filter the window shows. Export and print
    // run it first.
    void ApplyPendingFilter();
    // The market and default dates of the rows the list holds: those of its last
    // load that replaced the rows (a failed load leaves the earlier rows, and so the
    // earlier filter). Reports describe their rows by it.
    struct ListFilter
    {
        QString market; // as the market box shows it
        QDate from;
        QDate to;
    };
    ListFilter ShownFilter();
    void CheckMultiSelectAction(QObject *sender, ym::Variant &selects, const QString &act);

    // --- enable rules (the frame's actions' update handlers)
    void OpenUpdate(ui::TAction &sender);
    void AddUpdate(ui::TAction &sender);
    void EditUpdate(ui::TAction &sender);
    void DelUpdate(ui::TAction &sender);
    void ExportUpdate(ui::TAction &sender);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void createForm();
    void createToolBar();
    void createFilterBar();
    void FormCreate();
    void FormShow();

    bool tvYwlbChanging(QTreeWidgetItem *node);
    void tvYwlbChange(QTreeWidgetItem *node);
    bool tvYwlbCollapsing(QTreeWidgetItem *node);
    void cbbScChange();
    void dtpBeginChange();
    void dtpEndChange();
    void edtFilterChange();
    void refreshCurrent();

    void installRules(listframe::TBaseListFrame &frame);
    void bindToolBar(TYwlbNode &node, listframe::TBaseListFrame &frame);
    void bindButton(QToolButton *button, ui::TAction *action);
    void addPrintItem(listframe::TBaseListFrame &frame, ui::TAction *print);
    bool frameReady(const listframe::TBaseListFrame &frame) const;
    bool isCurrentFrameAction(const ui::TAction &action) const;

    // The tool tip of a command that changes records: why it is off on a read-only
    // database, its own hint otherwise.
    void explainReadOnly(ui::TAction &action) const;
    // Runs ApplyPendingFilter before the action's own command.
    void applyFilterBefore(ui::TAction &action);
    const void *currentRecords() const;
    void settleShownFilter();

    ListFilter m_askedFilter;             // what the last load asked for
    ListFilter m_shownFilter;             // what the rows are
    const void *m_recordsAtAsk = nullptr; // the rows the last load was to replace
    TYwlbNode *m_firstLeaf = nullptr;
    bool m_shown = false;
    bool m_databaseReadOnly = false;
    bool m_destroying = false;
    // The buttons' own pictures, shown while a bound action has none.
    std::vector<QPointer<QToolButton>> m_buttons;
};

} // namespace ym::mainwindow
