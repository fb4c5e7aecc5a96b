// Find: the real filter-condition dialog, answered while it is modal, narrowing the
// loaded records; a refresh brings them back.

#include "framefixture.h"

#include "dialogs/edit.h"
#include "dialogs/selectform.h"
#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/inifile.h"
#include "host/tb/waitform.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/currencyedit.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <ostream>

namespace {

using ym::dlg::TSelectForm;
using ym::test::FrameFixture;

// Drives the find action through its dialog and judges the outcome by the IDs left in view. The
// six rows are numbered 1 to 6, so an expected list names the surviving rows directly.
class FindTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        // The settings path is switched before the base class builds the frame and put back only
        // after the frame is gone, so the frame lives wholly under the path of a file that does
        // not exist.
        previousIni = IniFilename();
        SetIniFilename(dir.filePath(QStringLiteral("none.ini"))); // no settings file
        FrameFixture::SetUp();
        // Replaces the eight rows of the base fixture, which has already loaded them; the second
        // refresh brings these in. Names 1, 3 and 5 contain 违约, and only name 6 reads as a number.
        rows = {{1, "债券违约公告", 1, 0}, {2, "正常", 0, 1},       {3, "违约", 2, 2},
                {4, "无", 3, 0},           {5, "违约处理中", 4, 1}, {6, "1500", 5, 2}};
        frame->RefreshData();
        frame->FindColumn(QStringLiteral("NAME"), false)->setTitleCaption(QStringLiteral("名称"));
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        SetIniFilename(previousIni);
    }

    // Runs find; `fill` sets the rows of the dialog, then OK (or Cancel) is pressed.
    void find(const std::function<void(TSelectForm &)> &fill, bool ok = true)
    {
        bool answered = false;
        // Execute blocks while the dialog is modal, so the answer has to be queued first and runs
        // inside the dialog's own event loop. A failed ASSERT_NE leaves only the lambda; answered
        // then stays false and the check after Execute reports it too.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TSelectForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            fill(*form);
            QTest::mouseClick(ok ? form->BBtnOK : form->BBtnCancel, Qt::LeftButton);
            answered = true;
        });
        frame->acFind->Execute();
        EXPECT_TRUE(answered);
    }

    static void setRow(TSelectForm &form, int n, const QString &field, const QString &op)
    {
        // Rows count from 1; missing ones are added until row n exists.
        while (form.RowCount < n)
            form.ToolButton1Click();
        form.zd(n)->SetValue(field);
        form.tj(n)->SetValue(op);
    }

    std::vector<int> ids()
    {
        std::vector<int> out;
        // Walks the view, not the stored rows: rowAt maps a view position to its row, so records
        // that find removed do not show up. Column 0 must hold the ID, also in the date list.
        for (std::size_t pos = 0; pos < dataSet->Recordset()->viewSize(); ++pos)
            out.push_back(
                int(dataSet->Recordset()->valueAt(dataSet->Recordset()->rowAt(pos), 0).asInt()));
        return out;
    }

    QTemporaryDir dir;
    QString previousIni;
};

TEST_F(FindTest, OffersVisibleBoundColumnsWithTheirTypes)
{
    frame->FindColumn(QStringLiteral("CODE"), false)->setVisible(false);
    find(
        [](TSelectForm &form) {
            // The choices carry field names, not captions, and FieldTypes runs parallel to them.
            // The hidden CODE column is missing from both.
            EXPECT_EQ(form.zd(1)->Values(), (QStringList{"ID", "NAME", "state"}));
            EXPECT_EQ(form.FieldTypes.mid(0, 3), (QStringList{"number", "string", "number"}));
            EXPECT_TRUE(form.cEdit(1)->isVisible()); // row 1 set up for the first field
        },
        false);
    EXPECT_EQ(ids().size(), 6u); // cancel changes nothing
}

TEST_F(FindTest, ContainsOnATextField)
{
    find([](TSelectForm &form) {
        setRow(form, 1, QStringLiteral("NAME"), QStringLiteral("4"));
        form.Edit(1)->setText(QStringLiteral("违约"));
    });
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(dataSet->RecNo(), 1);
    frame->RefreshData(); // the full list comes back
    EXPECT_EQ(ids().size(), 6u);
}

TEST_F(FindTest, NoConditionKeepsEverything)
{
    find([](TSelectForm &form) {
        setRow(form, 1, QStringLiteral("NAME"), QStringLiteral("99"));
        setRow(form, 2, QStringLiteral("ID"), QStringLiteral("99"));
    });
    EXPECT_EQ(ids().size(), 6u);
}

TEST_F(FindTest, GreaterOnANumberAndAllRowsMustHold)
{
    // ID above 2 leaves 3, 4, 5 and 6; the second row then drops 4, whose name is 无. Joined by
    // "or", the two conditions would keep all six.
    find([](TSelectForm &form) {
        setRow(form, 1, QStringLiteral("ID"), QStringLiteral("6"));
        form.cEdit(1)->SetValue(2.0);
        setRow(form, 2, QStringLiteral("NAME"), QStringLiteral("5"));
        form.Edit(2)->setText(QStringLiteral("无"));
    });
    EXPECT_EQ(ids(), (std::vector<int>{3, 5, 6}));
}

