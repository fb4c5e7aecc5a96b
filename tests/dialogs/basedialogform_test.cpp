// TBaseDialogForm: creation, tab order, the read-only view mode, the record loader
// and the key-press handler, on real widgets.
#include "controls/ymcomboboxvalueen.h"
#include "dialogs/basedialogform.h"
#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "platform/ado/recordset.h"
#include "platform/ui/currencyedit.h"
#include "resources/bitmaps.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ym::dlg::TBaseDialogForm;
using ym::dlg::TEdit;
using ym::test::MsgBoxRecorder;

namespace {

// A small dialog with one control of each kind in its body.
class SampleDialog final : public TBaseDialogForm
{
public:
    // The coordinates are test data: the tops 40, 70, 100, 130 and 180 make the rows, and the
    // lefts 20, 200 and 320 make the columns that the tab order test expects. The widgets are
    // given the dialog, or the group box, as parent, so Qt deletes them with the dialog and
    // nothing here frees them.
    SampleDialog()
    {
        // Created out of position order, so that the sort has work to do.
        second = new TEdit(this);
        second->setGeometry(200, 40, 100, 22);
        first = new TEdit(this);
        first->setGeometry(20, 40, 100, 22);
        amount = new ym::ui::TCurrencyEdit(this);
        // Four places match the scale of EN_AMOUNT in sampleRecord, so that 1234.5678 can be
        // compared in full.
        amount->SetDecimalPlaces(4);
        amount->setGeometry(20, 70, 100, 22);
        valueBox = new TymComboBoxValue(this);
        // The item values are texts, while the record holds L_CODE as an integer. Loading 2
        // therefore has to find the item whose value is "2".
        valueBox->AddItemValue(QStringLiteral("上海"), QStringLiteral("1"));
        valueBox->AddItemValue(QStringLiteral("深圳"), QStringLiteral("2"));
        valueBox->setGeometry(200, 70, 100, 22);
        customBox = new TymCustomComboBox(this);
        // The box has no items of its own, so it has to be editable to show a loaded text such as
        // "abc".
        customBox->setEditable(true);
        customBox->setGeometry(20, 100, 100, 22);
        picker = new TymfDateTimePicker(this);
        // The tick is how this picker tells a date from Null, so the loader tests need the check
        // box on.
        picker->SetShowCheckbox(true);
        picker->setGeometry(200, 100, 120, 22);
        qtPicker = new QDateTimeEdit(this);
        qtPicker->setGeometry(20, 130, 100, 22);
        memo = new QPlainTextEdit(this);
        memo->setGeometry(200, 130, 100, 40);
        group = new QGroupBox(QStringLiteral("组"), this);
        group->setGeometry(20, 180, 280, 60);
        // The parent is the group box, not the dialog, so the position counts from the group's
        // corner. The edit is missing from the dialog's tab order list, which holds just the
        // group, yet the form-wide read-only mode has to reach it.
        inGroup = new TEdit(group);
        inGroup->setGeometry(10, 20, 100, 22);
        button = new QPushButton(QStringLiteral("按钮"), this);
        button->setGeometry(320, 40, 80, 22);
        speed = new QToolButton(this);
        speed->setGeometry(320, 70, 22, 22);
        label = new QLabel(QStringLiteral("标签"), this);
        label->setGeometry(320, 100, 60, 22);
    }

