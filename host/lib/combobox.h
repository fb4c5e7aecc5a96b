#pragma once

// The host library's combo boxes.
//
// TymCustomComboBox: a combo box with a text value and a change event. OnChange runs
// when the user changes the selection or edits the text, and when SetValue changes
// what the box shows; changing the list or the item index from code raises none.
//
// The open list shows as many rows as the drop-down count says (maxVisibleItems) in
// every widget style, scrolling beyond them; styles that would open a selection-only
// box as a menu the height of the screen open it as that list too.
//
// TymComboBoxValue: captions (Items) paired with values (Values) at the same
// positions, so that code reads and writes the value of the selection while the
// user sees the caption. Each item carries its value, so the two lists cannot drift
// apart. Beside them the box keeps a second value list and caption list for its
// owner's use.
//
// Typing in the open list of a selection-only box finds an item: the first whose caption starts
// with the typed text, else the first whose search text (an owner's extra key of the item, such as
// a security code) starts with it, else the first whose caption contains it, else (for Latin
// letters) the first whose caption holds them as pinyin initials (hxxf for 华夏幸福); letter case
// is ignored. Keys typed in quick succession make one text.

#include <ymlib_export.h>

#include "host/lib/notifyevent.h"

#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStringList>

class YMLIB_EXPORT TymCustomComboBox : public QComboBox
{
    Q_OBJECT
    // Published for forms that switch controls to view mode by property name.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TymCustomComboBox(QWidget *parent = nullptr);

    // Read-only: the user can neither open the list nor change the selection or the
    // text; code still can (SetValue, SetItemIndex).
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The background of the box.
    QColor Color() const;
    void SetColor(const QColor &color);

    TymNotifyEvent OnChange;

    // Shows the value: the edit text of an editable box, else the item with that
    // caption (no selection when there is none).
    virtual void SetValue(const QString &value);
    virtual QString GetValue() const;

    int ItemIndex() const { return currentIndex(); }
    // -1 clears the selection; other indexes outside the list raise
    // std::out_of_range. Raises no change event.
    void SetItemIndex(int index);

    void showPopup() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // Raises OnChange (its exceptions are shown, never passed to the event loop).
    void Change();

    // While one of these lives, the box's own changes raise no change event.
    class Updating final
    {
    public:
        explicit Updating(TymCustomComboBox &box)
            : m_box(box)
        {
            ++m_box.m_updating;
        }
        ~Updating() { --m_box.m_updating; }
        Updating(const Updating &) = delete;
        Updating &operator=(const Updating &) = delete;

    private:
        TymCustomComboBox &m_box;
    };

private:
    int m_updating = 0;
    bool m_readOnly = false;
};

class YMLIB_EXPORT TymComboBoxValue : public TymCustomComboBox
{
    Q_OBJECT
public:
    explicit TymComboBoxValue(QWidget *parent = nullptr);

    QStringList Items() const;  // the captions
    QStringList Values() const; // the values, at the captions' positions
    // Replaces both lists; they must be of one length (else std::invalid_argument).
    // The selection is cleared.
    void SetItems(const QStringList &captions, const QStringList &values);
    void AddItemValue(const QString &caption, const QString &value);
    void InsertItemValue(int index, const QString &caption, const QString &value);
    void DeleteItem(int index);
    void ClearItems();
    QString ItemValue(int index) const; // "" outside the list
    int IndexOfValue(const QString &value) const;
    // One search text per item, in item order (else std::invalid_argument); items
    // added later have none.
    void SetSearchTexts(const QStringList &texts);
    QString ItemSearchText(int index) const; // "" outside the list
    // The item that typing the text in the open list finds; -1 for none.
    int FindTyped(const QString &typed) const;

    // The value of the selected item; "" when nothing is selected.
    QString GetValue() const override;
    // Selects the item with that value (no selection when none has it, see
    // MatchCaptionPrefix) and raises the change event when the selection changed.
    void SetValue(const QString &value) override;

    // With this option on, SetValue of a value that no item holds selects the first
    // item whose caption begins with the value and goes on with a blank or ends
    // there, so that a security's code finds its entry among captions like
    // "600000  浦发银行(SH)". Codes fill at least 8 characters, so a value of 8 or
    // more characters also matches when the caption's name follows it directly.
    virtual void SetMatchCaptionPrefix(bool on) { m_matchCaptionPrefix = on; }
    bool MatchCaptionPrefix() const { return m_matchCaptionPrefix; }

    // The second value and caption lists: kept as the owner put them.
    QStringList &SecondValues() { return m_secondValues; }
    const QStringList &SecondValues() const { return m_secondValues; }
    QStringList &SecondItems() { return m_secondItems; }
    const QStringList &SecondItems() const { return m_secondItems; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int captionPrefixIndex(const QString &value) const;
    bool typeInList(const QString &text);

    bool m_matchCaptionPrefix = false;
    QString m_typed;         // the text typed in the open list so far
    QElapsedTimer m_typedAt; // when its last key came
    QStringList m_secondValues;
    QStringList m_secondItems;
};
