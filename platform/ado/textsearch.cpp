/*
 * Compares and searches text without regard to ASCII letter case, against a second operand that is
 * already lower-case. FoldedSearcher folds its needle once and notes whether it holds letters;
 * find() then screens positions by first and last byte, sixteen at a time where SSE2 exists, and
 * matchesAt() confirms each candidate. findScalar() takes the positions left near the end of the
 * text, or all of them without SSE2.
 */
#include "platform/ado/textsearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ym::ado::detail {

namespace {

bool equalsFoldedBytes(const char *a, const char *folded, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (foldAscii(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(folded[i]))
            return false;
    return true;
}

#if defined(__SSE2__)
// A-Z to a-z in sixteen bytes at once; every other byte unchanged.
inline __m128i foldBlock(__m128i bytes)
{
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('A'));
    // SSE2 has no unsigned byte comparison for order, so min(offset, 25) == offset stands in for
    // offset <= 25. 'Z' gives 25 and passes; '[' gives 26 and '@' wraps to 255, so both stay
    // unchanged.
    const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(25)), offset);
    return _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

} // namespace

bool hasAsciiLetter(std::string_view s)
{
    for (const char c : s) {
        // Setting bit 0x20 brings both cases to a-z and moves no other byte into that range: '@'
        // becomes '`' and '[' becomes '{', just outside it.
        const auto u = static_cast<unsigned char>(c | 0x20);
        if (u >= 'a' && u <= 'z')
            return true;
    }
    return false;
}

bool startsWithFolded(std::string_view text, std::string_view folded)
{
    return text.size() >= folded.size() &&
           equalsFoldedBytes(text.data(), folded.data(), folded.size());
}

bool equalsFolded(std::string_view a, std::string_view folded)
{
    return a.size() == folded.size() && equalsFoldedBytes(a.data(), folded.data(), a.size());
}

FoldedSearcher::FoldedSearcher(std::string_view needle)
    : m_needle(needle)
{
    for (char &c : m_needle)
        c = static_cast<char>(foldAscii(static_cast<unsigned char>(c)));
    m_letters = hasAsciiLetter(m_needle);
}

bool FoldedSearcher::matchesAt(const char *at) const
{
    return m_letters ? equalsFoldedBytes(at, m_needle.data(), m_needle.size())
                     : std::memcmp(at, m_needle.data(), m_needle.size()) == 0;
}

std::size_t FoldedSearcher::findScalar(std::string_view text, std::size_t from) const
{
    const std::size_t n = m_needle.size();
    // front() needs a needle that is not empty; find() answers the empty one itself.
    const auto first = static_cast<unsigned char>(m_needle.front());
    for (std::size_t i = from; i + n <= text.size(); ++i)
        if (foldAscii(static_cast<unsigned char>(text[i])) == first && matchesAt(text.data() + i))
            return i;
    return std::string_view::npos;
}

std::size_t FoldedSearcher::find(std::string_view text, std::size_t from) const
{
    const std::size_t n = m_needle.size();
    if (n == 0)
        return from <= text.size() ? from : std::string_view::npos;
    // The start is compared first because the unsigned subtraction would wrap for one past the
    // end.
    if (from > text.size() || text.size() - from < n)
        return std::string_view::npos;
#if defined(__SSE2__)
    // Sixteen candidate positions at a time: those whose first and last byte match the
    // needle's are checked in full.
    const __m128i first = _mm_set1_epi8(m_needle.front());
    const __m128i last = _mm_set1_epi8(m_needle.back());
    const char *data = text.data();
    std::size_t i = from;
    // The tail load reads up to data[i + n + 14], so this bound keeps both loads inside the text.
    // With n = 3 and 20 bytes, one round covers positions 0 to 15 and findScalar() tests 16 and
    // 17.
    for (; i + n - 1 + 16 <= text.size(); i += 16) {
        __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + n - 1));
        if (m_letters) {
            head = foldBlock(head);
            tail = foldBlock(tail);
        }
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (matchesAt(data + i + bit))
                return i + bit;
            // Clears the lowest set bit, so candidates are tried from left to right and the first
            // match is the leftmost.
            mask &= mask - 1;
        }
    }
    return findScalar(text, i);
#else
    return findScalar(text, from);
#endif
}

} // namespace ym::ado::detail
