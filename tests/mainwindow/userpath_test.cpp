// One path as a user works, through the tool bar and the keyboard: open the window,
// narrow by market and dates, type in the code box, view a record, add one, edit
// it, delete it, export the list to Excel and print it.

#include <QDateTimeEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "announcements/showdovarnedit.h"
#include "dialogs/edit.h"
#include "host/report/printaction.h"
#include "host/report/printpreview.h"
#include "host/report/reportui.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "tests/announcements/listfixture.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/readback.h"
#include "windowfixture.h"

using listtest::ModalDriver;
using windowtest::WindowTest;
using ym::dovarn::TShowdovarn_edit;

namespace {

QJsonObject readWorkbook(const QString &path)
{
    const ym::testsupport::ReadBack python = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), path});
    EXPECT_TRUE(python.finished) << python.err.toStdString();
    EXPECT_EQ(python.exitCode, 0) << python.err.toStdString();
    return QJsonDocument::fromJson(python.out).object();
}

class UserPathTest : public WindowTest
{
protected:
    void pressInGrid(Qt::Key key)
    {
        frame()->DBGridEh1->setFocus();
        QTest::keyClick(frame()->DBGridEh1, key);
    }
    std::size_t calls(const char *method) const { return server->callsOf(method).size(); }

    QTemporaryDir dir;
};

