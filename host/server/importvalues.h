#pragma once

// The values of an imported cell as clerks write them, turned into the text forms
// the save documents carry. Each answers the value or, for what cannot be read, the
// reason in Chinese; the rules on the values themselves (ranges, lengths, codes that
// must exist) stay with the methods that save them.

#include "platform/tabular/table.h"

#include <string>
#include <utility>
#include <vector>

namespace ym::server::importing {

struct Value
{
    std::string text;   // the value in its saved form; empty for an empty cell
    std::string reason; // why the cell cannot be read; empty when it can
    bool ok() const { return reason.empty(); }
};

// A date: an Excel date (or a plain serial number), "yyyy-MM-dd", "yyyy/M/d",
// "yyyy-M-d", "yyyy年M月d日", with or without a time of 00:00:00. → "yyyy-MM-dd".
Value readDate(const tabular::Cell &cell);
// An amount: an Excel number (to Excel's own 15 significant digits) or a text with
// or without thousands separators. → plain decimal text as written.
Value readAmount(const tabular::Cell &cell);
// A text: as written; a number cell as its digits, a date cell as "yyyy-MM-dd".
Value readText(const tabular::Cell &cell);

// A code list: each code with its caption ("201", "正常到期利息违约").
using CodeList = std::vector<std::pair<std::string, std::string>>;
// A code by its code or by its caption. → the code.
Value readCode(const tabular::Cell &cell, const CodeList &codes);

// A header caption as the list writes it, with blanks dropped and ":" read as "：".
std::string normalizedCaption(std::string_view caption);

} // namespace ym::server::importing
