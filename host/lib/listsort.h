#pragma once

// Sorts a list of object references with a three-way compare function (negative,
// zero or positive). Stable: items that compare equal keep their order.

#include <algorithm>

template<typename List, typename Compare> void doListSort(List &list, Compare compare)
{
    std::stable_sort(list.begin(), list.end(),
                     [&compare](const auto &a, const auto &b) { return compare(a, b) < 0; });
}
