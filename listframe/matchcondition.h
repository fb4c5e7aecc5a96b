#pragma once

// The conditions of the list's find: one field text tested against the value the user
// typed, by the operator code of the filter-condition dialog.

#include <string>
#include <string_view>
#include <vector>

namespace ym::listframe {

// Operator codes (the values of the dialog's operator boxes).
enum OperatorCode : int {
    OpEquals = 0,
    OpNotEquals = 1,
    OpBeginsWith = 2,
    OpEndsWith = 3,
    OpContains = 4,
    OpNotContains = 5,
    OpGreater = 6,
    OpLess = 7,
    OpNone = 99, // no condition on this row
};

// The operator text read as a whole number; OpNone when it is not one.
int ParseOperatorCode(std::string_view code);

// Both texts are trimmed; for dates every "-" is removed from both so that
// year-month-day texts compare in date order. Texts compare exactly (case-sensitive);
// greater and less read both as numbers and fail when either is not one. An empty
// value never occurs in a text (begins-with and contains fail, not-contains holds)
// but is the end of every text. Any other code always holds.
bool MatchCondition(std::string_view value, std::string_view text, bool isDate, int code);
bool MatchCondition(std::string_view value, std::string_view text, bool isDate,
                    std::string_view operatorCode);

// The keys of a pick-list column whose shown texts meet the condition: picks[i] is
// the text shown for keys[i]. A record passes when its stored value is one of them.
std::vector<std::string> MatchingPickKeys(const std::vector<std::string> &picks,
                                          const std::vector<std::string> &keys,
                                          std::string_view value, int code);

} // namespace ym::listframe
