#pragma once

// TSelectForm: the filter-condition dialog of the list's find ("筛选条件设置"). Up to
// ten rows, each a field, an operator and a value; the dialog only collects them and
// remembers the last set in section "LastSelect" of the host's settings file (only
// when that file exists). The caller evaluates the rows after OK.
//
// Use: create it, size FieldTypes to the offered fields and fill each entry with the
// field's type word ("string", "number", anything else a date), append the same
// caption/field-name pairs to every field box zd1 ... zd10 and select the first item,
// call zd1Change(), show it modally; on OK read RowCount rows: the field box's item
// index (which indexes FieldTypes) and value, the operator box's value (the operator
// code) and the editor of the field's type.
//
// The row controls are found by their names at run time ("zd" + n, "tj" + n,
// "Edit" + n, "cEdit" + n, "dEdit" + n) through the accessors below.

#include "dialogs/basedialogform.h"

#include <QString>
#include <QStringList>

class QPushButton;
class TymComboBoxValue;
class TymfDateTimePicker;

namespace ym::ui {
class TCurrencyEdit;
}

namespace ym::dlg {

class TEdit;

class TSelectForm : public TBaseDialogForm
{
    Q_OBJECT
public:
    static constexpr int MaxRows = 10;

    explicit TSelectForm(QWidget *parent = nullptr);

    TPanel *PanelMiddle = nullptr;
    QPushButton *ToolButton1 = nullptr;

    int RowCount = 1;
    // One type word per offered field, in the order of the field boxes' items.
    QStringList FieldTypes;

    // Row n's controls (n = 1 ... 10), looked up by name; null outside the range.
    TymComboBoxValue *zd(int n) const;
    TymComboBoxValue *tj(int n) const;
    TEdit *Edit(int n) const;
    ym::ui::TCurrencyEdit *cEdit(int n) const;
    TymfDateTimePicker *dEdit(int n) const;

    // The field box of row n changed: fill its operators and show its editor.
    void zdChange(int n) { SetupRow(QString::number(n)); }
    void zd1Change() { zdChange(1); }
    // The row number as text, as the field boxes' change handlers pass it.
    void SetupRow(const QString &rowNumber);
    // "新增筛选项": the next row.
    void ToolButton1Click();
    // OK: saves the rows (only when the settings file exists).
    void BBtnOKClick();

    // The row's value as text, in the form it is saved and compared: the text edit's
    // text, the number in the general number format, or the date "yyyy-MM-dd".
    QString RowValueText(int n) const;

protected:
    void FormCreate() override;
    // Restores the last selection from the settings file.
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRowControls(int n);
    void grow();
};

} // namespace ym::dlg
