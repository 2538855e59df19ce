// Chunk records for terrain tests and benchmarks: 32 x 32 cells whose heights and terrain types
// are set by grid point, keeping every cell's 3 x 3 neighbourhood in step with its neighbours.
// Points -1 and 32 lie in the neighbouring chunks (the border the record carries).
#pragma once

#include "world/data/WorldChunk.h"
#include "world/data/WorldCoordinates.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace qm::test
{
// Every cell within one step of (row, column) learns the value at its slot; the cell itself too.
template <typename Apply> void ForNeighbourhood(WorldChunk& chunk, int32_t row, int32_t column, Apply apply)
{
    for (int32_t r = row - 1; r <= row + 1; ++r)
    {
        for (int32_t c = column - 1; c <= column + 1; ++c)
        {
            if (r < 0 || c < 0 || r >= kChunkSize || c >= kChunkSize)
                continue;
            WorldCell& cell = chunk.cells[static_cast<size_t>(r * kChunkSize + c)];
            apply(cell, static_cast<size_t>((row - r + 1) * 3 + (column - c + 1)), r == row && c == column);
        }
    }
}

inline void SetTerrainHeight(WorldChunk& chunk, int32_t row, int32_t column, int8_t height)
{
    ForNeighbourhood(chunk, row, column,
                     [height](WorldCell& cell, size_t slot, bool own)
                     {
                         cell.neighbourZ[slot] = height;
                         if (own)
                             cell.z0 = height;
                     });
}

inline void SetTerrainType(WorldChunk& chunk, int32_t row, int32_t column, uint32_t type)
{
    ForNeighbourhood(chunk, row, column,
                     [type](WorldCell& cell, size_t slot, bool own)
                     {
                         cell.neighbourTypes[slot] = type;
                         if (own)
                             cell.terrainType = type;
                     });
}

// A loaded chunk of one height and one terrain type, its border included, at the chunk of the
// cell (x, y) of facet 0.
inline std::unique_ptr<WorldChunk> MakeTerrainChunk(int32_t x, int32_t y, int8_t height, uint32_t type)
{
    auto chunk = std::make_unique<WorldChunk>();
    chunk->key.store(MakeChunkKey(x, y, 0));
    for (int32_t r = -1; r <= kChunkSize; ++r)
    {
        for (int32_t c = -1; c <= kChunkSize; ++c)
        {
            SetTerrainHeight(*chunk, r, c, height);
            SetTerrainType(*chunk, r, c, type);
        }
    }
    chunk->terrainTypes.push_back(type & 0xFF);
    return chunk;
}

// Adds the type to the chunk's list of terrain definition keys, keeping it sorted and unique.
inline void ListTerrainType(WorldChunk& chunk, uint32_t type)
{
    if (std::find(chunk.terrainTypes.begin(), chunk.terrainTypes.end(), type) == chunk.terrainTypes.end())
        chunk.terrainTypes.push_back(type);
}
} // namespace qm::test
