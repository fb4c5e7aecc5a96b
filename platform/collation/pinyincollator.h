#pragma once

// Sort keys of ICU's "zh" collation: Chinese in pinyin order (stroke order among equal
// readings), Latin letters ignoring case, digits in their plain order; digits first,
// then Latin letters, then Chinese. Two texts
// compare as their keys compare with memcmp, so a list can be sorted on keys made once
// per distinct value.

#include <ymrt_export.h>

#include <memory>
#include <string>
#include <string_view>

namespace ym::collation {

class YMRT_EXPORT PinyinCollator final
{
public:
    PinyinCollator();
    ~PinyinCollator();
    PinyinCollator(const PinyinCollator &) = delete;
    PinyinCollator &operator=(const PinyinCollator &) = delete;

    // The key of a UTF-8 text (malformed bytes count as U+FFFD).
    std::string sortKey(std::string_view utf8) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ym::collation
