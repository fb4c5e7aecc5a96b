/*
 * Collects up to ten filter conditions and keeps the last set in the settings file. All ten rows
 * exist from construction, each with three editors stacked in one place; choosing a field runs
 * SetupRow, which fills the operators and reveals the editor for that field's type. Which editor
 * is shown is therefore the state that restoring and reading a value rely on. FormShow replays the
 * saved rows through the same steps as the add button: show the row, set it up, grow the dialog.
 * OK writes rows 1 to RowCount back.
 */
#include "dialogs/selectform.h"

#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/inifile.h"
#include "module/common.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/text.h"
#include "platform/ui/currencyedit.h"
#include "platform/ui/guard.h"

#include <QFileInfo>
#include <QPushButton>

namespace ym::dlg {

namespace {

const QString kSection = QStringLiteral("LastSelect");
constexpr int kRowHeight = 30;
constexpr int kFirstRowTop = 40;
constexpr int kEditorLeft = 237;
constexpr int kEditorWidth = 129;
constexpr int kDialogHeight = 150;

// Builds control names and settings keys alike: "zd" and 3 give "zd3", "FieldName" and 3 give
// "FieldName3". The look-ups and the saved sets both depend on this scheme.
QString rowName(const char *prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

QFont songFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

// The second text of each item is the operator code that is saved as FieldTJ, so renumbering one
// would change the meaning of saved sets. Codes 2 to 5 are offered for text only, 6 and 7 for
// numbers and dates only.
void setOperators(TymComboBoxValue *box, bool text)
{
    box->ClearItems();
    box->AddItemValue(QString(), QStringLiteral("99"));
    box->AddItemValue(QStringLiteral("等于"), QStringLiteral("0"));
    box->AddItemValue(QStringLiteral("不等于"), QStringLiteral("1"));
    if (text) {
        box->AddItemValue(QStringLiteral("开头是"), QStringLiteral("2"));
        box->AddItemValue(QStringLiteral("结尾是"), QStringLiteral("3"));
        box->AddItemValue(QStringLiteral("包含"), QStringLiteral("4"));
        box->AddItemValue(QStringLiteral("不包含"), QStringLiteral("5"));
    } else {
        box->AddItemValue(QStringLiteral("大于"), QStringLiteral("6"));
        box->AddItemValue(QStringLiteral("小于"), QStringLiteral("7"));
    }
    // Item 0 is the blank operator, so index 1 preselects 等于.
    box->SetItemIndex(1);
}

} // namespace

TSelectForm::TSelectForm(QWidget *parent)
    : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(QStringLiteral("筛选条件设置"));
    SetPosition(TPosition::poScreenCenter);
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    PanelMiddle = new TPanel(this);
    PanelMiddle->setObjectName(QStringLiteral("PanelMiddle"));

    ToolButton1 = new QPushButton(QStringLiteral("新增筛选项"), PanelMiddle);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setGeometry(302, 5, 75, 25);
    ToolButton1->setFont(songFont());
    // Push buttons in a QDialog are auto-default, so without this Enter could add a row instead of
    // pressing the dialog's default button.
    ToolButton1->setAutoDefault(false);
    connect(ToolButton1, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { ToolButton1Click(); }); });

    // Row 1 sits at top 40 and row 10 at 40 + 30 * 9 = 310, so the later rows need the room that
    // grow() adds.
    for (int n = 1; n <= MaxRows; ++n) {
        const int top = kFirstRowTop + kRowHeight * (n - 1);
        auto *field = new TymComboBoxValue(PanelMiddle);
        field->setObjectName(rowName("zd", n));
        field->setGeometry(22, top, 114, 21);
        field->setMaxVisibleItems(16);
        field->setFont(songFont());
        field->OnChange = [this, n](QObject *) { zdChange(n); };

        auto *op = new TymComboBoxValue(PanelMiddle);
        op->setObjectName(rowName("tj", n));
        op->setGeometry(150, top, 73, 21);
        op->setMaxVisibleItems(16);
        op->setFont(songFont());

        auto *edit = new TEdit(PanelMiddle);
        edit->setObjectName(rowName("Edit", n));
        edit->setGeometry(kEditorLeft, top, kEditorWidth, 21);

        auto *amount = new ui::TCurrencyEdit(PanelMiddle);
        amount->setObjectName(rowName("cEdit", n));
        amount->setGeometry(kEditorLeft, top, kEditorWidth, 21);
        amount->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
        amount->SetFormatOnEditing(true);
        amount->SetMaxLength(21);
        amount->setFont(songFont());

        auto *date = new TymfDateTimePicker(PanelMiddle);
        date->setObjectName(rowName("dEdit", n));
        date->setGeometry(kEditorLeft, top, kEditorWidth, 21);
        date->SetFormat(QString());
        date->setFont(songFont());

        // The three editors share one rectangle, so a row must show just one of them; it starts
        // with the text edit.
        amount->hide();
        date->hide();
        if (n > 1) {
            field->hide();
            op->hide();
            edit->hide();
        }
    }
    // The save runs first, and the dialog closes with OK only if guarded() returns true for it.
    connect(BBtnOK, &QPushButton::clicked, this, [this] {
        if (ui::guarded(this, [this] { BBtnOKClick(); }))
            done(ModalOk);
    });
}

void TSelectForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    PanelHead->hide();
    RowCount = 1;
    SetClientSize(width(), kDialogHeight);
}

void TSelectForm::resizeEvent(QResizeEvent *event)
{
    TBaseDialogForm::resizeEvent(event);
    // The middle panel fills what the foot strip leaves (the head strip is hidden).
    PanelMiddle->setGeometry(0, 0, width(), height() - PanelFoot->height());
}

// findChild searches the whole tree below the form, so the panel in between does not matter, but
// object name and type must both match what the constructor set.
TymComboBoxValue *TSelectForm::zd(int n) const
{
    return findChild<TymComboBoxValue *>(rowName("zd", n));
}

TymComboBoxValue *TSelectForm::tj(int n) const
{
    return findChild<TymComboBoxValue *>(rowName("tj", n));
}

TEdit *TSelectForm::Edit(int n) const
{
    return findChild<TEdit *>(rowName("Edit", n));
}

ui::TCurrencyEdit *TSelectForm::cEdit(int n) const
{
    return findChild<ui::TCurrencyEdit *>(rowName("cEdit", n));
}

TymfDateTimePicker *TSelectForm::dEdit(int n) const
{
    return findChild<TymfDateTimePicker *>(rowName("dEdit", n));
}

// Text that is no number, or a row outside 1 to 10, is ignored. For a row with a known field the
// operator falls back to 等于, so a caller restoring a saved operator or date must set it after this
// call.
void TSelectForm::SetupRow(const QString &rowNumber)
{
    bool ok = false;
    const int n = rowNumber.toInt(&ok);
    TymComboBoxValue *field = ok ? zd(n) : nullptr;
    if (!field)
        return;
    // The item index doubles as the index into FieldTypes, so both must keep the same order.
    const int item = field->ItemIndex();
    // Without a selected field the row keeps its operators and editor.
    if (item < 0 || item >= FieldTypes.size())
        return;
    const QString &type = FieldTypes.at(item);
    if (type == QLatin1String("string")) {
        setOperators(tj(n), true);
        Edit(n)->show();
        cEdit(n)->hide();
        dEdit(n)->hide();
        return;
    }
    setOperators(tj(n), false);
    Edit(n)->hide();
    if (type == QLatin1String("number")) {
        cEdit(n)->show();
        dEdit(n)->hide();
        return;
    }
    // A type word other than string and number lands here. Each call puts the picker back on the
    // account date, ticked.
    TymfDateTimePicker *date = dEdit(n);
    cEdit(n)->hide();
    date->show();
    date->SetDateTime(GetAccountDate());
    date->SetShowCheckbox(true);
    date->SetChecked(true);
}

// Shows the text edit whatever the field's type; SetupRow, called next, swaps it for another
// editor where needed. n must be 1 to MaxRows, since the look-ups are not checked for null.
void TSelectForm::showRowControls(int n)
{
    zd(n)->show();
    tj(n)->show();
    Edit(n)->show();
}

// Moving up by half the added height keeps the dialog's vertical centre: 30 taller, 15 higher.
void TSelectForm::grow()
{
    SetClientSize(width(), height() + kRowHeight);
    move(x(), y() - kRowHeight / 2);
}

