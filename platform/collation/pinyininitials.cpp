/*
 * Finds Chinese text by the first letters of its syllables. The first call of instance() builds a
 * table from character to letter set by reading the rule text of two ICU transliterators through
 * addRules(). append() then turns UTF-8 text into one set per code point, looking up non-ASCII
 * characters other than the full-width range in that table. containsInitials() slides the typed
 * letters along such a run of sets and needs no table itself.
 */
#include "platform/collation/pinyininitials.h"

#include <unordered_map>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <stdexcept>

namespace ym::collation {

namespace {

// The next code point of UTF-8 text at `i` (advanced past it); U+FFFD for a malformed
// sequence, which takes one byte.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    // On failure `i` stands just past the lead byte, so the bytes after it are read again on their
    // own.
    if (extra < 0 || lead > 0xF4 || i + extra > s.size())
        return 0xFFFD;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. E9 87 8D gives 9, then 07 and 0D, which join to U+91CD (重).
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
    }
    i += extra;
    return c;
}

} // namespace

bool isInitialsText(std::string_view typed)
{
    bool letter = false;
    for (const char c : typed) {
        if (initialOf(c) == 0)
            return false;
        // Letters hold the bits below 26, so a smaller value means a letter: "a1" passes, "12"
        // does not.
        letter = letter || initialOf(c) < (InitialSet{1} << 26);
    }
    return letter;
}

bool containsInitials(const InitialSet *initials, std::size_t count, std::string_view typed)
{
    const std::size_t n = typed.size();
    // An empty text matches everywhere, and one longer than the run nowhere.
    if (n == 0 || n > count)
        return n == 0;
    const InitialSet first = initialOf(typed[0]);
    for (std::size_t at = 0; at + n <= count; ++at) {
        // One shared bit is enough, so a character with several readings matches by each: the sets
        // {c, z} {q} are found by both "cq" and "zq". An empty set shares no bit and ends any run.
        if ((initials[at] & first) == 0)
            continue;
        std::size_t k = 1;
        while (k < n && (initials[at + k] & initialOf(typed[k])) != 0)
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

struct PinyinInitials::Readings
{
    // Holds only characters for which a reading gave a letter; the bits of all their readings are
    // joined.
    std::unordered_map<char32_t, InitialSet> initials;
};

void PinyinInitials::append(std::string_view utf8, std::vector<InitialSet> &out) const
{
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c < 0x80)
            out.push_back(initialOf(static_cast<char>(c)));
        else if (c >= 0xFF10 && c <= 0xFF5A) // full-width digits and letters
            out.push_back(initialOf(static_cast<char>(c - 0xFEE0)));
        else
            out.push_back(ofHan(c));
    }
}

InitialSet PinyinInitials::ofHan(char32_t c) const
{
    const auto found = m_readings->initials.find(c);
    return found == m_readings->initials.end() ? 0 : found->second;
}

// If the constructor throws, the static stays unmade and the next call tries again.
const PinyinInitials &PinyinInitials::instance()
{
    // Read-only once made; C++ makes the first use thread-safe.
    static const PinyinInitials readings;
    return readings;
}

// Defined here because the unique_ptr can delete Readings only where that type is complete.
PinyinInitials::~PinyinInitials() = default;

namespace {

icu::UnicodeString trimmed(const icu::UnicodeString &s)
{
    // trim() changes the string it is called on, hence the copy.
    icu::UnicodeString t(s);
    return t.trim();
}

// The initial of a reading such as "zhǎng": its first letter without the tone mark.
InitialSet initialOfReading(const icu::UnicodeString &reading, const icu::Normalizer2 &nfd)
{
    if (reading.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    // NFD splits a marked letter into the plain letter and its marks, so ā starts with 'a'. The
    // first two units are enough to hold the first letter.
    const icu::UnicodeString decomposed = nfd.normalize(reading.tempSubString(0, 2), status);
    if (U_FAILURE(status) || decomposed.isEmpty())
        return 0;
    const UChar first = decomposed.charAt(0);
    return first < 0x80 && first >= 'A' ? initialOf(static_cast<char>(first)) : 0;
}

// Adds the readings of one transliterator's rules. Its rules map a character, a set of
// characters or a character in context (the part in braces) to a reading:
//   [锕阿𠼞] > ā;     {重}' '?庆 > chóng;     ﷑{单} > shàn;     长 > cháng;
// Rules of another form (the steps, the markers the surname rules use) add nothing.
void addRules(const char *id, std::unordered_map<char32_t, InitialSet> &initials)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator)
        throw std::runtime_error(std::string("ICU has no transliterator ") + id);
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU has no NFD normalisation");
    icu::UnicodeString rules;
    // With false, characters are written as themselves and not as escapes, which the character
    // loop below could not read.
    transliterator->toRules(rules, false);

