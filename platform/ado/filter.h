#pragma once

// The criteria language of RecordSet::setFilter and the sort order text of
// RecordSet::setSort, compiled against one table's fields (internal to platform/ado).
//
//   criteria := term { OR term }          AND binds tighter than OR
//   term     := factor { AND factor }
//   factor   := '(' criteria ')' | field op value
//   field    := name | '[' any text but ']' ']'
//   op       := = | <> | < | > | <= | >= | LIKE | PINYIN
//   value    := 'text' ('' for a quote) | number | #date# | NULL
//
// "name PINYIN 'hx'" holds when Latin letters (and digits) match consecutive pinyin
// initials of the text, any reading of a Chinese character counting (华夏 for hx).
//
// Values are literals of the compiled expression, never text spliced into it, so no
// user text can change the expression's structure.

#include "platform/ado/table.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ym::ado::detail {

struct Filter;

// nullptr for a blank text (every row). Throws FilterError.
std::shared_ptr<const Filter> compileFilter(std::string_view text, const Table &table);
// Clears mask[r] for each row r that does not match (mask has one entry per stored
// row).
void selectRows(const Filter &filter, const Table &table, std::vector<std::uint8_t> &mask);
// Keeps, in their order, the rows of the list that match.
void keepMatching(const Filter &filter, const Table &table, std::vector<Bookmark> &rows);
// True when every row that meets `narrower` is sure to meet `wider` (both compiled
// against `table`): then the rows of `narrower` can be found among those of `wider`.
// False whenever the two expressions do not show it, for instance for a numeric
// range inside another.
bool implies(const Filter &narrower, const Filter &wider, const Table &table);

// Empty for a blank text (stored order). Throws SortError.
std::vector<SortKey> compileSort(std::string_view text, const Table &table);

} // namespace ym::ado::detail
