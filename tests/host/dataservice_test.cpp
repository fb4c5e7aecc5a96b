#include "host/tb/dataservice.h"
#include "host/tb/grants.h"
#include "host/tb/recordsetxml.h"
#include "tests/host/testbackend.h"

#include <QWidget>

#include "tests/host/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using ym::ado::FieldType;

TEST(BussinessMethod, NoBackendIsAClearFailure)
{
    SetBusinessBackend({});
    ym::Variant result("stale");
    std::string error;
    EXPECT_LT(BussinessMethod("ymDovarn_List", "<param/>", result, error), 0);
    EXPECT_TRUE(result.isNull());
    EXPECT_NE(error.find("ymDovarn_List"), std::string::npos) << error;
}

TEST(BussinessMethod, AnswersPassThrough)
{
    std::string seenMethod, seenParams;
    SetBusinessBackend([&](std::string_view m, std::string_view p) {
        seenMethod = m;
        seenParams = p;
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
    SetBusinessBackend([](std::string_view, std::string_view) -> BusinessAnswer {
        throw std::runtime_error("连接中断");
    });
    ym::Variant result;
    std::string error;
    std::int32_t status = 0;
    EXPECT_NO_THROW(status = BussinessMethod("Stock_List", "<param/>", result, error));
    EXPECT_LT(status, 0);
    EXPECT_NE(error.find("连接中断"), std::string::npos);
    SetBusinessBackend({});
}

TEST(XmlToRecordSet, ReadsRowsetsAndRefusesTheRest)
{
    const std::string xml = test::rowsetXml(
        {{"VC_ISIN", FieldType::Text}, {"EN_SJJE", FieldType::Decimal, 18, 4}},
        {{"CN001", ym::Variant(*ym::Decimal::parse("12.5000"))}, {ym::Variant(), ym::Variant()}});
    const ym::ado::RecordSetPtr records = XmlToRecordSet(QString::fromStdString(xml));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->recordCount(), 2u);
    EXPECT_EQ(TpsADOData::GetFieldValue(*records, "vc_isin"), ym::Variant("CN001"));
    records->moveNext();
    EXPECT_TRUE(TpsADOData::GetFieldValue(*records, "EN_SJJE").isNull());
    records->moveNext();
    EXPECT_TRUE(TpsADOData::GetFieldValue(*records, "VC_ISIN").isNull()) << "no current record";
    EXPECT_THROW(TpsADOData::GetFieldValue(*records, "NOPE"), std::out_of_range);

    std::string error;
    EXPECT_FALSE(XmlToRecordSet(std::string("<xml><broken"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(XmlToRecordSet(ym::Variant()));
    EXPECT_FALSE(XmlToRecordSet(QString()));
}

TEST(GetFormGrantFunc, AnswersTheModulesRights)
{
    test::TestBackend backend;
    backend.setRights("ymDovarn", 3);
    backend.setRights("other", 1);
    QWidget window;
    EXPECT_EQ(GetFormGrantFunc(&window), 3);
    EXPECT_EQ(backend.calls().back().method, "Host_UserRights");
    window.setProperty("ModuleName", "other");
    EXPECT_EQ(GetFormGrantFunc(&window), 1);
    window.setProperty("ModuleName", "none");
    EXPECT_EQ(GetFormGrantFunc(&window), 0);

    backend.fail("Host_UserRights", -1, "服务器无响应");
    EXPECT_EQ(GetFormGrantFunc(nullptr), 0) << "no rights when the server cannot answer";
}

} // namespace
