// The layout file of a region (zones/regions/regionNNN.layout): XML whose root holds "zone"
// elements with a number and the zone's first sector column and row. When it exists it is the
// authority on where each zone of the region lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace tessmor
{

// Zone number to (x, y).
using LayoutTable = std::unordered_map<int32_t, std::pair<int32_t, int32_t>>;

enum class LayoutResult
{
    NoFile,
    Read,
    Failed,
};

// Reads zones/regions/<regionName>.layout; messages go to stderr.
LayoutResult ReadRegionLayout(int32_t region, const char* regionName, LayoutTable& table);
// The reading steps on a document already in memory.
LayoutResult ParseRegionLayout(const char* text, size_t length, const char* regionName, LayoutTable& table);

} // namespace tessmor
