/*
 * Turns a column's rows into value numbers and keeps further work per distinct value instead of
 * per row. The constructor fills the numbers; ranks() and initialsMatch() make their tables on the
 * first call and reuse them afterwards. Their results are indexed by value number, so a row's
 * answer is found through ids(). The values are views of the column's stored texts, which must
 * outlive the index.
 */
#include "platform/ado/textindex.h"

#include "platform/ado/table.h"
#include "platform/collation/pinyincollator.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

namespace ym::ado::detail {

TextIndex::TextIndex(const Column &column, std::size_t rows)
{
    // Takes number 0 for Null, so a stored empty text still gets a number of its own from 1 up.
    m_values.emplace_back();
    m_ids.resize(rows);
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    numbers.reserve(rows / 8 + 16);
    for (std::size_t r = 0; r < rows; ++r) {
        if (column.nulls[r])
            continue; // m_ids[r] stays 0
        // The next free number is offered but kept only for a new text: rows B, Null, A, B get 1,
        // 0, 2, 1.
        const auto [at, added] =
            numbers.try_emplace(column.text(r), static_cast<std::uint32_t>(m_values.size()));
        if (added)
            m_values.push_back(column.text(r));
        m_ids[r] = at->second;
    }
}

const std::vector<std::uint32_t> &TextIndex::ranks()
{
    // Filled ranks are never empty, as Null has an entry even in a column without texts.
    if (!m_ranks.empty())
        return m_ranks;
    const collation::PinyinCollator collator;
    std::vector<std::string> keys(m_values.size());
    for (std::size_t v = 1; v < m_values.size(); ++v)
        keys[v] = collator.sortKey(m_values[v]);
    std::vector<std::uint32_t> byKey(m_values.size() - 1);
    std::iota(byKey.begin(), byKey.end(), 1u);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    m_ranks.assign(m_values.size(), 0);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        // The rank rises only when the key changes: sorted keys k, k, m give 1, 1, 2.
        if (i == 0 || keys[byKey[i]] != keys[byKey[i - 1]])
            ++rank;
        m_ranks[byKey[i]] = rank;
    }
    return m_ranks;
}

std::vector<std::uint8_t> TextIndex::initialsMatch(std::string_view typed)
{
    if (m_initialsAt.empty()) {
        const collation::PinyinInitials &readings = collation::PinyinInitials::instance();
        m_initialsAt.reserve(m_values.size() + 1);
        // Value 0 is an empty view and adds no initials, but its offset keeps m_initialsAt in step
        // with the value numbers.
        for (const std::string_view value : m_values) {
            m_initialsAt.push_back(static_cast<std::uint32_t>(m_initials.size()));
            readings.append(value, m_initials);
        }
        // The closing offset gives the last value an end, as [v + 1] is read for it too.
        m_initialsAt.push_back(static_cast<std::uint32_t>(m_initials.size()));
    }
    std::vector<std::uint8_t> hits(m_values.size(), 0);
    for (std::size_t v = 1; v < m_values.size(); ++v)
        hits[v] = collation::containsInitials(m_initials.data() + m_initialsAt[v],
                                              m_initialsAt[v + 1] - m_initialsAt[v], typed);
    return hits;
}

} // namespace ym::ado::detail