TEST_F(UserPathTest, NarrowViewAddEditDeleteExportPrint)
{
    open();
    // The fixture's recorder answers OK to every question.
    expectBoxes = true;
    const int all = data().RecordCount();

    // Market: the next entry after "<全部>", chosen with the arrow key.
    window->cbbSc->setFocus();
    QTest::keyClick(window->cbbSc, Qt::Key_Down);
    const QString market = window->cbbSc->GetValue();
    ASSERT_NE(market, QStringLiteral("0"));
    EXPECT_LT(data().RecordCount(), all);

    // Dates: from 2020 on.
    const int loadsBefore = listCalls();
    window->dtpBegin->Editor()->setDate(QDate(2020, 1, 1));
    QTRY_COMPARE(listCalls(), loadsBefore + 1);
    const int inRange = data().RecordCount();
    ASSERT_GT(inRange, 2);

    // Code box: the first two characters of the first row's code.
    data().First();
    const QString code = data().FieldByName(QStringLiteral("VC_ZQDM"))->AsString();
    window->cbbCodePos->setFocus();
    QTest::keyClicks(window->cbbCodePos, code.left(2));
    EXPECT_GE(data().RecordCount(), 1);
    EXPECT_LE(data().RecordCount(), inRange);

    // View: Enter on the grid opens the record read-only.
    bool viewed = false;
    {
        ModalDriver driver([&](QDialog &d) {
            auto &dialog = static_cast<TShowdovarn_edit &>(d);
            viewed = dialog.GetMode() == TShowdovarn_edit::ModeView;
            EXPECT_EQ(dialog.cbbZqdm->text(), code);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        pressInGrid(Qt::Key_Return);
        EXPECT_EQ(driver.ran(), 1);
    }
    EXPECT_TRUE(viewed);

    // Add: Insert opens the add dialog; a bond of the chosen market on a leap day.
    window->cbbCodePos->clear();
    QString addedIsin;
    {
        ModalDriver driver([&](QDialog &d) {
            auto &dialog = static_cast<TShowdovarn_edit &>(d);
            EXPECT_EQ(dialog.GetMode(), TShowdovarn_edit::ModeAdd);
            for (const QString &value : dialog.cbbscdm->Values()) {
                dialog.cbbscdm->SetValue(value);
                if (dialog.cbbSc->GetValue() == market)
                    break;
            }
            dialog.dtpwyrq->SetDateTime(*ym::makeDate(2024, 2, 29));
            dialog.cbbbz->setText(QStringLiteral("用户新增"));
            QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
            addedIsin = dialog.NewIsin();
        });
        pressInGrid(Qt::Key_Insert);
        EXPECT_EQ(driver.ran(), 1);
    }
    ASSERT_EQ(calls("ymDovarn_Add"), 1u);
    for (const auto &shown : boxes.shown)
        ADD_FAILURE() << shown.caption.toStdString() << ": " << shown.text.toStdString();
    ASSERT_FALSE(addedIsin.isEmpty());
    const ym::Variant addedKey(ym::VariantArray{ym::Variant(addedIsin.toStdString()),
                                                ym::Variant(*ym::makeDate(2024, 2, 29))});
    ASSERT_TRUE(data().Locate(QStringLiteral("VC_ISIN;D_WYRQ"), addedKey));

    // Edit it with the tool bar's button.
    {
        ModalDriver driver([](QDialog &d) {
            auto &dialog = static_cast<TShowdovarn_edit &>(d);
            EXPECT_EQ(dialog.GetMode(), TShowdovarn_edit::ModeEdit);
            dialog.cbbbz->setText(QStringLiteral("用户修改"));
            QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        });
        updateActions();
        ASSERT_TRUE(window->btnEdit->isEnabled());
        QTest::mouseClick(window->btnEdit, Qt::LeftButton);
        EXPECT_EQ(driver.ran(), 1);
    }
    EXPECT_EQ(calls("ymDovarn_Edit"), 1u);
    EXPECT_EQ(data().FieldByName(QStringLiteral("VC_BZ"))->AsString(), QStringLiteral("用户修改"));

    // Delete it with the Delete key; the confirmation is answered OK.
    const int before = data().RecordCount();
    pressInGrid(Qt::Key_Delete);
    EXPECT_EQ(calls("ymDovarn_Del"), 1u);
    EXPECT_EQ(data().RecordCount(), before - 1);
    EXPECT_FALSE(data().Locate(QStringLiteral("VC_ISIN;D_WYRQ"), addedKey));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("确认删除"));

    // Export with the tool bar's button, read back with a real reader.
    const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    QString opened, proposed;
    ym::report::ScopedReportPresenter presenter({
        [&](QWidget *, const QString &, const QString &defaultPath, const QString &) {
            proposed = defaultPath;
            return xlsx;
        },
        [&](const QString &file) { opened = file; },
        [&](QDialog &d) {
            auto *preview = qobject_cast<ym::report::ReportPreviewDialog *>(&d);
            EXPECT_NE(preview, nullptr);
            EXPECT_GE(preview ? preview->pageCount() : 0, 1);
            return 0;
        },
    });
    updateActions();
    ASSERT_TRUE(window->btnExcel->isEnabled());
    {
        // The finished export says where the file is; Yes opens its folder.
        ym::test::MsgBoxRecorder yes(MsgBoxAnswer::Yes);
        QTest::mouseClick(window->btnExcel, Qt::LeftButton);
        ASSERT_EQ(yes.shown.size(), 1u);
        EXPECT_TRUE(yes.shown[0].text.contains(QDir::toNativeSeparators(xlsx)))
            << yes.shown[0].text.toStdString();
    }
    EXPECT_EQ(opened, dir.path());
    // The proposed name and the sheet's head say which market and dates it holds.
    const QString from = window->dtpBegin->ToQDateTime().date().toString(Qt::ISODate);
    const QString to = window->dtpEnd->ToQDateTime().date().toString(Qt::ISODate);
    EXPECT_TRUE(proposed.endsWith(
        QStringLiteral("/债券违约公告_%1_%2_%3.xlsx").arg(window->cbbSc->currentText(), from, to)))
        << proposed.toStdString();
    const QJsonObject book = readWorkbook(xlsx);
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 3 + data().RecordCount());
    const auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
    EXPECT_EQ(cell(0, 0)[QStringLiteral("v")].toString(), QStringLiteral("债券违约公告"));
    EXPECT_EQ(cell(1, 0)[QStringLiteral("v")].toString(),
              QStringLiteral("市场：%1　　违约日期：%2 至 %3")
                  .arg(window->cbbSc->currentText(), from, to));
    EXPECT_EQ(rows[2].toArray().size(), 24);
    EXPECT_EQ(cell(2, 3)[QStringLiteral("v")].toString(), QStringLiteral("市场类别"));
    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("E4"));
    EXPECT_EQ(cell(3, 3)[QStringLiteral("v")].toString(), window->cbbSc->currentText());
    EXPECT_EQ(cell(3, 6)[QStringLiteral("t")].toString(), QStringLiteral("datetime"));
    // A number (openpyxl reads whole amounts as int).
    const QString amountType = cell(3, 12)[QStringLiteral("t")].toString();
    EXPECT_TRUE(amountType == QStringLiteral("float") || amountType == QStringLiteral("int"))
        << amountType.toStdString();
    EXPECT_EQ(cell(3, 12)[QStringLiteral("f")].toString(), QStringLiteral("#,##0.0000"));
    const QString flag = cell(3, 19)[QStringLiteral("v")].toString();
    EXPECT_TRUE(flag == QStringLiteral("是") || flag == QStringLiteral("否")) << flag.toStdString();

    // Print: the window's print action on the list, through its preview.
    QTest::mouseClick(window->btnPrint, Qt::LeftButton);

    // F5 reloads.
    const int loads = listCalls();
    pressInGrid(Qt::Key_F5);
    EXPECT_EQ(listCalls(), loads + 1);
}

