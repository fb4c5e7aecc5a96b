/*
 * Byte-wise string helpers: splitting lists, folding ASCII case, trimming, and reading whole texts
 * as numbers with from_chars. The functions share no state, only the blank rule (bytes up to 32)
 * and the case folding at the top. ParseInt and ParseFloat trim through TrimView first, while
 * StrToInt skips just the leading blanks itself. A number that cannot be read to its last byte, or
 * that does not fit, comes back as nullopt, never as a partial value.
 */
#include "platform/rtl/text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ym {

namespace {

constexpr bool isBlank(char c)
{
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as blanks without
    // the cast.
    return static_cast<unsigned char>(c) <= 32;
}

constexpr char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::vector<std::string> SplitDelimited(std::string_view text, char separator)
{
    std::vector<std::string> items;
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };

    skipBlanks();
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            // Quoted item: up to the closing quote, "" standing for one quote. An
            // unclosed quote runs to the end of the text.
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const std::size_t start = i;
            // The item may be empty when a separator stands here; the step after the item then
            // consumes it, so the loop still advances. A quote inside an unquoted item is an
            // ordinary character.
            while (i < n && text[i] != separator && !isBlank(text[i]))
                ++i;
            item.assign(text.substr(start, i - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (i < n && text[i] == separator) {
            // Only a separator that is the very last byte adds the empty item: "a;" gives "a" and
            // "", but "a; " gives just "a".
            if (i + 1 == n)
                items.emplace_back();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = upper(c);
    return out;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lower(c);
    return out;
}

// The result points into the caller's text and must not outlive it; a text of blanks only gives an
// empty view.
std::string_view TrimView(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

std::optional<std::int64_t> ParseInt(std::string_view text)
{
    // A "+" is dropped only when no "-" follows; otherwise "+-5" would read as -5.
    text = TrimView(text);
    // from_chars takes "-" but not "+".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> StrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // The magnitude unsigned, so that the most negative value reads too; from_chars
    // takes no sign or prefix of its own here.
    const char *begin = text.data() + i;
    const char *end = text.data() + text.size();
    // Refuses a bare sign or prefix ("-", "$", "0x") and a second sign, as in "--5" or "$-1".
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [stop, ec] = std::from_chars(begin, end, magnitude, base);
    // The magnitude may reach 2^63 - 1, or 2^63 behind a minus. Hexadecimal follows the same
    // limit, so "$FFFFFFFFFFFFFFFF" is refused rather than read as -1.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (ec != std::errc() || stop != end || magnitude > limit)
        return std::nullopt;
    // Negating while still unsigned keeps 2^63 in range; negating it as an int64 would overflow.
    return negative ? static_cast<std::int64_t>(~magnitude + 1)
                    : static_cast<std::int64_t>(magnitude);
}

std::optional<double> ParseFloat(std::string_view text)
{
    text = TrimView(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    // from_chars reads the "C" locale's form only; chars_format::general excludes hex.
    // It accepts "inf" and "nan", which are not numbers a user types.
    if (text.empty())
        return std::nullopt;
    // Looks past a minus, so "-inf" is refused like "inf". A lone "." passes this test and fails
    // in from_chars.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first >= '0' && first <= '9') && first != '.')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace ym
