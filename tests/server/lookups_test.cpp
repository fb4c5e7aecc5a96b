// The host's look-ups, the securities and the generated sample, on both backends.

#include "tests/server/serverfixture.h"

#include "host/server/sample.h"

#include "platform/ado/rowsetxml.h"

#include <QDateTime>

#include <set>

namespace ym::server::test {
namespace {

using LookupTest = ServerTest;

// Collects one field as text in the order of the records, so comparing the result checks the
// sorting too. It rewinds first and can be called again for another field, but leaves the records
// at their end.
std::vector<std::string> column(ado::RecordSet &records, const char *field)
{
    std::vector<std::string> out;
    for (records.moveFirst(); !records.eof(); records.moveNext())
        out.push_back(records.value(field).toString());
    return out;
}

TEST_P(LookupTest, DictionariesAnswerKeysAndCaptionsInKeyOrder)
{
    const ado::RecordSetPtr markets = callRows("Host_Dictionary", R"(<param Name="交易市场"/>)");
    EXPECT_EQ(column(*markets, "KEY"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column(*markets, "CAPTION"),
              (std::vector<std::string>{"上海证券交易所", "深圳证券交易所", "银行间市场",
                                        "北京证券交易所"}));

    const ado::RecordSetPtr users = callRows("Host_Dictionary", R"(<param Name="用户列表"/>)");
    EXPECT_EQ(column(*users, "KEY"),
              (std::vector<std::string>{"admin", "auditor", "editor", "viewer"}));
    for (const char *name : {"用户账套", "基金账套", "管理账套"})
        EXPECT_GT(callRows("Host_Dictionary", document("param", {{"Name", name}}))->recordCount(),
                  0u)
            << name;

    // A dictionary nobody knows is an empty answer, not an error; only leaving out the Name
    // parameter is one.
    EXPECT_EQ(callRows("Host_Dictionary", R"(<param Name="没有这个字典"/>)")->recordCount(), 0u);
    const Answer missing = call("Host_Dictionary", "<param/>");
    EXPECT_EQ(missing.status, Status::BadParameter);
    EXPECT_NE(missing.error.find("Name"), std::string::npos) << missing.error;
}

// The rights are a sum: 1 to add and edit, 2 to delete, so admin has 3. A user the register does
// not know gets a row with 0, not an error.
TEST_P(LookupTest, UserRightsAreThoseOfTheSessionsUser)
{
    struct Case
    {
        const char *user;
        std::int64_t rights;
    };
    for (const Case c : {Case{"admin", 3}, Case{"editor", 1}, Case{"auditor", 2}, Case{"viewer", 0},
                         Case{"nobody", 0}, Case{"", 0}}) {
        if (isPostgres() && c.rights == 0 && std::string(c.user) != "viewer")
            continue; // roles in no group cannot open the register (AnnouncementTest)
        const auto session = openSession(QString::fromLatin1(c.user));
        const ado::RecordSetPtr rights =
            rows(session->call("Host_UserRights", R"(<param Module="ymDovarn"/>)"));
        ASSERT_EQ(rights->recordCount(), 1u) << c.user;
        EXPECT_EQ(rights->value("RIGHTS").integer(), c.rights) << c.user;
        EXPECT_EQ(session->server().currentUser().toStdString(), identity(c.user));
    }
    // Rights belong to a module: another module's name still gives a row, with 0 in it.
    EXPECT_EQ(
        callRows("Host_UserRights", R"(<param Module="其他模块"/>)")->value("RIGHTS").integer(), 0);
}

TEST_P(LookupTest, DatabaseDateAndUsers)
{
    const ado::RecordSetPtr now = callRows("Host_DatabaseDate", "<param/>");
    ASSERT_EQ(now->recordCount(), 1u);
    EXPECT_EQ(now->field(0).type, ado::FieldType::DateTime);
    const QDate today = QDate::currentDate();
    // Date values count days from 30 December 1899, with the time of day as the fraction. This is
    // today's local midnight on that scale.
    const double localDays =
        static_cast<double>(today.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    // Noon today plus or minus 1.5 days reaches from the start of yesterday to the end of
    // tomorrow.
    EXPECT_NEAR(now->value("NOW").date().days, localDays + 0.5,
                1.5); // the server's zone may differ

    const ado::RecordSetPtr users = callRows("Host_Users", "<param/>");
    EXPECT_EQ(column(*users, "USER_ID"),
              (std::vector<std::string>{"admin", "auditor", "editor", "viewer"}));
    // The rows come sorted by USER_ID, so the first name is admin's.
    EXPECT_EQ(column(*users, "USER_NAME").front(), "系统管理员");
}

TEST_P(LookupTest, SecurityListFiltersByClassAndMarket)
{
    // An empty SCLB means every market, so only the class filters here.
    const ado::RecordSetPtr bonds = callRows("Stock_List", R"(<param ZQLB="2" SCLB=""/>)");
    EXPECT_EQ(bonds->recordCount(), 300u);
    std::set<std::int64_t> markets;
    std::set<std::string> isins;
    for (bonds->moveFirst(); !bonds->eof(); bonds->moveNext()) {
        EXPECT_EQ(bonds->value("ZQLB").integer(), 2);
        markets.insert(bonds->value("l_sclb").integer());
        isins.insert(bonds->value("vc_isin").text());
        // Beijing's bonds carry a market code text; the others have none.
        EXPECT_EQ(bonds->value("vc_scbm").isNull(), bonds->value("l_sclb").integer() != 4);
    }
    EXPECT_EQ(markets, (std::set<std::int64_t>{1, 2, 3, 4}));
    // As many distinct values as records, so no two bonds share an ISIN.
    EXPECT_EQ(isins.size(), 300u);

    const ado::RecordSetPtr beijing = callRows("Stock_List", R"(<param ZQLB="" SCLB="4"/>)");
    // Without this an empty answer would pass, as the loop below would check nothing.
    ASSERT_GT(beijing->recordCount(), 0u);
    for (beijing->moveFirst(); !beijing->eof(); beijing->moveNext())
        EXPECT_EQ(beijing->value("l_sclb").integer(), 4);

    const std::size_t all = callRows("Stock_List", R"(<param ZQLB="" SCLB=""/>)")->recordCount();
    EXPECT_GT(all, bonds->recordCount()); // stocks and funds beside the bonds

    // A class that is no number, a market outside 1 to 4, and no SCLB at all. Leaving the
    // parameter out is an error, although passing it empty is allowed.
    for (const char *bad :
         {R"(<param ZQLB="x" SCLB=""/>)", R"(<param ZQLB="2" SCLB="9"/>)", R"(<param ZQLB="2"/>)"})
        EXPECT_EQ(call("Stock_List", bad).status, Status::BadParameter) << bad;
}

TEST_P(LookupTest, SecurityLookUpsByInternalNumber)
{
    const ado::RecordSetPtr bonds = callRows("Stock_List", R"(<param ZQLB="2" SCLB=""/>)");
    // Takes the number from the first record. The cursor is not moved afterwards, so the
    // comparisons below read that same record.
    const std::string zqnm = std::to_string(bonds->value("l_zqnm").integer());

    const ado::RecordSetPtr info =
        callRows("ymDovarnStock_Info_Item", "<Param ItemID=\"" + zqnm + "\"/>");
    ASSERT_EQ(info->recordCount(), 1u);
    EXPECT_EQ(info->value("vc_zqjc").text(), bonds->value("vc_zqjc").text());
    EXPECT_EQ(info->value("vc_zqdm").text(), bonds->value("vc_zqdm").text());
    EXPECT_EQ(info->value("l_sclb").integer(), bonds->value("l_sclb").integer());
    EXPECT_FALSE(info->value("vc_jsbz").text().empty());

    const ado::RecordSetPtr security =
        callRows("Stockzt_Info_Item", "<param ItemID=\"" + zqnm + "\"/>");
    ASSERT_EQ(security->recordCount(), 1u);
    EXPECT_EQ(security->value("vc_isin").text(), bonds->value("vc_isin").text());

    // A number that no security has gives an empty answer, unlike a malformed one.
    EXPECT_EQ(callRows("Stockzt_Info_Item", R"(<param ItemID="1"/>)")->recordCount(), 0u);
    // The text begins with a valid number, but the parameter is refused as a whole; it is neither
    // cut down to 12 nor passed on as SQL.
    const Answer bad = call("Stockzt_Info_Item", R"(<param ItemID="12 OR 1=1"/>)");
    EXPECT_EQ(bad.status, Status::BadParameter);
    EXPECT_NE(bad.error.find("ItemID"), std::string::npos) << bad.error;
}

TEST_P(LookupTest, UnknownMethodsAndDocumentsThatAreNoXml)
{
    Answer answer = call("ymDovarn_Drop", "<param/>");
    EXPECT_EQ(answer.status, Status::UnknownMethod);
    EXPECT_NE(answer.error.find("ymDovarn_Drop"), std::string::npos);
    // Empty, cut off, no markup, and two root elements where XML allows one. Host_Users needs no
    // parameters, so only the document itself can be the reason for the refusal.
    for (const char *bad : {"", "<param", "not xml", "<param a='1'/><second/>"}) {
        answer = call("Host_Users", bad);
        EXPECT_EQ(answer.status, Status::BadParameter) << bad;
        EXPECT_FALSE(answer.error.empty());
    }
}

TEST_P(LookupTest, SampleCoversTheCodesMarketsAndFlags)
{
    // Sclb 0 stands for all markets here, and with the widest dates the answer is the whole
    // sample.
    const ado::RecordSetPtr all = callRows(
        "ymDovarn_List", R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)");
    EXPECT_EQ(all->recordCount(), 2000u);
    std::set<std::string> codes;
    std::set<std::int64_t> markets, flags;
    int withdrawn = 0;
    // The same day count as the date fields use, so the two can be compared as numbers.
    const double today =
        static_cast<double>(QDate::currentDate().toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    for (all->moveFirst(); !all->eof(); all->moveNext()) {
        codes.insert(all->value("VC_WYJD").text());
        markets.insert(all->value("L_SCLB").integer());
        flags.insert(all->value("L_CLBZ").integer());
        const double wyrq = all->value("D_WYRQ").date().days;
        EXPECT_LE(wyrq, today);
        // 5 * 366 = 1830 days, a little more than any five calendar years, so leap years cannot
        // break the limit.
        EXPECT_GE(wyrq, today - 5 * 366);
        if (!all->value("D_CXWY").isNull()) {
            ++withdrawn;
            // A withdrawal may fall on the day of the default but not before it.
            EXPECT_GE(all->value("D_CXWY").date().days, wyrq);
        }
        EXPECT_LE(all->value("EN_LXJE").decimal(), all->value("EN_YFLXJE").decimal());
    }
    // Sets drop repeats, so their sizes and contents show which values occur in the sample at all.
    EXPECT_EQ(codes.size(), 11u);
    EXPECT_EQ(markets, (std::set<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(flags, (std::set<std::int64_t>{1, 2}));
    EXPECT_GT(withdrawn, 20);
}

// Each test above runs once on each backend and must give the same answers on both.
INSTANTIATE_TEST_SUITE_P(Backends, LookupTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

// Lets two separate files be filled with the same options and compares their lists byte for byte.
// Tests that expect fixed counts, such as 300 bonds, rely on this.
TEST(Sample, SameOptionsGiveTheSameData)
{
    QTemporaryDir dir;
    std::string lists[2];
    for (int i = 0; i < 2; ++i) {
        ServerConfig config;
        // A file name of its own for each round; with a shared name the second round would only
        // reopen the first file and generate nothing.
        config.sqlitePath = dir.filePath(QStringLiteral("sample%1.sqlite").arg(i));
        QString error;
        const std::unique_ptr<Server> server = Server::open(config, &error);
        ASSERT_TRUE(server) << error.toStdString();
        lists[i] = server
                       ->call("ymDovarn_List", R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" )"
                                               R"(dtpEnd="9999-12-31"/>)")
                       .xml;
    }
    // Two empty answers would be equal as well, so the size is checked first.
    EXPECT_GT(lists[0].size(), 100000u);
    EXPECT_EQ(lists[0], lists[1]);
}

} // namespace
} // namespace ym::server::test
