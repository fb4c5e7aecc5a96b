// The announcement list frame as a host uses it through SHOW_Showdovarn_List, against
// the real server on a temporary SQLite database with its sample: loading through
// the parameter callback, the columns and pick lists, deleting with its
// confirmations, editing and adding through the edit dialog.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "announcements/showdovarnedit.h"
#include "announcements/showdovarnlist.h"
#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "listframe/selectedids.h"
#include "module/ymDovarn.h"
#include "platform/ui/datasource.h"
#include "platform/ui/field.h"
#include "tests/announcements/listfixture.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/serverfixture.h"

#include <gtest/gtest.h>

using listtest::cellText;
using listtest::ModalDriver;
using listtest::ParamSource;
using ym::dovarn::TfrmShowdovarn_list;
using ym::test::MsgBoxRecorder;
using ym::test::ServerFixture;

namespace {

// Fixture shared by the tests below. SetUp builds one frame in a visible container before the test
// body runs, and tests that need another frame call create() themselves. The frame stays unloaded
// until a test calls RefreshData, so a test can first change the callback's answer or document.
class ShowdovarnListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        container.resize(900, 500);
        container.show();
        frame = create();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use frame without checking it for null.
        ASSERT_NE(frame, nullptr);
    }

    // The frame receives the address of params, so changing params.answer or params.document later
    // affects frames that already exist. Passing nullptr gives a frame without a callback. The
    // result is null if the returned object is not of the expected type.
    TfrmShowdovarn_list *create(TParamCallbackFunc callback = &ParamSource::callback)
    {
        return qobject_cast<TfrmShowdovarn_list *>(
            SHOW_Showdovarn_List(&container, 1, callback, &params));
    }

    ym::ui::TADODataSet &data() { return *frame->ADODataSet1; }
    // Counts the list requests since the fixture's server was created, including failed ones, so
    // tests compare it with an earlier value or an exact total.
    int listCalls() const { return int(server.callsOf("ymDovarn_List").size()); }

    // Moves to the first row (from `from` on) whose field is Null or not.
    int rowWhere(const char *field, bool null, int from = 0)
    {
        // The field object follows the dataset's cursor, so one lookup is enough: each setRecNo
        // below changes the record that IsNull looks at.
        ym::ui::TField *f = data().FieldByName(QString::fromLatin1(field));
        for (int r = from; r < data().RecordCount(); ++r) {
            // Record numbers start at 1 while r and the returned index start at 0: from = 5 begins
            // with record 6. On a match the cursor stays there, and callers rely on that to read
            // the row.
            data().setRecNo(r + 1);
            if (f->IsNull() == null)
                return r;
        }
        // With no match the cursor is left on the last record tried, so callers must check for -1
        // before using the current row.
        return -1;
    }

    // The owner's multi-select answer: the given keys, or the current row's.
    void answerDeletes(std::vector<ym::Variant> keys = {})
    {
        // The handler runs later, during a delete, so it holds its own copy of the keys. With no
        // keys it reads the current row at that moment, which is why a test may install it first
        // and move the cursor afterwards.
        frame->MultiSelectAction = [this, keys](QObject *sender, ym::Variant &selects,
                                                const QString &act) {
            EXPECT_EQ(sender, frame);
            EXPECT_EQ(act, QStringLiteral("delete"));
            // The answer is one array with the count in front of the keys: five keys give {5, k1,
            // k2, k3, k4, k5}, and an empty list gives {1, current key}.
            ym::VariantArray answer{ym::Variant(keys.empty() ? 1 : int(keys.size()))};
            if (keys.empty())
                answer.push_back(frame->GetCurrentNodeID());
            for (const ym::Variant &k : keys)
                answer.push_back(k);
            selects = ym::Variant(answer);
        };
    }

    // Declaration order matters. Members are destroyed in reverse, so the container deletes its
    // child frames first, while the params they point to and the server still exist.
    ServerFixture server{QStringLiteral("admin")};
    ParamSource params;
    QWidget container;
    TfrmShowdovarn_list *frame = nullptr;
};

TEST_F(ShowdovarnListTest, TwoFramesInOneContainerAreIndependentAndUnnamed)
{
    TfrmShowdovarn_list *second = create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, frame);
    for (TfrmShowdovarn_list *f : {frame, second}) {
        EXPECT_EQ(f->parentWidget(), &container);
        EXPECT_EQ(f->parent(), &container);
        EXPECT_TRUE(f->objectName().isEmpty());
        EXPECT_EQ(f->geometry(), container.contentsRect()); // fills the container
    }
    // Resizing after creation shows that the frame follows its container and was not just sized
    // once.
    container.resize(700, 300);
    EXPECT_EQ(second->size(), QSize(700, 300));
    EXPECT_EQ(listCalls(), 0); // nothing loads until asked
    frame->RefreshData();
    EXPECT_GT(data().RecordCount(), 0);
    // Loading the first frame must leave the second one's dataset closed, which shows that they do
    // not share one.
    EXPECT_FALSE(second->ADODataSet1->Active());
}

