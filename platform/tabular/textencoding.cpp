#include "platform/tabular/textencoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace ym::tabular::detail {

namespace {

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

} // namespace

bool gb18030ToUtf8(std::string_view in, std::string &out)
{
    if (in.empty())
        return true;
    UErrorCode status = U_ZERO_ERROR;
    // A converter per call: conversions are per row and cheap to open, and nothing
    // is shared between readers or threads.
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("GB18030", &status));
    if (U_FAILURE(status))
        return false;
    // Bytes that are no GB18030 stop the conversion instead of becoming U+FFFD.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status))
        return false;
    // Every byte becomes at most one UTF-16 unit.
    std::vector<UChar> wide(in.size() + 1);
    const std::int32_t units =
        ucnv_toUChars(converter.get(), wide.data(), static_cast<std::int32_t>(wide.size()),
                      in.data(), static_cast<std::int32_t>(in.size()), &status);
    if (U_FAILURE(status))
        return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(units) * 3);
    std::int32_t written = 0;
    u_strToUTF8(out.data() + start, units * 3, &written, wide.data(), units, &status);
    if (U_FAILURE(status))
        return false;
    out.resize(start + static_cast<std::size_t>(written));
    return true;
}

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