    // Plain pointers to widgets that Qt owns; they are good for as long as the dialog lives.
    TEdit *first;
    TEdit *second;
    ym::ui::TCurrencyEdit *amount;
    TymComboBoxValue *valueBox;
    TymCustomComboBox *customBox;
    TymfDateTimePicker *picker;
    QDateTimeEdit *qtPicker;
    QPlainTextEdit *memo;
    QGroupBox *group;
    TEdit *inGroup;
    QPushButton *button;
    QToolButton *speed;
    QLabel *label;
};

// A dialog whose form description brings its own tool picture.
class PicturedDialog final : public TBaseDialogForm
{
public:
    // The base class constructor has run by now, so ImageTool exists and can take a picture. Both
    // picture and geometry are set before Create returns, and the test checks that the rest of
    // creation leaves them as they are.
    PicturedDialog()
    {
        picture = QPixmap(8, 8);
        picture.fill(Qt::red);
        ImageTool->setPixmap(picture);
        ImageTool->setGeometry(1, 2, 8, 8);
    }
    // Kept as a member so that the test can compare it with what ImageTool holds after creation.
    QPixmap picture;
};

// Builds a record set of one row. With nulls true no column is set, and the tests rely on such
// columns reading as Null. The column numbers in the setters follow the order of the field list,
// so a field inserted in the middle shifts the ones after it.
ym::ado::RecordSetPtr sampleRecord(bool nulls)
{
    using ym::ado::FieldType;
    ym::ado::RecordSetBuilder builder({{"VC_TEXT", FieldType::Text},
                                       {"EN_AMOUNT", FieldType::Decimal, 18, 4},
                                       {"L_CODE", FieldType::Int32},
                                       {"D_DATE", FieldType::Date},
                                       {"VC_MEMO", FieldType::Text}});
    builder.appendRow();
    if (!nulls) {
        builder.setText(0, "abc");
        // The value goes in as a whole number, and the field's scale of 4 puts the point before
        // the last four digits.
        builder.setDecimalUnscaled(1, 12345678); // 1234.5678
        builder.setInt(2, 2);
        builder.setDate(3, *ym::makeDate(2024, 3, 15));
        builder.setText(4, "line");
    }
    return builder.finish();
}

// Tests the Tab bit alone: StrongFocus and TabFocus count as a tab stop, ClickFocus and NoFocus do
// not.
bool hasTabStop(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

} // namespace

// The dialog is not shown here, so these sizes and places come from creation alone.
TEST(BaseDialogForm, CreationGivesTheFrameAndTheToolImage)
{
    auto dialog = TBaseDialogForm::Create<TBaseDialogForm>();
    EXPECT_EQ(dialog->size(), QSize(429, 322));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("BaseDialogForm"));
    EXPECT_EQ(dialog->PanelHead->geometry(), QRect(0, 0, 429, 25));
    // The foot strip is 41 high and ends at the lower edge, so its top is at 281.
    EXPECT_EQ(dialog->PanelFoot->geometry(), QRect(0, 322 - 41, 429, 41));
    EXPECT_EQ(dialog->BBtnOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog->BBtnCancel->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog->BBtnOK->size(), QSize(85, 25));
    EXPECT_EQ(dialog->BBtnOK->y(), 8);
    // The + 1 turns the strict comparison into "not beyond": OK may touch Cancel but must not
    // overlap it.
    EXPECT_LT(dialog->BBtnOK->x() + 85, dialog->BBtnCancel->x() + 1);
    EXPECT_EQ(dialog->LabelDesc->pos(), QPoint(56, 6));
    EXPECT_EQ(dialog->ImageTool->geometry(), QRect(10, 3, 32, 40));
    EXPECT_FALSE(dialog->ImageTool->pixmap().isNull());
    EXPECT_FALSE(dialog->BBtnOK->icon().isNull());
    EXPECT_FALSE(ym::res::LoadBitmap(QStringLiteral("MAP_TOOLBG")).isNull());
    // The head strip's line is the only thing under the description.
    EXPECT_EQ(dialog->lblSubTitleBottomLine->geometry(), QRect(0, 24, 429, 1));
}

// The geometry counts as well as the picture: without the descendant's own setting, ImageTool
// would stand at 10, 3 with a size of 32 by 40.
TEST(BaseDialogForm, CreationKeepsAPictureTheDescendantSet)
{
    auto dialog = TBaseDialogForm::Create<PicturedDialog>();
    EXPECT_EQ(dialog->ImageTool->geometry(), QRect(1, 2, 8, 8));
    // Pixmaps cannot be compared by content, but the images made from them can.
    EXPECT_EQ(dialog->ImageTool->pixmap().toImage(), dialog->picture.toImage());
}

