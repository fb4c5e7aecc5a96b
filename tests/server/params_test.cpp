// Strict reading of parameter values.

#include "host/server/methoderror.h"
#include "host/server/params.h"
#include "host/server/server.h"

#include <gtest/gtest.h>

namespace ym::server {
namespace {

TEST(Params, IsoDatesOnly)
{
    struct Case
    {
        const char *text;
        bool valid;
    };
    for (const Case c :
         {Case{"2024-02-29", true}, Case{"1899-12-30", true}, Case{"9999-12-31", true},
          Case{"2023-02-29", false}, Case{"2024-13-01", false}, Case{"2024-00-10", false},
          Case{"2024-1-5", false}, Case{"2024/01/05", false}, Case{" 2024-01-05", false},
          Case{"2024-01-05T00:00:00", false}, Case{"0000-01-01", false}, Case{"", false}})
        EXPECT_EQ(parseIsoDate(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(formatDate(*parseIsoDate("2024-02-29")), "2024-02-29");
}

TEST(Params, PlainIntegers)
{
    EXPECT_EQ(parseInteger("0"), 0);
    EXPECT_EQ(parseInteger("-17"), -17);
    EXPECT_EQ(parseInteger("2147483647"), 2147483647);
    for (const char *bad :
         {"", "-", "+1", " 1", "1 ", "1.0", "2147483648", "12345678901", "0x10", "1e3"})
        EXPECT_FALSE(parseInteger(bad).has_value()) << bad;
}

TEST(Params, AmountsInTheAmountBoxesForm)
{
    struct Case
    {
        const char *text;
        const char *value; // nullptr: refused
    };
    const Case cases[] = {
        {"1,234,567.8900", "1234567.8900"},
        {"1234567.89", "1234567.8900"},
        {"0", "0.0000"},
        {"", "0.0000"},
        {"99999999999.9999", "99999999999.9999"},
        {"0.0001", "0.0001"},
        {"100000000000", nullptr},
        {"99999999999.99995", nullptr},
        {"-0.0001", nullptr},
        {"1.00000", nullptr},
        {"12,34.00", nullptr},
        {"abc", nullptr},
        {"1e5", nullptr},
    };
    for (const Case &c : cases) {
        const std::string xml = std::string("<p EN_SJJE=\"") + c.text + "\"/>";
        const ParamDocument doc(xml);
        const Field field{"EN_SJJE", "涉及金额"};
        if (c.value) {
            EXPECT_EQ(readAmount(doc, field).toString(), c.value) << c.text;
        } else {
            try {
                readAmount(doc, field);
                ADD_FAILURE() << c.text << " was read";
            } catch (const MethodError &e) {
                EXPECT_EQ(e.status(), Status::BadParameter);
                EXPECT_NE(std::string(e.what()).find("涉及金额（EN_SJJE）"), std::string::npos)
                    << e.what();
            }
        }
    }
}

TEST(Params, AttributeNamesAreExactAndTextsCountCharacters)
{
    const ParamDocument doc(R"(<Params l_SCLB="1" VC_BZ="一二三" bad="&#xFFFF;"/>)");
    EXPECT_TRUE(doc.has("l_SCLB"));
    EXPECT_FALSE(doc.has("L_SCLB"));
    EXPECT_THROW(doc.require(Field{"L_SCLB", "市场类别"}), MethodError);
    EXPECT_EQ(readText(doc, Field{"VC_BZ", "备注"}, 3), "一二三");
    EXPECT_THROW(readText(doc, Field{"VC_BZ", "备注"}, 2), MethodError);
    EXPECT_EQ(ym::server::quoted(std::string(50, 'a')), "“" + std::string(40, 'a') + "…”");
}

} // namespace
} // namespace ym::server
