/*
 * Decides whether one field text meets a typed value under a numeric operator code. MatchCondition
 * normalises both texts and hands them to evaluate; the overload taking the operator as text
 * parses it first. MatchingPickKeys runs the same test on the shown texts of a pick list and
 * returns the stored keys behind them. Nothing is kept between calls.
 */
#include "listframe/matchcondition.h"

#include "platform/rtl/text.h"

#include <algorithm>
#include <limits>

namespace ym::listframe {

namespace {

std::string withoutDashes(std::string_view text)
{
    // "2024-01-15" becomes "20240115", which ParseFloat can read as one number for greater and
    // less.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '-')
            out.push_back(c);
    }
    return out;
}

bool occurs(std::string_view value, std::string_view text)
{
    // find reports an empty value at position 0, so without the first test an empty value would
    // occur in every text.
    return !value.empty() && text.find(value) != std::string_view::npos;
}

bool evaluate(std::string_view value, std::string_view text, int code)
{
    switch (code) {
    case OpEquals:
        return text == value;
    case OpNotEquals:
        return text != value;
    case OpBeginsWith:
        return !value.empty() && text.starts_with(value);
    case OpEndsWith:
        return text.ends_with(value);
    case OpContains:
        return occurs(value, text);
    case OpNotContains:
        return !occurs(value, text);
    case OpGreater:
    case OpLess: {
        // Compared as numbers, "10" is greater than "9", although it sorts before it as text.
        const auto a = ym::ParseFloat(text);
        const auto b = ym::ParseFloat(value);
        if (!a || !b)
            return false;
        return code == OpGreater ? *a > *b : *a < *b;
    }
    default:
        return true;
    }
}

} // namespace

int ParseOperatorCode(std::string_view code)
{
    const auto n = ym::StrToInt(code);
    // A number outside int is refused before the cast could change it. OpNone then reaches
    // evaluate's default branch, where the condition holds.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return OpNone;
    return static_cast<int>(*n);
}

bool MatchCondition(std::string_view value, std::string_view text, bool isDate, int code)
{
    value = ym::TrimView(value);
    text = ym::TrimView(text);
    if (!isDate)
        return evaluate(value, text, code);
    return evaluate(withoutDashes(value), withoutDashes(text), code);
}

bool MatchCondition(std::string_view value, std::string_view text, bool isDate,
                    std::string_view operatorCode)
{
    return MatchCondition(value, text, isDate, ParseOperatorCode(operatorCode));
}

std::vector<std::string> MatchingPickKeys(const std::vector<std::string> &picks,
                                          const std::vector<std::string> &keys,
                                          std::string_view value, int code)
{
    std::vector<std::string> matching;
    // Entries without a partner in the other list are ignored.
    const std::size_t n = std::min(picks.size(), keys.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (MatchCondition(value, picks[i], false, code))
            matching.push_back(keys[i]);
    }
    return matching;
}

} // namespace ym::listframe
