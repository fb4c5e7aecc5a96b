#pragma once

// The keys of the records ticked in a multi-select list, in the order they were
// ticked, each held once. Beside the ordered list a hash set answers "is this key
// selected" in constant time, since the grid asks it for every painted cell.

#include "platform/rtl/variant.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace ym::listframe {

// A hash consistent with Variant's equality: numbers of any kind (and dates, by day
// count) hash by their whole part, so that an integer 5 and a decimal 5.0000 land in
// the same bucket; texts by their bytes; arrays element by element.
struct VariantHash
{
    std::size_t operator()(const ym::Variant &value) const;
};

class TSelectedIDs final
{
public:
    int Count() const { return static_cast<int>(m_keys.size()); }
    bool IsEmpty() const { return m_keys.empty(); }
    const ym::Variant &Get(int index) const { return m_keys.at(static_cast<std::size_t>(index)); }
    const std::vector<ym::Variant> &Keys() const { return m_keys; }

    bool Contains(const ym::Variant &key) const { return m_index.contains(key); }
    // Position of the key, -1 when it is not selected.
    int IndexOf(const ym::Variant &key) const;

    // Appends the key unless it is already selected; answers whether it was added.
    bool Add(const ym::Variant &key);
    void Delete(int index);
    // Removes the key if selected; answers whether it was.
    bool Remove(const ym::Variant &key);
    void Clear();

    // Keeps the keys for which keep(key) is true, in their order, in one pass.
    template<typename Keep> void RetainIf(Keep keep)
    {
        std::vector<ym::Variant> kept;
        kept.reserve(m_keys.size());
        for (ym::Variant &key : m_keys) {
            if (keep(static_cast<const ym::Variant &>(key)))
                kept.push_back(std::move(key));
            else
                m_index.erase(key);
        }
        m_keys = std::move(kept);
    }

private:
    std::vector<ym::Variant> m_keys;
    std::unordered_set<ym::Variant, VariantHash> m_index;
};

} // namespace ym::listframe
