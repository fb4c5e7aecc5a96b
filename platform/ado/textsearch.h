#pragma once

// Substring and prefix tests that ignore ASCII letter case, for the filter's LIKE
// (internal to platform/ado). The answer is the one of comparing byte by byte with
// A-Z folded to a-z: bytes of Chinese text (0x80 and above) only ever match
// themselves, so UTF-8 text never matches in the middle of a character's bytes
// unless its bytes match exactly.

#include <cstddef>
#include <string>
#include <string_view>

namespace ym::ado::detail {

constexpr unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// True when `text` starts with `folded` (already lower-case) ignoring ASCII case.
bool startsWithFolded(std::string_view text, std::string_view folded);
// Whether a folded literal has ASCII letters; without, a byte comparison is the same
// as one ignoring case.
bool hasAsciiLetter(std::string_view s);
// True when `a` equals `folded` (already lower-case) ignoring ASCII case.
bool equalsFolded(std::string_view a, std::string_view folded);

// Finds one needle in many texts. The needle is folded once; a needle without ASCII
// letters is searched for byte by byte, one with letters folds the text as it goes.
class FoldedSearcher final
{
public:
    explicit FoldedSearcher(std::string_view needle);

    // Position of the first match at or after `from`; npos when none.
    std::size_t find(std::string_view text, std::size_t from = 0) const;
    bool in(std::string_view text) const { return find(text) != std::string_view::npos; }
    const std::string &needle() const { return m_needle; }

private:
    bool matchesAt(const char *at) const;
    std::size_t findScalar(std::string_view text, std::size_t from) const;

    std::string m_needle; // folded
    bool m_letters = false;
};

} // namespace ym::ado::detail
