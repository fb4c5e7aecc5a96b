// Strict reading of parameter values.

#include "host/server/methoderror.h"
#include "host/server/params.h"
#include "host/server/server.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ym::server {
namespace {

// 2024 is a leap year and 2023 is not, so February 29 passes for the first alone. The other
// refusals cover a month out of range, missing zeros, slashes, a leading blank, a trailing time,
// the year 0000 and an empty text.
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

// The largest accepted value is that of a signed 32-bit integer: 2147483647 is read and
// 2147483648, one more, is refused rather than wrapped. A plus sign, blanks, decimals, hexadecimal
// and exponents are refused too.
TEST(Params, PlainIntegers)
{
    EXPECT_EQ(parseInteger("0"), 0);
    EXPECT_EQ(parseInteger("-17"), -17);
    EXPECT_EQ(parseInteger("2147483647"), 2147483647);
    for (const char *bad :
         {"", "-", "+1", " 1", "1 ", "1.0", "2147483648", "12345678901", "0x10", "1e3"})
        EXPECT_FALSE(parseInteger(bad).has_value()) << bad;
}

// An amount has up to eleven digits before the point and four after it, and is written back with
// all four: "1234567.89" becomes "1234567.8900". Commas may be left out, but where present they
// must group by threes, so "12,34.00" fails. An empty text counts as zero.
TEST(Params, AmountsInTheAmountBoxesForm)
{
    struct Case
    {
        const char *text;
        const char *value; // nullptr: refused
    };
    // Too many decimals are refused and not rounded: "99999999999.99995" has five, and so has
    // "1.00000", although its extra digit is a zero.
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
            // A plain try block is used, and not EXPECT_THROW, because the status and the text of
            // the error are checked as well. The text must hold both the label and the attribute
            // name.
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
    const ParamDocument doc(R"(<Params l_SCLB="1" VC_BZ="一二三"/>)");
    EXPECT_TRUE(doc.has("l_SCLB"));
    // The document has "l_SCLB" with a small l. Asking for the capital form finds nothing, and
    // require() turns that into an error.
    EXPECT_FALSE(doc.has("L_SCLB"));
    EXPECT_THROW(doc.require(Field{"L_SCLB", "市场类别"}), MethodError);
    // The three characters take nine bytes in UTF-8. They fit a limit of 3 and exceed a limit of
    // 2, so the limit counts characters and not bytes.
    EXPECT_EQ(readText(doc, Field{"VC_BZ", "备注"}, 3), "一二三");
    EXPECT_THROW(readText(doc, Field{"VC_BZ", "备注"}, 2), MethodError);
    // A long text is cut for messages: of fifty letters the first forty stay, followed by an
    // ellipsis inside the quotation marks.
    EXPECT_EQ(ym::server::quoted(std::string(50, 'a')), "“" + std::string(40, 'a') + "…”");
}

TEST(Params, IllFormedDocumentsAreRefusedNamingTheAttribute)
{
    struct Case
    {
        std::string xml;
        const char *mentions; // a part of the message
    };
    // The cases run from a repeated attribute through references to characters XML forbids, raw
    // control characters and broken UTF-8 to stray markup. With a DOCTYPE the declaration itself
    // is refused, even though it defines the entity used later. Where the bad character lies
    // outside an attribute, the message names the document or the code point instead.
    const Case cases[] = {
        {R"(<Params VC_BZ="a" L_CLBZ="1" L_CLBZ="2"/>)", "L_CLBZ 重复"},
        {R"(<Params VC_BZ="保留&#0;这段文字会丢失"/>)", "VC_BZ"},
        {R"(<Params D_WYRQ="2019-03-15&#x0;junk"/>)", "D_WYRQ"},
        {R"(<Params VC_BZ="a&#1;b"/>)", "VC_BZ"},
        {R"(<Params VC_BZ="&#xFFFE;"/>)", "VC_BZ"},
        {R"(<Params VC_BZ="&#xD800;"/>)", "VC_BZ"},
        {R"(<Params VC_BZ="&#x110000;"/>)", "VC_BZ"},
        {R"(<Params VC_BZ="&#;"/>)", "VC_BZ"},
        {R"(<Params VC_BZ="&#x1G;"/>)", "VC_BZ"},
        {"<Params VC_BZ=\"a\x01b\"/>", "VC_BZ"},
        {"<Params VC_BZ=\"a\x1b[0m\"/>", "U+001B"},
        {"<Params VC_BZ=\"\xEF\xBF\xBF\"/>", "U+FFFF"},
        {"<Params VC_BZ=\"\xED\xA0\x80\"/>", "VC_BZ"}, // a lone surrogate as UTF-8
        {"<Params VC_BZ=\"\xC3\"/>", "VC_BZ"},         // cut-off UTF-8
        {R"(<Params VC_BZ="&foo;"/>)", "&foo;"},
        {R"(<Params VC_BZ="a & b"/>)", "VC_BZ"},
        {R"(<Params VC_BZ="a<b"/>)", "VC_BZ"},
        {R"(<!DOCTYPE p [<!ENTITY foo "x">]><Params VC_BZ="&foo;"/>)", "DOCTYPE"},
        {"<Params\x01 VC_BZ=\"a\"/>", "参数文档"},
        {"<Params VC_BZ=\"a\"><!-- \x02 --></Params>", "U+0002"},
    };
    for (const Case &c : cases) {
        try {
            const ParamDocument doc(c.xml);
            ADD_FAILURE() << c.xml << " was read";
        } catch (const MethodError &e) {
            EXPECT_EQ(e.status(), Status::BadParameter) << c.xml;
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << c.xml << ": " << e.what();
        }
    }
}

// Nesting of any depth is checked without exhausting the stack, to its deepest node
// and on through the siblings that follow.
TEST(Params, DeeplyNestedDocumentsAreCheckedToTheBottom)
{
    // As a constexpr integer whose value alone is used, this can be read in the lambda below
    // without being captured.
    constexpr int kDepth = 200000;
    // The first argument lands inside the innermost element; the second follows the whole nest as
    // a sibling of the outermost <n>, still within Params.
    auto nested = [](const std::string &inner, const std::string &after) {
        std::string xml = "<Params VC_BZ=\"a\">";
        for (int i = 0; i < kDepth; ++i)
            xml += "<n>";
        xml += inner;
        for (int i = 0; i < kDepth; ++i)
            xml += "</n>";
        return xml + after + "</Params>";
    };
    EXPECT_EQ(ParamDocument(nested("text", "<m b=\"&amp;\"/>")).require({"VC_BZ", "备注"}), "a");
    // The first two faults sit at the very bottom and the third in the sibling after the nest, so
    // a check that stops early or does not come back up would miss one. A failure prints the
    // expected mention and not the document, whose tags alone take 200000 times 7 bytes, or 1.4
    // million.
    for (const auto &[xml, mentions] : {std::pair{nested("&bogus;", ""), "&bogus;"},
                                        std::pair{nested("<m x=\"1\" x=\"2\"/>", ""), "x 重复"},
                                        std::pair{nested("", "<m b=\"&#1;\"/>"), "参数 b"}}) {
        try {
            const ParamDocument doc(xml);
            ADD_FAILURE() << mentions << ": was read";
        } catch (const MethodError &e) {
            EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
        }
    }
}

TEST(Params, ReferencesAndWhitespaceReadAsXmlDefinesThem)
{
    // The tab in b is written as a reference and stays a tab, while the literal tab and line feed
    // in c each become a blank. &#x4E00; and &#20108; show the hexadecimal and the decimal form,
    // and d holds a character of four UTF-8 bytes as it stands.
    const ParamDocument doc("<Params a=\"&lt;&gt;&amp;&quot;&apos;\" b=\"&#x4E00;&#20108;&#9;x\" "
                            "c=\"one\ttwo\nthree\" d=\"\xF0\x9F\x98\x80\"/>");
    EXPECT_EQ(doc.require({"a", "a"}), "<>&\"'");
    EXPECT_EQ(doc.require({"b", "b"}), "一二\tx");
    EXPECT_EQ(doc.require({"c", "c"}), "one two three"); // attribute-value normalisation
    EXPECT_EQ(doc.require({"d", "d"}), "\xF0\x9F\x98\x80");
}

} // namespace
} // namespace ym::server
