// The grids the shader benchmarks draw: sixteen squares of 32 x 32 cells (two triangles a cell) on
// a 4 x 4 layout of the view, in the plane x = 5 facing a camera that looks along +x (right +z,
// up +y), with texture coordinates repeating every eight cells; and, for the direct draws they are
// compared with, their buffers and textures in OpenGL.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "platform/d3d9/GlHeaders.h"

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

// The grids' vertices and indices in buffers of a vertex array of their own; the array stays bound
// for the caller to give the attribute layout.
struct GridBuffers
{
    GLuint arrays = 0;
    GLuint buffers[2] = {0, 0};
};

inline GridBuffers UploadGridBuffers(const std::vector<float>& vertices, const std::vector<uint16_t>& indices)
{
    GridBuffers grid;
    glGenVertexArrays(1, &grid.arrays);
    glBindVertexArray(grid.arrays);
    glGenBuffers(2, grid.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, grid.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, grid.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    return grid;
}

// Unbinds and deletes the grids' array and buffers.
inline void DeleteGridBuffers(GridBuffers& grid)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &grid.arrays);
    glDeleteBuffers(2, grid.buffers);
}

// A square BGRA image of `size` texels into `texture`: one level, linear filtering, repeating.
inline void UploadRepeatingTexture(GLuint texture, const uint8_t* bgra, GLsizei size)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
}
} // namespace glbench
