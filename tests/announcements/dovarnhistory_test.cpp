// The list's "修改记录": the pop-up menu's last item opens the current row's change
// history in a dialog, against the real server on a temporary SQLite database; the
// dialog's export is read back with openpyxl.

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "announcements/dovarnhistory.h"
#include "announcements/showdovarnedit.h"
#include "announcements/showdovarnlist.h"
#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "host/report/reportui.h"
#include "module/ymDovarn.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"
#include "tests/announcements/listfixture.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/readback.h"
#include "tests/support/serverfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using listtest::cellText;
using listtest::ModalDriver;
using listtest::ParamSource;
using ym::dovarn::TfrmDovarnHistory;
using ym::dovarn::TfrmShowdovarn_list;

namespace {

// Drives the announcement list and its change history dialog from menu to exported workbook.
// Set-up shows a host widget and has the list frame built in it with a test-controlled parameter
// callback; tests then load rows, edit the current one through the edit dialog and open the
// history. Modal dialogs are operated by a ModalDriver, whose timer fires inside the dialog's own
// event loop, so it must exist before the action that opens the dialog. Message boxes are
// collected in one recorder, and server calls can be counted or answered by the fixture.
class DovarnHistoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        container.resize(900, 500);
        container.show();
        frame = qobject_cast<TfrmShowdovarn_list *>(
            SHOW_Showdovarn_List(&container, 1, &ParamSource::callback, &params));
        // A fatal failure here makes the framework skip the test body, so the tests use the frame
        // without checking it again.
        ASSERT_NE(frame, nullptr);
    }

    // Edits the current row's remarks through the edit dialog.
    void editRemarks(const QString &text)
    {
        // The driver is created before Execute because nothing after that call runs until the
        // dialog has closed. The cast is unchecked, so the edit action must open this very dialog
        // class.
        ModalDriver driver([text](QDialog &d) {
            auto &dialog = static_cast<ym::dovarn::TShowdovarn_edit &>(d);
            dialog.cbbbz->setText(text);
            QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        });
        frame->acEdit->Execute();
        // Checked at once, without waiting: Execute has to run the dialog and return only after it
        // is closed.
        ASSERT_EQ(driver.ran(), 1);
    }

    // Opens the pop-up menu on the grid and chooses its last item with the keys.
    void chooseLastPopupItem()
    {
        frame->PopupMenu1->Popup(frame->DBGridEh1->mapToGlobal(QPoint(40, 40)), frame->DBGridEh1);
        // Keys sent before the menu is on screen could be lost, so the exposure is awaited first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->PopupMenu1));
        QTest::keyClick(frame->PopupMenu1, Qt::Key_Up); // wraps round to the last item
        QTest::keyClick(frame->PopupMenu1, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so the server and the parameter source outlive the
    // container and whatever it owns.
    ym::test::ServerFixture server{QStringLiteral("admin")};
    ParamSource params;
    QWidget container;
    TfrmShowdovarn_list *frame = nullptr;
    ym::test::MsgBoxRecorder boxes;
};

TEST_F(DovarnHistoryTest, HistoryIsThePopupMenusLastItemAndNeedsARow)
{
    // The list is copied before the menu opens, which gives the later count something to be
    // compared with.
    const std::vector<ym::ui::TMenuItem *> items = frame->PopupMenu1->Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), frame->NacHistory);
    EXPECT_EQ(frame->NacHistory->Caption(), QStringLiteral("修改记录"));

    // The enabled state is worked out in Update, so it is called by hand before each look at it.
    frame->actHistory->Update();
    EXPECT_FALSE(frame->actHistory->isEnabled()) << "nothing loaded, no current row";
    frame->RefreshData();
    frame->actHistory->Update();
    EXPECT_TRUE(frame->actHistory->isEnabled());

    // Still last when the frame adds its column submenu as the menu opens.
    frame->setColVisibility(true);
    frame->PopupMenu1->Popup(frame->DBGridEh1->mapToGlobal(QPoint(40, 40)), frame->DBGridEh1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->PopupMenu1));
    // Proves that the menu really grew on opening; without this the check for the last place would
    // repeat the first one.
    EXPECT_GT(frame->PopupMenu1->Count(), int(items.size()));
    EXPECT_EQ(frame->PopupMenu1->Items().back(), frame->NacHistory);
    // The menu's own action list must agree with the item list, because the Up key used by
    // chooseLastPopupItem wraps round in the widget's actions.
    EXPECT_EQ(frame->PopupMenu1->actions().back(), frame->NacHistory);
    frame->PopupMenu1->close();
}