// Both widgets are shown explicitly first, so it has to be the showing of the dialog that hides
// them again.
TEST(BaseDialogForm, ShowHidesTheTitleAndTheToolImage)
{
    auto dialog = TBaseDialogForm::Create<TBaseDialogForm>();
    dialog->LabelTitle->setText(QStringLiteral("标题"));
    dialog->LabelTitle->show();
    dialog->ImageTool->show();
    dialog->show();
    // A child widget counts as visible only while its window is shown, so the checks below mean
    // something only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_FALSE(dialog->LabelTitle->isVisible());
    EXPECT_FALSE(dialog->ImageTool->isVisible());
    EXPECT_FALSE(dialog->Bevel1->isVisible());
    EXPECT_TRUE(dialog->LabelDesc->isVisible());
    EXPECT_TRUE(dialog->lblSubTitleBottomLine->isVisible());
}

// Each way of leaving gets a new dialog, so that no result is left over from the round before.
TEST(BaseDialogForm, CancelEscapeAndCloseAnswerTwo)
{
    for (int way = 0; way < 3; ++way) {
        auto dialog = TBaseDialogForm::Create<TBaseDialogForm>();
        // exec blocks in its own event loop, so the action has to be queued beforehand; the zero
        // timer fires once that loop runs. Capturing the dialog by reference works because exec
        // returns before the variable goes out of scope.
        QTimer::singleShot(0, dialog.get(), [&dialog, way] {
            if (way == 0)
                QTest::mouseClick(dialog->BBtnCancel, Qt::LeftButton);
            else if (way == 1)
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else
                dialog->close();
        });
        EXPECT_EQ(dialog->exec(), ym::dlg::ModalCancel) << "way " << way;
    }
}

// Checks the order twice: as the list that TabOrder returns, and through real Tab keys. The edit
// inside the group box is not in the list, since its parent is the group.
TEST(BaseDialogForm, TabOrderFollowsThePositions)
{
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    const QList<QWidget *> order = dialog->TabOrder();
    // Head first, then the body row by row, left before right, the foot last; the
    // label and the tool button take no part.
    const QList<QWidget *> expected{dialog->PanelHead, dialog->first,  dialog->second,
                                    dialog->button,    dialog->amount, dialog->valueBox,
                                    dialog->customBox, dialog->picker, dialog->qtPicker,
                                    dialog->memo,      dialog->group,  dialog->PanelFoot};
    // In the row at 40 the lefts 20, 200 and 320 give first, second, button, although second was
    // created before first.
    EXPECT_EQ(order, expected);

    // Focus can move only in a window that is shown, so the key part starts here.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->first->setFocus();
    QTest::keyClick(dialog->first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->second);

    // Positions count from 0: PanelHead is 0 and first is 1, so memo at 2 comes directly after
    // first and pushes second to 3.
    dialog->SetTabOrder(dialog->memo, 2);
    dialog->first->setFocus();
    QTest::keyClick(dialog->first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->memo);
    EXPECT_EQ(dialog->TabOrder().indexOf(dialog->memo), 2);
}

