/*
 * Turns one table cell into the text a record is saved with, or into a reason why it cannot be. A
 * Value carries one or the other; an empty cell gives empty text and no reason, so whether a field
 * may be empty is left to the caller. Dates from serial numbers and from typed text both end in
 * formatDate(), and so compare equal as keys. readText() is the common ground: the other readers
 * fall back on it for cell kinds they do not handle themselves.
 */
#include "host/server/importvalues.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ym::server::importing {

namespace {

// Each pass removes one blank, so mixed runs of both sorts go too. The full-width blank takes
// three bytes in UTF-8, hence the 3. Blanks inside the text stay.
std::string trimmed(std::string_view text)
{
    // Blanks, and the full-width blank of Chinese input.
    for (;;) {
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                              text.front() == '\n'))
            text.remove_prefix(1);
        else if (text.starts_with("\u3000"))
            text.remove_prefix(3);
        else
            break;
    }
    for (;;) {
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                              text.back() == '\n'))
            text.remove_suffix(1);
        else if (text.ends_with("\u3000"))
            text.remove_suffix(3);
        else
            break;
    }
    return std::string(text);
}

Value failed(std::string reason)
{
    return Value{{}, std::move(reason)};
}

std::string shown(std::string_view text)
{
    return "“" + std::string(text.substr(0, 60)) + (text.size() > 60 ? "…" : "") + "”";
}

// Reads digits from `at`; false when there are none or too many.
bool digits(std::string_view text, std::size_t &at, int maxDigits, int &value)
{
    // A digit left over after maxDigits is a failure, not the start of the next part: "20245-1-1"
    // has no valid year. `at` may have moved even when the answer is false.
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
           static_cast<int>(at - start) < maxDigits)
        value = value * 10 + (text[at++] - '0');
    return at > start && (at == text.size() || text[at] < '0' || text[at] > '9');
}

// Moves `at` only on a match. substr() throws when `at` lies beyond the end, so callers must keep
// it within the text.
bool consume(std::string_view text, std::size_t &at, std::string_view word)
{
    if (text.substr(at).starts_with(word)) {
        at += word.size();
        return true;
    }
    return false;
}

// yyyy-M-d, yyyy/M/d or yyyy年M月d日, then nothing or a midnight time.
std::optional<DateTime> parseDateText(std::string_view text)
{
    std::size_t at = 0;
    int year = 0, month = 0, day = 0;
    // digits() also accepts fewer than four, so the position is tested to refuse a year such as
    // "24".
    if (!digits(text, at, 4, year) || at != 4)
        return std::nullopt;
    const bool chinese = consume(text, at, "年");
    const char separator = chinese ? '\0' : at < text.size() ? text[at] : '\0';
    if (!chinese && separator != '-' && separator != '/')
        return std::nullopt;
    if (!chinese)
        ++at;
    if (!digits(text, at, 2, month))
        return std::nullopt;
    // The second separator must repeat the first: "2024/3/5" passes, "2024-3/5" does not.
    if (chinese ? !consume(text, at, "月") : at >= text.size() || text[at++] != separator)
        return std::nullopt;
    if (!digits(text, at, 2, day))
        return std::nullopt;
    if (chinese && !consume(text, at, "日"))
        return std::nullopt;
    // Any other time of day is refused rather than cut off, as in "2024-03-05 14:30".
    const std::string_view rest = text.substr(at);
    if (!rest.empty() && rest != " 00:00:00" && rest != "T00:00:00" && rest != " 0:00:00" &&
        rest != " 00:00")
        return std::nullopt;
    // Only the shape has been checked so far; a month of 13 still gets to makeDate().
    return makeDate(year, month, day);
}

std::optional<DateTime> serialDate(std::string_view text)
{
    double serial = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), serial);
    // The whole text must be the number. The range below runs from 61, which is 1900-03-01, to
    // 2958465, which is 9999-12-31; it is written negated so that a NaN fails as well. 45356 gives
    // 2024-03-05, while 45356.5 is refused for its time of day.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Excel's serial dates count from 1899-12-30 for every day after 1900-02-28.
    if (!(serial >= 61 && serial < 2958466) || serial != std::floor(serial))
        return std::nullopt;
    return DateTime{serial};
}

} // namespace