void TSelectForm::ToolButton1Click()
{
    if (RowCount >= MaxRows)
        return;
    ++RowCount;
    showRowControls(RowCount);
    // The new row's box may already have a field selected, so its operators and editor are set up
    // without waiting for a change.
    SetupRow(QString::number(RowCount));
    grow();
    if (RowCount >= MaxRows)
        ToolButton1->setEnabled(false);
}

void TSelectForm::FormShow()
{
    TBaseDialogForm::FormShow();
    const QString fileName = IniFilename();
    if (!QFileInfo::exists(fileName))
        return;
    const TymIniFile ini(fileName);
    const int saved = ini.ReadInteger(kSection, QStringLiteral("iCount"), 0);
    if (saved <= 0)
        return;
    // The commas around the list and the name force whole-name matches: "CODE" is not found in
    // ",BARCODE,NAME,". Row 1 stands for all rows, as every field box offers the same fields.
    const QString offered =
        QLatin1Char(',') + zd(1)->Values().join(QLatin1Char(',')) + QLatin1Char(',');
    // k counts saved entries and next counts filled rows, so skipped entries leave no gap: if
    // entry 2 of 3 is no longer offered, entry 3 goes to row 2.
    int next = 1;
    for (int k = 1; k <= saved; ++k) {
        const QString name = ini.ReadString(kSection, rowName("FieldName", k), QString());
        if (name.isEmpty() || !offered.contains(QLatin1Char(',') + name + QLatin1Char(',')))
            continue;
        if (next > MaxRows)
            break;
        const int row = next++;
        RowCount = row;
        showRowControls(row);
        zd(row)->SetValue(name);
        SetupRow(QString::number(row));
        // Must follow SetupRow, which refills the operators and selects 等于. A missing code reads
        // as "0", the same operator.
        tj(row)->SetValue(ini.ReadString(kSection, rowName("FieldTJ", k), QStringLiteral("0")));
        const QString value = ini.ReadString(kSection, rowName("FieldValue", k), QString());
        // SetupRow has just chosen the editor, so its visibility tells how to read the saved text.
        if (Edit(row)->isVisibleTo(this)) {
            Edit(row)->setText(value);
        } else if (cEdit(row)->isVisibleTo(this)) {
            // Text that does not parse as a number becomes 0.
            cEdit(row)->SetValue(ym::ParseFloat(value.toStdString()).value_or(0.0));
        } else if (dEdit(row)->isVisibleTo(this)) {
            try {
                dEdit(row)->SetDateTime(ymStrToDateTime(value, GetAccountDate()));
            } catch (...) {
                // An unreadable saved date leaves the picker on the account date.
            }
        }
        grow();
    }
    if (RowCount >= MaxRows)
        ToolButton1->setEnabled(false);
}

QString TSelectForm::RowValueText(int n) const
{
    // isVisibleTo ignores whether the dialog itself is on screen, so the value can still be read
    // after the dialog has closed.
    if (Edit(n)->isVisibleTo(this))
        return Edit(n)->text();
    if (cEdit(n)->isVisibleTo(this))
        return QString::fromStdString(ym::FloatToStr(cEdit(n)->AsFloat()));
    if (dEdit(n)->isVisibleTo(this))
        return ymDateToStr(dEdit(n)->DateTime());
    return {};
}

void TSelectForm::BBtnOKClick()
{
    const QString fileName = IniFilename();
    // Without a settings file nothing is saved, but this is a normal return, so OK still closes
    // the dialog.
    if (!QFileInfo::exists(fileName))
        return;
    TymIniFile ini(fileName);
    // The count limits what FormShow reads, so entries left over from a longer earlier set do no
    // harm.
    ini.WriteInteger(kSection, QStringLiteral("iCount"), RowCount);
    for (int k = 1; k <= RowCount; ++k) {
        ini.WriteString(kSection, rowName("FieldName", k), zd(k)->GetValue());
        ini.WriteString(kSection, rowName("FieldTJ", k), tj(k)->GetValue());
        ini.WriteString(kSection, rowName("FieldValue", k), RowValueText(k));
    }
}

} // namespace ym::dlg