TEST_F(DovarnHistoryTest, DialogShowsTheRowsChangesAndExportsThem)
{
    frame->RefreshData();
    frame->DBGridEh1->setFocus();
    // Read before the edit, since the list's row is changed by it; this is the value expected in
    // the history as the old one.
    const QString before = frame->ADODataSet1->FieldByName(QStringLiteral("VC_BZ"))->AsString();
    // How the list names the record: its code, name and default date.
    const QString record =
        QStringLiteral("证券代码：%1　证券名称：%2　违约日期：%3")
            .arg(frame->ADODataSet1->FieldByName(QStringLiteral("VC_ZQDM"))->AsString(),
                 frame->ADODataSet1->FieldByName(QStringLiteral("VC_ZQJC"))->AsString(),
                 frame->ADODataSet1->FieldByName(QStringLiteral("D_WYRQ"))->DisplayText());
    editRemarks(QStringLiteral("复核后修改"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("修改记录.xlsx"));
    QString proposed;
    // Answers the export's question for a file name with the temporary path and keeps the name it
    // proposed, so no file dialog has to be operated.
    ym::report::ScopedReportPresenter presenter(
        {[&](QWidget *, const QString &, const QString &defaultPath, const QString &) {
             proposed = defaultPath;
             return path;
         },
         [](const QString &) {},
         {}});

    // Starts at -1 so that a driver that never read the grid differs from an empty history. The
    // values are copied out because the dialog is closed before they are compared.
    int rows = -1;
    QString field, operation, from, to, user, shownRecord;
    ModalDriver driver([&](QDialog &d) {
        auto *dialog = qobject_cast<TfrmDovarnHistory *>(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改记录"));
        ym::ui::TDBGridEh &grid = *dialog->grid();
        rows = grid.DataSet()->RecordCount();
        field = cellText(grid, 0, QStringLiteral("VC_ZD"));
        operation = cellText(grid, 0, QStringLiteral("VC_CZLX"));
        from = cellText(grid, 0, QStringLiteral("VC_XGQ"));
        to = cellText(grid, 0, QStringLiteral("VC_XGH"));
        user = cellText(grid, 0, QStringLiteral("VC_XGR"));
        shownRecord = dialog->findChild<QLabel *>(QStringLiteral("lblRecord"))->text();
        dialog->grab().save(dir.filePath(QStringLiteral("history.png")));
        // Export comes before Close, while the dialog and its data set are still there; the second
        // click ends the modal loop.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnExcel")),
                          Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnClose")),
                          Qt::LeftButton);
    });
    chooseLastPopupItem();
    // Waits with the event loop running, as the dialog need not have been handled by the time the
    // key click returns.
    QTRY_COMPARE(driver.ran(), 1);
    // The one message is the finished export's, which says where the file is.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QDir::toNativeSeparators(path)))
        << boxes.shown[0].text.toStdString();
    // The temporary directory is deleted with the test, so a wanted picture has to be copied out
    // here.
    if (qEnvironmentVariableIsSet("YM_KEEP_SCREENSHOT"))
        QFile::copy(dir.filePath(QStringLiteral("history.png")),
                    qEnvironmentVariable("YM_KEEP_SCREENSHOT"));

    EXPECT_EQ(rows, 1);
    EXPECT_EQ(field, QStringLiteral("备注")); // titled as the list titles VC_BZ
    EXPECT_EQ(operation, QStringLiteral("修改"));
    EXPECT_EQ(from, before);
    EXPECT_EQ(to, QStringLiteral("复核后修改"));
    EXPECT_EQ(user, QStringLiteral("系统管理员")); // the user list's name for admin
    EXPECT_EQ(shownRecord, record);
    EXPECT_TRUE(proposed.contains(QStringLiteral("/修改记录_"))) << proposed.toStdString();
    // One call covers both display and export: the export works on the rows already read.
    ASSERT_EQ(server.callsOf("ymDovarn_History").size(), 1u);

    // A separate process reads the workbook and prints JSON, so the file is judged by another
    // library than the one that wrote it.
    const ym::testsupport::ReadBack python = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), path});
    ASSERT_TRUE(python.finished) << python.err.toStdString();
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QJsonArray sheet =
        QJsonDocument::fromJson(python.out).object()[QStringLiteral("rows")].toArray();
    // Gives the text of a cell by 0-based row and column: value(3, 5) is the sixth cell of the
    // fourth row. A missing cell gives an empty string.
    auto value = [&](int row, int column) {
        return sheet[row].toArray()[column].toObject()[QStringLiteral("v")].toString();
    };
    ASSERT_EQ(sheet.size(), 4); // title, the record, column titles, the one change
    EXPECT_TRUE(value(0, 0).startsWith(QStringLiteral("债券违约公告修改记录")));
    EXPECT_EQ(value(1, 0), record); // the head names the record
    EXPECT_EQ(value(2, 3), QStringLiteral("字段"));
    EXPECT_EQ(value(3, 1), QStringLiteral("系统管理员"));
    EXPECT_EQ(value(3, 3), QStringLiteral("备注"));
    EXPECT_EQ(value(3, 5), QStringLiteral("复核后修改"));
}

