/*
 * Checks the path from a business call to its rows. A replaceable backend gives BussinessMethod a
 * status, an XML text and an error; XmlToRecordSet turns the XML into records, and
 * GetFormGrantFunc asks for rights over the same route. The backend is shared by the whole
 * process, so the tests that install a lambda end by setting an empty one. The remaining server
 * tests build a ServerFixture, which answers from sample data and records each call for later
 * checks.
 */
#include "host/tb/dataservice.h"
#include "host/tb/grants.h"
#include "host/tb/recordsetxml.h"
#include "tests/support/serverfixture.h"
#include "tests/support/testbackend.h"

#include <QWidget>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using ym::ado::FieldType;

TEST(BussinessMethod, NoBackendIsAClearFailure)
{
    SetBusinessBackend({});
    // The old value lets the null check below prove that the call cleared the result.
    ym::Variant result("stale");
    std::string error;
    EXPECT_LT(BussinessMethod("ymDovarn_List", "<param/>", result, error), 0);
    EXPECT_TRUE(result.isNull());
    EXPECT_NE(error.find("ymDovarn_List"), std::string::npos) << error;
}

TEST(BussinessMethod, AnswersPassThrough)
{
    std::string seenMethod, seenParams;
    // The arguments are views, so they are copied into strings that outlive the call.
    SetBusinessBackend([&](std::string_view m, std::string_view p) {
        seenMethod = m;
        seenParams = p;
        // 7 is neither 0 nor 1, so a status flattened to plain success would be noticed.
        return BusinessAnswer{7, "<xml/>", ""};
    });
    ym::Variant result;
    QString error = "old";
    EXPECT_EQ(
        BussinessMethod(QString("ymDovarn_Add"), QString("<Param VC_BZ=\"备注\"/>"), result, error),
        7);
    EXPECT_EQ(seenMethod, "ymDovarn_Add");
    EXPECT_EQ(seenParams, "<Param VC_BZ=\"备注\"/>") << "wide text arrives as UTF-8";
    EXPECT_EQ(result, ym::Variant("<xml/>"));
    EXPECT_TRUE(error.isEmpty());

    // This answer carries both a result and an error. The status -3 decides: the error is passed
    // on, and the result, still "<xml/>" from the call above, must become Null.
    SetBusinessBackend([](std::string_view, std::string_view) {
        return BusinessAnswer{-3, "<ignored/>", "记录已存在"};
    });
    EXPECT_EQ(BussinessMethod(QString("ymDovarn_Add"), QString(), result, error), -3);
    EXPECT_TRUE(result.isNull()) << "a failure carries no result";
    EXPECT_EQ(error, "记录已存在");
    SetBusinessBackend({});
}

TEST(BussinessMethod, ABackendExceptionNeverReachesTheCaller)
{
    // The return type is written out because a body that just throws would be deduced as void.
    SetBusinessBackend([](std::string_view, std::string_view) -> BusinessAnswer {
        throw std::runtime_error("连接中断");
    });
    ym::Variant result;
    std::string error;
    // Starts as a success value, so the check for a negative status fails unless the call really
    // sets one.
    std::int32_t status = 0;
    EXPECT_NO_THROW(status = BussinessMethod("Stock_List", "<param/>", result, error));
    EXPECT_LT(status, 0);
    EXPECT_NE(error.find("连接中断"), std::string::npos);
    SetBusinessBackend({});
}