TEST_F(ShowdovarnListTest, LoadsWithExactlyTheCallbacksDocument)
{
    params.document = QStringLiteral("<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"1990-01-01\" "
                                     "dtpEnd=\"2100-12-31\"/>");
    frame->RefreshData();
    ASSERT_EQ(listCalls(), 1);
    EXPECT_EQ(server.callsOf("ymDovarn_List")[0].params, params.document.toStdString());
    EXPECT_EQ(params.calls, 1);
    EXPECT_EQ(frame->dsData->DataSet(), frame->ADODataSet1);
    EXPECT_GT(data().RecordCount(), 100);

    // "<param/>" goes to the server as it stands; its failure is always reported and
    // the grid keeps what it showed.
    const int shown = data().RecordCount();
    params.document = QStringLiteral("<param/>");
    // The recorder must exist before the load, because the failure is reported while RefreshData
    // runs.
    MsgBoxRecorder boxes;
    frame->RefreshData();
    EXPECT_EQ(server.callsOf("ymDovarn_List").back().params, "<param/>");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("获取债券违约公告列表错误"));
    EXPECT_EQ(boxes.shown[0].flags, 16);
    EXPECT_EQ(data().RecordCount(), shown);
}

TEST_F(ShowdovarnListTest, CallbackThatAnswersFalseOrIsMissingStopsLoadAndAdd)
{
    params.answer = false;
    TfrmShowdovarn_list *withoutCallback = create(nullptr);
    // Both ways of having no parameters are held to the same result: a callback that answers false
    // and no callback at all.
    for (TfrmShowdovarn_list *f : {frame, withoutCallback}) {
        f->RefreshData();
        EXPECT_FALSE(f->ADODataSet1->Active());
        // The driver is set up before AddNode because a modal dialog would block the test. Should
        // one open by mistake, it is rejected and counted.
        ModalDriver driver([](QDialog &d) { d.reject(); });
        ym::Variant id;
        EXPECT_FALSE(f->AddNode(id));
        // Lets the event loop run briefly, so that a dialog opened with a delay would still be
        // counted before the check for zero.
        QTest::qWait(20);
        EXPECT_EQ(driver.ran(), 0) << "no add dialog";
    }
    EXPECT_EQ(listCalls(), 0);

    // A frame that showed rows keeps them when the callback later says no.
    params.answer = true;
    frame->RefreshData();
    const int rows = data().RecordCount();
    params.answer = false;
    frame->RefreshData();
    EXPECT_EQ(data().RecordCount(), rows);
    // Still the one load from before: a refused callback stops the refresh before any request is
    // sent.
    EXPECT_EQ(listCalls(), 1);
}

