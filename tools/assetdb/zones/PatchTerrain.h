// Terrain patch data that needs no database: the floor height under a point of a loaded patch
// image, and the per-patch quadtree of height ranges and surface-direction sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessmor
{

constexpr int kPatchCells = 128;
// Vertex heights come one per cell corner with a one-vertex border.
constexpr int kPatchHeightStride = kPatchCells + 3;
// Byte of the patch image whose 32-bit word gives the floor block's offset (0: none).
constexpr size_t kFloorBlockOffsetField = 56334;
constexpr int kFloorCells = 512;
constexpr size_t kFloorCodesOffset = 16;
constexpr size_t kFloorRectangleCountOffset = 0x10010;
constexpr size_t kFloorRectanglesOffset = 0x10014;

// The floor height under world point (x, y) no higher than z + tolerance: -1 for an image without
// a (whole) floor block, a point outside the 512 x 512 floor cells or a cell marked open, else the
// highest fitting entry of the rectangles covering the cell (0 when none), with its flag bit in
// flag. Rectangles that do not fit the image end the search.
int32_t FindFloorHeight(const uint8_t* image, size_t length, int32_t x, int32_t y, int32_t z,
                        int32_t tolerance, uint8_t& flag);

// 0 for heights at or above 0, else the rounded depth below 0, at most 65535.
uint16_t HeightDepthCode(float height);

struct PatchQuadtreeNode
{
    uint16_t lowDepth = 0;
    uint16_t highDepth = 0;
    uint8_t directionCount = 0;
    // Low four bits: children holding a direction (15 for a non-empty leaf); high four: bits
    // 16-19 of the shared-list offset.
    uint8_t flags = 0;
    // Up to two indices ascending, or the low 16 bits of the shared-list offset, little-endian.
    uint8_t directions[2] = {0, 0};
    float inverseWeight = 0.0f;
    uint16_t firstCellSlot = 0;
    uint16_t cellCount = 0;
};
static_assert(sizeof(PatchQuadtreeNode) == 16);

constexpr size_t QuadtreeChild(size_t node, int j)
{
    return 4 * node + 1 + static_cast<size_t>(j);
}
constexpr size_t QuadtreeParent(size_t node)
{
    return (node - 1) / 4;
}

// Inputs of one patch: heights (kPatchHeightStride per row, (kPatchCells + 3) rows), cell masks
// (one word per four cell rows, bit x / 4), two direction bytes per cell and one weight per cell.
struct PatchCellData
{
    const float* heights = nullptr;
    const uint32_t* cellMasks = nullptr;
    const uint8_t* cellDirections = nullptr;
    const float* cellWeights = nullptr;
};

// Fills node nodeIndex for the cells x0 .. x0 + size - 1, y0 .. y0 + size - 1 and, for size above
// 4, its subtree; nodes grows to hold every node written. Direction sets of more than two go to
// the end of sharedList. False, writing nothing, for a square outside the patch or a size that is
// not a power of two.
bool BuildPatchQuadtreeNode(const PatchCellData& cells, int x0, int y0, int size, size_t nodeIndex,
                            std::vector<PatchQuadtreeNode>& nodes, std::vector<uint8_t>& sharedList);

} // namespace tessmor
