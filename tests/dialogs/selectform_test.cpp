// The filter-condition dialog: rows, operator lists per field type, adding rows, and
// the last selection kept in section "LastSelect" of a real settings file.

#include "dialogs/selectform.h"

#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/inifile.h"
#include "module/common.h"
#include "platform/ui/currencyedit.h"

#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ym::dlg::TBaseDialogForm;
using ym::dlg::TSelectForm;

// Gives each test its own temporary folder and points the program's settings path into it. SetUp
// creates no file there, so a test that does not call writeIni runs without one. The folder is
// deleted with the fixture.
class SelectFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousIni = IniFilename();
        iniPath = dir.filePath(QStringLiteral("host.ini"));
        SetIniFilename(iniPath);
    }
    // The settings path is shared by the whole program; left unrestored, it would point later
    // tests at a deleted folder.
    void TearDown() override { SetIniFilename(previousIni); }

    // Call it before makeForm, which restores the saved rows. The file is closed when the function
    // returns, so the text is on disk by then.
    void writeIni(const QString &text)
    {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // A dialog filled the way the list frame fills it: a text, a number and a date field.
    std::unique_ptr<TSelectForm> makeForm(bool show = true)
    {
        auto form = TBaseDialogForm::Create<TSelectForm>();
        // The types run parallel to the items added below: item 0, VC_ZQJC, is the string, item 1
        // the number and item 2 the date. Reordering one list means reordering the other.
        form->FieldTypes = {QStringLiteral("string"), QStringLiteral("number"),
                            QStringLiteral("date"), QString()};
        // Rows count from 1. The hidden ones are filled too, so that a row added later has its
        // fields ready.
        for (int n = 1; n <= TSelectForm::MaxRows; ++n) {
            form->zd(n)->AddItemValue(QStringLiteral("证券名称"), QStringLiteral("VC_ZQJC"));
            form->zd(n)->AddItemValue(QStringLiteral("涉及金额"), QStringLiteral("EN_SJJE"));
            form->zd(n)->AddItemValue(QStringLiteral("违约日期"), QStringLiteral("D_WYRQ"));
            form->zd(n)->SetItemIndex(0);
        }
        // Comes after the fields and types are in place, since a row's operators and its kind of
        // value box depend on both.
        form->zd1Change();
        if (show) {
            form->show();
            QApplication::processEvents();
        }
        return form;
    }

    static QStringList captions(TymComboBoxValue *box) { return box->Items(); }

    QTemporaryDir dir;
    QString iniPath;
    QString previousIni;
};

TEST_F(SelectFormTest, WithoutASettingsFileOneRowShowsTheFirstField)
{
    auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("筛选条件设置"));
    EXPECT_EQ(form->RowCount, 1);
    EXPECT_EQ(form->height(), 150);
    EXPECT_FALSE(form->PanelHead->isVisible());
    EXPECT_EQ(form->zd(1)->GetValue(), QStringLiteral("VC_ZQJC"));
    EXPECT_EQ(form->tj(1)->currentText(), QStringLiteral("等于"));
    // A row has three value boxes at its disposal, Edit, cEdit and dEdit, and the field type
    // decides which one shows.
    EXPECT_TRUE(form->Edit(1)->isVisible());
    EXPECT_FALSE(form->cEdit(1)->isVisible());
    EXPECT_FALSE(form->zd(2)->isVisible());
    EXPECT_EQ(form->zd(1)->geometry(), QRect(22, 40, 114, 21));
    // Rows are 30 apart: the first is at 40, so the third is at 40 + 2 * 30 = 100.
    EXPECT_EQ(form->tj(3)->geometry().topLeft(), QPoint(150, 100));
    EXPECT_EQ(form->dEdit(1)->geometry().left(), 237);
}

// The filter dialog opens in the middle of the screen, not over the window in front
// (other dialogs are centred on the host's window).
TEST_F(SelectFormTest, OpensCentredOnTheScreen)
{
    QWidget host;
    host.setGeometry(10, 10, 300, 200);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    const QPoint screenCentre = host.screen()->availableGeometry().center();
    // Makes sure the two centres are far enough apart to tell; on a very small screen the check
    // below would prove nothing.
    ASSERT_GT((screenCentre - host.frameGeometry().center()).manhattanLength(), 100);

    // Within the rounding of halves and the window frame.
    constexpr int kNear = 8;
    auto form = makeForm();
    EXPECT_LE((form->frameGeometry().center() - screenCentre).manhattanLength(), kNear);
    // Removed before the next dialogs open, so that the host is the window in front again.
    form.reset();

    // Other dialogs: centred on the host's window, and moved onto the screen where
    // centring would put them partly off it.
    struct Case
    {
        const char *name;
        QPoint hostAt;
        bool centred;
    };
    const QRect available = host.screen()->availableGeometry();
    // The middle case moves the host up and left by 150 and 100, half its size, so that its centre
    // falls on the screen's centre.
    for (const Case &c :
         {Case{"host in the middle", available.center() - QPoint(150, 100), true},
          Case{"host in the corner", available.topLeft() + QPoint(10, 10), false}}) {
        host.move(c.hostAt);
        QApplication::setActiveWindow(&host);
        auto other = TBaseDialogForm::Create<TBaseDialogForm>();
        other->show();
        QApplication::processEvents();
        const QRect frame = other->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << c.name;
        if (c.centred) {
            EXPECT_LE((frame.center() - host.frameGeometry().center()).manhattanLength(), kNear)
                << c.name;
        } else {
            // The host's centre lies about 160, 110 from the corner. A dialog of 429 by 322
            // centred there would start near -54, -51, so it is pushed back to the corner in both
            // directions.
            EXPECT_EQ(frame.topLeft(), available.topLeft()) << c.name;
        }
    }
}

