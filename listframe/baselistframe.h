#pragma once

// TBaseListFrame: the reusable list panel. A data grid over one data set, the
// standard list commands as actions a host window can put on its tool bar, and the
// keys (node identifiers) of records. The frame never loads or changes data itself:
// its owner loads through OnRefresh and carries out every record command through an
// event that gets the record's key; after a command that changed data the frame
// reloads and puts the cursor back on the record.
//
// Optional features, each a switch that installs or removes its columns, handlers
// and actions at once: title-button sorting, find, the column show/hide submenu,
// multi-select with a check column, verification with its state and user columns,
// and a serial-number column.
//
// Key of a record (NodeID): Null for none, the value of the key field when there is
// one, otherwise an array of the key fields' values in key order.

#include "listframe/selectedids.h"

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"
#include "platform/ui/action.h"
#include "platform/ui/cellparams.h"
#include "platform/ui/popupmenu.h"
#include "platform/ui/textwidths.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace ym::ui {
class TADODataSet;
class TColumnEh;
class TDBGridEh;
class TDataSource;
class TImageList;
} // namespace ym::ui

namespace ym::listframe {

// Verification modes: which of undo and cancel-verification are offered.
enum TVerifyMode : std::uint8_t {
    vmUndo = 1u << 0,
    vmUnVerify = 1u << 1,
};
using TVerifyModes = std::uint8_t;

// Gets the frame's current data set (possibly none); loads the data and may hand
// back another data set in the same argument.
using TRefreshEvent = std::function<void(ui::TADODataSet *&dataSet)>;
// NodeID arrives Null; true when a record was added (NodeID may then hold its key).
using TAddNodeEvent = std::function<bool(ym::Variant &nodeID)>;
// The key of the record to act on; true when the data changed.
using TEditNodeEvent = std::function<bool(const ym::Variant &nodeID)>;
// CanSelect arrives true; false keeps the record out of the selection.
using TCanSelectEvent = std::function<void(const ym::Variant &nodeID, bool &canSelect)>;
// Asked by owners for the records a command ("edit", "delete") may touch: selects
// comes back Null or as an array [n, key1, ..., keyn].
using TMultiSelectAction =
    std::function<void(QObject *sender, ym::Variant &selects, const QString &act)>;

class TBaseListFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE setID)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE setSortEnabled)
    Q_PROPERTY(bool FindEnabled READ FindEnabled WRITE setFindEnabled)
    Q_PROPERTY(bool ColVisibility READ ColVisibility WRITE setColVisibility)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool MultiSelectEx READ MultiSelectEx WRITE setMultiSelectEx)
    Q_PROPERTY(QString LookField READ LookField WRITE setLookField)
    Q_PROPERTY(bool VerifyEnabled READ VerifyEnabled WRITE setVerifyEnabled)
    Q_PROPERTY(TVerifyModes VerifyModes READ VerifyModes WRITE setVerifyModes)
    Q_PROPERTY(bool bShowSerialNO READ bShowSerialNO WRITE setbShowSerialNO)

