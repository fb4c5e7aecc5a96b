/*
 * Finds and replaces what XML 1.0 does not allow in UTF-8 text. decodeUtf8At is the strict decoder
 * the rest is built on; findNonXmlChar scans with it but steps over common characters without
 * decoding. xmlSafeText runs that scan first and copies only when something was found, starting
 * the repair at the reported offset. describe turns the same finding into words for a message.
 */
#include "host/server/xmlchars.h"

#include <cstdio>

namespace ym::server {

// The caller must pass i below text.size(). On every failure *length stays 1, so a caller can step
// on by one byte and find the next valid character.
std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t i, std::size_t *length)
{
    *length = 1;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
        return c;
    std::size_t extra;
    char32_t min;
    // The high bits of the lead byte give the number of continuation bytes, and min is the
    // smallest value that needs this length. E4 masked with F0 is E0, so two bytes follow and min
    // is 0x800.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        min = 0x10000;
    } else {
        return std::nullopt;
    }
    // i + extra is the index of the last byte needed. With 5 bytes, i = 3 and extra = 2 it is 5,
    // one past the end.
    if (i + extra >= text.size())
        return std::nullopt; // cut off inside a character
    // The shifted mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
    // three continuation bytes.
    char32_t cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits. E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (d & 0x3F);
    }
    // Some well-shaped sequences are still invalid: C0 80 gives 0, below its min of 0x80, and F4
    // 90 80 80 gives 0x110000.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return std::nullopt;
    *length = extra + 1;
    return cp;
}

namespace {

// Plain ASCII other than the C0 controls needs no decoding: the common case.
bool isPlainAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x80;
}

} // namespace

// A three-byte character below U+FFFE outside the surrogates (lead E1 to EC or EE,
// two continuation bytes): most of Chinese text, valid without decoding.
bool isPlainThreeByte(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    // The leads left out need the full decoder: E0 can start an overlong form, ED a surrogate, and
    // EF can be U+FFFE or U+FFFF.
    return ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE) && i + 2 < text.size() &&
           (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80;
}

std::optional<BadXmlChar> findNonXmlChar(std::string_view text)
{
    std::size_t character = 0;
    // The loop header counts characters, also after a continue, while the body moves i by bytes.
    // For 中 followed by U+0001 the result is offset 3, character 1.
    for (std::size_t i = 0; i < text.size(); ++character) {
        if (isPlainAscii(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        if (isPlainThreeByte(text, i)) {
            i += 3;
            continue;
        }
        std::size_t length;
        const std::optional<char32_t> cp = decodeUtf8At(text, i, &length);
        if (!cp || !isXmlChar(*cp))
            return BadXmlChar{i, character, cp};
        i += length;
    }
    return std::nullopt;
}

std::string describe(const BadXmlChar &bad)
{
    if (!bad.codePoint)
        return "无效的 UTF-8 字节";
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(*bad.codePoint));
    return buf;
}

// The view returned points into text or into scratch, so both must outlive it and scratch must not
// be changed meanwhile.
std::string_view xmlSafeText(std::string_view text, std::string &scratch)
{
    std::optional<BadXmlChar> bad = findNonXmlChar(text);
    if (!bad)
        return text;
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    scratch.assign(text.substr(0, bad->offset));
    for (std::size_t i = bad->offset; i < text.size();) {
        std::size_t length;
        const std::optional<char32_t> cp = decodeUtf8At(text, i, &length);
        // A valid but forbidden character is replaced as a whole, while malformed input gets one
        // U+FFFD per byte stepped over: 41 C3 42 becomes A, U+FFFD, B.
        if (cp && isXmlChar(*cp))
            scratch.append(text.substr(i, length));
        else
            scratch.append(kReplacement);
        i += length;
    }
    return scratch;
}

} // namespace ym::server
