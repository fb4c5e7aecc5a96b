#pragma once

// TymComboBoxValueW: the module's value combo box. Its captions (the items the user
// sees) are paired with a parallel list of values, so that code reads and writes the
// value of the selection (a code, a key) while the user sees the caption.
//
// An empty or missing value means that the item's value is its caption for
// GetItemValue and SetValue; GetValue reads the value entry itself and answers
// empty text for an item without one.
//
// Read-only blocks every way the user could change the selection: the mouse on the
// box and its button, the wheel, the edit part's characters and the keys that move
// or open the list. Copying (Ctrl+C) and caret movement stay; keys the box does not
// take (Enter, Escape, Alt+F4) go on to the window.
//
// The platform's change notification (the user edits the text or picks an item)
// runs Change(); picking an item runs Click() first. Changes made by code (the item
// index, the lists) raise nothing, except SetValue, which raises OnChange when the
// selection moves.

#include "controls/notifystrings.h"

#include <QColor>
#include <QComboBox>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace ym::dovarn {

enum class TComboBoxStyle {
    csDropDown,          // an edit part and a list
    csSimple,            // an edit part, the list always shown (here: like csDropDown)
    csDropDownList,      // selection only
    csOwnerDrawFixed,    // selection only
    csOwnerDrawVariable, // selection only
};

class TymComboBoxValueW : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList Values READ ValueList WRITE SetValues)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool DropDownAutoWidth READ DropDownAutoWidth WRITE SetDropDownAutoWidth)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    using Event = std::function<void(TymComboBoxValueW &sender)>;

    explicit TymComboBoxValueW(QWidget *parent = nullptr);
    ~TymComboBoxValueW() override;

    // --- the pairing (Values().OnChange is the box's own: it re-resolves the selection)
    TNotifyStrings &Values() { return m_values; }
    const TNotifyStrings &Values() const { return m_values; }
    QStringList ValueList() const { return m_values.List(); }
    // Copies the list; the selection is then resolved again by the value it had.
    void SetValues(const QStringList &values);

    // The captions. Changing them raises no change event and keeps "no selection"
    // when there was none.
    QStringList Items() const;
    void SetItems(const QStringList &captions);
    QString Item(int index) const { return itemText(index); }
    int ItemCount() const { return count(); }
    // Position of the first caption equal to the text ignoring letter case; -1 when none.
    int IndexOfItem(const QString &caption) const;
    void AddItemValue(const QString &caption, const QString &value);
    void InsertItem(int index, const QString &caption);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index); // -1 (or any index outside the list) clears the selection

    QString Text() const { return currentText(); }
    void SetText(const QString &text); // the edit part's text; nothing in the list styles

    // --- the operations descendants refine
    // Refills or filters the items for a search text; true when they are ready to show.
    virtual bool FilterItems(const QString &text);
    // Values[i] when it is not empty, else the caption, else empty text.
    virtual QString GetItemValue(int index) const;
    // The value of the current item (in the edit styles: of the item whose caption is
    // the text); empty text when there is none or it has no value entry.
    virtual QString GetValue() const;
    // Selects the first item whose value (GetItemValue) is exactly v, keeping the
    // current item when it already has it; clears the selection when none has.
    // Raises OnChange when the selection moved.
    virtual void SetValue(const QString &value);

    // Empties the items, the text and the values.
    virtual void Clear();

    // --- settings
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    bool HasEditPart() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool DropDownAutoWidth() const { return m_dropDownAutoWidth; }
    void SetDropDownAutoWidth(bool on) { m_dropDownAutoWidth = on; }
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int rows) { setMaxVisibleItems(rows); }
    bool AutoDropDown() const { return m_autoDropDown; }
    void SetAutoDropDown(bool on) { m_autoDropDown = on; }
    QColor Color() const;
    void SetColor(const QColor &color);

    bool SettingValue() const { return m_settingValue; }
    bool NeedRefill() const { return m_needRefill; }
    void SetNeedRefill(bool on) { m_needRefill = on; }
    bool UpdatingValues() const { return m_updatingValues; }

    bool DroppedDown() const;
    void SetDroppedDown(bool open);

    // --- events
    Event OnChange;
    Event OnClick;
    Event OnDropDown;
    Event OnCloseUp;

    void showPopup() override;
    void hidePopup() override;

protected:
    // The platform's change and click notifications.
    virtual void Change();
    virtual void Click();
    // Re-resolves the selection when the values changed.
    void ValuesChanged();

    // Hooks for descendants, answering true to consume the event: the keys and
    // input-method commits typed into the box and the edit part's context-menu
    // request (never while read-only), and the events of the open list.
    virtual bool EditPartEvent(QEvent *event);
    virtual bool ListEvent(QEvent *event);
    // Called whenever a new edit part was created (a style with one was set).
    virtual void EditPartCreated(QLineEdit *edit);

    void setUpdatingValues(bool on) { m_updatingValues = on; }

    // Raises OnChange (the user's change handler).
    void fireChange();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool readOnlyRefuses(const QKeyEvent *key) const;
    void hookEditPart();
    void keepNoSelection(int before);
    void applyAutoWidth();

    TNotifyStrings m_values;
    TComboBoxStyle m_style = TComboBoxStyle::csDropDownList;
    bool m_settingValue = false;
    bool m_readOnly = false;
    bool m_dropDownAutoWidth = false;
    bool m_autoDropDown = false;
    bool m_needRefill = false;
    bool m_updatingValues = false;
};

} // namespace ym::dovarn