// Takes edits, buttons and a panel through the list version of the call and back. Edits change
// their colour, read-only flag and tab stop, buttons are disabled, and the panel keeps its colour
// in both directions.
TEST(BaseDialogForm, ReadOnlyOnAndOffRestoresEverything)
{
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    // Taken before the mode is switched on. It is the palette's Base colour, the background the
    // edits have to return to.
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor panel = dialog->PanelHead->Color();

    // The list accepts plain objects as well as widgets; one that is no control has to be passed
    // over without stopping the rest.
    QObject notAControl;
    TBaseDialogForm::SetControlsReadOnly({dialog->first, dialog->amount, dialog->button,
                                          dialog->speed, dialog->PanelHead, &notAControl},
                                         true);
    EXPECT_FALSE(hasTabStop(dialog->first));
    EXPECT_TRUE(dialog->first->isReadOnly());
    EXPECT_EQ(dialog->first->Color(), ym::dlg::ReadOnlyColor);
    EXPECT_TRUE(dialog->amount->isReadOnly());
    EXPECT_EQ(dialog->amount->Color(), ym::dlg::ReadOnlyColor);
    EXPECT_FALSE(dialog->button->isEnabled());
    EXPECT_FALSE(dialog->speed->isEnabled());
    EXPECT_EQ(dialog->PanelHead->Color(), panel);

    TBaseDialogForm::SetControlsReadOnly(
        {dialog->first, dialog->amount, dialog->button, dialog->speed, dialog->PanelHead}, false);
    EXPECT_TRUE(hasTabStop(dialog->first));
    // Compares the whole policy, not just the Tab bit. Restoring TabFocus alone would satisfy the
    // line above, yet the edit could no longer be focused by a click.
    EXPECT_EQ(dialog->first->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(dialog->first->isReadOnly());
    EXPECT_EQ(dialog->first->Color(), window);
    EXPECT_FALSE(dialog->amount->isReadOnly());
    EXPECT_EQ(dialog->amount->Color(), window);
    EXPECT_TRUE(dialog->button->isEnabled());
    EXPECT_TRUE(dialog->speed->isEnabled());
    EXPECT_EQ(dialog->PanelHead->Color(), panel);
}

// Here the dialog finds its controls itself instead of being given a list. The results differ for
// a tool button: named in a list it is disabled, but the form-wide call leaves it enabled.
TEST(BaseDialogForm, FormReadOnlyLocksTheBodyButNotTheButtons)
{
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    dialog->SetFormReadOnly();
    // inGroup shows that the search goes below the dialog's direct children.
    for (TEdit *edit : {dialog->first, dialog->second, dialog->inGroup}) {
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
        EXPECT_EQ(edit->Color(), ym::dlg::ReadOnlyColor);
        EXPECT_FALSE(hasTabStop(edit));
    }
    EXPECT_TRUE(dialog->amount->isReadOnly());
    EXPECT_TRUE(dialog->memo->isReadOnly());
    EXPECT_FALSE(dialog->button->isEnabled());
    // The group box keeps its own tab stop; the speed button is not windowed.
    EXPECT_TRUE(dialog->speed->isEnabled());
    // The strip itself has no tab stop while the buttons on it keep theirs, so a locked dialog can
    // still be left with the keyboard.
    EXPECT_FALSE(hasTabStop(dialog->PanelFoot));
    EXPECT_TRUE(dialog->BBtnOK->isEnabled());
    EXPECT_TRUE(dialog->BBtnCancel->isEnabled());
    EXPECT_TRUE(hasTabStop(dialog->BBtnCancel));

    // Proves by a real click that the locked dialog still closes. The click is queued first
    // because exec does not return until the dialog is done.
    QTimer::singleShot(0, dialog.get(),
                       [&dialog] { QTest::mouseClick(dialog->BBtnCancel, Qt::LeftButton); });
    EXPECT_EQ(dialog->exec(), ym::dlg::ModalCancel);
}

// Controls and field names are paired by position. "vc_text" in small letters finds VC_TEXT, so
// the lookup ignores case. EN_AMOUNT, D_DATE and VC_TEXT are each used twice to show one field in
// two kinds of control.
TEST(BaseDialogForm, LoaderShowsValuesByKind)
{
    // Has to exist before the load, so that a message box raised during it lands in shown and can
    // be checked.
    MsgBoxRecorder boxes;
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    const auto record = sampleRecord(false);
    dialog->LoadControlsFromRecord(
        *record,
        {dialog->first, dialog->amount, dialog->valueBox, dialog->picker, dialog->qtPicker,
         dialog->memo, dialog->second, dialog->customBox},
        {"vc_text", "EN_AMOUNT", "L_CODE", "D_DATE", "D_DATE", "VC_MEMO", "EN_AMOUNT", "VC_TEXT"});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(dialog->first->text(), QStringLiteral("abc"));
    EXPECT_EQ(dialog->amount->Value(), *ym::Decimal::parse("1234.5678"));
    // The integer 2 has selected the second item by its value, not by its position, which is 1.
    EXPECT_EQ(dialog->valueBox->GetValue(), QStringLiteral("2"));
    EXPECT_EQ(dialog->picker->DateTime(), *ym::makeDate(2024, 3, 15));
    EXPECT_TRUE(dialog->picker->Checked());
    EXPECT_EQ(dialog->qtPicker->date(), QDate(2024, 3, 15));
    EXPECT_EQ(dialog->memo->toPlainText(), QStringLiteral("line"));
    // A plain edit gets the decimal as text, with its four places and no thousands separator.
    EXPECT_EQ(dialog->second->text(), QStringLiteral("1234.5678"));
    EXPECT_EQ(dialog->customBox->currentText(), QStringLiteral("abc"));

    // A text in a numeric edit gives 0.
    dialog->LoadControlsFromRecord(*record, {dialog->amount}, {"VC_TEXT"});
    // The edit held 1234.5678 from the load above, so 0 shows that the failed conversion
    // overwrites the old value rather than leaving it.
    EXPECT_EQ(dialog->amount->Value(), ym::Decimal{});
}

// Each control gets a value first, so that an empty one afterwards is the work of the load and not
// its starting state.
TEST(BaseDialogForm, LoaderShowsNullInEveryKind)
{
    MsgBoxRecorder boxes;
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    dialog->first->setText(QStringLiteral("old"));
    dialog->amount->SetValue(*ym::Decimal::parse("5"));
    dialog->valueBox->SetValue(QStringLiteral("1"));
    dialog->customBox->setEditText(QStringLiteral("old"));
    dialog->memo->setPlainText(QStringLiteral("old"));
    const ym::DateTime pickerDate = *ym::makeDate(2020, 1, 2);
    dialog->picker->SetDateTime(pickerDate);
    dialog->picker->SetChecked(true);
    dialog->qtPicker->setDate(QDate(2020, 1, 2));

    const auto record = sampleRecord(true);
    dialog->LoadControlsFromRecord(
        *record,
        {dialog->first, dialog->amount, dialog->valueBox, dialog->customBox, dialog->memo,
         dialog->picker, dialog->qtPicker},
        {"VC_TEXT", "EN_AMOUNT", "L_CODE", "VC_TEXT", "VC_MEMO", "D_DATE", "D_DATE"});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(dialog->first->text(), QString());
    // The numeric edit has no empty state here: after the load, Null and a stored 0 give the same
    // Value.
    EXPECT_EQ(dialog->amount->Value(), ym::Decimal{});
    // The value "1" had selected item 0; Null leaves no item selected.
    EXPECT_EQ(dialog->valueBox->ItemIndex(), -1);
    EXPECT_EQ(dialog->customBox->currentText(), QString());
    EXPECT_EQ(dialog->memo->toPlainText(), QString());
    // Date pickers keep their date; the host's unticks, Qt's shows nothing.
    EXPECT_EQ(dialog->picker->DateTime(), pickerDate);
    EXPECT_FALSE(dialog->picker->Checked());
    EXPECT_EQ(dialog->qtPicker->date(), QDate(2020, 1, 2));
    // The date itself stays, and Null shows just in the transparent text colour. Code that reads
    // date() after such a load still gets 2 January 2020.
    EXPECT_EQ(dialog->qtPicker->palette().color(QPalette::Text), QColor(Qt::transparent));

    // A date the user sets shows again.
    dialog->qtPicker->setDate(QDate(2021, 5, 6));
    // The new date differs from the kept one, which matters because Qt signals a change only when
    // the date really changes.
    EXPECT_NE(dialog->qtPicker->palette().color(QPalette::Text), QColor(Qt::transparent));
}

// The shorter of the two lists sets the number of pairs. The loads share one dialog, so each
// starts from the texts the load before left.
TEST(BaseDialogForm, LoaderPairsTheShorterListAndReportsMissingFields)
{
    MsgBoxRecorder boxes;
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    const auto record = sampleRecord(false);
    dialog->second->setText(QStringLiteral("untouched"));

    // More controls than fields: the surplus control keeps its text.
    dialog->LoadControlsFromRecord(*record, {dialog->first, dialog->second}, {"VC_TEXT"});
    EXPECT_EQ(dialog->first->text(), QStringLiteral("abc"));
    EXPECT_EQ(dialog->second->text(), QStringLiteral("untouched"));

    // More fields than controls: the surplus field is never looked up.
    dialog->LoadControlsFromRecord(*record, {dialog->first}, {"VC_MEMO", "NO_SUCH_FIELD"});
    EXPECT_EQ(dialog->first->text(), QStringLiteral("line"));
    // A lookup of NO_SUCH_FIELD would have put a message into the recorder.
    EXPECT_TRUE(boxes.shown.empty());

    // A missing field is reported, its control shows Null, the next pairs go on; a
    // label is skipped without looking its field up.
    dialog->LoadControlsFromRecord(*record, {dialog->first, dialog->label, dialog->second},
                                   {"VC_GONE", "ALSO_GONE", "VC_MEMO"});
    // One message, not two: ALSO_GONE belongs to the label, which is skipped before the lookup.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("未找到字段『VC_GONE』"));
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.shown[0].flags, 16);
    // The edit held "line" from the load before, so the empty text shows that a missing field
    // clears its control.
    EXPECT_EQ(dialog->first->text(), QString());
    EXPECT_EQ(dialog->second->text(), QStringLiteral("line"));
}