TEST_F(FindTest, PickListColumnsMatchTheShownTexts)
{
    // Codes 1, 0, 2, 0, 1, 2 are shown as 深交所, 上交所, 银行间, 上交所, 深交所, 银行间. Searching for 交所 hits rows
    // 1, 2, 4 and 5, while the stored digits would match nothing.
    auto *code = frame->FindColumn(QStringLiteral("CODE"), false);
    code->setKeyList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    code->setPickList(
        {QStringLiteral("上交所"), QStringLiteral("深交所"), QStringLiteral("银行间")});
    find([](TSelectForm &form) {
        setRow(form, 1, QStringLiteral("CODE"), QStringLiteral("4"));
        form.Edit(1)->setText(QStringLiteral("交所"));
    });
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(FindTest, NumbersThatDoNotReadFail)
{
    find([](TSelectForm &form) {
        // NAME is a text field; a number comparison on its texts keeps only "1500".
        setRow(form, 1, QStringLiteral("NAME"), QStringLiteral("0"));
        // The "greater" choice is added by hand so that it can be selected for a text field. Names
        // that are not numbers fail the condition; they neither end the scan nor raise an error.
        form.tj(1)->AddItemValue(QStringLiteral("大于"), QStringLiteral("6"));
        form.tj(1)->SetValue(QStringLiteral("6"));
        form.Edit(1)->setText(QStringLiteral("1000"));
    });
    EXPECT_EQ(ids(), std::vector<int>{6});
}

TEST_F(FindTest, AFailedScanReleasesEverythingAndPassesTheError)
{
    // A read-only record set refuses the deletions: the error ends the find.
    dataSet->setRecordset(MakeRecords(rows)->clone(true));
    // The error travels out of Execute and through find, so the checks below see the state left
    // after unwinding: controls enabled, no wait window, no dialog, all six records.
    EXPECT_THROW(find([](TSelectForm &form) {
                     setRow(form, 1, QStringLiteral("NAME"), QStringLiteral("4"));
                     form.Edit(1)->setText(QStringLiteral("违约"));
                 }),
                 ym::ado::ReadOnlyError);
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_EQ(WaitForm(), nullptr);
    // The top-level list includes hidden widgets, so a dialog that was closed but not destroyed
    // would be found as well.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TSelectForm *>(widget), nullptr);
    EXPECT_EQ(ids().size(), 6u);
}

// A list with a date field, some dates empty: an unticked picker compares an empty
// value, a ticked one its date; dates compare as yyyyMMdd numbers and texts.
struct DateCase
{
    const char *name;
    bool ticked;
    // Read only when ticked is true; the unticked cases fill in zeros.
    int year, month, day;
    const char *op;
    std::vector<int> kept;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

// FindTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FindDateTest : public FindTest, public testing::WithParamInterface<DateCase>
{
protected:
    void SetUp() override
    {
        FindTest::SetUp();
        // Takes over from the base handler once the base set-up has run. From here on each refresh
        // builds the date list, and the rows vector is no longer used.
        frame->OnRefresh = [this](ym::ui::TADODataSet *&handed) {
            using ym::ado::FieldType;
            ym::ado::RecordSetBuilder builder(
                {{"ID", FieldType::Int32}, {"D_WYRQ", FieldType::Date}});
            const int dates[][3] = {
                {2023, 5, 1}, {0, 0, 0}, {2024, 1, 15}, {0, 0, 0}, {2023, 5, 1}};
            int id = 1;
            for (const auto &date : dates) {
                builder.appendRow();
                builder.setInt(0, id++);
                // A zero year marks an empty date: the record is appended but its date is left
                // unset. This applies to IDs 2 and 4.
                if (date[0] != 0)
                    builder.setDate(1, *ym::makeDate(date[0], date[1], date[2]));
            }
            dataSet->setRecordset(builder.finish());
            handed = dataSet;
        };
        frame->FindColumn(QStringLiteral("D_WYRQ"), true)
            ->setTitleCaption(QStringLiteral("违约日期"));
        frame->RefreshData();
    }
};

TEST_P(FindDateTest, ComparesThePickersDateOrAnEmptyValue)
{
    const DateCase &c = GetParam();
    find([&](TSelectForm &form) {
        // Looks the type up by the field's position among the choices, so the test does not depend
        // on where the date column stands.
        EXPECT_EQ(form.FieldTypes.at(form.zd(1)->Values().indexOf(QStringLiteral("D_WYRQ"))),
                  QStringLiteral("date"));
        setRow(form, 1, QStringLiteral("D_WYRQ"), QString::fromLatin1(c.op));
        ASSERT_TRUE(form.dEdit(1)->isVisible());
        EXPECT_TRUE(form.dEdit(1)->Checked()); // set up ticked on the account date
        if (c.ticked)
            form.dEdit(1)->SetDateTime(*ym::makeDate(c.year, c.month, c.day));
        else
            form.dEdit(1)->SetChecked(false);
    });
    EXPECT_EQ(ids(), c.kept);
}

// Records 1 and 5 hold 20230501, record 3 holds 20240115, and 2 and 4 are empty. Below 20231231
// only 1 and 5 remain: an empty date does not count as a small number, so it fails "less" just as
// it fails "greater".
INSTANTIATE_TEST_SUITE_P(
    Dates, FindDateTest,
    testing::Values(DateCase{"UntickedEqualsKeepsEmptyDates", false, 0, 0, 0, "0", {2, 4}},
                    DateCase{"UntickedNotEqualsKeepsTheDated", false, 0, 0, 0, "1", {1, 3, 5}},
                    DateCase{"TickedEquals", true, 2023, 5, 1, "0", {1, 5}},
                    DateCase{"TickedGreaterSkipsEmptyDates", true, 2023, 5, 1, "6", {3}},
                    DateCase{"TickedLess", true, 2023, 12, 31, "7", {1, 5}}),
    [](const testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

} // namespace
