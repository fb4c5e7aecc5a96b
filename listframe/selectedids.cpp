/*
 * Keeps a list of keys in ticking order and a hash set of the same keys in step. Add, Delete and
 * Clear change both together, and Remove goes through IndexOf and Delete. VariantHash supplies the
 * set's hash and must give equal keys equal values.
 */
#include "listframe/selectedids.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace ym::listframe {

namespace {

std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashNumber(double value)
{
    if (!std::isfinite(value))
        return std::hash<double>{}(value);
    // 5.25 and 5.75 both hash as 5, and -2.5 as -3; sharing a bucket is harmless because equality
    // still tells them apart.
    return std::hash<double>{}(std::floor(value) + 0.0); // + 0.0 folds -0 into 0
}

} // namespace

std::size_t VariantHash::operator()(const ym::Variant &value) const
{
    using Type = ym::Variant::Type;
    switch (value.type()) {
    case Type::Null:
        return 0x6e756c6cULL;
    case Type::Boolean:
        return hashNumber(value.boolean() ? 1.0 : 0.0);
    case Type::Integer:
        return hashNumber(static_cast<double>(value.integer()));
    case Type::Double:
        return hashNumber(value.real());
    case Type::Decimal:
        return hashNumber(value.decimal().toDouble());
    case Type::Date:
        return hashNumber(value.date().days);
    case Type::Text:
        return std::hash<std::string_view>{}(value.text());
    case Type::Array: {
        std::size_t seed = value.array().size();
        for (const ym::Variant &element : value.array())
            seed = mix(seed, (*this)(element));
        return seed;
    }
    }
    return 0;
}

int TSelectedIDs::IndexOf(const ym::Variant &key) const
{
    // The set rejects an absent key at once, so the linear scan below runs just for keys that are
    // held.
    if (!Contains(key))
        return -1;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return static_cast<int>(i);
    }
    return -1;
}

bool TSelectedIDs::Add(const ym::Variant &key)
{
    // The insertion itself tells whether the key is new; a duplicate leaves the list and its order
    // untouched.
    if (!m_index.insert(key).second)
        return false;
    m_keys.push_back(key);
    return true;
}

void TSelectedIDs::Delete(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_keys.size())
        throw std::out_of_range("selected key index out of range");
    // The set entry goes first, because its key is read from the list element that the next step
    // destroys.
    m_index.erase(m_keys[static_cast<std::size_t>(index)]);
    m_keys.erase(m_keys.begin() + index);
}

bool TSelectedIDs::Remove(const ym::Variant &key)
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    Delete(index);
    return true;
}

void TSelectedIDs::Clear()
{
    m_keys.clear();
    m_index.clear();
}

} // namespace ym::listframe
