/*
 * Runs the helpers that fill security and dictionary lists, read the database and account dates
 * and skin a dialog, and compares their results with the server fixture's own SQL answers and its
 * log of calls. CommonUnit starts the module and holds the server and the message box recorder;
 * the other two fixtures build on it. Where a case needs an answer the server does not give, a
 * test backend stands in for it until the enclosing block ends. MissingHostLibraries redirects the
 * library search instead, and its TearDown resets that for the tests that follow.
 */
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/inifile.h"
#include "host/tb/libproc.h"
#include "host/tb/recordsetxml.h"
#include "module/appearance.h"
#include "module/common.h"
#include "module/lifecycle.h"
#include "platform/os/dynamiclibrary.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/qtprinters.h"
#include "tests/support/serverfixture.h"
#include "tests/support/testbackend.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Securities of class 2 that the sample lacks: codes without an ISIN (the server
// keeps an empty text, never Null), a short ISIN, a market with a code of its own and
// a market category outside the named three.
const char *const InsertSecurity =
    "INSERT INTO securities (l_zqnm, vc_zqdm, vc_isin, vc_zqmc, vc_zqjc, l_sclb, vc_scbm, "
    "zqlb, vc_jsbz) VALUES (?, ?, ?, ?, ?, ?, ?, 2, '元')";
// A QVariant with a type but no value. It is bound to vc_scbm for the four added securities
// without a market code, so their caption suffix has to come from l_sclb.
const QVariant NullText = QVariant(QMetaType(QMetaType::QString));

// The internal numbers start at 90001, so the condition l_zqnm < 90000 in a query picks the
// sample's own rows, and a test can look up an added row by a fixed key. The values follow the
// column order of InsertSecurity, which sets the class 2 itself.
std::vector<ym::test::Statement> extraSecurities()
{
    return {
        {InsertSecurity, {90001, "600001", "", "浦发转债", "浦发转债", 1, NullText}},
        {InsertSecurity, {90002, "X1", "XS1234567890", "美元债", "美元债", 3, NullText}},
        {InsertSecurity, {90003, "123456", "", "五号债", "五号债", 5, NullText}},
        {InsertSecurity, {90004, "000002", "", "深债", "深债", 2, NullText}},
        {InsertSecurity, {90005, "1", "CN0001", "有编码", "有编码", 3, "IB"}},
    };
}

class CommonUnit : public testing::Test
{
protected:
    // The members are built before SetUp runs, so the server and the recorder are already in place
    // when the module starts. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(TryStartModule()) << ModuleStartError();
        ASSERT_TRUE(server.isOpen());
    }

    // The caption FillStockList gave the security with this internal number.
    static QString captionOf(const QStringList &keys, const QStringList &captions, int zqnm)
    {
        // The two lists run in parallel: the position of the number in keys is the position of its
        // caption. A number that is absent, or captions shorter than keys, gives "<missing>", so
        // the comparison fails with a readable text instead of an index error.
        const qsizetype at = keys.indexOf(QString::number(zqnm));
        return at < 0 || at >= captions.size() ? QStringLiteral("<missing>") : captions.at(at);
    }

    ym::test::ServerFixture server{extraSecurities()};
    ym::test::MsgBoxRecorder boxes;
};

