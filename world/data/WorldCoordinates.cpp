// Chunk keys, sector numbers and the chunk distance.
#include "world/data/WorldCoordinates.h"

#include <cmath>

const FacetTableRow kFacetTable[kFacetCount] = {
    {"Duskmere", 7168, 4096}, {"Dawnmere", 7168, 4096}, {"Ashgrove", 2304, 1600}, {"Kethra", 2560, 2048},
    {"Hoshiro", 1448, 1448},  {"Gargoyle", 1280, 4096}, {"Test", 256, 256},
};

uint32_t MakeChunkKey(int32_t x, int32_t y, int32_t facet)
{
    const uint32_t row = static_cast<uint32_t>(y / kChunkSize) & 0x3FF;
    const uint32_t column = static_cast<uint32_t>(x / kChunkSize) & 0x3FF;
    return row | (column << 10) | ((static_cast<uint32_t>(facet) & 0xF) << 20);
}

int32_t GetSectorNumber(int32_t facet, int32_t x, int32_t y, int32_t& offX, int32_t& offY)
{
    const int32_t height = IsValidFacet(facet) ? kFacetTable[facet].height : 0;
    const int32_t perColumn = (height + 63) / 64;
    offX = ((x % 64) / kChunkSize) * kChunkSize;
    offY = ((y % 64) / kChunkSize) * kChunkSize;
    return (x / 64) * perColumn + (y / 64);
}

bool IsInPlayerRegion(int32_t facet, int32_t cornerX, int32_t playerX)
{
    if (facet != 0 && facet != 1)
        return true;
    return (playerX < kRegionSplitX) == (cornerX < kRegionSplitX);
}

int32_t GetChunkJobPriority(uint32_t key, bool hasPlayer, int32_t playerX, int32_t playerY)
{
    int32_t facet = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    UnpackChunkKey(key, facet, cornerX, cornerY);
    const int32_t cx = cornerX + kChunkSize / 2;
    const int32_t cy = cornerY + kChunkSize / 2;
    if (!hasPlayer)
        return 0;
    const float dx = static_cast<float>(cx - playerX);
    const float dy = static_cast<float>(cy - playerY);
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}
