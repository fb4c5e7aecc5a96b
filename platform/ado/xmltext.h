#pragma once

// The character level of XML 1.0 as the rowset reader checks it: UTF-8 sequences,
// the characters XML allows, character and entity references, and the line and
// column of a byte offset for error messages. The server's parameter documents are
// read with the same pieces.

#include <ymrt_export.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ym::ado::detail {

// Whether a code point is an XML 1.0 character: tab, line feed, carriage return,
// U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF.
constexpr bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the valid UTF-8 sequence of an XML character at p (p < end, *p >=
// 0x80); 0 for an invalid sequence (overlong, surrogate, above U+10FFFF, cut) and
// for U+FFFE and U+FFFF, which XML does not allow.
inline std::size_t utf8CharLength(const char *p, const char *end)
{
    const auto b0 = static_cast<unsigned char>(p[0]);
    auto cont = [&](std::size_t i) {
        return p + i < end && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        const auto b1 = static_cast<unsigned char>(p[1]);
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0))
            return 0; // overlong, or a surrogate
        if (b0 == 0xEF && b1 == 0xBF && static_cast<unsigned char>(p[2]) >= 0xBE)
            return 0; // U+FFFE, U+FFFF
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        const auto b1 = static_cast<unsigned char>(p[1]);
        if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))
            return 0; // overlong, or above U+10FFFF
        return 4;
    }
    return 0;
}

// The code point a numeric character reference's text ("#65", "#x41") names,
// whatever it is (at most 8 digits); nullopt when the text is no such reference.
YMRT_EXPORT std::optional<char32_t> numericReference(std::string_view ref);

// The character that a reference's text between '&' and ';' stands for: the five
// predefined entities and decimal or hexadecimal character references. nullopt for
// anything else (undefined entities, &#0;, surrogates, U+FFFE, U+FFFF, above
// U+10FFFF). References to the other control characters are taken: the rowset
// writer writes stored control characters that way.
YMRT_EXPORT std::optional<char32_t> referencedChar(std::string_view ref);

// The message for a control character other than tab, line feed and carriage
// return, which XML does not allow.
YMRT_EXPORT std::string forbiddenControlMessage(char c);
// The message for a reference (the text between '&' and ';') that names nothing XML
// allows.
YMRT_EXPORT std::string undefinedReferenceMessage(std::string_view ref);

// Writes the UTF-8 form of `c` at `out` and answers the end.
YMRT_EXPORT char *putUtf8(char *out, char32_t c);
// Appends the UTF-8 form of `c`.
YMRT_EXPORT void appendUtf8(std::string &out, char32_t c);

// The first fault at character level in `text`: a byte that starts no valid UTF-8
// sequence, a character XML does not allow, or a reference that is undefined or
// names such a character. Comments, CDATA sections and processing instructions
// hold no references. nullopt when there is none.
struct TextFault
{
    std::size_t offset; // in `text`
    std::string message;
};
YMRT_EXPORT std::optional<TextFault> findTextFault(std::string_view text);

// 1-based line and column (in characters) of a byte offset.
struct TextPlace
{
    std::size_t line = 0; // 0: unknown
    std::size_t column = 0;
};
YMRT_EXPORT TextPlace placeOf(std::string_view text, std::size_t offset);

} // namespace ym::ado::detail