TEST_F(CommonUnit, StockCaptions)
{
    // The "old" entries show that a fill replaces what the lists held: if they stayed, the sizes
    // below would be one above the count.
    QStringList keys{"old"}, captions{"old"};
    const int bonds = server.queryValue("SELECT COUNT(*) FROM securities WHERE zqlb = 2").toInt();
    ASSERT_GT(bonds, 5) << "the sample's bonds and the five added";
    EXPECT_EQ(FillStockList("2", "", &keys, &captions), bonds);
    EXPECT_EQ(keys.size(), bonds);
    EXPECT_EQ(captions.size(), bonds);
    // The security code leads the caption only when the ISIN is empty: 90002 shows XS1234567890
    // and not its code X1. A leading text of 6 characters is followed by two spaces, one of 12 by
    // none. The market number gives the suffix, 1 being (SH), and an unnamed one such as 5 stands
    // as it is; a market code wins over the number, so 90005 on market 3 ends in (IB) and not
    // (YH).
    EXPECT_EQ(captionOf(keys, captions, 90001), "600001  浦发转债(SH)");
    EXPECT_EQ(captionOf(keys, captions, 90002), "XS1234567890美元债(YH)");
    EXPECT_EQ(captionOf(keys, captions, 90003), "123456  五号债(5)");
    EXPECT_EQ(captionOf(keys, captions, 90004), "000002  深债(SZ)");
    EXPECT_EQ(captionOf(keys, captions, 90005), "CN0001  有编码(IB)");
    EXPECT_EQ(server.calls().back().method, "Stock_List");
    EXPECT_EQ(server.calls().back().params, R"(<param ZQLB="2" SCLB=""/>)");
    EXPECT_TRUE(boxes.shown.empty());

    // The sample's bonds: a 12-character ISIN straight before the name, and the
    // suffix of each market (Beijing by its market code).
    struct MarketCase
    {
        int sclb;
        const char *suffix;
    };
    for (const MarketCase market : {MarketCase{1, "(SH)"}, MarketCase{2, "(SZ)"},
                                    MarketCase{3, "(YH)"}, MarketCase{4, "(BJ)"}}) {
        SCOPED_TRACE(market.suffix);
        const QVariantList bond =
            server.queryRow("SELECT l_zqnm, vc_isin, vc_zqmc FROM securities "
                            "WHERE zqlb = 2 AND l_sclb = ? AND l_zqnm < 90000 ORDER BY l_zqnm",
                            {market.sclb});
        // Checked before the row is indexed: a market without a sample bond stops here instead of
        // reading past an empty list.
        ASSERT_EQ(bond.size(), 3);
        ASSERT_EQ(bond[1].toString().size(), 12);
        EXPECT_EQ(captionOf(keys, captions, bond[0].toInt()),
                  bond[1].toString() + bond[2].toString() + QString::fromUtf8(market.suffix));
    }

    // One market: only its bonds.
    const int shanghai =
        server.queryValue("SELECT COUNT(*) FROM securities WHERE zqlb = 2 AND l_sclb = 1").toInt();
    // The lists still hold all the bonds from the first call, so the smaller size also proves that
    // the second fill starts afresh.
    EXPECT_EQ(FillStockList("2", "1", &keys, &captions), shanghai);
    EXPECT_EQ(captions.size(), shanghai);
    for (const QString &caption : captions)
        EXPECT_TRUE(caption.endsWith("(SH)")) << caption.toStdString();
    EXPECT_EQ(captionOf(keys, captions, 90001), "600001  浦发转债(SH)");

    TymComboBoxValue box;
    int changes = 0;
    box.OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(FillStockList("2", "", &box), bonds);
    EXPECT_EQ(box.Values().size(), bonds);
    EXPECT_EQ(captionOf(box.Values(), box.Items(), 90003), "123456  五号债(5)");
    EXPECT_EQ(changes, 0) << "filling raises no change event";
}

TEST_F(CommonUnit, StockCodesReachTheServerEscaped)
{
    // A quote in the code cannot add an attribute: the server reads the whole text as
    // the class and refuses it.
    QStringList keys{"old"};
    // Only the keys are asked for; the captions pointer may be null.
    EXPECT_EQ(FillStockList("2\" SCLB=\"1", "", &keys, nullptr), 0);
    EXPECT_EQ(server.calls().back().params, R"(<param ZQLB="2&quot; SCLB=&quot;1" SCLB=""/>)");
    EXPECT_EQ(server.calls().back().status, ym::server::Status::BadParameter);
    EXPECT_TRUE(keys.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(R"(“2" SCLB="1”)"))
        << boxes.shown[0].text.toStdString();
}

// The server's schema keeps every text NOT NULL, so a Null ISIN comes only from
// another host's server: fixed answers for that case.
TEST_F(CommonUnit, StockCaptionOfANullIsin)
{
    // Takes the calls over from the server fixture until it goes out of scope at the end of the
    // test.
    ym::test::TestBackend backend;
    // Each row gives the internal number, ISIN, code, name, market code and market number. With
    // ISIN and market code both Null, the captions must come out as they do for an empty ISIN:
    // code, two spaces, name, and a suffix from the number.
    backend.setStocks({{101, ym::Variant(), "600001", "浦发转债", ym::Variant(), 1},
                       {103, ym::Variant(), "123456", "五号债", ym::Variant(), 5}});
    QStringList keys, captions;
    EXPECT_EQ(FillStockList("2", "", &keys, &captions), 2);
    EXPECT_EQ(keys, QStringList({"101", "103"}));
    EXPECT_EQ(captions, QStringList({"600001  浦发转债(SH)", "123456  五号债(5)"}));
}