// With key preview on, the form sees keys before the focused control does. The test goes through a
// one-line edit, a memo and an editable combo box, which are treated differently.
TEST(BaseDialogForm, KeyPressMovesFocusOnEnterAndRefusesMarkupInEdits)
{
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    // A plain Qt combo box, to show that the refusal of markup characters covers the form's edits
    // but not this kind of control.
    auto *combo = new QComboBox(dialog.get());
    combo->setEditable(true);
    combo->setGeometry(20, 260, 100, 22);
    dialog->SetKeyPreview(true);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Qt reports a focus widget only for the active window, so the focus checks below depend on
    // this.
    QApplication::setActiveWindow(dialog.get());

    dialog->first->setFocus();
    // Eight keys are typed. The five characters < > " & ' are refused and a, b and c get through.
    QTest::keyClicks(dialog->first, QStringLiteral("a<b>\"c&'"));
    EXPECT_EQ(dialog->first->text(), QStringLiteral("abc"));
    QTest::keyClick(dialog->first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->second);

    // The memo is exempt from both rules: < is kept, and Return starts a new line instead of
    // moving the focus.
    dialog->memo->setFocus();
    QTest::keyClicks(dialog->memo, QStringLiteral("x<"));
    QTest::keyClick(dialog->memo, Qt::Key_Return);
    QTest::keyClicks(dialog->memo, QStringLiteral("y"));
    EXPECT_EQ(dialog->memo->toPlainText(), QStringLiteral("x<\ny"));
    EXPECT_EQ(QApplication::focusWidget(), dialog->memo);

    combo->setFocus();
    // The keys go to whichever widget holds the focus, as they would from a user.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<1>"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("<1>"));

    // Without key preview nothing is filtered.
    dialog->SetKeyPreview(false);
    dialog->first->setFocus();
    QTest::keyClicks(dialog->first, QStringLiteral("<"));
    // The "abc" is left from the typing above. Setting the focus without a Tab reason does not
    // select the text, so the new character is added to it instead of replacing it.
    EXPECT_EQ(dialog->first->text(), QStringLiteral("abc<"));
}