TEST_F(SelectFormTest, OperatorListsFollowTheFieldType)
{
    auto form = makeForm();
    const QStringList text{"", "等于", "不等于", "开头是", "结尾是", "包含", "不包含"};
    const QStringList other{"", "等于", "不等于", "大于", "小于"};
    EXPECT_EQ(captions(form->tj(1)), text);
    // Values and captions run parallel, so 开头是 is "2" and 包含 is "4". The list for numbers and
    // dates leaves out 2 to 5 and uses 6 and 7 for 大于 and 小于, so a saved number means the same
    // operator for any field type.
    EXPECT_EQ(form->tj(1)->Values(), (QStringList{"99", "0", "1", "2", "3", "4", "5"}));

    form->zd(1)->SetValue(QStringLiteral("EN_SJJE")); // raises the change event
    EXPECT_EQ(captions(form->tj(1)), other);
    EXPECT_EQ(form->tj(1)->Values(), (QStringList{"99", "0", "1", "6", "7"}));
    // The preselected operator is 等于, the second entry, not the blank first one.
    EXPECT_EQ(form->tj(1)->GetValue(), QStringLiteral("0"));
    EXPECT_TRUE(form->cEdit(1)->isVisible());
    EXPECT_FALSE(form->Edit(1)->isVisible());

    form->zd(1)->SetValue(QStringLiteral("D_WYRQ"));
    EXPECT_EQ(captions(form->tj(1)), other);
    EXPECT_TRUE(form->dEdit(1)->isVisible());
    EXPECT_FALSE(form->cEdit(1)->isVisible());
    EXPECT_TRUE(form->dEdit(1)->ShowCheckbox());
    EXPECT_TRUE(form->dEdit(1)->Checked());
    // A new date row starts ticked and on the account date.
    EXPECT_EQ(form->dEdit(1)->DateTime(), GetAccountDate());
}

TEST_F(SelectFormTest, TenRowsAtMostAndTheButtonGoesOff)
{
    auto form = makeForm();
    // Read before the presses, because each one also moves the window.
    const int top = form->y();
    for (int press = 1; press <= 9; ++press)
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
    EXPECT_EQ(form->RowCount, 10);
    EXPECT_FALSE(form->ToolButton1->isEnabled());
    EXPECT_EQ(form->height(), 150 + 9 * 30);
    // Each added row makes the window 30 taller and moves it up by 15, so its middle stays in
    // place: nine presses give a height of 420 and a top 135 higher.
    EXPECT_EQ(form->y(), top - 9 * 15);
    EXPECT_TRUE(form->zd(10)->isVisible());
    EXPECT_EQ(form->zd(10)->GetValue(), QStringLiteral("VC_ZQJC"));
    EXPECT_TRUE(form->Edit(10)->isVisible());
}

