// The world's coordinate helpers: the facet table, chunk keys, sector numbers, the player's
// region and the distance that sets a chunk job's priority.
#pragma once

#include <cstdint>

struct FacetTableRow
{
    const char* name;
    int32_t width;
    int32_t height;
};

constexpr int32_t kFacetCount = 7;
constexpr int32_t kChunkSize = 32;
constexpr int32_t kChunkCells = kChunkSize * kChunkSize;
constexpr uint32_t kNoChunk = 0xFFFFFFFFu;
// Cells above this (compared unsigned) are never queried.
constexpr uint32_t kMaxCellCoordinate = 32736;
// Facets 0 and 1 are split in two regions at this x.
constexpr int32_t kRegionSplitX = 5120;

extern const FacetTableRow kFacetTable[kFacetCount];

inline bool IsValidFacet(int32_t facet)
{
    return static_cast<uint32_t>(facet) < static_cast<uint32_t>(kFacetCount);
}
uint32_t MakeChunkKey(int32_t x, int32_t y, int32_t facet);
// The inverse of MakeChunkKey; one definition, in core/geometry/GeometryFunctions.cpp.
void UnpackChunkKey(uint32_t key, int32_t& facet, int32_t& cornerX, int32_t& cornerY);
// The sector holding (x, y) and the chunk's place (0 or 32) inside it.
int32_t GetSectorNumber(int32_t facet, int32_t x, int32_t y, int32_t& offX, int32_t& offY);
// Facets 0 and 1 only load chunks on the player's side of the split.
bool IsInPlayerRegion(int32_t facet, int32_t cornerX, int32_t playerX);
// Distance in cells from the chunk's centre to the player, truncated.
int32_t GetChunkJobPriority(uint32_t key, bool hasPlayer, int32_t playerX, int32_t playerY);
