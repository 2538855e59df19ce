// Lookup by key through a lazily completed sorted index (patches, distant regions, the string
// pool): an array of record indexes in the table's key order that may lag behind the table.
// Appending to the table leaves the index alone; the next lookup completes and re-sorts it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// `less(a, b)` orders two record indexes; `compareKey(i)` answers below 0 when the key orders
// before record i, above 0 when after it, 0 when they are equal. Answers the record index of
// the key, or -1.
template <class Less, class CompareKey>
int32_t FindInLazyIndex(std::vector<int32_t>& order, uint32_t count, Less less, CompareKey compareKey)
{
    if (count == 0)
        return -1;
    if (order.size() < count)
    {
        // Only the records appended since are sorted, then merged in: one addition between
        // lookups (interning strings one by one) costs a linear pass, not a whole sort.
        const auto sorted = static_cast<std::ptrdiff_t>(order.size());
        for (auto i = static_cast<int32_t>(order.size()); i < static_cast<int32_t>(count); ++i)
            order.push_back(i);
        std::sort(order.begin() + sorted, order.end(), less);
        std::inplace_merge(order.begin(), order.begin() + sorted, order.end(), less);
    }
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(count) - 1;
    while (low <= high)
    {
        const int64_t middle = (low + high) / 2;
        const int32_t index = order[static_cast<size_t>(middle)];
        const int order3 = compareKey(index);
        if (order3 < 0)
            high = middle - 1;
        else if (order3 > 0)
            low = middle + 1;
        else
            return index;
    }
    return -1;
}
