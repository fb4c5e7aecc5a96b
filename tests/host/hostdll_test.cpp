/*
 * Calls the exports of the ymCommon and ymSkin libraries the way a client does, by looking each up
 * by name through GetLibProc. The dictionary and date functions fetch their data over the business
 * backend, so a ServerFixture answers them and its call record shows what was asked. The tests
 * also cover what remains when a call fails: empty lists, or the local clock.
 */
#include "host/dll/ymcommon.h"
#include "host/dll/ymskin.h"
#include "host/lib/dates.h"
#include "host/tb/libproc.h"
#include "host/tb/recordsetxml.h"
#include "tests/support/serverfixture.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The day count of the NOW field of a recorded Host_DatabaseDate answer.
double answeredNow(const ym::test::AnsweredCall &call)
{
    // An answer that is not exactly one row, or whose NOW is no date, gives -1, a day count that
    // the current time cannot match.
    const ym::ado::RecordSetPtr records = XmlToRecordSet(call.xml);
    if (!records || records->recordCount() != 1)
        return -1;
    records->moveFirst();
    return records->value("NOW").toDate().value_or(ym::DateTime{-1}).days;
}

TEST(ymCommon, FillDictionaryToItems)
{
    // The name holds a quote, which would end the XML attribute early if it were sent unescaped.
    ym::test::ServerFixture server({{"INSERT INTO dictionary (dict_name, entry_key, caption, seq) "
                                     "VALUES (?, ?, ?, 1)",
                                     {"a\"b", "k", "引号字典"}}});
    ASSERT_TRUE(server.isOpen());
    const auto fill = GetLibProc<FillDictionaryToItemsFunc>("ymCommon", "FillDictionaryToItems");
    ASSERT_NE(fill, nullptr);

    // The old entries must be replaced and not added to; the return value is the number of entries
    // filled in.
    QStringList keys{"old"}, captions{"old"};
    const QString market = "交易市场";
    EXPECT_EQ(fill(&market, &keys, &captions), 4);
    EXPECT_EQ(keys, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(captions,
              QStringList({"上海证券交易所", "深圳证券交易所", "银行间市场", "北京证券交易所"}));
    EXPECT_EQ(server.calls().back().params, R"(<param Name="交易市场"/>)");

    // The user list is the users themselves.
    const QString users = "用户列表";
    EXPECT_EQ(fill(&users, &keys, &captions), 4);
    EXPECT_EQ(keys, QStringList({"admin", "auditor", "editor", "viewer"}));
    EXPECT_EQ(captions, QStringList({"系统管理员", "李建国", "王晓燕", "张伟"}));

    const QString quoted = "a\"b";
    // Either list may be null when the caller wants just the other; further down the keys are left
    // out instead.
    EXPECT_EQ(fill(&quoted, &keys, nullptr), 1) << "the name travels escaped";
    EXPECT_EQ(keys, QStringList({"k"}));

    const QString unknown = "没有";
    EXPECT_EQ(fill(&unknown, &keys, &captions), 0);
    EXPECT_TRUE(keys.isEmpty());

    // A name longer than the server takes: the look-up fails and the lists are empty.
    const QString tooLong(21, u'字');
    captions = QStringList{"old"};
    EXPECT_EQ(fill(&tooLong, nullptr, &captions), 0);
    EXPECT_TRUE(captions.isEmpty());
    // An unknown name also returns 0, so the status is what shows that this look-up failed.
    EXPECT_LT(server.calls().back().status, 0);
}

TEST(ymCommon, GetDatabaseDate)
{
    ym::test::ServerFixture server;
    ASSERT_TRUE(server.isOpen());
    const auto databaseDate = GetLibProc<GetDatabaseDateFunc>("ymCommon", "GetDatabaseDate");
    ASSERT_NE(databaseDate, nullptr);
    const double now = databaseDate();
    const std::vector<ym::test::AnsweredCall> asked = server.callsOf("Host_DatabaseDate");
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].status, 0) << asked[0].error;
    // Both sides come from the one recorded answer, so time passing during the test cannot make
    // them differ.
    EXPECT_DOUBLE_EQ(now, answeredNow(asked[0])) << "the server's date and time";

    // The data service down: the local clock.
    ym::test::ScopedBusinessBackend disconnected({});
    // The values count days, so 1.0 / 24 allows a difference of one hour.
    EXPECT_LT(std::fabs(databaseDate() - ymNow().days), 1.0 / 24) << "the local clock";
}

TEST(ymSkin, GivesTheHostsLook)
{
    const auto skin = GetLibProc<SkinDialogFormFunc>("ymSkin", "SkinDialogForm");
    ASSERT_NE(skin, nullptr);
    QDialog dialog;
    auto *edit = new QLineEdit("债券违约公告", &dialog);
    // The field gets its own background before the skin is applied, so the last colour check can
    // show that it is not overwritten.
    QPalette grey;
    grey.setColor(QPalette::Base, QColor(240, 240, 240));
    edit->setPalette(grey);
    skin(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), "Noto Sans CJK SC");
    EXPECT_EQ(edit->font().family(), "Noto Sans CJK SC") << "children inherit the font";
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0xF3, 0xF6, 0xFA));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(240, 240, 240))
        << "a colour a control set itself stays";
    // A null dialog must be tolerated; the check is simply that the call returns.
    skin(nullptr, 0);
}

} // namespace