// Export and print never take rows of another filter than the one the window shows:
// a year just typed into a date box counts before either runs, with one reload, and
// the printed head names the dates of the rows below it.
TEST_F(UserPathTest, ExportAndPrintRightAfterATypedYearTakeTheTypedFilter)
{
    open();
    expectBoxes = true; // the export's closing question
    const QString xlsx = dir.filePath(QStringLiteral("typed.xlsx"));
    QString printedHead;
    int printedRows = -1;
    ym::report::ScopedReportPresenter presenter({
        [&](QWidget *, const QString &, const QString &, const QString &) { return xlsx; },
        [](const QString &) {},
        [&](QDialog &) {
            printedHead = window->PrintAction->OnGetHeadLine();
            printedRows = window->PrintAction->Grid()->model()->rowCount();
            return 0;
        },
    });
    const auto inDatabase = [this](const char *from, const char *to) {
        return server
            ->queryValue(QStringLiteral("SELECT COUNT(*) FROM dovarn_announcement WHERE "
                                        "D_WYRQ BETWEEN ? AND ?"),
                         {QString::fromLatin1(from), QString::fromLatin1(to)})
            .toInt();
    };
    ASSERT_NE(inDatabase("2025-01-01", "2026-12-31"), inDatabase("2026-01-01", "2026-12-31"));

    struct Case
    {
        const char *name;
        QToolButton *button;
    };
    for (const Case &c : {Case{"print", window->btnPrint}, Case{"export", window->btnExcel}}) {
        SCOPED_TRACE(c.name);
        window->dtpBegin->SetDateTime(*ym::makeDate(2026, 1, 1));
        window->dtpEnd->SetDateTime(*ym::makeDate(2026, 12, 31));
        frame()->RefreshData();
        ASSERT_EQ(data().RecordCount(), inDatabase("2026-01-01", "2026-12-31"));
        const int loads = listCalls();

        QDateTimeEdit *begin = window->dtpBegin->Editor();
        begin->setFocus();
        begin->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(begin, QStringLiteral("2025"));
        EXPECT_EQ(listCalls(), loads);
        updateActions();
        QTest::mouseClick(c.button, Qt::LeftButton);

        EXPECT_EQ(listCalls(), loads + 1);
        EXPECT_EQ(data().RecordCount(), inDatabase("2025-01-01", "2026-12-31"));
        QTest::qWait(TymfDateTimePicker::ChangeDelayMs * 2);
        EXPECT_EQ(listCalls(), loads + 1) << "the typed year reloads once";
    }
    EXPECT_TRUE(printedHead.contains(QStringLiteral("2025-01-01 至 2026-12-31")))
        << printedHead.toStdString();
    EXPECT_EQ(printedRows, inDatabase("2025-01-01", "2026-12-31"));
    const QJsonArray rows = readWorkbook(xlsx)[QStringLiteral("rows")].toArray();
    EXPECT_EQ(rows.size(), 3 + inDatabase("2025-01-01", "2026-12-31")); // title, head, titles
}

// A load that fails leaves the rows it had, and the head keeps naming their dates.
TEST_F(UserPathTest, AfterAFailedLoadThePrintedHeadStillNamesTheRowsShown)
{
    open();
    expectBoxes = true; // the failed load's message
    window->dtpBegin->SetDateTime(*ym::makeDate(2026, 1, 1));
    window->dtpEnd->SetDateTime(*ym::makeDate(2026, 12, 31));
    frame()->RefreshData();
    const int rows = data().RecordCount();
    server->answer = [](std::string_view method,
                        std::string_view) -> std::optional<BusinessAnswer> {
        if (method == "ymDovarn_List")
            return BusinessAnswer{-5, {}, "数据库错误：测试"};
        return std::nullopt;
    };
    window->dtpBegin->SetDateTime(*ym::makeDate(2020, 1, 1));
    frame()->RefreshData();
    EXPECT_EQ(data().RecordCount(), rows);
    EXPECT_TRUE(
        window->PrintAction->OnGetHeadLine().contains(QStringLiteral("2026-01-01 至 2026-12-31")))
        << window->PrintAction->OnGetHeadLine().toStdString();
}

} // namespace