TEST(XmlToRecordSet, ReadsRowsetsAndRefusesTheRest)
{
    const std::string xml = ym::test::rowsetXml(
        {{"VC_ISIN", FieldType::Text}, {"EN_SJJE", FieldType::Decimal, 18, 4}},
        {{"CN001", ym::Variant(*ym::Decimal::parse("12.5000"))}, {ym::Variant(), ym::Variant()}});
    const ym::ado::RecordSetPtr records = XmlToRecordSet(QString::fromStdString(xml));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->recordCount(), 2u);
    // The records stand on the first row straight after reading, and the name matches although the
    // rowset spells it in capitals.
    EXPECT_EQ(TpsADOData::GetFieldValue(*records, "vc_isin"), ym::Variant("CN001"));
    records->moveNext();
    EXPECT_TRUE(TpsADOData::GetFieldValue(*records, "EN_SJJE").isNull());
    // The second step passes the last of the two rows. From there a known field reads as Null,
    // while an unknown name still throws.
    records->moveNext();
    EXPECT_TRUE(TpsADOData::GetFieldValue(*records, "VC_ISIN").isNull()) << "no current record";
    EXPECT_THROW(TpsADOData::GetFieldValue(*records, "NOPE"), std::out_of_range);

    std::string error;
    EXPECT_FALSE(XmlToRecordSet(std::string("<xml><broken"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(XmlToRecordSet(ym::Variant()));
    EXPECT_FALSE(XmlToRecordSet(QString()));
}

TEST(XmlToRecordSet, ReadsTheServersAnswer)
{
    ym::test::ServerFixture server;
    ASSERT_TRUE(server.isOpen());
    ym::Variant result;
    std::string error;
    // The empty SCLB must not narrow the answer, as the count it is compared with filters on zqlb
    // alone.
    ASSERT_EQ(BussinessMethod("Stock_List", R"(<param ZQLB="2" SCLB=""/>)", result, error), 0)
        << error;
    const ym::ado::RecordSetPtr records = XmlToRecordSet(result);
    ASSERT_TRUE(records);
    const QVariant bonds = server.queryValue("SELECT COUNT(*) FROM securities WHERE zqlb = 2");
    // With no such rows in the sample, 0 would equal 0 and the comparison would prove nothing.
    ASSERT_GT(bonds.toInt(), 0);
    EXPECT_EQ(records->recordCount(), static_cast<std::size_t>(bonds.toInt()));

    // Field names in any case; a Null text stays Null.
    const QVariant beijing = server.queryValue(
        "SELECT l_zqnm FROM securities WHERE zqlb = 2 AND vc_scbm = 'BJ' ORDER BY l_zqnm");
    const QVariant shanghai = server.queryValue("SELECT l_zqnm FROM securities WHERE zqlb = 2 AND "
                                                "vc_scbm IS NULL AND l_sclb = 1 ORDER BY l_zqnm");
    ASSERT_TRUE(beijing.isValid() && shanghai.isValid()) << "the sample has both";
    int seen = 0;
    for (records->moveFirst(); !records->eof(); records->moveNext()) {
        const auto zqnm = TpsADOData::GetFieldValue(*records, "L_ZQNM").toInt();
        ASSERT_TRUE(zqnm);
        if (*zqnm == beijing.toInt()) {
            EXPECT_EQ(TpsADOData::GetFieldValue(*records, "VC_SCBM"), ym::Variant("BJ"));
            ++seen;
        } else if (*zqnm == shanghai.toInt()) {
            EXPECT_TRUE(TpsADOData::GetFieldValue(*records, "vc_scbm").isNull());
            EXPECT_EQ(TpsADOData::GetFieldValue(*records, "l_sclb"), ym::Variant(1));
            ++seen;
        }
    }
    // Both rows must turn up in the loop; without this count it would also pass if neither did.
    EXPECT_EQ(seen, 2);
}

// The sample's users hold every combination of the two rights on the module.
struct RightsCase
{
    const char *user;
    // The sum of the two rights, 1 and 2: admin has both and so 3, viewer has neither and so 0.
    int rights;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// RightsCase.
void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << '"' << c.user << "\" with rights " << c.rights;
}

class GetFormGrantFuncUsers : public testing::TestWithParam<RightsCase>
{
};

TEST_P(GetFormGrantFuncUsers, AnswersTheUsersRightsOnTheModule)
{
    // A right on another module, which the window may name.
    ym::test::ServerFixture server(
        {{"INSERT INTO user_rights (user_id, module, rights) VALUES (?, 'other', 1)", {"admin"}}},
        GetParam().user);
    ASSERT_TRUE(server.isOpen());
    QWidget window;
    // A window that names no module and a null window both ask about ymDovarn. Two recorded calls
    // show that the second answer was fetched again, not remembered.
    EXPECT_EQ(GetFormGrantFunc(&window), GetParam().rights);
    EXPECT_EQ(GetFormGrantFunc(nullptr), GetParam().rights);
    const std::vector<ym::test::AnsweredCall> asked = server.callsOf("Host_UserRights");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back().params, R"(<param Module="ymDovarn"/>)");

    window.setProperty("ModuleName", "other");
    // The extra row gives admin 1 on "other", so the 3 held on ymDovarn must not carry over. The
    // name is compared as a std::string because two char pointers would compare addresses.
    EXPECT_EQ(GetFormGrantFunc(&window), std::string(GetParam().user) == "admin" ? 1 : 0);
    window.setProperty("ModuleName", "none");
    EXPECT_EQ(GetFormGrantFunc(&window), 0);
}

INSTANTIATE_TEST_SUITE_P(SampleUsers, GetFormGrantFuncUsers,
                         testing::Values(RightsCase{"admin", 3}, RightsCase{"editor", 1},
                                         RightsCase{"auditor", 2}, RightsCase{"viewer", 0},
                                         RightsCase{"", 0}),
                         [](const auto &info) {
                             // A test name suffix may not be empty, so the case without a user
                             // needs a word of its own.
                             return std::string(*info.param.user ? info.param.user : "nobody");
                         });

TEST(GetFormGrantFunc, NoRightsWhenTheServerRefuses)
{
    ym::test::ServerFixture server({}, "admin");
    ASSERT_TRUE(server.isOpen());
    QWidget window;
    // Shows that admin normally gets 3, so that each 0 below comes from the failure and not from
    // missing rights.
    ASSERT_EQ(GetFormGrantFunc(&window), 3);
    // A module name longer than the server takes: the look-up fails.
    window.setProperty("ModuleName", QString(51, u'm'));
    EXPECT_EQ(GetFormGrantFunc(&window), 0) << "no rights when the server cannot answer";
    ASSERT_FALSE(server.calls().empty());
    // A module without rights also gives 0; the negative status tells the refused call from that
    // case.
    EXPECT_LT(server.calls().back().status, 0);
    EXPECT_FALSE(server.calls().back().error.empty());

    // The data service itself down.
    ym::test::ScopedBusinessBackend disconnected({});
    // An invalid QVariant removes the dynamic property, so the window asks about ymDovarn again,
    // where admin would have 3.
    window.setProperty("ModuleName", QVariant());
    EXPECT_EQ(GetFormGrantFunc(&window), 0);
}

} // namespace