Value readDate(const tabular::Cell &cell)
{
    using tabular::CellKind;
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Date:
    // A date whose cell lacks a date format arrives as a plain number and is read the same way.
    case CellKind::Number: {
        const std::optional<DateTime> date = serialDate(cell.text);
        if (!date)
            return failed("Excel 日期值" + shown(cell.text) +
                          "不是 1900-03-01 到 9999-12-31 之间的整日");
        return Value{formatDate(*date), {}};
    }
    case CellKind::Text: {
        const std::string text = trimmed(cell.text);
        if (text.empty())
            return {};
        const std::optional<DateTime> date = parseDateText(text);
        if (!date)
            return failed(shown(text) +
                          "不是有效的日期，应为 Excel 日期或 yyyy-MM-dd、yyyy/M/d、yyyy年M月d日");
        return Value{formatDate(*date), {}};
    }
    default:
        break;
    }
    // Error values and formulas without a result keep the more exact reason from readText(); a
    // Boolean reads well as text and is refused here. The two functions cannot call each other
    // endlessly, since readText() comes back only for Date cells, which are handled above.
    return readText(cell).ok() ? failed(shown(cell.text) + "不是日期") : readText(cell);
}

Value readAmount(const tabular::Cell &cell)
{
    using tabular::CellKind;
    if (cell.kind == CellKind::Number) {
        // A number cell holds a binary double: the 15 significant digits Excel itself
        // keeps and shows are the amount ("99999999999.99989" is 99999999999.9999).
        char *end = nullptr;
        const double value = std::strtod(cell.text.c_str(), &end);
        // Refuses text that is not a number to its end, and values too large for a double, which
        // strtod returns as infinity.
        if (end == cell.text.c_str() || *end != '\0' || !std::isfinite(value))
            return failed(shown(cell.text) + "不是数字");
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        std::string text = buffer;
        // Plain digits for the saved form: %g writes 1e+15 for big and 1e-05 for
        // small values, which are outside an amount's range or places anyway.
        if (text.find_first_of("eE") != std::string::npos) {
            // 1234567890123456 came out above as 1.23456789012346e+15 and becomes
            // 1234567890123456.000000; 0.00001 becomes 0.000010.
            std::snprintf(buffer, sizeof buffer, "%.6f", value);
            text = buffer;
        }
        return Value{text, {}};
    }
    if (cell.kind == CellKind::Empty)
        return {};
    // Typed text is only trimmed: "abc" passes here, and judging it is left to the code that takes
    // the value.
    if (cell.kind == CellKind::Text)
        return Value{trimmed(cell.text), {}};
    // A valid date or a Boolean is readable but no amount; otherwise the reason readText() gave is
    // kept.
    const Value text = readText(cell);
    return text.ok() ? failed(shown(cell.text) + "不是金额") : text;
}

Value readText(const tabular::Cell &cell)
{
    using tabular::CellKind;
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Text:
        return Value{trimmed(cell.text), {}};
    case CellKind::Number:
        return Value{cell.text, {}};
    case CellKind::Date:
        return readDate(cell);
    case CellKind::Boolean:
        return Value{cell.text == "1" ? "TRUE" : "FALSE", {}};
    case CellKind::Error:
        return failed("单元格是 Excel 的错误值" + shown(cell.text));
    case CellKind::NoValue:
        return failed("单元格是没有计算结果的公式：请在 Excel 中重新计算并保存后再导入");
    }
    return {};
}

Value readCode(const tabular::Cell &cell, const CodeList &codes)
{
    // Going through readText() lets a number cell holding 201 match the code "201" just as typed
    // text does.
    const Value text = readText(cell);
    if (!text.ok() || text.text.empty())
        return text;
    // Either the code or its caption is accepted and the code is returned: with the pair "0", "是",
    // both "是" and "0" give "0". The match is exact apart from outer blanks.
    for (const auto &[code, caption] : codes)
        if (text.text == code || text.text == caption)
            return Value{code, {}};
    std::string allowed;
    for (const auto &[code, caption] : codes)
        allowed += (allowed.empty() ? "" : "、") + code + " " + caption;
    return failed(shown(text.text) + "不在代码表中（" + allowed + "）");
}

// Both the expected captions and those in the file pass through here, so a change affects both
// sides alike. Inner blanks go too, and an ASCII colon becomes the full-width one: "其中: 应付利息额"
// matches "其中：应付利息额".
std::string normalizedCaption(std::string_view caption)
{
    std::string out;
    // Going byte by byte is sound in UTF-8, where no byte of a multi-byte character equals an
    // ASCII one.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (caption.substr(i).starts_with("\u3000")) {
            // Two here and one from the loop skip the blank's three bytes.
            i += 2;
            continue;
        }
        if (c == ':') {
            out += "：";
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace ym::server::importing
