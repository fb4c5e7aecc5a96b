#pragma once

// XML parameter documents: created from a text, attributes set by name, the
// serialized text read back. Values are written as attribute text, so quotes,
// ampersands and angle brackets in them are always escaped.

#include <ymtblib_export.h>

#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <stdexcept>
#include <string>
#include <vector>

// A text that is not a well-formed document with a root element.
class YMTBLIB_EXPORT XmlDocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One element of a value list, as a variant (texts as UTF-8).
inline ym::Variant GetVarValue(const ym::Variant &value)
{
    return value;
}
inline ym::Variant GetVarValue(const QString &value)
{
    return ym::Variant(value.toStdString());
}

class YMTBLIB_EXPORT TXMLOperator final
{
public:
    // Raises XmlDocumentError naming the position and the problem.
    explicit TXMLOperator(const QString &xml);
    explicit TXMLOperator(const std::string &xml);

    // Options of SetElement.
    static constexpr int KeepAttributes = 0;    // other attributes stay
    static constexpr int ReplaceAttributes = 1; // the element's attributes are cleared first

    // Sets each name as an attribute of the element at `path` (the root for an
    // empty path, else child names below the root separated by "/", created when
    // missing) with the value at the same position as text: integers in decimal,
    // dates as "yyyy-MM-dd", Null as empty text. A non-empty `text` becomes the
    // element's text. Lists of different lengths raise std::invalid_argument.
    void SetElement(const QString &path, const QStringList &names,
                    const std::vector<ym::Variant> &values, const QString &text = QString(),
                    int option = KeepAttributes);

    // The attribute's text, or `fallback` when the element or attribute is missing.
    QString GetElement(const QString &path, const QString &name,
                       const QString &fallback = QString()) const;

    // The document as text, without declaration or indentation.
    QString Xml() const;
    std::string XmlUtf8() const;

    pugi::xml_document &Document() { return m_document; }
    const pugi::xml_document &Document() const { return m_document; }

private:
    // A pugi node is a handle: a const operator hands out handles to its document.
    pugi::xml_node element(const QString &path, bool create) const;

    pugi::xml_document m_document;
};

// A parameter document "<param a="..." b="..."/>" with every value escaped: what
// callers would otherwise format from a text pattern.
std::string MakeParamDocument(const std::string &root,
                              const std::vector<std::pair<std::string, std::string>> &attributes);