// Coded fields read in the history as the list shows them: the default flag's "0" is
// "是", a progress code its text.
TEST_F(DovarnHistoryTest, CodedFieldsChangesShowTheListsTexts)
{
    frame->RefreshData();
    frame->DBGridEh1->setFocus();
    const QStringList coded{QStringLiteral("L_SFWY"), QStringLiteral("VC_WYJD")};
    // Reads whatever row is current at the time of the call, so the same lambda serves before and
    // after the edit.
    auto shown = [this](const QString &name) {
        return frame->DBGridEh1->ColumnByFieldName(name)->PickText(
            frame->ADODataSet1->FieldByName(name)->AsString());
    };
    QStringList before;
    for (const QString &name : coded)
        before << shown(name);

    ModalDriver edit([](QDialog &d) {
        auto &dialog = static_cast<ym::dovarn::TShowdovarn_edit &>(d);
        // Moves each box to its next entry and wraps at the end: with two entries, index 1 gives 2
        // % 2 = 0. An index of -1 becomes 0, so the value changes there too.
        for (TymComboBoxValue *box : {dialog.cbbsfwy, dialog.cbbwyjd})
            box->SetItemIndex((box->ItemIndex() + 1) % box->count());
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
    });
    frame->acEdit->Execute();
    ASSERT_EQ(edit.ran(), 1);
    QStringList after;
    for (const QString &name : coded)
        after << shown(name);
    // Guards against an edit that changed nothing. It passes if one field differs; the loop at the
    // end checks each of them.
    ASSERT_NE(before, after);

    // Field title → its value before and after, as the dialog's grid shows them.
    std::map<QString, std::pair<QString, QString>> changes;
    ModalDriver driver([&](QDialog &d) {
        ym::ui::TDBGridEh &grid = *qobject_cast<TfrmDovarnHistory *>(&d)->grid();
        for (int row = 0; row < grid.DataSet()->RecordCount(); ++row)
            changes[cellText(grid, row, QStringLiteral("VC_ZD"))] = {
                cellText(grid, row, QStringLiteral("VC_XGQ")),
                cellText(grid, row, QStringLiteral("VC_XGH"))};
        d.reject();
    });
    chooseLastPopupItem();
    QTRY_COMPARE(driver.ran(), 1);
    for (qsizetype i = 0; i < coded.size(); ++i) {
        const QString title = frame->DBGridEh1->ColumnByFieldName(coded[i])->TitleCaption();
        SCOPED_TRACE(title.toStdString());
        // Must come before the map is indexed, because operator[] would add an empty pair for a
        // missing title.
        ASSERT_TRUE(changes.count(title));
        EXPECT_EQ(changes[title].first.toStdString(), before[i].toStdString());
        EXPECT_EQ(changes[title].second.toStdString(), after[i].toStdString());
    }
}

TEST_F(DovarnHistoryTest, RefusedReadShowsTheServersTextAndNoDialog)
{
    frame->RefreshData();
    // Set after the list is loaded and limited to the history call; for other methods nullopt
    // gives no prepared answer.
    server.answer = [](std::string_view method, std::string_view) -> std::optional<BusinessAnswer> {
        if (method == "ymDovarn_History")
            return BusinessAnswer{-5, {}, "数据库错误：连接已断开"};
        return std::nullopt;
    };
    // Should a dialog appear after all, it is closed and counted, so the test fails on the count
    // instead of hanging in a modal loop.
    ModalDriver driver([](QDialog &d) { d.reject(); });
    frame->actHistory->Execute();
    EXPECT_EQ(driver.ran(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("获取修改记录"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("数据库错误：连接已断开"));
}

} // namespace
