/*
 * Parses a parameter document with pugixml into a plain XmlRoot, so a test can check the root's
 * name, the order of its attributes and single values without touching the parser.
 */
#pragma once

// A parameter document read back: its root's name and attributes in document order.

#include <QString>

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace ym::test {

struct XmlRoot
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool ok = false;

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &attribute : attributes)
            out.push_back(attribute.first);
        return out;
    }
    // The attribute's value; "<absent>" when there is none.
    std::string operator[](const std::string &attribute) const
    {
        for (const auto &a : attributes) {
            if (a.first == attribute)
                return a.second;
        }
        return "<absent>";
    }
};

inline XmlRoot ReadRoot(const std::string &xml)
{
    XmlRoot root;
    pugi::xml_document document;
    // On a parse failure the result keeps ok false and has no name or attributes, so lookups
    // answer as for an absent attribute.
    if (!document.load_string(xml.c_str()))
        return root;
    const pugi::xml_node element = document.document_element();
    // ok asks for a root with attributes alone: a child, text or a following node makes it false,
    // yet name and attributes are still filled.
    root.ok = !element.empty() && element.first_child().empty() && element.next_sibling().empty();
    root.name = element.name();
    for (const pugi::xml_attribute attribute : element.attributes())
        root.attributes.emplace_back(attribute.name(), attribute.value());
    return root;
}

inline XmlRoot ReadRoot(const QString &xml)
{
    return ReadRoot(xml.toStdString());
}

} // namespace ym::test