// This combo box starts without items and asks for its row through OnQuery. The path is: the
// loader hands over the field's text "2", the box queries with it, and the row that comes back
// supplies the value.
TEST(BaseDialogForm, LoaderGivesTheSearchComboBoxTheFieldsText)
{
    using ym::ado::FieldType;
    auto dialog = TBaseDialogForm::Create<SampleDialog>();
    auto *search = new ym::dovarn::TymComboBoxValueEn(dialog.get());
    // Names a column of the record set that OnQuery returns. That the loaded record also has an
    // L_CODE does not matter to it.
    search->KeyField = QStringLiteral("L_CODE");
    search->DisplayFields = {QStringLiteral("VC_NAME")};
    search->SetConnecttDBQuery(true);
    QStringList asked;
    search->OnQuery = [&asked](ym::dovarn::TymComboBoxValueEn &, const QString &text, int mode) {
        asked << QStringLiteral("%1:%2").arg(mode).arg(text);
        ym::ado::RecordSetBuilder builder(
            {{"L_CODE", FieldType::Int32}, {"VC_NAME", FieldType::Text}});
        builder.appendRow();
        builder.setInt(0, 2);
        builder.setText(1, "深圳");
        return builder.finish();
    };
    const auto record = sampleRecord(false); // L_CODE = 2
    dialog->LoadControlsFromRecord(*record, {search}, {"L_CODE"});
    // Exactly one query, in mode 1 and with the integer field turned into the text "2".
    EXPECT_EQ(asked, QStringList{QStringLiteral("1:2")});
    EXPECT_EQ(search->GetValue(), QStringLiteral("2"));
}