    const UChar32 marker = 0xFDD1; // the surname rules' mark of a name's start
    for (int32_t start = 0; start < rules.length();) {
        int32_t end = rules.indexOf(u'\n', start);
        if (end < 0)
            end = rules.length();
        const icu::UnicodeString line = trimmed(rules.tempSubStringBetween(start, end));
        start = end + 1;
        const int32_t arrow = line.indexOf(u'>');
        const int32_t semicolon = line.lastIndexOf(u';');
        // Passes over "::" steps and lines without an arrow, a source or a closing semicolon.
        if (line.startsWith(u"::") || arrow <= 0 || semicolon < arrow)
            continue;
        icu::UnicodeString source = trimmed(line.tempSubStringBetween(0, arrow));
        const icu::UnicodeString target = trimmed(line.tempSubStringBetween(arrow + 1, semicolon));
        // Only the part in braces is converted, the rest is context: {重}' '?庆 > chóng; adds c to 重
        // and nothing to 庆.
        const int32_t open = source.indexOf(u'{'), close = source.indexOf(u'}');
        if (open >= 0 && close > open)
            source = source.tempSubStringBetween(open + 1, close);
        // The mark has to go before the first character is examined, or it would hide a '[' and
        // stop the word loop at once.
        source.findAndReplace(icu::UnicodeString(marker), icu::UnicodeString());
        source.trim();
        if (source.isEmpty() || target.isEmpty() || source.indexOf(u'$') >= 0 ||
            source.indexOf(u':') >= 0 || target.indexOf(u'$') >= 0)
            continue;
        const InitialSet initial = initialOfReading(target, *nfd);
        if (initial == 0)
            continue;
        if (source.charAt(0) == u'[') {
            // A status of its own lets a set that does not parse cost only its own rule.
            UErrorCode setStatus = U_ZERO_ERROR;
            const icu::UnicodeSet set(source, setStatus);
            if (U_FAILURE(setStatus))
                continue;
            // Every member of a set shares the one reading: [锕阿𠼞] > ā; adds a to all three.
            for (int32_t i = 0; i < set.getRangeCount(); ++i)
                for (UChar32 c = set.getRangeStart(i); c <= set.getRangeEnd(i); ++c)
                    initials[static_cast<char32_t>(c)] |= initial;
            continue;
        }
        // A character, or a word read syllable by syllable.
        int32_t syllable = 0;
        // moveIndex32 steps over a surrogate pair as one character, so characters beyond U+FFFF
        // stay whole.
        for (int32_t i = 0; i < source.length(); i = source.moveIndex32(i, 1)) {
            const UChar32 c = source.char32At(i);
            UErrorCode scriptStatus = U_ZERO_ERROR;
            // After a character that is not Chinese, characters and syllables can no longer be
            // paired, so the rest is left out.
            if (uscript_getScript(c, &scriptStatus) != USCRIPT_HAN)
                break;
            const int32_t next = target.indexOf(u' ', syllable);
            const icu::UnicodeString reading =
                target.tempSubStringBetween(syllable, next < 0 ? target.length() : next);
            // For 重庆 > chóng qìng; the first pass reads "chóng" and adds c to 重, the second starts
            // at 6 and adds q to 庆.
            if (const InitialSet s = initialOfReading(reading, *nfd))
                initials[static_cast<char32_t>(c)] |= s;
            // With fewer syllables than characters, the remaining characters get nothing from this
            // rule.
            if (next < 0)
                break;
            syllable = next + 1;
        }
    }
}

} // namespace

PinyinInitials::PinyinInitials()
    : m_readings(std::make_unique<Readings>())
{
    m_readings->initials.reserve(48000);
    // Both calls add bits to the same table and remove none, so a surname reading joins the plain
    // ones and the order of the calls does not matter.
    addRules("Han-Latin", m_readings->initials);
    addRules("Han-Latin/Names", m_readings->initials);
}

} // namespace ym::collation
