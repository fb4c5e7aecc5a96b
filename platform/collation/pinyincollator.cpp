#include "platform/collation/pinyincollator.h"

#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <stdexcept>
#include <vector>

namespace ym::collation {

struct PinyinCollator::Impl
{
    UCollator *collator = nullptr;
    mutable std::vector<UChar> utf16;

    ~Impl()
    {
        if (collator)
            ucol_close(collator);
    }
};

PinyinCollator::PinyinCollator()
    : m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_impl->collator = ucol_open("zh", &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("the Chinese collation is not available: ") +
                                 u_errorName(status));
    // Secondary strength: letters that differ only in case (or width) are equal, so
    // they keep the order they had, as every other equal key does.
    ucol_setStrength(m_impl->collator, UCOL_SECONDARY);
    // Latin letters where every other collation has them, after the digits and before
    // Chinese, as the clerks' spreadsheets sort (the "zh" collation alone puts Chinese
    // first).
    const int32_t order[] = {USCRIPT_LATIN, USCRIPT_HAN};
    ucol_setReorderCodes(m_impl->collator, order, 2, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("the Chinese collation cannot be set up: ") +
                                 u_errorName(status));
}

std::string PinyinCollator::sortKey(std::string_view utf8) const
{
    std::vector<UChar> &utf16 = m_impl->utf16;
    utf16.resize(utf8.size() + 1); // UTF-16 never needs more units than UTF-8 has bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        length = 0;
    std::string key(utf8.size() * 4 + 16, '\0');
    for (;;) {
        const int32_t size = ucol_getSortKey(m_impl->collator, utf16.data(), length,
                                             reinterpret_cast<uint8_t *>(key.data()),
                                             static_cast<int32_t>(key.size()));
        if (size <= static_cast<int32_t>(key.size())) {
            key.resize(size > 0 ? static_cast<std::size_t>(size - 1) : 0); // without the final 0
            return key;
        }
        key.resize(static_cast<std::size_t>(size));
    }
}

PinyinCollator::~PinyinCollator() = default;

} // namespace ym::collation