// One saved row of each type, so that each value passes through a different box: text, number and
// date.
TEST_F(SelectFormTest, ThreeSavedRowsComeBack)
{
    writeIni(QStringLiteral("[LastSelect]\niCount=3\n"
                            "FieldName1=VC_ZQJC\nFieldTJ1=4\nFieldValue1=违约\n"
                            "FieldName2=EN_SJJE\nFieldTJ2=6\nFieldValue2=1000.5\n"
                            "FieldName3=D_WYRQ\nFieldTJ3=7\nFieldValue3=2024-03-05\n"));
    auto form = makeForm();
    EXPECT_EQ(form->RowCount, 3);
    // Restoring adds 30 for each saved row, the first included: 150 + 3 * 30 = 240. With the
    // button, just the rows after the first add height.
    EXPECT_EQ(form->height(), 240);
    EXPECT_EQ(form->tj(1)->GetValue(), QStringLiteral("4"));
    EXPECT_EQ(form->Edit(1)->text(), QStringLiteral("违约"));
    EXPECT_EQ(form->zd(2)->GetValue(), QStringLiteral("EN_SJJE"));
    EXPECT_DOUBLE_EQ(form->cEdit(2)->AsFloat(), 1000.5);
    EXPECT_EQ(form->tj(3)->GetValue(), QStringLiteral("7"));
    EXPECT_EQ(ymDateToStr(form->dEdit(3)->DateTime()), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(form->dEdit(3)->Checked());
    EXPECT_TRUE(form->ToolButton1->isEnabled());
}

TEST_F(SelectFormTest, TwelveSavedRowsRestoreTen)
{
    QString text = QStringLiteral("[LastSelect]\niCount=12\n");
    // One arg call replaces each %1 in the text, so k = 3 gives FieldName3, FieldTJ3 and
    // FieldValue3=v3.
    for (int k = 1; k <= 12; ++k)
        text += QStringLiteral("FieldName%1=VC_ZQJC\nFieldTJ%1=0\nFieldValue%1=v%1\n").arg(k);
    writeIni(text);
    auto form = makeForm();
    EXPECT_EQ(form->RowCount, 10);
    // The first ten rows are kept, and the eleventh and twelfth are dropped.
    EXPECT_EQ(form->Edit(10)->text(), QStringLiteral("v10"));
    EXPECT_FALSE(form->ToolButton1->isEnabled());
}

TEST_F(SelectFormTest, FieldsNoLongerOfferedAreDroppedAndBadValuesFallBack)
{
    writeIni(QStringLiteral("[LastSelect]\niCount=3\n"
                            "FieldName1=GONE\nFieldTJ1=1\nFieldValue1=x\n"
                            "FieldName2=EN_SJJE\nFieldValue2=abc\n"
                            "FieldName3=D_WYRQ\nFieldTJ3=0\nFieldValue3=not a date\n"));
    auto form = makeForm();
    EXPECT_EQ(form->RowCount, 2);
    EXPECT_EQ(form->height(), 150 + 2 * 30);
    // The row with the unknown field is taken out and the later ones move up: saved row 2 is now
    // row 1, and saved row 3 is row 2.
    EXPECT_EQ(form->zd(1)->GetValue(), QStringLiteral("EN_SJJE"));
    EXPECT_EQ(form->tj(1)->GetValue(), QStringLiteral("0")); // the default operator
    // The text "abc" is no number and gives 0; the unreadable date below gives the account date. A
    // bad value does not cost the row.
    EXPECT_DOUBLE_EQ(form->cEdit(1)->AsFloat(), 0.0);
    EXPECT_EQ(form->dEdit(2)->DateTime(), GetAccountDate());
}

TEST_F(SelectFormTest, OkSavesTheRowsCancelLeavesTheFileAlone)
{
    // A file has to exist for this test, because OK does not create one; the last test shows that.
    writeIni(QStringLiteral("; host settings\n[LastSelect]\niCount=0\n"));
    auto form = makeForm();
    QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
    form->zd(2)->SetValue(QStringLiteral("D_WYRQ"));
    form->dEdit(2)->SetChecked(false); // saved all the same
    form->Edit(1)->setText(QStringLiteral("违约"));
    form->tj(1)->SetValue(QStringLiteral("4"));
    QTest::mouseClick(form->BBtnOK, Qt::LeftButton);
    // The dialog was opened with show, not exec, so the answer is read from result().
    EXPECT_EQ(form->result(), ym::dlg::ModalOk);

    const TymIniFile ini(iniPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("LastSelect"), QStringLiteral("iCount"), -1), 2);
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastSelect"), QStringLiteral("FieldValue1"), {}),
              QStringLiteral("违约"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastSelect"), QStringLiteral("FieldTJ1"), {}),
              QStringLiteral("4"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastSelect"), QStringLiteral("FieldName2"), {}),
              QStringLiteral("D_WYRQ"));
    // The date is written although its box is unticked; the tick itself is not stored.
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastSelect"), QStringLiteral("FieldValue2"), {}),
              ymDateToStr(GetAccountDate()));

    // The saved date row comes back ticked although it was saved unticked.
    auto again = makeForm();
    EXPECT_EQ(again->RowCount, 2);
    EXPECT_TRUE(again->dEdit(2)->Checked());

    QFile file(iniPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are kept, so that even a rewrite with the same values in another layout would
    // be noticed.
    const QByteArray before = file.readAll();
    file.close();
    // Without a change, a save on Cancel might write the same bytes and go unseen.
    again->Edit(1)->setText(QStringLiteral("changed"));
    QTest::mouseClick(again->BBtnCancel, Qt::LeftButton);
    EXPECT_EQ(again->result(), ym::dlg::ModalCancel);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Saving is tied to the file being there: without one, OK still closes the dialog with its normal
// result but stores nothing.
TEST_F(SelectFormTest, WithoutASettingsFileOkCreatesNone)
{
    auto form = makeForm();
    QTest::mouseClick(form->BBtnOK, Qt::LeftButton);
    EXPECT_EQ(form->result(), ym::dlg::ModalOk);
    EXPECT_FALSE(QFile::exists(iniPath));
}

} // namespace
