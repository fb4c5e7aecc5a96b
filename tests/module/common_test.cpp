#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/inifile.h"
#include "host/lib/msgbox.h"
#include "host/tb/libproc.h"
#include "module/appearance.h"
#include "module/common.h"
#include "module/lifecycle.h"
#include "tests/host/qtprinters.h"
#include "tests/host/testbackend.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Shown
{
    QString text, caption;
    int flags;
};

class CommonUnit : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TryStartModule()) << ModuleStartError(); }

    test::TestBackend backend;
    std::vector<Shown> shown;
    ScopedMsgBoxPresenter presenter{[this](const QString &t, const QString &c, int f) {
        shown.push_back({t, c, f});
        return MsgBoxAnswer::Ok;
    }};
};

TEST_F(CommonUnit, StockCaptions)
{
    backend.setStocks({
        {101, ym::Variant(), "600001", "浦发转债", ym::Variant(), 1},
        {102, "XS1234567890", "X1", "美元债", ym::Variant(), 3},
        {103, ym::Variant(), "123456", "五号债", ym::Variant(), 5},
        {104, "", "000002", "深债", ym::Variant(), 2},
        {105, "CN0001", "1", "有编码", "IB", 3},
    });
    QStringList keys{"old"}, captions{"old"};
    EXPECT_EQ(FillStockList("2", "", &keys, &captions), 5);
    EXPECT_EQ(keys, QStringList({"101", "102", "103", "104", "105"}));
    EXPECT_EQ(captions,
              QStringList({"600001  浦发转债(SH)", "XS1234567890美元债(YH)", "123456  五号债(5)",
                           "000002  深债(SZ)", "CN0001  有编码(IB)"}));
    EXPECT_EQ(backend.calls().back().method, "Stock_List");
    EXPECT_EQ(backend.calls().back().params, R"(<param ZQLB="2" SCLB=""/>)");
    EXPECT_TRUE(shown.empty());

    // Codes reach the server escaped: the document stays well-formed.
    EXPECT_EQ(FillStockList("2\" SCLB=\"1", "", &keys, nullptr), 5);
    EXPECT_EQ(backend.calls().back().params, R"(<param ZQLB="2&quot; SCLB=&quot;1" SCLB=""/>)");

    TymComboBoxValue box;
    int changes = 0;
    box.OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(FillStockList("2", "", &box), 5);
    EXPECT_EQ(box.Values(), keys);
    EXPECT_EQ(box.Items().at(2), "123456  五号债(5)");
    EXPECT_EQ(changes, 0) << "filling raises no change event";
}

