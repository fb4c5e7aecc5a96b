/*
 * Checks UTF-8 in one pass, where the lead byte fixes a sequence's length and the range allowed
 * for its second byte.
 */
#include "platform/tabular/textencoding.h"

namespace ym::tabular::detail {

bool isValidUtf8(std::string_view text, bool allowCutEnd)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 with a second byte below A0 would be overlong, and ED with one above 9F a
            // surrogate.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // The bytes before the cut have passed by now: E4 B8 at the end returns allowCutEnd,
            // while E0 80 has already failed.
            if (i + k == n)
                return allowCutEnd;
            const unsigned char b = p[i + k];
            if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace ym::tabular::detail
