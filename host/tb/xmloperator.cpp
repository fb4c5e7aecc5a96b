/*
 * Holds one XML document in a pugixml tree and offers attribute access by path and name. Both
 * constructors run the same parse and refuse a text with more than one root element. SetElement
 * and GetElement share element() for walking a path: the first lets it create missing children,
 * the second only looks. Names that are written pass checkedName first, while values are left to
 * pugixml's escaping. Texts cross between Qt and pugixml as UTF-8.
 */
#include "host/tb/xmloperator.h"

#include <cctype>
#include <sstream>

namespace {

// An XML name: no blanks, quotes, angle brackets or other markup characters, and
// not starting with a digit, "-" or ".". Non-ASCII letters are allowed.
bool isXmlName(const std::string &name)
{
    if (name.empty())
        return false;
    // The empty case has to be settled before this, as front() needs at least one character.
    const unsigned char first = static_cast<unsigned char>(name.front());
    if (std::isdigit(first) || first == '-' || first == '.')
        return false;
    for (unsigned char c : name) {
        // Bytes from 0x80 up belong to a multi-byte UTF-8 character. They are let through before
        // isalnum, whose answer for them would depend on the locale.
        if (c >= 0x80)
            continue;
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'))
            return false;
    }
    return true;
}

std::string checkedName(const QString &name)
{
    // Raises std::invalid_argument for a name such as "2nd" or "a b", so callers can hand the
    // result straight to pugixml.
    std::string utf8 = name.toStdString();
    if (!isXmlName(utf8))
        throw std::invalid_argument("XML 名称不合法：\"" + utf8 + "\"");
    return utf8;
}

std::string serialize(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace

TXMLOperator::TXMLOperator(const std::string &xml)
{
    // Whitespace is kept only where it is an element's whole content: "<a> </a>" keeps its blank,
    // while blanks between child elements are dropped.
    const pugi::xml_parse_result result = m_document.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
        pugi::encoding_utf8);
    if (!result)
        throw XmlDocumentError("XML 文档格式错误（位置 " + std::to_string(result.offset) + "）：" +
                               result.description());
    // pugixml accepts several elements at the top level, so they are counted here: "<a/><b/>"
    // parses, gives 2 and is refused.
    int roots = 0;
    for (const pugi::xml_node child : m_document.children()) {
        if (child.type() == pugi::node_element)
            ++roots;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            throw XmlDocumentError("XML 文档的根元素之外有文本");
    }
    if (roots != 1)
        throw XmlDocumentError(roots == 0 ? "XML 文档没有根元素" : "XML 文档有多个根元素");
}

TXMLOperator::TXMLOperator(const QString &xml)
    : TXMLOperator(xml.toStdString())
{}

pugi::xml_node TXMLOperator::element(const QString &path, bool create) const
{
    pugi::xml_node node = m_document.document_element();
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return node;
    // Empty parts are skipped, so "/a//b/" walks the same way as "a/b". A part made of blanks is
    // not empty yet; trimming makes it so and checkedName then raises.
    for (const QString &part : trimmed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const std::string name = checkedName(part.trimmed());
        // Finds the first child of that name; later siblings with the same name are not reached by
        // a path.
        pugi::xml_node child = node.child(name.c_str());
        if (!child) {
            if (!create)
                return {};
            child = node.append_child(name.c_str());
        }
        node = child;
    }
    return node;
}

void TXMLOperator::SetElement(const QString &path, const QStringList &names,
                              const std::vector<ym::Variant> &values, const QString &text,
                              int option)
{
    // Compared before element() runs, so lists of different lengths raise without having created
    // anything.
    if (static_cast<std::size_t>(names.size()) != values.size())
        throw std::invalid_argument("SetElement: " + std::to_string(names.size()) + " names but " +
                                    std::to_string(values.size()) + " values");
    pugi::xml_node node = element(path, true);
    // Must come before the loop, or the attributes just set would be cleared too.
    if (option == ReplaceAttributes)
        node.remove_attributes();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::string name = checkedName(names[i]);
        // An existing attribute is overwritten in place, so for a name listed twice the last value
        // wins.
        pugi::xml_attribute attribute = node.attribute(name.c_str());
        if (!attribute)
            attribute = node.append_attribute(name.c_str());
        attribute.set_value(values[static_cast<std::size_t>(i)].toString().c_str());
    }
    // An empty text leaves the element's present text as it is; it does not clear it.
    if (!text.isEmpty())
        node.text().set(text.toStdString().c_str());
}

QString TXMLOperator::GetElement(const QString &path, const QString &name,
                                 const QString &fallback) const
{
    const pugi::xml_node node = element(path, false);
    // A missing element gives a null node, whose attribute() is null as well, so one test covers
    // both cases. An attribute that exists but is empty returns empty text, not the fallback.
    const pugi::xml_attribute attribute = node.attribute(name.toStdString().c_str());
    return attribute ? QString::fromUtf8(attribute.value()) : fallback;
}

std::string TXMLOperator::XmlUtf8() const
{
    return serialize(m_document.document_element());
}

QString TXMLOperator::Xml() const
{
    return QString::fromStdString(XmlUtf8());
}

std::string MakeParamDocument(const std::string &root,
                              const std::vector<std::pair<std::string, std::string>> &attributes)
{
    pugi::xml_document document;
    pugi::xml_node node = document.append_child(checkedName(QString::fromStdString(root)).c_str());
    // Attributes are appended without looking for an existing one, so each name should be passed
    // once.
    for (const auto &[name, value] : attributes)
        node.append_attribute(checkedName(QString::fromStdString(name)).c_str())
            .set_value(value.c_str());
    // The node is a handle into the local document, so the text has to be made before the document
    // goes out of scope.
    return serialize(node);
}