public:
    explicit TBaseListFrame(QWidget *owner = nullptr);
    ~TBaseListFrame() override;

    // --- components
    ui::TDBGridEh *DBGridEh1 = nullptr;
    ui::TDataSource *dsData = nullptr;
    ui::TPopupMenu *PopupMenu1 = nullptr;
    ui::TActionList *ActionList1 = nullptr;
    // 36 x 34 pictures for whoever shows the frame's actions; the frame itself shows
    // none of them.
    ui::TImageList *ImageList = nullptr;

    ui::TAction *acAdd = nullptr;
    ui::TAction *acOpen = nullptr;
    ui::TAction *acEdit = nullptr;
    ui::TAction *acDel = nullptr;
    ui::TAction *acUndo = nullptr;
    ui::TAction *acVerify = nullptr;
    ui::TAction *acUnVerify = nullptr;
    ui::TAction *acRefresh = nullptr;
    ui::TAction *acFind = nullptr;
    ui::TAction *acClose = nullptr;

    ui::TMenuItem *NacOpen = nullptr;
    ui::TMenuItem *NacVerify = nullptr;
    ui::TMenuItem *Nac_Sep1 = nullptr;
    ui::TMenuItem *NacAdd = nullptr;
    ui::TMenuItem *NacEdit = nullptr;
    ui::TMenuItem *NacDel = nullptr;
    ui::TMenuItem *NacUndo = nullptr;
    ui::TMenuItem *Nac_SepCheck = nullptr;
    ui::TMenuItem *NacUnVerify = nullptr;
    ui::TMenuItem *Nac_Sep2 = nullptr;
    ui::TMenuItem *NacRefresh = nullptr;
    ui::TMenuItem *NacFind = nullptr;

    // --- properties
    const QString &ID() const { return m_id; }
    void setID(const QString &id) { m_id = id; }

    bool SortEnabled() const { return m_sortEnabled; }
    void setSortEnabled(bool enabled);
    bool FindEnabled() const;
    void setFindEnabled(bool enabled);
    bool ColVisibility() const { return m_colVisibility; }
    void setColVisibility(bool on);

    bool MultiSelect() const { return m_selectedIDs != nullptr; }
    virtual void setMultiSelect(bool on);
    bool MultiSelectEx() const { return m_multiSelectEx; }
    void setMultiSelectEx(bool on) { m_multiSelectEx = on; }
    TCanSelectEvent OnCanSelect;
    // Held for owners and descendants; the frame never raises it.
    TMultiSelectAction MultiSelectAction;

    // Key field names separated by ";", "," or "|"; stored with ";".
    const QString &LookField() const { return m_lookField; }
    void setLookField(const QString &text);
    const QStringList &KeyFieldList() const { return m_keyFieldList; }

    TRefreshEvent OnRefresh;
    TAddNodeEvent OnAddNode;
    TEditNodeEvent OnEditNode;
    TEditNodeEvent OnDelNode;
    // Assigning a handler shows acOpen and makes it the popup menu's default command.
    const TEditNodeEvent &OnOpenNode() const { return m_onOpenNode; }
    void setOnOpenNode(TEditNodeEvent handler);

    bool VerifyEnabled() const { return m_verifyEnabled; }
    virtual void setVerifyEnabled(bool on);
    TVerifyModes VerifyModes() const { return m_verifyModes; }
    virtual void setVerifyModes(TVerifyModes modes);
    TEditNodeEvent OnVerifyNode;
    TEditNodeEvent OnUndoNode;
    TEditNodeEvent OnUnVerifyNode;

    bool bShowSerialNO() const { return m_showSerialNo; }
    void setbShowSerialNO(bool on);

    // The keys of the ticked records while multi-select is on; null otherwise.
    TSelectedIDs *SelectedIDs() const { return m_selectedIDs.get(); }
    // Where a Shift-click range starts (a record number); -1 for none.
    int SelectAnchor() const { return m_selectAnchor; }
    // Whether keys are read from the record set rather than the data set's fields
    // (worked out at every reload).
    bool KeyFromRecordset() const { return m_keyFromRecordset; }

    // --- operations
    // Reloads through OnRefresh and positions on the key (Null: on the record that
    // was current).
    virtual void RefreshData(const ym::Variant &nodeID = ym::Variant());
    // The key of the current record (of the painted one inside a paint), or Null.
    ym::Variant GetCurrentNodeID() const;
    // The key of a row of the data set's record set.
    ym::Variant ReadNodeIDAt(ado::Bookmark row) const;
    // The key of the current record of a record set.
    ym::Variant ReadNodeID(const ado::RecordSet &records) const;

    // Columns: the first whose field name equals the name ignoring case; with create
    // a missing one is appended (centred title).
    ui::TColumnEh *FindColumn(const QString &fieldName, bool create);
    void ApplyColumnSpec(ui::TColumnEh *column, const QString &spec);

    // Walks a "A|B|C" path of captions (ignoring case and "&") from the menu's top
    // level, creating missing items when asked; the last item gets the click handler.
    static ui::TMenuItem *FindMenuItemByPath(ui::TPopupMenu *menu, const QString &path, bool create,
                                             ui::TMenuItem::ClickHandler clickHandler);

    // Sorts the grid's data set by the field, ascending unless the field's markers
    // say otherwise, and sets the markers.
    static void SortGridByField(ui::TDBGridEh *grid, const QString &fieldName);

    // Brings the frame to the front (it takes the focus and its action lists get
    // the first say on shortcut keys) or sends it to the back.
    void SetZOrder(bool toFront);

    // Drops selected keys that are gone or now refused (after each reload).
    void ValidateSelection();

    // --- handlers (bound at construction)
    void acAddExecute();
    void acOpenExecute();
    void acEditExecute();
    void acDelExecute();
    void acVerifyExecute();
    void acUndoExecute();
    void acUnVerifyExecute();
    void acRefreshExecute();
    void acFindExecute();
    void acCloseExecute();
    void acSelectUpdate(ui::TAction &sender);
    void acFindUpdate(ui::TAction &sender);
    void GridListDblClick();
    void DBGridEh1KeyDown(int &key, Qt::KeyboardModifiers shift);
    void DBGridEh1GetCellParams(ui::TColumnEh &column, ui::TCellParams &params);
    void DBGridEh1DrawColumnCell(QPainter &canvas, const QRect &rect, ui::TColumnEh &column,
                                 ui::TGridDrawState state);
    void GridTitleBtnClick(ui::TColumnEh &column);
    // The check column's cell handler: ticked when the painted record's key is selected.
    void SelectColumnGetCellParams(ui::TColumnEh &column, ui::TCellParams &params);
    void SelectTitleClick(ui::TColumnEh &column);
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PopupMenuPopup(ui::TPopupMenu &sender);
    void ColumnMenuItemClick(ui::TMenuItem &item);

