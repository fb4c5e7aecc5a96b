// The frame's columns: finding and styling them by column specification, the
// special columns it adds itself (serial number, verification state and users), and
// the popup submenu through which the user shows and hides columns.

#include "listframe/baselistframe.h"

#include "listframe/columnspec.h"

#include "module/common.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/dbgrideh.h"

namespace ym::listframe {

using ui::TColumnEh;
using ui::TMenuItem;
using ui::TPopupMenu;

namespace {

// Caption of the top-level item and first part of the paths given to FindMenuItemByPath.
const QString kShowMenu = QStringLiteral("显示");

// "&" only marks the shortcut letter in a menu caption, so captions are compared without it.
QString withoutAccelerators(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

} // namespace

// Field names match in any case. With create set the caller gets the existing column or a new one
// with a centred title; an existing column is returned unchanged.
TColumnEh *TBaseListFrame::FindColumn(const QString &fieldName, bool create)
{
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        TColumnEh *column = DBGridEh1->Column(i);
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    if (!create)
        return nullptr;
    TColumnEh *column = DBGridEh1->AddColumn(fieldName);
    column->setTitleAlignment(Qt::AlignCenter);
    return column;
}

// A value its reader rejects skips only that item: "width=abc;index=0" leaves the width alone and
// still moves the column.
void TBaseListFrame::ApplyColumnSpec(TColumnEh *column, const QString &spec)
{
    if (!column || spec.isEmpty())
        return;
    for (const ColumnSpecItem &item : ParseColumnSpec(spec.toStdString())) {
        switch (item.key) {
        case ColumnSpecKey::Width:
            if (const auto width = SpecInt(item.value))
                column->setWidth(*width);
            break;
        case ColumnSpecKey::Title:
            column->setTitleCaption(QString::fromStdString(item.value));
            break;
        case ColumnSpecKey::Alignment:
            if (const auto align = SpecAlign(item.value)) {
                column->setAlignment(*align == SpecAlignment::Left    ? Qt::AlignLeft
                                     : *align == SpecAlignment::Right ? Qt::AlignRight
                                                                      : Qt::AlignHCenter);
            }
            break;
        case ColumnSpecKey::WordWrap:
            if (const auto on = SpecBool(item.value))
                column->setWordWrap(*on);
            break;
        case ColumnSpecKey::CheckBox:
            if (const auto on = SpecBool(item.value))
                column->setCheckboxes(*on);
            break;
        case ColumnSpecKey::AutoWidth:
            if (const auto on = SpecBool(item.value))
                column->setAutoFitColWidth(*on);
            break;
        case ColumnSpecKey::Index: {
            const auto index = SpecInt(item.value);
            ui::TDBGridEh *grid = column->Grid();
            // Valid positions run from 0 to ColumnCount() - 1; with 5 columns, "index=5" is
            // ignored. A column without a grid has no position to set.
            if (index && grid && *index >= 0 && *index < grid->ColumnCount())
                column->setIndex(*index);
            break;
        }
        }
    }
}

// Looks up without creating, so removing an absent column does nothing.
void TBaseListFrame::removeColumn(const QString &fieldName)
{
    if (TColumnEh *column = FindColumn(fieldName, false))
        DBGridEh1->RemoveColumn(column);
}

// A positive delta is added in full. Any other value takes off exactly one, and a count of zero
// stays zero.
void TBaseListFrame::changeFrozenCols(int delta)
{
    const int count = DBGridEh1->FrozenCols();
    if (delta > 0)
        DBGridEh1->setFrozenCols(count + delta);
    else if (count > 0)
        DBGridEh1->setFrozenCols(count - 1);
}

// --- serial numbers

void TBaseListFrame::setbShowSerialNO(bool on)
{
    // Leaving early on an unchanged value keeps the frozen count balanced; a repeated call would
    // otherwise freeze or release one more column.
    if (on == m_showSerialNo)
        return;
    m_showSerialNo = on;
    m_selectAnchor = -1;
    if (!on) {
        removeColumn(kSerialNo);
        changeFrozenCols(-1);
        return;
    }
    TColumnEh *column = FindColumn(kSerialNo, true);
    // Index=0 makes this the leftmost column, so the frozen column added below takes it in.
    ApplyColumnSpec(column, QStringLiteral("Width=30;Title=序号;Index=0"));
    // Equal minimum and maximum hold the width at 30.
    column->setMinWidth(30);
    column->setMaxWidth(30);
    changeFrozenCols(+1);
    // Clears the indicator bit alone; the other grid options stay as they are.
    if (DBGridEh1->Options() & ui::dgIndicator)
        DBGridEh1->setOptions(DBGridEh1->Options() & ~unsigned(ui::dgIndicator));
    column->setAlignment(Qt::AlignHCenter);
    // Sorting by title buttons ends here; SortEnabled keeps its value.
    DBGridEh1->setTitleButtons(false);
    DBGridEh1->OnTitleBtnClick = nullptr;
}

// --- verification columns

void TBaseListFrame::addVerifyColumns()
{
    // The state column goes directly after the selection column, or after the serial number when
    // there is no multiple selection, else to the front. With the serial number at index 0 the
    // spec ends in "Index=1".
    int position = 0;
    if (MultiSelect()) {
        if (const TColumnEh *select = FindColumn(kSelect, false))
            position = select->Index() + 1;
    } else if (m_showSerialNo) {
        if (const TColumnEh *serial = FindColumn(kSerialNo, false))
            position = serial->Index() + 1;
    }
    TColumnEh *state = FindColumn(QStringLiteral("state"), true);
    ApplyColumnSpec(state,
                    QStringLiteral("Width=30;Title=状态;align=center;Index=%1").arg(position));
    // Keys and captions pair up by position, so both lists need the same length and order: "0" is
    // 未复核, "1" 复核, "4" 删除. isUnverifiedState relies on the same codes.
    state->setKeyList(QStringLiteral("0,1,2,3,4,5").split(QLatin1Char(',')));
    state->setPickList(QStringLiteral("未复核,复核,新增,修改,删除,作废").split(QLatin1Char(',')));

    // Neither user spec has an Index, so a column that already exists keeps its place. The
    // dictionary fills keys and captions in one call, which keeps the two lists paired.
    const auto userColumn = [this](const QString &fieldName, const QString &spec) {
        TColumnEh *column = FindColumn(fieldName, true);
        ApplyColumnSpec(column, spec);
        QStringList keys;
        QStringList captions;
        FillDictItems(QStringLiteral("用户列表"), &keys, &captions);
        column->setKeyList(keys);
        column->setPickList(captions);
    };
    userColumn(QStringLiteral("VC_LLR"), QStringLiteral("Width=60;Title=修改人"));
    userColumn(QStringLiteral("VC_FHR"), QStringLiteral("Width=60;Title=复核人"));
    changeFrozenCols(+1);
}

// Undoes addVerifyColumns. Three columns go but the frozen count drops by one, because only one
// was added for them.
void TBaseListFrame::removeVerifyColumns()
{
    removeColumn(QStringLiteral("state"));
    removeColumn(QStringLiteral("VC_LLR"));
    removeColumn(QStringLiteral("VC_FHR"));
    changeFrozenCols(-1);
}

// --- column visibility

void TBaseListFrame::setColVisibility(bool on)
{
    if (on == m_colVisibility)
        return;
    m_colVisibility = on;
    TPopupMenu *menu = DBGridEh1->PopupMenu();
    if (on) {
        // The flag stops a second installation. Saving our own handler as m_savedOnPopup would
        // make PopupMenuPopup call itself without end.
        if (menu && !m_popupInstalled) {
            m_savedOnPopup = menu->OnPopup;
            menu->OnPopup = [this](TPopupMenu &sender) { PopupMenuPopup(sender); };
            m_popupInstalled = true;
        }
        return;
    }
    if (menu && m_popupInstalled) {
        menu->OnPopup = m_savedOnPopup;
        m_popupInstalled = false;
    }
    // A null menu gives no item here, so the block below can use the menu without another check.
    if (TMenuItem *show = FindMenuItemByPath(menu, kShowMenu, false, nullptr)) {
        const int index = menu->IndexOf(show);
        // The separator is hidden, not deleted; PopupMenuPopup finds it again in front of the
        // submenu and shows it. At index 0 there is nothing before the submenu to hide.
        if (index > 0 && menu->Item(index - 1)->IsLine())
            menu->Item(index - 1)->setVisible(false);
        show->setVisible(false);
    }
}

void TBaseListFrame::PopupMenuPopup(TPopupMenu &sender)
{
    // The menu's own handler runs first, so its changes are in place before the submenu's position
    // is read.
    if (m_savedOnPopup)
        m_savedOnPopup(sender);
    if (!m_colVisibility)
        return;
    TMenuItem *show = FindMenuItemByPath(&sender, kShowMenu, true, nullptr);
    show->setVisible(true);
    const int index = sender.IndexOf(show);
    // Keeps one separator in front of the submenu. If the submenu is at index 5 after an ordinary
    // item, the new line takes index 5 and the submenu moves to 6; the next popup finds that line
    // and reuses it. A submenu at index 0 needs none.
    if (index > 0) {
        TMenuItem *before = sender.Item(index - 1);
        if (before->IsLine()) {
            before->setVisible(true);
        } else {
            auto *separator = new TMenuItem(&sender);
            separator->setCaption(QStringLiteral("-"));
            sender.Insert(index, separator);
        }
    }
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        const TColumnEh *column = DBGridEh1->Column(i);
        // The title becomes the second path part, so an empty one leaves "显示|" and the lookup
        // returns null. Existing entries are reused and get their handler set again.
        TMenuItem *item =
            FindMenuItemByPath(&sender, kShowMenu + QLatin1Char('|') + column->TitleCaption(), true,
                               [this](TMenuItem &clicked) { ColumnMenuItemClick(clicked); });
        if (!item)
            continue; // a column without a title has no entry
        // The tag is the column's index at this popup. It is written each time because indexes
        // shift when columns are moved, added or removed.
        item->setTag(i);
        item->setChecked(column->Visible());
    }
}

void TBaseListFrame::ColumnMenuItemClick(TMenuItem &item)
{
    const TPopupMenu *menu = item.Menu();
    // The grid is taken from the component the menu was opened on; for anything but a grid the
    // cast gives null and the click is ignored. The tag is checked against that grid's column
    // count.
    auto *grid = menu ? qobject_cast<ui::TDBGridEh *>(menu->PopupComponent()) : nullptr;
    const int tag = item.Tag();
    if (tag < 0 || !grid || tag >= grid->ColumnCount())
        return;
    // A checked item means the click would hide the column, so another visible one must exist
    // first. Showing a column needs no such test.
    if (item.Checked()) {
        bool otherVisible = false;
        for (int i = 0; i < grid->ColumnCount() && !otherVisible; ++i)
            otherVisible = i != tag && grid->Column(i)->Visible();
        if (!otherVisible)
            return; // the last visible column stays
    }
    // The check mark still holds the state from the popup, so its inverse is the new visibility.
    grid->Column(tag)->setVisible(!item.Checked());
}

// Walks the path one caption per level, so "显示|A" means item A inside the submenu 显示. The handler
// replaces OnClick of the last item even when that item already existed, and passing nullptr
// clears it. Levels in between keep theirs.
TMenuItem *TBaseListFrame::FindMenuItemByPath(TPopupMenu *menu, const QString &path, bool create,
                                              TMenuItem::ClickHandler clickHandler)
{
    if (!menu)
        return nullptr;
    const QStringList parts = path.trimmed().split(QLatin1Char('|'));
    TMenuItem *parent = nullptr;
    for (const QString &part : parts) {
        // An empty part ends the walk with null, but levels created before it remain in the menu.
        if (part.isEmpty())
            return nullptr;
        const int count = parent ? parent->Count() : menu->Count();
        TMenuItem *found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            TMenuItem *candidate = parent ? parent->Item(i) : menu->Item(i);
            if (withoutAccelerators(candidate->Caption())
                    .compare(withoutAccelerators(part), Qt::CaseInsensitive) == 0)
                found = candidate;
        }
        if (!found) {
            if (!create)
                return nullptr;
            found = new TMenuItem(menu);
            found->setCaption(part);
            if (parent)
                parent->Add(found);
            else
                menu->Add(found);
        }
        parent = found;
    }
    if (parent)
        parent->OnClick = std::move(clickHandler);
    return parent;
}

} // namespace ym::listframe
