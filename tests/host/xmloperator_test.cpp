/*
 * Checks how parameter documents are built and read through element paths, where an empty path
 * means the root. Whole texts are compared where attribute order and escaping matter, and one test
 * parses the result again to show that values come back unchanged. Unusable input is expected to
 * throw.
 */
#include "host/tb/xmloperator.h"

#include <pugixml.hpp>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TXMLOperator, SetsRootAttributesInOrder)
{
    TXMLOperator xml(QString("<param/>"));
    // Names and values are paired by position. A number, a text and two dates all become attribute
    // text, the dates with year first.
    xml.SetElement("", {"ywlb", "Sclb", "dtpBegin", "dtpEnd"},
                   {GetVarValue(ym::Variant(1)), GetVarValue(QString("0")),
                    ym::Variant(*ym::makeDate(2024, 1, 1)),
                    ym::Variant(*ym::makeDate(2024, 12, 31))});
    EXPECT_EQ(xml.Xml(), R"(<param ywlb="1" Sclb="0" dtpBegin="2024-01-01" dtpEnd="2024-12-31"/>)");

    xml.SetElement("", {"Sclb"}, {ym::Variant("2")});
    EXPECT_EQ(xml.GetElement("", "Sclb"), "2") << "an attribute set again is replaced";
    // ReplaceAttributes drops the four attributes set before, so a stands alone; a Null value is
    // written as empty text.
    xml.SetElement("", {"a"}, {ym::Variant()}, {}, TXMLOperator::ReplaceAttributes);
    EXPECT_EQ(xml.Xml(), R"(<param a=""/>)");
}

TEST(TXMLOperator, MarkupInValuesIsEscapedAndReadsBack)
{
    // The fifth value would, if written as it is, end the root element and open another one.
    const std::vector<QString> values = {"\"引号\"", "a & b",           "<tag>",
                                         "'单'",     "x\"/><evil a=\"", "债券 违约"};
    TXMLOperator xml(QString("<Params/>"));
    QStringList names;
    std::vector<ym::Variant> variants;
    for (std::size_t i = 0; i < values.size(); ++i) {
        names << QString("v%1").arg(i);
        variants.push_back(GetVarValue(values[i]));
    }
    xml.SetElement("", names, variants);

    pugi::xml_document parsed;
    const std::string text = xml.XmlUtf8();
    ASSERT_TRUE(parsed.load_string(text.c_str())) << text;
    const pugi::xml_node root = parsed.document_element();
    EXPECT_STREQ(root.name(), "Params");
    // Six values must give exactly six attributes; an unescaped quote would change the number or
    // stop the parse.
    EXPECT_EQ(std::distance(root.attributes_begin(), root.attributes_end()),
              static_cast<std::ptrdiff_t>(values.size()))
        << "no value added an attribute of its own";
    EXPECT_FALSE(root.first_child()) << "no value added an element";
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(
            QString::fromUtf8(root.attribute(names[static_cast<qsizetype>(i)].toUtf8()).value()),
            values[i]);
}

TEST(TXMLOperator, PathsAndErrors)
{
    TXMLOperator xml(std::string("<param><row/></param>"));
    xml.SetElement("row", {"k"}, {ym::Variant(5)});
    // The element row exists and cell does not, so the missing step is created below row. The last
    // argument becomes its text.
    xml.SetElement("row/cell", {"k"}, {ym::Variant(6)}, "文本");
    EXPECT_EQ(xml.Xml(), R"(<param><row k="5"><cell k="6">文本</cell></row></param>)");
    // A path that leads nowhere gives the caller's default and no exception.
    EXPECT_EQ(xml.GetElement("none", "k", "默认"), "默认");

    // Two names with one value cannot be paired.
    EXPECT_THROW(xml.SetElement("", {"a", "b"}, {ym::Variant(1)}), std::invalid_argument);
    // Names cannot be escaped the way values can, so one with a blank or a quote is refused.
    EXPECT_THROW(xml.SetElement("", {"bad name"}, {ym::Variant(1)}), std::invalid_argument);
    EXPECT_THROW(xml.SetElement("", {"x\"=\"1"}, {ym::Variant(1)}), std::invalid_argument);
    // A cut-off tag, an empty text and two roots all fail in the constructor, so no object with an
    // unusable document comes into being.
    EXPECT_THROW(TXMLOperator(QString("<param")), XmlDocumentError);
    EXPECT_THROW(TXMLOperator(QString("")), XmlDocumentError);
    EXPECT_THROW(TXMLOperator(QString("<a/><b/>")), XmlDocumentError);
}

TEST(MakeParamDocument, EscapesEveryValue)
{
    EXPECT_EQ(MakeParamDocument("param", {{"ZQLB", "2"}, {"SCLB", "\" or \"1\"=\"1"}}),
              R"(<param ZQLB="2" SCLB="&quot; or &quot;1&quot;=&quot;1"/>)");
    // A bare > is legal inside an attribute value and stays, while < and & must be replaced.
    EXPECT_EQ(MakeParamDocument("Param", {{"ItemID", "<a&b>"}}),
              R"(<Param ItemID="&lt;a&amp;b>"/>)");
}

} // namespace
