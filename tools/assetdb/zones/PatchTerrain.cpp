// Terrain patch data without a database: floor heights and the per-patch quadtree of heights and surface
// directions.
#include "tools/assetdb/zones/PatchTerrain.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tessmor
{
namespace
{
uint32_t ReadWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t ReadSigned(const uint8_t* p)
{
    return static_cast<int32_t>(ReadWord(p));
}

int32_t FloorCell(int32_t coordinate)
{
    return static_cast<int32_t>(std::trunc(coordinate * 0.0625));
}

void BuildNode(const PatchCellData& cells, int x0, int y0, int size, size_t k,
               std::vector<PatchQuadtreeNode>& nodes, std::vector<uint8_t>& sharedList)
{
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (int y = y0; y <= y0 + size; ++y)
    {
        for (int x = x0; x <= x0 + size; ++x)
        {
            const float h = cells.heights[(y + 1) * kPatchHeightStride + (x + 1)];
            low = std::fmin(low, h);
            high = std::fmax(high, h);
        }
    }
    // A byte of the direction data may exceed the table; every byte value gets a marker.
    bool marked[256] = {};
    int distinct = 0;
    float weightSum = 0.0f;
    for (int y = y0; y < y0 + size; ++y)
    {
        for (int x = x0; x < x0 + size; ++x)
        {
            weightSum += cells.cellWeights[y * kPatchCells + x];
            if ((cells.cellMasks[y / 4] & (1u << (x / 4))) == 0)
                continue;
            for (int t = 0; t < 2; ++t)
            {
                const uint8_t d = cells.cellDirections[(y * kPatchCells + x) * 2 + t];
                if (!marked[d])
                {
                    marked[d] = true;
                    ++distinct;
                }
            }
        }
    }
    PatchQuadtreeNode& node = nodes[k];
    node.lowDepth = HeightDepthCode(low);
    node.highDepth = HeightDepthCode(high);
    node.inverseWeight = 1.0f / std::sqrt(weightSum);
    node.firstCellSlot = k == 0 ? 0
                                : static_cast<uint16_t>(nodes[QuadtreeParent(k)].firstCellSlot +
                                                        nodes[QuadtreeParent(k)].cellCount);
    node.cellCount = 0;
    node.flags = 0;
    if (size > 4)
    {
        const int half = size / 2;
        const int origins[4][2] = {{x0, y0}, {x0 + half, y0}, {x0, y0 + half}, {x0 + half, y0 + half}};
        for (int j = 0; j < 4; ++j)
        {
            const size_t child = QuadtreeChild(k, j);
            BuildNode(cells, origins[j][0], origins[j][1], half, child, nodes, sharedList);
            if (nodes[child].directionCount != 0)
                nodes[k].flags |= static_cast<uint8_t>(1u << j);
            nodes[k].cellCount = static_cast<uint16_t>(nodes[k].cellCount + nodes[child].cellCount);
        }
    }
    else if (distinct != 0)
    {
        node.flags = 15;
        node.cellCount = static_cast<uint16_t>(size * size);
    }
    PatchQuadtreeNode& done = nodes[k];
    done.directionCount = static_cast<uint8_t>(distinct);
    if (distinct <= 2)
    {
        done.directions[0] = done.directions[1] = 0;
        int written = 0;
        for (int d = 0; d < 256 && written < distinct; ++d)
        {
            if (marked[d])
                done.directions[written++] = static_cast<uint8_t>(d);
        }
        return;
    }
    const size_t offset = sharedList.size();
    done.directions[0] = static_cast<uint8_t>(offset & 0xFF);
    done.directions[1] = static_cast<uint8_t>((offset >> 8) & 0xFF);
    done.flags = static_cast<uint8_t>(done.flags + ((offset >> 16) << 4));
    for (int d = 0; d < 256; ++d)
    {
        if (marked[d])
            sharedList.push_back(static_cast<uint8_t>(d));
    }
}
} // namespace

int32_t FindFloorHeight(const uint8_t* image, size_t length, int32_t x, int32_t y, int32_t z,
                        int32_t tolerance, uint8_t& flag)
{
    if (image == nullptr || length < kFloorBlockOffsetField + 4)
        return -1;
    const size_t block = ReadWord(image + kFloorBlockOffsetField);
    if (block == 0 || block > length || length - block < kFloorRectanglesOffset)
        return -1;
    const int32_t cx = FloorCell(x);
    const int32_t cy = FloorCell(y);
    if (cx < 0 || cx >= kFloorCells || cy < 0 || cy >= kFloorCells)
        return -1;
    const uint8_t* floor = image + block;
    const uint8_t codes =
        floor[kFloorCodesOffset + static_cast<size_t>(cy) * (kFloorCells / 4) + static_cast<size_t>(cx / 4)];
    const int code = (codes >> (2 * (cx % 4))) & 3;
    if (code == 1)
        return -1;
    const int32_t count = ReadSigned(floor + kFloorRectangleCountOffset);
    if (code == 2 || count == 0)
        return 0;
    flag = 0;
    const int64_t limit = static_cast<int64_t>(z) + tolerance;
    int64_t best = 0;
    const size_t end = length - block;
    size_t at = kFloorRectanglesOffset;
    for (int32_t r = 0; r < count; ++r)
    {
        if (end - at < 20)
            break;
        const int32_t x0 = ReadSigned(floor + at);
        const int32_t y0 = ReadSigned(floor + at + 4);
        const int32_t x1 = ReadSigned(floor + at + 8);
        const int32_t y1 = ReadSigned(floor + at + 12);
        const int32_t layers = ReadSigned(floor + at + 16);
        if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= kFloorCells || y1 >= kFloorCells || layers < 0)
            break;
        const uint64_t width = static_cast<uint64_t>(x1 - x0 + 1);
        const uint64_t entries = width * static_cast<uint64_t>(y1 - y0 + 1) * static_cast<uint64_t>(layers);
        at += 20;
        if (entries > (end - at) / 2)
            break;
        if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1 && layers > 0)
        {
            const size_t first =
                at + ((static_cast<uint64_t>(cy - y0) * width + static_cast<uint64_t>(cx - x0)) * layers) * 2;
            for (int32_t l = 0; l < layers; ++l)
            {
                const uint16_t e =
                    static_cast<uint16_t>(floor[first + 2 * l] | floor[first + 2 * l + 1] << 8);
                if (e == 0)
                    break;
                if (e > best && e <= limit)
                {
                    best = e & 0x7FFF;
                    flag = static_cast<uint8_t>(e >> 15);
                }
            }
        }
        at += static_cast<size_t>(entries) * 2;
    }
    return static_cast<int32_t>(best);
}

uint16_t HeightDepthCode(float height)
{
    if (!(height < 0.0f))
        return 0;
    if (height <= -65535.0f)
        return 65535;
    return static_cast<uint16_t>(0.5f - height);
}

bool BuildPatchQuadtreeNode(const PatchCellData& cells, int x0, int y0, int size, size_t nodeIndex,
                            std::vector<PatchQuadtreeNode>& nodes, std::vector<uint8_t>& sharedList)
{
    if (size <= 0 || (size & (size - 1)) != 0 || x0 < 0 || y0 < 0 || x0 > kPatchCells - size ||
        y0 > kPatchCells - size)
        return false;
    // The deepest node of the subtree is the last child of the last child, down to size 4.
    size_t last = nodeIndex;
    for (int s = size; s > 4; s /= 2)
        last = QuadtreeChild(last, 3);
    if (nodes.size() <= last)
        nodes.resize(last + 1);
    BuildNode(cells, x0, y0, size, nodeIndex, nodes, sharedList);
    return true;
}

} // namespace tessmor
