/*
 * Checks XML text at character level and converts between references, code points and UTF-8.
 * findTextFault() walks the bytes once and stops at the first fault, measuring multi-byte
 * sequences with utf8CharLength() and resolving references with referencedChar(), which turns to
 * numericReference() when no predefined entity matches. A fault carries a byte offset, the form of
 * position that placeOf() converts to line and column. The functions share no state.
 */
#include "platform/ado/xmltext.h"

#include <cstdio>

namespace ym::ado::detail {

std::string undefinedReferenceMessage(std::string_view ref)
{
    return "'&" + std::string(ref) +
           ";' is no defined entity or reference to a character XML allows";
}

std::string forbiddenControlMessage(char c)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "the control character U+%04X is not allowed in XML",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    return buf;
}

std::optional<char32_t> referencedChar(std::string_view ref)
{
    if (ref == "amp")
        return U'&';
    if (ref == "lt")
        return U'<';
    if (ref == "gt")
        return U'>';
    if (ref == "apos")
        return U'\'';
    if (ref == "quot")
        return U'"';
    const std::optional<char32_t> c = numericReference(ref);
    // Zero and the characters from 0x20 up that XML forbids are refused, but 1 to 0x1F pass: "#1"
    // gives U+0001, although the same raw byte is a fault in findTextFault().
    if (!c || *c == 0 || (*c >= 0x20 && !isXmlChar(*c)))
        return std::nullopt;
    return c;
}

std::optional<char32_t> numericReference(std::string_view ref)
{
    if (ref.size() < 2 || ref[0] != '#')
        return std::nullopt;
    // Hexadecimal needs the small 'x'; in "#X41" the 'X' is taken for a decimal digit and refused.
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    // At most eight digits keep the value within 32 bits: the largest are 0xFFFFFFFF and 99999999.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    char32_t c = 0;
    for (const char d : digits) {
        unsigned v;
        if (d >= '0' && d <= '9')
            v = static_cast<unsigned>(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            v = static_cast<unsigned>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            v = static_cast<unsigned>(d - 'A' + 10);
        else
            return std::nullopt;
        c = c * (hex ? 16 : 10) + v;
    }
    return c;
}

// Needs room for up to four bytes at `out` and writes no terminating zero. U+20AC takes the
// three-byte branch and gives 0xE2, 0x82, 0xAC.
char *putUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void appendUtf8(std::string &out, char32_t c)
{
    char buf[4];
    out.append(buf, static_cast<std::size_t>(putUtf8(buf, c) - buf));
}

std::optional<TextFault> findTextFault(std::string_view text)
{
    // Where references are not references: inside these, up to their end marker.
    struct Literal
    {
        std::string_view start, end;
    };
    static constexpr Literal kLiterals[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::string_view literalEnd;
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    for (const char *p = begin; p < end;) {
        const auto c = static_cast<unsigned char>(*p);
        const std::size_t at = static_cast<std::size_t>(p - begin);
        if (c >= 0x80) {
            const std::size_t n = utf8CharLength(p, end);
            if (n == 0)
                return TextFault{at, "invalid UTF-8 or a character XML does not allow"};
            p += n;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return TextFault{at, forbiddenControlMessage(static_cast<char>(c))};
        // Inside a literal '&' and '<' are plain bytes, while the UTF-8 and control character
        // checks above still apply.
        if (!literalEnd.empty()) {
            if (text.substr(at).starts_with(literalEnd)) {
                p += literalEnd.size();
                literalEnd = {};
            } else {
                ++p;
            }
            continue;
        }
        if (c == '<') {
            for (const Literal &l : kLiterals)
                if (text.substr(at).starts_with(l.start)) {
                    literalEnd = l.end;
                    // Stops on the marker's last byte, which the ++p at the end of the loop steps
                    // over. The start marker is consumed whole, so its dashes cannot serve as the
                    // end marker: after "<!-->" the comment is still open.
                    p += l.start.size() - 1;
                    break;
                }
        } else if (c == '&') {
            const std::size_t semi = text.find(';', at + 1);
            // The distance is the reference's length plus one, so up to 11 characters pass; the
            // longest numeric form, "#x" with eight digits, has 10.
            if (semi == std::string_view::npos || semi - at > 12)
                return TextFault{at, "'&' starts no reference"};
            const std::string_view ref = text.substr(at + 1, semi - at - 1);
            if (!referencedChar(ref))
                return TextFault{at, undefinedReferenceMessage(ref)};
            // The two extra bytes are the '&' and the ';'.
            p += ref.size() + 2;
            continue;
        }
        ++p;
    }
    return std::nullopt;
}

TextPlace placeOf(std::string_view text, std::size_t offset)
{
    TextPlace place{1, 1};
    const std::size_t stop = std::min(offset, text.size());
    for (std::size_t i = 0; i < stop; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++place.column; // a continuation byte belongs to the character before it
        }
    }
    return place;
}

} // namespace ym::ado::detail
