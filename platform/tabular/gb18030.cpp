// GB18030 through ICU's converters.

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

} // namespace ym::tabular::detail