TEST_F(CommonUnit, StockListFailure)
{
    QStringList keys{"old"}, captions{"old"};
    // A market the server does not know.
    EXPECT_EQ(FillStockList("2", "9", &keys, &captions), 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(captions.isEmpty());
    // Holds the refused call, so that the box text can be compared with the very error the server
    // answered.
    const ym::test::AnsweredCall refused = server.calls().back();
    ASSERT_LT(refused.status, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.toStdString(), refused.error);
    EXPECT_TRUE(boxes.shown[0].text.contains("SCLB")) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].caption, "获取证券列表");
    EXPECT_EQ(boxes.shown[0].flags, 48);

    // The server always names the problem; a failure without a text comes only
    // from another backend.
    {
        ym::test::TestBackend backend;
        backend.fail("Stock_List", -2, "");
        keys = QStringList{"old"};
        EXPECT_EQ(FillStockList("2", "", &keys, &captions), 0);
        EXPECT_TRUE(keys.isEmpty());
        // The one box is still that of the refused market above; this failure added none, yet the
        // keys were cleared.
        EXPECT_EQ(boxes.shown.size(), 1u) << "an empty error text shows no box";
    }

    // An answer that is no rowset, which the server never sends.
    {
        // Status 0 reports success, so the failure can only show when the text is parsed. It must
        // end like a refused call: nothing returned, the keys emptied and a box, the second one,
        // with some text in it.
        ym::test::ScopedBusinessBackend unreadable([](std::string_view, std::string_view) {
            return BusinessAnswer{0, "<xml><broken", {}};
        });
        keys = QStringList{"old"};
        EXPECT_EQ(FillStockList("2", "", &keys, &captions), 0);
        EXPECT_TRUE(keys.isEmpty());
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_FALSE(boxes.shown[1].text.isEmpty());
        EXPECT_EQ(boxes.shown[1].caption, "获取证券列表");
        EXPECT_EQ(boxes.shown[1].flags, 48);
    }

    // The server is back after them.
    EXPECT_GT(FillStockList("2", "", &keys, &captions), 0);
}

// The sample's dictionaries: the account sets get "key_caption", the others keep
// the host's captions.
struct DictionaryCase
{
    const char *name;
    QStringList keys;
    QStringList captions;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DictionaryCase. It prints the dictionary's name as the parameter of a failed case.
void PrintTo(const DictionaryCase &c, std::ostream *os)
{
    *os << c.name;
}

class Dictionaries : public CommonUnit, public testing::WithParamInterface<DictionaryCase>
{
};

TEST_P(Dictionaries, FillDictItems)
{
    const DictionaryCase &expected = GetParam();
    // The old entries must go even for the unknown dictionary, whose expected lists are empty and
    // whose count is 0.
    QStringList keys{"old"}, captions{"old"};
    EXPECT_EQ(FillDictItems(expected.name, &keys, &captions), expected.keys.size());
    EXPECT_EQ(keys, expected.keys);
    EXPECT_EQ(captions, expected.captions);

    TymComboBoxValue box;
    int changes = 0;
    box.OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(FillDictItems(expected.name, &box), expected.keys.size());
    EXPECT_EQ(box.Values(), expected.keys);
    EXPECT_EQ(box.Items(), expected.captions);
    EXPECT_EQ(changes, 0);
}

// The order of the entries matters twice: the keys and captions are compared as whole lists, and
// dictionaryCaseName names a case by its position here.
std::vector<DictionaryCase> sampleDictionaries()
{
    return {
        {"基金账套",
         {"F001", "F002", "F003", "F004"},
         {"F001_稳健增利债券型证券投资基金", "F002_信用精选债券型证券投资基金",
          "F003_纯债一年定期开放债券型证券投资基金", "F004_货币市场基金"}},
        {"用户账套",
         {"001", "002", "003"},
         {"001_自营投资账套", "002_资产管理账套", "003_企业年金账套"}},
        {"管理账套",
         {"M01", "M02", "M03"},
         {"M01_总部管理账套", "M02_上海分公司管理账套", "M03_深圳分公司管理账套"}},
        {"交易市场",
         {"1", "2", "3", "4"},
         {"上海证券交易所", "深圳证券交易所", "银行间市场", "北京证券交易所"}},
        {"用户列表",
         {"admin", "auditor", "editor", "viewer"},
         {"系统管理员", "李建国", "王晓燕", "张伟"}},
        {"没有这个字典", {}, {}},
    };
}

// Test names should be plain ASCII letters and digits, which the dictionary names are not. The
// array must keep the order and length of sampleDictionaries, since info.index is used unchecked.
std::string dictionaryCaseName(const testing::TestParamInfo<DictionaryCase> &info)
{
    static const char *const names[] = {"FundSets", "UserSets", "ManagementSets",
                                        "Markets",  "Users",    "Unknown"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Sample, Dictionaries, testing::ValuesIn(sampleDictionaries()),
                         dictionaryCaseName);

// The day count of the last database date the server answered.
ym::DateTime lastAnsweredNow(const ym::test::ServerFixture &server)
{
    // The last entry is taken as the latest call. No call, a failed one, an unreadable answer or
    // anything but exactly one row gives -1, a value that no present-day date equals.
    const std::vector<ym::test::AnsweredCall> asked = server.callsOf("Host_DatabaseDate");
    if (asked.empty() || asked.back().status < 0)
        return ym::DateTime{-1};
    const ym::ado::RecordSetPtr records = XmlToRecordSet(asked.back().xml);
    if (!records || records->recordCount() != 1)
        return ym::DateTime{-1};
    records->moveFirst();
    return records->value("NOW").toDate().value_or(ym::DateTime{-1});
}

TEST_F(CommonUnit, DatabaseAndAccountDates)
{
    const ym::DateTime now = GetDBDate();
    EXPECT_EQ(now, lastAnsweredNow(server)) << "the server's date and time";
    // Dates count in days, so 1.0 / 24 allows one hour between the server's clock and the local
    // one.
    EXPECT_LT(std::fabs(now.days - ymNow().days), 1.0 / 24);

    // The configuration file is the host executable's path with ".ini". Each date
    // is checked against the server's answer to the same call.
    const auto accountDate = [&](int step) {
        // The date is asked for first, so that lastAnsweredNow then reads the answer to this very
        // call. With an answer of 45000.6 and a step of -1 the expected date is 45000 - 1 = 44999.
        const ym::DateTime date = GetAccountDate();
        EXPECT_EQ(date.days, std::trunc(lastAnsweredNow(server).days) + step);
        EXPECT_EQ(date.days, std::trunc(date.days)) << "no time of day";
    };
    const QString config = HostConfigFilename();
    // A file left by an earlier run would spoil the first case, and the cleanup below would delete
    // a file this test did not make.
    ASSERT_FALSE(QFile::exists(config)) << config.toStdString();
    accountDate(0); // no file: the database date

    // Declared before the first write, so the file is removed however the test ends; a leftover
    // would shift the account date in later runs.
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } cleanup{config};
    TymIniFile ini(config);
    ini.WriteString("Other", "x", "1");
    accountDate(0); // no key: the database date
    ini.WriteInteger("SysInfo", "AccountDateStep", -1);
    accountDate(-1);
    ini.WriteInteger("SysInfo", "AccountDateStep", 2);
    accountDate(2);
    // One call from GetDBDate and four from accountDate: the date is asked anew each time, not
    // kept.
    EXPECT_EQ(server.callsOf("Host_DatabaseDate").size(), 5u);
}

TEST_F(CommonUnit, SkinOnlyWhileTheBlockIsOpen)
{
    QDialog dialog;
    const QString before = dialog.font().family();
    CloseAppearanceBlock();
    SkinDialog(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), before);

