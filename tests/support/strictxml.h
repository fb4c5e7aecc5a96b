#pragma once

// A strict standard parser's verdict on a document: expat, which refuses everything
// XML 1.0 calls ill-formed (character references to forbidden characters such as
// "&#1;", raw control characters, invalid UTF-8, duplicate attributes). Empty when the
// document is well-formed, else expat's message with the line and column.

#include <expat.h>

#include <memory>
#include <string>
#include <string_view>

namespace ym::test {

inline std::string xmlWellFormednessError(std::string_view xml)
{
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) ==
        XML_STATUS_OK)
        return {};
    return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
           std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
           std::to_string(XML_GetCurrentColumnNumber(parser.get()));
}

} // namespace ym::test
