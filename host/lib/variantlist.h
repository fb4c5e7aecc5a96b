#pragma once

// An ordered list of variants, as the list frame keeps its selected keys. Keys are
// compared with the variant's key equality: numbers by value, texts exactly, Null
// equal to Null and arrays (compound keys) element by element.

#include <ymlib_export.h>

#include "platform/rtl/variant.h"

#include <cstddef>
#include <vector>

class YMLIB_EXPORT TVariantList final
{
public:
    void Add(ym::Variant value) { m_items.push_back(std::move(value)); }
    // Out-of-range indexes raise std::out_of_range.
    void Delete(int index);
    const ym::Variant &Get(int index) const;
    // The first position holding `value`, or -1.
    int IndexOf(const ym::Variant &value) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::size_t checked(int index) const;

    std::vector<ym::Variant> m_items;
};