    // Only the state of the block differs between the two SkinDialog calls, so the change of font
    // can be put down to it.
    OpenAppearanceBlock(ApplicationHandle());
    SkinDialog(&dialog, 0);
    EXPECT_EQ(dialog.font().family(), "Noto Sans CJK SC");
}

// A host library missing, or present without the export: every look-up falls back
// quietly, although the server would answer.
class MissingHostLibraries : public CommonUnit, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The base class comes first: the module starts while the library search still points to
        // the real folders.
        CommonUnit::SetUp();
        ASSERT_TRUE(dir.isValid());
        if (GetParam()) {
            // Each library file holds the other one, so neither has its export.
            const QString bin = QString::fromStdString(HostLibraryDirs().front());
            const QString common =
                QString::fromStdString(ym::os::DynamicLibrary::fileName("ymCommon"));
            const QString skin = QString::fromStdString(ym::os::DynamicLibrary::fileName("ymSkin"));
            // The file is a loadable library under the wrong name, so loading works and only the
            // look-up of the export fails.
            ASSERT_TRUE(QFile::copy(bin + "/" + skin, dir.filePath(common)));
            ASSERT_TRUE(QFile::copy(bin + "/" + common, dir.filePath(skin)));
        }
        // Must follow the copying, which takes the real folder from HostLibraryDirs. Without the
        // parameter the new folder stays empty and no library is found at all.
        SetHostLibraryDirs({dir.path().toStdString()});
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so the redirected search does not
    // reach the next test.
    void TearDown() override { SetHostLibraryDirs({}); }

    QTemporaryDir dir;
};

TEST_P(MissingHostLibraries, FallBackWithoutError)
{
    QStringList keys{"k"}, captions{"c"};
    EXPECT_EQ(FillDictItems("交易市场", &keys, &captions), 0);
    // Unlike an unknown dictionary, which empties the lists, a missing library leaves them as they
    // were.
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

    EXPECT_TRUE(boxes.shown.empty()) << "no error is shown";
    // This also settles the date check above: the server's date would pass the one-hour limit too,
    // and only the empty call log shows that the local clock was used.
    EXPECT_TRUE(server.calls().empty()) << "the server, which would answer, is not asked";
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingHostLibraries, testing::Values(false, true),
                         [](const auto &info) {
                             // False is the empty folder, true the folder with the two swapped
                             // libraries.
                             return std::string(info.param ? "ExportMissing" : "LibraryMissing");
                         });

} // namespace
