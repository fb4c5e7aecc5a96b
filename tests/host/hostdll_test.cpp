#include "host/dll/ymcommon.h"
#include "host/dll/ymskin.h"
#include "host/lib/dates.h"
#include "host/tb/libproc.h"
#include "tests/host/testbackend.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ymCommon, FillDictionaryToItems)
{
    test::TestBackend backend;
    backend.setDictionary("交易市场", {{"1", "上海"}, {"2", "深圳"}, {"3", "银行间"}});
    backend.setDictionary("a\"b", {{"k", "引号字典"}});
    const auto fill = GetLibProc<FillDictionaryToItemsFunc>("ymCommon", "FillDictionaryToItems");
    ASSERT_NE(fill, nullptr);

    QStringList keys{"old"}, captions{"old"};
    const QString market = "交易市场";
    EXPECT_EQ(fill(&market, &keys, &captions), 3);
    EXPECT_EQ(keys, QStringList({"1", "2", "3"}));
    EXPECT_EQ(captions, QStringList({"上海", "深圳", "银行间"}));
    EXPECT_EQ(backend.calls().back().params, R"(<param Name="交易市场"/>)");

    const QString quoted = "a\"b";
    EXPECT_EQ(fill(&quoted, &keys, nullptr), 1) << "the name travels escaped";
    EXPECT_EQ(keys, QStringList({"k"}));

    const QString unknown = "没有";
    EXPECT_EQ(fill(&unknown, &keys, &captions), 0);
    EXPECT_TRUE(keys.isEmpty());

    backend.fail("Host_Dictionary", -1, "服务器无响应");
    captions = QStringList{"old"};
    EXPECT_EQ(fill(&market, nullptr, &captions), 0);
    EXPECT_TRUE(captions.isEmpty());
}

TEST(ymCommon, GetDatabaseDate)
{
    test::TestBackend backend;
    const ym::DateTime serverNow = *ym::makeDateTime({2024, 6, 30, 16, 5, 0, 0});
    backend.setDatabaseDate(serverNow);
    const auto databaseDate = GetLibProc<GetDatabaseDateFunc>("ymCommon", "GetDatabaseDate");
    ASSERT_NE(databaseDate, nullptr);
    EXPECT_DOUBLE_EQ(databaseDate(), serverNow.days);

    backend.fail("Host_DatabaseDate", -1, "服务器无响应");
    EXPECT_LT(std::fabs(databaseDate() - ymNow().days), 1.0 / 24) << "the local clock";
}

TEST(ymSkin, GivesTheHostsLook)
{
    const auto skin = GetLibProc<SkinDialogFormFunc>("ymSkin", "SkinDialogForm");
    ASSERT_NE(skin, nullptr);
    QDialog dialog;
    auto *edit = new QLineEdit("债券违约公告", &dialog);
    QPalette grey;
    grey.setColor(QPalette::Base, QColor(240, 240, 240));
    edit->setPalette(grey);
    skin(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), "Noto Sans CJK SC");
    EXPECT_EQ(edit->font().family(), "Noto Sans CJK SC") << "children inherit the font";
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0xF3, 0xF6, 0xFA));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(240, 240, 240))
        << "a colour a control set itself stays";
    skin(nullptr, 0);
}

} // namespace
