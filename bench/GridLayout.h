// The grids the shader benchmarks draw: sixteen squares of 32 x 32 cells (two triangles a cell) on
// a 4 x 4 layout of the view, in the plane x = 5 facing a camera that looks along +x (right +z,
// up +y), with texture coordinates repeating every eight cells.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <vector>

namespace glbench
{
constexpr uint32_t kGridCells = 32;
constexpr uint32_t kGridVerticesPerSide = kGridCells + 1;
constexpr float kGridSize = 0.5f;

// Vertex (i, j) of grid `grid`.
inline NiPoint3 GridCorner(uint32_t grid, uint32_t i, uint32_t j)
{
    const float left = -1.0f + kGridSize * static_cast<float>(grid % 4);
    const float top = 1.0f - kGridSize * static_cast<float>(grid / 4);
    const float step = kGridSize / static_cast<float>(kGridCells);
    return NiPoint3(5.0f, top - step * static_cast<float>(j), left + step * static_cast<float>(i));
}

inline std::vector<uint16_t> GridIndices()
{
    std::vector<uint16_t> indices;
    for (uint32_t j = 0; j < kGridCells; ++j)
    {
        for (uint32_t i = 0; i < kGridCells; ++i)
        {
            const auto at = [](uint32_t x, uint32_t y)
            { return static_cast<uint16_t>(y * kGridVerticesPerSide + x); };
            indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1),
                                           at(i + 1, j + 1)});
        }
    }
    return indices;
}

inline NiPoint2 GridUv(uint32_t i, uint32_t j)
{
    return NiPoint2(static_cast<float>(i) / 8.0f, static_cast<float>(j) / 8.0f);
}
} // namespace glbench