TEST_F(CommonUnit, StockListFailure)
{
    backend.setStocks({{101, ym::Variant(), "600001", "浦发转债", ym::Variant(), 1}});
    backend.fail("Stock_List", -2, "没有查询证券的权限");
    QStringList keys{"old"}, captions{"old"};
    EXPECT_EQ(FillStockList("2", "", &keys, &captions), 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(captions.isEmpty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "没有查询证券的权限");
    EXPECT_EQ(shown[0].caption, "获取证券列表");
    EXPECT_EQ(shown[0].flags, 48);

    backend.fail("Stock_List", -2, "");
    EXPECT_EQ(FillStockList("2", "", &keys, &captions), 0);
    EXPECT_EQ(shown.size(), 1u) << "an empty error text shows no box";
}

TEST_F(CommonUnit, DictionariesAndAccountSets)
{
    backend.setDictionary("基金账套", {{"F01", "成长基金"}, {"F02", "稳健基金"}});
    backend.setDictionary("交易市场", {{"1", "上海"}, {"2", "深圳"}});
    QStringList keys, captions;
    EXPECT_EQ(FillDictItems("基金账套", &keys, &captions), 2);
    EXPECT_EQ(keys, QStringList({"F01", "F02"}));
    EXPECT_EQ(captions, QStringList({"F01_成长基金", "F02_稳健基金"}));
    EXPECT_EQ(FillDictItems("交易市场", &keys, &captions), 2);
    EXPECT_EQ(captions, QStringList({"上海", "深圳"}));

    TymComboBoxValue box;
    int changes = 0;
    box.OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(FillDictItems("交易市场", &box), 2);
    EXPECT_EQ(box.Values(), QStringList({"1", "2"}));
    EXPECT_EQ(box.Items(), QStringList({"上海", "深圳"}));
    EXPECT_EQ(changes, 0);
}

TEST_F(CommonUnit, DatabaseAndAccountDates)
{
    const ym::DateTime serverNow = *ym::makeDateTime({2024, 3, 1, 17, 30, 0, 0});
    backend.setDatabaseDate(serverNow);
    EXPECT_EQ(GetDBDate(), serverNow);

    // The configuration file is the host executable's path with ".ini".
    const QString config = HostConfigFilename();
    ASSERT_FALSE(QFile::exists(config)) << config.toStdString();
    EXPECT_EQ(GetAccountDate(), *ym::makeDate(2024, 3, 1)) << "no file: the database date";

    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } cleanup{config};
    TymIniFile ini(config);
    ini.WriteString("Other", "x", "1");
    EXPECT_EQ(GetAccountDate(), *ym::makeDate(2024, 3, 1)) << "no key: the database date";
    ini.WriteInteger("SysInfo", "AccountDateStep", -1);
    EXPECT_EQ(GetAccountDate(), *ym::makeDate(2024, 2, 29));
    ini.WriteInteger("SysInfo", "AccountDateStep", 2);
    EXPECT_EQ(GetAccountDate(), *ym::makeDate(2024, 3, 3));
}

TEST_F(CommonUnit, SkinOnlyWhileTheBlockIsOpen)
{
    QDialog dialog;
    const QString before = dialog.font().family();
    CloseAppearanceBlock();
    SkinDialog(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), before);

    OpenAppearanceBlock(ApplicationHandle());
    SkinDialog(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), "Noto Sans CJK SC");
}

// A host library missing, or present without the export: every look-up falls back
// quietly.
class MissingHostLibraries : public CommonUnit, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        CommonUnit::SetUp();
        ASSERT_TRUE(dir.isValid());
        if (GetParam()) {
            // Each library file holds the other one, so neither has its export.
            const std::string bin = HostLibraryDirs().front();
            ASSERT_TRUE(QFile::copy(QString::fromStdString(bin + "/libymSkin.so"),
                                    dir.filePath("libymCommon.so")));
            ASSERT_TRUE(QFile::copy(QString::fromStdString(bin + "/libymCommon.so"),
                                    dir.filePath("libymSkin.so")));
        }
        SetHostLibraryDirs({dir.path().toStdString()});
        backend.setDictionary("交易市场", {{"1", "上海"}});
        backend.setDatabaseDate(*ym::makeDate(2001, 1, 1));
    }
    void TearDown() override { SetHostLibraryDirs({}); }

    QTemporaryDir dir;
};

TEST_P(MissingHostLibraries, FallBackWithoutError)
{
    QStringList keys{"k"}, captions{"c"};
    EXPECT_EQ(FillDictItems("交易市场", &keys, &captions), 0);
    EXPECT_EQ(keys, QStringList({"k"})) << "the lists are not touched";
    EXPECT_EQ(captions, QStringList({"c"}));
    TymComboBoxValue box;
    box.AddItemValue("留下", "9");
    EXPECT_EQ(FillDictItems("交易市场", &box), 0);
    EXPECT_EQ(box.Values(), QStringList({"9"}));

    EXPECT_LT(std::fabs(GetDBDate().days - ymNow().days), 1.0 / 24) << "the local clock";

    QDialog dialog;
    const QString before = dialog.font().family();
    SkinDialog(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), before);

    EXPECT_TRUE(shown.empty()) << "no error is shown";
    for (const test::Call &call : backend.calls())
        EXPECT_NE(call.method, "Host_Dictionary");
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingHostLibraries, testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "ExportMissing" : "LibraryMissing");
                         });

} // namespace
