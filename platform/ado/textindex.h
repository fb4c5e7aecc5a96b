#pragma once

// The distinct values of one text column, numbered once and kept with the table
// (internal to platform/ado). Names repeat across announcements, so what a sort or a
// search needs of a value is made once per distinct value: its place in pinyin order
// and its pinyin initials, each on first use.

#include "platform/collation/pinyininitials.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ym::ado::detail {

struct Column;

class TextIndex final
{
public:
    // Numbers the values of the column's first `rows` rows.
    TextIndex(const Column &column, std::size_t rows);

    // Each stored row's value number; 0 for Null.
    const std::vector<std::uint32_t> &ids() const { return m_ids; }
    // The number of value numbers, Null's included.
    std::size_t valueCount() const { return m_values.size(); }
    // Each value's place in pinyin order, equal keys the same; Null (0) first.
    const std::vector<std::uint32_t> &ranks();
    // Per value number: 1 when the value's pinyin initials hold `typed` as a run
    // (collation::containsInitials); Null never.
    std::vector<std::uint8_t> initialsMatch(std::string_view typed);
    // Per value number: 1 when the value passes `test`; Null never.
    template<typename Test> std::vector<std::uint8_t> valuesWhere(Test test) const
    {
        std::vector<std::uint8_t> hits(m_values.size(), 0);
        for (std::size_t v = 1; v < m_values.size(); ++v)
            hits[v] = test(m_values[v]) ? 1 : 0;
        return hits;
    }

private:
    std::vector<std::string_view> m_values; // by value number; [0] stands for Null
    std::vector<std::uint32_t> m_ids;
    std::vector<std::uint32_t> m_ranks;
    // The initials of value v are m_initials[m_initialsAt[v] .. m_initialsAt[v + 1]).
    std::vector<collation::InitialSet> m_initials;
    std::vector<std::uint32_t> m_initialsAt;
};

} // namespace ym::ado::detail
