#pragma once

// The characters XML 1.0 allows: tab, line feed, carriage return, U+0020 to U+D7FF,
// U+E000 to U+FFFD and U+10000 to U+10FFFF, as valid UTF-8. Parameter documents are
// refused when they hold anything else; answers never carry anything else.

#include "platform/ado/xmltext.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ym::server {

// Whether a code point is an XML 1.0 character: the rowset reader's own test.
using ado::detail::isXmlChar;

// Decodes the UTF-8 sequence at text[i], its length in *length (1 for a byte that
// starts no valid sequence). Nullopt for invalid UTF-8: bad lead or continuation
// bytes, overlong forms, surrogates and values beyond U+10FFFF.
std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t i, std::size_t *length);

// The first place in `text` that is not valid UTF-8 or not an XML character.
struct BadXmlChar
{
    std::size_t offset;                // byte offset
    std::size_t character;             // 0-based code point index
    std::optional<char32_t> codePoint; // none for bytes that are not UTF-8
};
std::optional<BadXmlChar> findNonXmlChar(std::string_view text);

// "U+0001" or "无效的 UTF-8 字节" for a message.
std::string describe(const BadXmlChar &bad);

// `text` with every invalid UTF-8 sequence and every character XML forbids replaced
// by U+FFFD; `text` itself (no copy into `scratch`) when it is clean already.
std::string_view xmlSafeText(std::string_view text, std::string &scratch);

} // namespace ym::server
