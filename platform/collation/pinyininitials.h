#pragma once

// Pinyin initials, for finding a name by the first letters of its syllables (hxxf for
// 华夏幸福). Every character of a text gets the set of letters it may be typed with:
// a Chinese character the first letters of all its readings, a Latin letter or a
// digit itself (ignoring case); any other character none, so no run of initials
// crosses it.

#include <ymrt_export.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ym::collation {

// Bits 0-25: the letters a-z; bits 26-35: the digits 0-9.
using InitialSet = std::uint64_t;

// The letter or digit of a typed character as an InitialSet; 0 for anything else.
constexpr InitialSet initialOf(char c)
{
    if (c >= 'a' && c <= 'z')
        return InitialSet{1} << (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return InitialSet{1} << (c - 'A');
    if (c >= '0' && c <= '9')
        return InitialSet{1} << (26 + c - '0');
    return 0;
}

// Whether a typed text can be a run of initials: letters and digits only, at least
// one letter (digits alone are a code, searched literally).
YMRT_EXPORT bool isInitialsText(std::string_view typed);

// True when `typed` (isInitialsText) matches consecutive characters of `initials`.
YMRT_EXPORT bool containsInitials(const InitialSet *initials, std::size_t count,
                                  std::string_view typed);

// The readings of Chinese characters as ICU's Han-to-Latin transliterators know them:
// the plain one and those in context (重庆, 银行) and in surnames (单, 曾). Made once
// on first use from the transliterators' own rules (about 0.1 s) and shared, read-only,
// by every caller.
class YMRT_EXPORT PinyinInitials final
{
public:
    static const PinyinInitials &instance();

    // The initials of each character (code point) of a UTF-8 text, appended to `out`.
    void append(std::string_view utf8, std::vector<InitialSet> &out) const;
    // The initials of one Chinese character; 0 when ICU knows no reading.
    InitialSet ofHan(char32_t c) const;

    PinyinInitials(const PinyinInitials &) = delete;
    PinyinInitials &operator=(const PinyinInitials &) = delete;
    ~PinyinInitials();

private:
    PinyinInitials();
    struct Readings;
    std::unique_ptr<Readings> m_readings;
};

} // namespace ym::collation
