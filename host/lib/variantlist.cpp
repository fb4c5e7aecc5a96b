/*
 * Finds and removes entries by position or value; every int index passes through checked before
 * the vector is touched.
 */
#include "host/lib/variantlist.h"

#include <stdexcept>
#include <string>

std::size_t TVariantList::checked(int index) const
{
    // Ruling out negative indexes here makes the cast below exact. An empty list refuses every
    // index.
    if (index < 0 || index >= Count())
        throw std::out_of_range("variant list index " + std::to_string(index) +
                                " out of bounds (count " + std::to_string(Count()) + ")");
    return static_cast<std::size_t>(index);
}

void TVariantList::Delete(int index)
{
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(checked(index)));
}

const ym::Variant &TVariantList::Get(int index) const
{
    return m_items[checked(index)];
}

int TVariantList::IndexOf(const ym::Variant &value) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}