protected:
    // The data set of dsData when it is open; null otherwise.
    ui::TADODataSet *openDataSet() const;
    // Open and not empty.
    bool dataSetReady() const;

private:
    struct FindRow;

    // The unbound columns the frame adds itself: the row number and the check box.
    static inline const QString kSerialNo = QStringLiteral("_SerialNO");
    static inline const QString kSelect = QStringLiteral("_Select");

    void createActions();
    void createPopupMenu();
    bool canSelect(const ym::Variant &key) const;
    ym::Variant keyForOpenEdit() const;
    ym::Variant keyForRecordCommand() const;
    void runNodeCommand(const TEditNodeEvent &event, const ym::Variant &key);
    void workOutKeyFromRecordset(ui::TADODataSet &dataSet);
    void addVerifyColumns();
    void removeVerifyColumns();
    void removeColumn(const QString &fieldName);
    void changeFrozenCols(int delta);
    void selectRange(int fromRecNo, int toRecNo);
    void selectAll();
    void drawCheckBoxCell(QPainter &canvas, QRect rect, ui::TColumnEh &column);
    void findScan(const std::vector<FindRow> &rows);

    QString m_id;
    bool m_sortEnabled = false;
    bool m_colVisibility = false;
    bool m_multiSelectEx = false;
    bool m_verifyEnabled = false;
    TVerifyModes m_verifyModes = vmUnVerify;
    bool m_showSerialNo = false;
    bool m_keyFromRecordset = false;
    QString m_lookField;
    QStringList m_keyFieldList;
    TEditNodeEvent m_onOpenNode;
    std::unique_ptr<TSelectedIDs> m_selectedIDs;
    int m_selectAnchor = -1;
    ui::TPopupMenu::PopupHandler m_savedOnPopup;
    bool m_popupInstalled = false;
    // The painter's reusable cell parameters.
    std::unique_ptr<ui::TCellParams> m_cellParams;
    ui::TextWidthCache m_textWidths; // of the cell texts painted
};

} // namespace ym::listframe