TEST_F(ShowdovarnListTest, ColumnsTitlesFrozenColumnsAndPickTexts)
{
    frame->RefreshData();
    ym::ui::TDBGridEh &grid = *frame->DBGridEh1;
    ASSERT_EQ(grid.ColumnCount(), 24);
    // The comparison is case sensitive, so the lower-case names at the end must be spelt as the
    // columns have them, even though the key field list writes L_CLBZ in capitals.
    const char *fields[] = {"VC_ISIN",   "VC_ZQDM",    "VC_ZQJC",   "L_SCLB",       "D_YWRQ",
                            "D_FBRQ",    "D_WYRQ",     "D_CXWY",    "VC_WYJD",      "EN_YFBXJE",
                            "EN_YFLXJE", "EN_YFBJJE",  "EN_SJJE",   "EN_LXJE",      "EN_BJJE",
                            "EN_EWBCJE", "VC_FZRWYYY", "VC_DBJGBH", "VC_DBJGBLYYY", "L_SFWY",
                            "L_SFZTGZ",  "VC_BZ",      "l_clbz",    "vc_llr"};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(grid.Column(i)->FieldName(), QString::fromLatin1(fields[i])) << i;
    EXPECT_EQ(grid.Column(10)->TitleCaption(), QStringLiteral("其中：应付利息额"));
    EXPECT_EQ(grid.Column(10)->Width(), 120);
    EXPECT_EQ(grid.Column(12)->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(grid.FrozenCols(), 4);
    // This order is also the order of the values in GetCurrentNodeID: index 0 is VC_ISIN and index
    // 3 is D_CXWY. The delete and edit tests below index the key by it.
    EXPECT_EQ(frame->LookField(), QStringLiteral("VC_ISIN;L_SCLB;D_WYRQ;D_CXWY;L_CLBZ"));

    // Keys and texts pair up by position, so for this field 1 means 否 and 0 means 是. L_SFZTGZ
    // below has the opposite coding, and swapping either list would reverse what users read.
    EXPECT_EQ(grid.ColumnByFieldName(QStringLiteral("L_SFWY"))->KeyList(), QStringList({"1", "0"}));
    EXPECT_EQ(grid.ColumnByFieldName(QStringLiteral("L_SFWY"))->PickList(),
              QStringList({"否", "是"}));
    EXPECT_EQ(grid.ColumnByFieldName(QStringLiteral("L_SFZTGZ"))->KeyList(),
              QStringList({"0", "1"}));
    EXPECT_EQ(grid.ColumnByFieldName(QStringLiteral("VC_WYJD"))->KeyList().size(), 11);
    // The entry for "all" makes sense as a filter choice but is no value a record can hold, so it
    // must stay out of the column's list.
    EXPECT_FALSE(grid.ColumnByFieldName(QStringLiteral("L_SCLB"))
                     ->PickList()
                     .contains(QStringLiteral("<全部>")));

    // The painted texts of the code columns, row by row.
    struct Case
    {
        const char *field;
        int value;
        const char *text;
    };
    for (const Case c :
         {Case{"L_SFWY", 0, "是"}, Case{"L_SFWY", 1, "否"}, Case{"L_SFZTGZ", 0, "否"},
          Case{"L_SFZTGZ", 1, "是"}, Case{"l_clbz", 1, "手工"}, Case{"l_clbz", 2, "自动"}}) {
        ym::ui::TField *f = data().FieldByName(QString::fromLatin1(c.field));
        int row = -1;
        // The loop ends as soon as row is set. Null is ruled out before the value is compared, so
        // a match is a code really stored in the record.
        for (int r = 0; r < data().RecordCount() && row < 0; ++r) {
            data().setRecNo(r + 1);
            if (!f->IsNull() && f->AsInteger() == c.value)
                row = r;
        }
        // Stops the test with the field and value named if the sample lacks such a row, rather
        // than asking for the text of row -1.
        ASSERT_GE(row, 0) << c.field << "=" << c.value << " in the sample";
        EXPECT_EQ(cellText(grid, row, QString::fromLatin1(c.field)), QString::fromUtf8(c.text))
            << c.field << "=" << c.value;
    }
    // Markets show their dictionary names, never the bare code.
    const QString market = cellText(grid, 0, QStringLiteral("L_SCLB"));
    EXPECT_FALSE(market.isEmpty());
    EXPECT_FALSE(market.at(0).isDigit()) << market.toStdString();
}

TEST_F(ShowdovarnListTest, AmountsShowFourDecimalsWithSeparators)
{
    frame->RefreshData();
    for (const char *name :
         {"EN_YFBXJE", "EN_YFLXJE", "EN_YFBJJE", "EN_SJJE", "EN_LXJE", "EN_BJJE", "EN_EWBCJE"}) {
        ym::ui::TField *f = data().FieldByName(QString::fromLatin1(name));
        EXPECT_EQ(f->DisplayFormat(), QStringLiteral("#,##0.0000")) << name;
        EXPECT_EQ(f->DataType(), ym::ui::TFieldType::ftFloat) << name; // BCD off
    }
    ym::ui::TField *f = data().FieldByName(QStringLiteral("EN_SJJE"));
    // A row with an amount is needed, since the pattern below does not accept an empty cell.
    const int row = rowWhere("EN_SJJE", false);
    ASSERT_GE(row, 0);
    const QString shown = cellText(*frame->DBGridEh1, row, QStringLiteral("EN_SJJE"));
    // One to three digits, then comma groups of three, then exactly four decimals: 1,234,567.5000
    // matches, while 1234.5000 fails for its missing comma and 1,234.50 for its short fraction.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d{4}$"))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString() << " for " << f->AsFloat();
}

TEST_F(ShowdovarnListTest, SingleDeleteConfirmsOnceAndCancelDeletesNothing)
{
    frame->RefreshData();
    answerDeletes();
    data().setRecNo(3);
    // Taken before the delete, because after the reload the cursor no longer stands on this
    // record.
    const ym::Variant key = frame->GetCurrentNodeID();
    {
        MsgBoxRecorder cancel(MsgBoxAnswer::Cancel);
        frame->acDel->Execute();
        ASSERT_EQ(cancel.shown.size(), 1u);
        // The question names the record it deletes.
        const QString expected =
            QStringLiteral(
                "请确认是否删除当前所选的记录？\n\n证券代码：%1\n证券名称：%2\n违约日期：%3")
                .arg(data().FieldByName(QStringLiteral("VC_ZQDM"))->AsString(),
                     data().FieldByName(QStringLiteral("VC_ZQJC"))->AsString(),
                     data().FieldByName(QStringLiteral("D_WYRQ"))->DisplayText());
        EXPECT_EQ(cancel.shown[0].text, expected);
        EXPECT_EQ(cancel.shown[0].caption, QStringLiteral("确认删除"));
        EXPECT_EQ(cancel.shown[0].flags, 289);
    }
    // The cancelled question must end the action before the server is asked, not merely leave the
    // grid unchanged.
    EXPECT_TRUE(server.callsOf("ymDovarn_Del").empty());

    const int rows = data().RecordCount();
    MsgBoxRecorder ok;
    frame->acDel->Execute();
    ASSERT_EQ(server.callsOf("ymDovarn_Del").size(), 1u);
    const std::string sent = server.callsOf("ymDovarn_Del")[0].params;
    // Looks just for the first part of the key, the VC_ISIN value, in the request. The Locate
    // below checks the whole key.
    EXPECT_NE(sent.find(key.array()[0].toString()), std::string::npos) << sent;
    EXPECT_EQ(data().RecordCount(), rows - 1); // reloaded without it
    // The lower row count alone could come from losing a different record; searching by the full
    // key shows that the chosen one is gone.
    EXPECT_FALSE(data().Locate(frame->LookField(), key));
}

TEST_F(ShowdovarnListTest, BatchDeleteConfirmsTheCountAndStopsAtTheFirstFailure)
{
    frame->setMultiSelect(true);
    frame->RefreshData();
    std::vector<ym::Variant> keys;
    for (int r = 1; r <= 5; ++r) {
        data().setRecNo(r);
        keys.push_back(frame->GetCurrentNodeID());
    }
    answerDeletes(keys);
    {
        MsgBoxRecorder cancel(MsgBoxAnswer::Cancel);
        // The empty argument selects nothing by itself: the keys come from MultiSelectAction.
        // Cancelling returns false.
        EXPECT_FALSE(frame->DeleteNodes(ym::Variant()));
        ASSERT_EQ(cancel.shown.size(), 1u);
        EXPECT_EQ(cancel.shown[0].text,
                  QStringLiteral("当前选择的记录有5条可删除，请确认是否批量删除？"));
        EXPECT_EQ(cancel.shown[0].caption, QStringLiteral("批量删除"));
        EXPECT_EQ(cancel.shown[0].flags, 289);
    }
    EXPECT_TRUE(server.callsOf("ymDovarn_Del").empty());

    // The third delete fails: two stand, the batch stops with the server's text.
    int dels = 0;
    // Returning nullopt passes a call on to the real server, so the first two deletes really
    // happen. The counter rises on delete calls alone, because the method name is tested first.
    server.answer = [&dels](std::string_view method,
                            std::string_view) -> std::optional<BusinessAnswer> {
        if (method == "ymDovarn_Del" && ++dels == 3)
            return BusinessAnswer{-3, {}, "记录已不存在"};
        return std::nullopt;
    };
    MsgBoxRecorder ok;
    // The result is true although the batch broke off, since two records were deleted before the
    // failure.
    EXPECT_TRUE(frame->DeleteNodes(ym::Variant()));
    // The failed third call is counted too; keys four and five are not sent.
    EXPECT_EQ(server.callsOf("ymDovarn_Del").size(), 3u);
    // The first box is the batch confirmation and the second the error.
    ASSERT_EQ(ok.shown.size(), 2u);
    EXPECT_EQ(ok.shown[1].text, QStringLiteral("记录已不存在"));
    EXPECT_EQ(ok.shown[1].caption, QStringLiteral("删除数据"));
    EXPECT_EQ(ok.shown[1].flags, 48);
}

TEST_F(ShowdovarnListTest, MultiSelectWithOneRecordAsksTheSingleQuestion)
{
    frame->setMultiSelect(true);
    frame->RefreshData();
    data().setRecNo(2);
    answerDeletes({frame->GetCurrentNodeID()});
    // Read while the cursor is still on record 2, the one whose key was just handed to
    // answerDeletes.
    const QString code = data().FieldByName(QStringLiteral("VC_ZQDM"))->AsString();
    data().setRecNo(5); // the cursor elsewhere: the question names the selected record
    MsgBoxRecorder cancel(MsgBoxAnswer::Cancel);
    frame->DeleteNodes(ym::Variant());
    ASSERT_EQ(cancel.shown.size(), 1u);
    // A count of 1 leads to the single-record question even in multi-select mode; the batch
    // question has a different caption.
    EXPECT_EQ(cancel.shown[0].caption, QStringLiteral("确认删除"));
    EXPECT_TRUE(cancel.shown[0].text.contains(QStringLiteral("证券代码：") + code))
        << cancel.shown[0].text.toStdString();
}

TEST_F(ShowdovarnListTest, DeleteWithoutOrRefusedByTheMultiSelectActionDoesNothing)
{
    frame->RefreshData();
    MsgBoxRecorder boxes;
    EXPECT_FALSE(frame->DeleteNodes(ym::Variant())); // none assigned
    // A handler that leaves the selection empty refuses the delete, which must end as quietly as
    // having no handler: no question and no request.
    frame->MultiSelectAction = [](QObject *, ym::Variant &selects, const QString &) {
        selects = ym::Variant();
    };
    EXPECT_FALSE(frame->DeleteNodes(ym::Variant()));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(server.callsOf("ymDovarn_Del").empty());
}

TEST_F(ShowdovarnListTest, EditPutsTheCursorBackOnTheEditedRow)
{
    frame->RefreshData();
    // A row past the first whose withdrawal date is Null: part of its key.
    const int row = rowWhere("D_CXWY", true, 5);
    ASSERT_GE(row, 0);
    const ym::Variant key = frame->GetCurrentNodeID();
    // The fourth key value is D_CXWY. Finding the row again after the reload therefore depends on
    // matching a Null, not just filled values.
    ASSERT_TRUE(key.array()[3].isNull());
    const int loads = listCalls();

    // Must be in place before Execute, which does not return until the modal dialog closes. The
    // driver changes the remark and presses OK from inside it.
    ModalDriver driver([](QDialog &d) {
        auto &dialog = static_cast<ym::dovarn::TShowdovarn_edit &>(d);
        dialog.cbbbz->setText(QStringLiteral("复核后修改"));
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
    });
    MsgBoxRecorder boxes;
    frame->acEdit->Execute();
    EXPECT_EQ(driver.ran(), 1);
    // Reports the caption and text of an unexpected box, which tells more than a wrong count
    // would.
    for (const auto &shown : boxes.shown)
        ADD_FAILURE() << shown.caption.toStdString() << ": " << shown.text.toStdString();
    EXPECT_EQ(server.callsOf("ymDovarn_Edit").size(), 1u);
    EXPECT_EQ(listCalls(), loads + 1);
    EXPECT_EQ(frame->GetCurrentNodeID(), key);
    // Reading the new remark at the restored position shows that the row holds reloaded data.
    EXPECT_EQ(data().FieldByName(QStringLiteral("VC_BZ"))->AsString(),
              QStringLiteral("复核后修改"));
}

TEST_F(ShowdovarnListTest, AddWithReturnCodeZeroClosesTheDialogButDoesNotReload)
{
    frame->RefreshData();
    const int loads = listCalls();
    // Answers the add with return code 0 in place of the real server, while the list and
    // dictionary calls still go through.
    server.answer = [](std::string_view method, std::string_view) -> std::optional<BusinessAnswer> {
        if (method == "ymDovarn_Add")
            return BusinessAnswer{0, {}, {}};
        return std::nullopt;
    };
    bool closed = false;
    ModalDriver driver([&closed](QDialog &d) {
        auto &dialog = static_cast<ym::dovarn::TShowdovarn_edit &>(d);
        // A failed ASSERT leaves just this lambda, not the test; closed then stays false and the
        // check after Execute fails as well.
        ASSERT_GT(dialog.cbbscdm->Values().size(), 0);
        dialog.cbbscdm->SetValue(dialog.cbbscdm->Values().first());
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        // The click is handled before mouseClick returns, so visibility already tells whether OK
        // closed the dialog or kept it open.
        closed = !dialog.isVisible();
    });
    MsgBoxRecorder boxes;
    frame->acAdd->Execute();
    EXPECT_EQ(driver.ran(), 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(server.callsOf("ymDovarn_Add").size(), 1u);
    // The dialog closing is not enough to trigger a reload: with return code 0 the list stays as
    // it was, unlike after the edit above.
    EXPECT_EQ(listCalls(), loads);
    EXPECT_EQ(params.calls, 2); // the load and the add
}

} // namespace