// Key preview is not switched on here, unlike in the test where Return moves the focus, so Return
// acts on a button instead.
TEST(BaseDialogForm, ReturnPressesTheFocusedButtonOrTheDefaultOk)
{
    struct Case
    {
        const char *name;
        // A function rather than a pointer, because each case makes its own dialog and the widget
        // does not exist yet when the table is built.
        std::function<QWidget *(SampleDialog &)> focus;
        const char *pressed; // "ok", "cancel", "button" or "none"
    };
    const Case cases[] = {
        {"one-line box", [](SampleDialog &d) { return d.first; }, "ok"},
        {"amount box", [](SampleDialog &d) { return d.amount; }, "ok"},
        {"value box", [](SampleDialog &d) { return d.valueBox; }, "ok"},
        {"date box", [](SampleDialog &d) { return d.picker; }, "ok"},
        {"multi-line box", [](SampleDialog &d) { return d.memo; }, "none"},
        {"focused OK", [](SampleDialog &d) { return d.BBtnOK; }, "ok"},
        {"focused Cancel", [](SampleDialog &d) { return d.BBtnCancel; }, "cancel"},
        {"focused other button", [](SampleDialog &d) { return d.button; }, "button"},
    };
    for (const Case &c : cases) {
        auto dialog = TBaseDialogForm::Create<SampleDialog>();
        std::string pressed = "none";
        QObject::connect(dialog->BBtnOK, &QPushButton::clicked, [&] { pressed = "ok"; });
        QObject::connect(dialog->button, &QPushButton::clicked, [&] { pressed = "button"; });
        // Cancel is recognised by the result the dialog finishes with, not by the click, so the
        // case also proves that the dialog was closed.
        QObject::connect(dialog.get(), &QDialog::finished, [&](int result) {
            if (result == ym::dlg::ModalCancel)
                pressed = "cancel";
        });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::setActiveWindow(dialog.get());
        QWidget *target = c.focus(*dialog);
        target->setFocus(Qt::TabFocusReason);
        // Sent to the focus widget rather than to target, since a composite box may pass the focus
        // on to an inner widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(pressed, c.pressed) << c.name;
        if (target == dialog->memo) {
            // The memo was empty, so a single line break shows that it took the Return itself.
            EXPECT_EQ(dialog->memo->toPlainText(), QStringLiteral("\n"));
        }
    }
}

// The cases go down a chain: the first box in tab order, the next one if that is locked, OK if the
// whole body is locked, and Cancel if OK is hidden too.
TEST(BaseDialogForm, OpensWithTheFocusOnTheFirstBoxThatTakesInput)
{
    struct Case
    {
        const char *name;
        std::function<void(SampleDialog &)> prepare;
        std::function<QWidget *(SampleDialog &)> expected;
    };
    const Case cases[] = {
        {"first box", [](SampleDialog &) {}, [](SampleDialog &d) { return d.first; }},
        {"read-only first box skipped",
         [](SampleDialog &d) { TBaseDialogForm::SetControlReadOnly(d.first, true); },
         [](SampleDialog &d) { return d.second; }},
        {"everything read-only: OK", [](SampleDialog &d) { d.SetFormReadOnly(); },
         [](SampleDialog &d) { return d.BBtnOK; }},
        {"no OK: Cancel",
         [](SampleDialog &d) {
             // The body has to be locked here as well, or the focus would go to the first box and
             // never get as far as the buttons.
             d.SetFormReadOnly();
             // A child hidden explicitly before its parent is shown stays hidden when the parent
             // appears.
             d.BBtnOK->hide();
         },
         [](SampleDialog &d) { return d.BBtnCancel; }},
    };
    for (const Case &c : cases) {
        auto dialog = TBaseDialogForm::Create<SampleDialog>();
        // Runs before show, because the opening focus is chosen from the state the controls have
        // at that moment.
        c.prepare(*dialog);
        dialog->show();
        // Waits for the window to be active, not just exposed, since there is no focus widget
        // before that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        EXPECT_EQ(QApplication::focusWidget(), c.expected(*dialog))
            << c.name << " " << QApplication::focusWidget()->metaObject()->className();
    }
}
