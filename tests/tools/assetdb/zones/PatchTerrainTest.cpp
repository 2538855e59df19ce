#include "tools/assetdb/zones/PatchTerrain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using tessmor::FindFloorHeight;
using tessmor::PatchQuadtreeNode;

constexpr size_t kBlockAt = 60000;

struct FloorRect
{
    int32_t x0, y0, x1, y1, layers;
    std::vector<uint16_t> entries;
};

void PutFloorWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A patch image with a floor block at kBlockAt: every cell code 0 except the ones given.
std::vector<uint8_t> FloorImage(const std::vector<FloorRect>& rects,
                                std::vector<std::array<int, 3>> codes = {}, int32_t countOverride = -1)
{
    std::vector<uint8_t> image(kBlockAt + tessmor::kFloorRectanglesOffset, 0);
    PutFloorWord(image, tessmor::kFloorBlockOffsetField, kBlockAt);
    for (const auto& [cx, cy, code] : codes)
        image[kBlockAt + 16 + cy * 128 + cx / 4] |= static_cast<uint8_t>(code << (2 * (cx % 4)));
    PutFloorWord(
        image, kBlockAt + tessmor::kFloorRectangleCountOffset,
        static_cast<uint32_t>(countOverride >= 0 ? countOverride : static_cast<int32_t>(rects.size())));
    for (const FloorRect& r : rects)
    {
        const size_t at = image.size();
        image.resize(at + 20 + r.entries.size() * 2);
        const int32_t head[5] = {r.x0, r.y0, r.x1, r.y1, r.layers};
        for (int i = 0; i < 5; ++i)
            PutFloorWord(image, at + 4 * i, static_cast<uint32_t>(head[i]));
        for (size_t i = 0; i < r.entries.size(); ++i)
        {
            image[at + 20 + 2 * i] = static_cast<uint8_t>(r.entries[i]);
            image[at + 21 + 2 * i] = static_cast<uint8_t>(r.entries[i] >> 8);
        }
    }
    return image;
}

int32_t Floor(const std::vector<uint8_t>& image, int32_t x, int32_t y, int32_t z, int32_t tolerance,
              uint8_t& flag)
{
    return FindFloorHeight(image.data(), image.size(), x, y, z, tolerance, flag);
}

// Cell (2, 3) of a 2 x 2 rectangle at (2, 2) has entries 100, 0x8000 | 300, 250; the others 7.
FloorRect TwoByTwo()
{
    return FloorRect{2, 2, 3, 3, 3, {7, 0, 0, 7, 0, 0, 100, 0x8000 | 300, 250, 7, 0, 0}};
}

TEST(PatchTerrainTest, FloorQueryFollowsCellCodesAndEntryLimits)
{
    const std::vector<uint8_t> image = FloorImage({TwoByTwo()}, {{2, 3, 1}, {3, 2, 2}});
    struct Case
    {
        int32_t x, y, z, tolerance;
        int32_t height;
        uint8_t flag;
        const char* what;
    };
    // Cell (2, 3) holds the code 0 in this image only for the queries below at x 32..47, y 48..63.
    const std::vector<uint8_t> open = FloorImage({TwoByTwo()});
    const Case cases[] = {
        {40, 50, 400, 0, 250, 0, "the flagged 0x812c is above any limit below 33068"},
        {40, 50, 200, 50, 250, 0, "limit 250 takes 250"},
        {40, 50, 200, 0, 100, 0, "limit 200 takes 100"},
        {40, 50, 50, 0, 0, 0, "a limit below every entry"},
        {40, 50, 40000, 0, 300, 1, "the flag bit counts in the comparison"},
        {35, 40, 40000, 0, 7, 0, "cell (2, 2)"},
        {100, 100, 40000, 0, 0, 0, "no rectangle covers the cell"},
    };
    for (const Case& c : cases)
    {
        uint8_t flag = 9;
        EXPECT_EQ(Floor(open, c.x, c.y, c.z, c.tolerance, flag), c.height) << c.what;
        EXPECT_EQ(flag, c.flag) << c.what;
    }
    uint8_t flag = 9;
    EXPECT_EQ(Floor(image, 40, 50, 40000, 0, flag), -1) << "code 1 even under a rectangle";
    EXPECT_EQ(Floor(image, 50, 40, 40000, 0, flag), 0) << "code 2";
    EXPECT_EQ(flag, 9) << "the flag is left alone before the rectangles";
}

TEST(PatchTerrainTest, FloorQueryRefusesWhatTheImageCannotHold)
{
    uint8_t flag = 0;
    std::vector<uint8_t> image = FloorImage({TwoByTwo()});
    EXPECT_EQ(Floor(image, -16, 50, 40000, 0, flag), -1) << "left of cell 0";
    EXPECT_EQ(Floor(image, 50, 512 * 16, 40000, 0, flag), -1) << "past cell 511";
    EXPECT_EQ(Floor(image, -15, 5, 40000, 0, flag), 0) << "truncated toward zero: cell 0";

    std::vector<uint8_t> none = image;
    PutFloorWord(none, tessmor::kFloorBlockOffsetField, 0);
    EXPECT_EQ(Floor(none, 40, 50, 40000, 0, flag), -1);
    std::vector<uint8_t> beyond = image;
    PutFloorWord(beyond, tessmor::kFloorBlockOffsetField, static_cast<uint32_t>(image.size() - 100));
    EXPECT_EQ(Floor(beyond, 40, 50, 40000, 0, flag), -1);
    EXPECT_EQ(FindFloorHeight(image.data(), 1000, 40, 50, 40000, 0, flag), -1)
        << "shorter than the offset word";

    // Two rectangles claimed, one present: the second is not read past the end.
    std::vector<uint8_t> shortCount = FloorImage({TwoByTwo()}, {}, 2);
    EXPECT_EQ(Floor(shortCount, 40, 50, 40000, 0, flag), 300);
    // Entries cut off by the image end: the rectangle is not read.
    std::vector<uint8_t> cut = image;
    cut.resize(cut.size() - 2);
    EXPECT_EQ(Floor(cut, 40, 50, 40000, 0, flag), 0);
    // A rectangle beyond the floor cells or reversed stops the search.
    for (const FloorRect& bad : {FloorRect{2, 2, 512, 3, 1, {}}, FloorRect{3, 2, 2, 3, 1, {}},
                                 FloorRect{2, 2, 3, 3, -1, {}}, FloorRect{2, 2, 3, 3, 0x7fffffff, {}}})
    {
        std::vector<uint8_t> broken = FloorImage({bad, TwoByTwo()});
        EXPECT_EQ(Floor(broken, 40, 50, 40000, 0, flag), 0) << bad.x0 << " " << bad.x1 << " " << bad.layers;
    }
    // A later rectangle is still examined after a matching one.
    std::vector<uint8_t> two = FloorImage({TwoByTwo(), FloorRect{2, 3, 2, 3, 1, {400}}});
    EXPECT_EQ(Floor(two, 40, 50, 40000, 0, flag), 400);
    EXPECT_EQ(flag, 0);
}

TEST(PatchTerrainTest, DepthCodes)
{
    const std::pair<float, uint16_t> cases[] = {{5.0f, 0},          {0.0f, 0},      {-0.4f, 0},
                                                {-0.5f, 1},         {-10.2f, 10},   {-65534.0f, 65534},
                                                {-65535.0f, 65535}, {-1e9f, 65535}, {NAN, 0}};
    for (const auto& [h, code] : cases)
        EXPECT_EQ(tessmor::HeightDepthCode(h), code) << h;
}

struct PatchInputs
{
    std::vector<float> heights =
        std::vector<float>(tessmor::kPatchHeightStride * tessmor::kPatchHeightStride, 0.0f);
    std::vector<uint32_t> masks = std::vector<uint32_t>(32, 0);
    std::vector<uint8_t> directions = std::vector<uint8_t>(128 * 128 * 2, 0);
    std::vector<float> weights = std::vector<float>(128 * 128, 1.0f);

    tessmor::PatchCellData Data() const
    {
        return {heights.data(), masks.data(), directions.data(), weights.data()};
    }
    // Every cell of a 4 x 4 block takes part once its mask bit is set.
    void Block(int x, int y, uint8_t a, uint8_t b)
    {
        masks[y / 4] |= 1u << (x / 4);
        for (int cy = y / 4 * 4; cy < y / 4 * 4 + 4; ++cy)
        {
            for (int cx = x / 4 * 4; cx < x / 4 * 4 + 4; ++cx)
                Cell(cx, cy, a, b);
        }
    }
    void Cell(int x, int y, uint8_t a, uint8_t b)
    {
        directions[(y * 128 + x) * 2] = a;
        directions[(y * 128 + x) * 2 + 1] = b;
    }
};

TEST(PatchTerrainTest, QuadtreeRootOfAWholePatchBuildsSixLevels)
{
    PatchInputs in;
    in.heights[(4 + 1) * tessmor::kPatchHeightStride + (7 + 1)] = -12.0f;
    in.Block(0, 0, 10, 20);
    in.Cell(1, 0, 20, 10);
    in.Block(127, 127, 30, 40);
    in.Cell(126, 127, 50, 50);
    in.Cell(64, 64, 60, 60) /* outside every set mask bit: not counted */;
    std::vector<PatchQuadtreeNode> nodes;
    std::vector<uint8_t> shared;
    ASSERT_TRUE(tessmor::BuildPatchQuadtreeNode(in.Data(), 0, 0, 128, 0, nodes, shared));
    EXPECT_EQ(nodes.size(), 1365u);

    const PatchQuadtreeNode& root = nodes[0];
    EXPECT_EQ(root.lowDepth, 12);
    EXPECT_EQ(root.highDepth, 0);
    EXPECT_EQ(root.directionCount, 5);
    EXPECT_EQ(root.flags & 15, 1 | 8);
    EXPECT_EQ(root.cellCount, 32);
    EXPECT_FLOAT_EQ(root.inverseWeight, 1.0f / 128.0f);
    EXPECT_EQ(root.firstCellSlot, 0);

    // The first leaf (cells 0..3, 0..3) holds 10 and 20 inline; the last holds 30, 40, 50 in the
    // shared list, written before the root's five.
    size_t firstLeaf = 0;
    size_t lastLeaf = 0;
    for (int level = 0; level < 5; ++level)
    {
        firstLeaf = tessmor::QuadtreeChild(firstLeaf, 0);
        lastLeaf = tessmor::QuadtreeChild(lastLeaf, 3);
    }
    EXPECT_EQ(lastLeaf, 1364u);
    EXPECT_EQ(nodes[firstLeaf].directionCount, 2);
    EXPECT_EQ(nodes[firstLeaf].directions[0], 10);
    EXPECT_EQ(nodes[firstLeaf].directions[1], 20);
    EXPECT_EQ(nodes[firstLeaf].flags, 15);
    EXPECT_EQ(nodes[firstLeaf].cellCount, 16);
    EXPECT_EQ(nodes[lastLeaf].directionCount, 3);
    EXPECT_EQ(nodes[lastLeaf].firstCellSlot, 16);
    const size_t lastOffset = nodes[lastLeaf].directions[0] | nodes[lastLeaf].directions[1] << 8;
    ASSERT_LE(lastOffset + 3, shared.size());
    EXPECT_EQ(std::vector<uint8_t>(shared.begin() + lastOffset, shared.begin() + lastOffset + 3),
              (std::vector<uint8_t>{30, 40, 50}));
    const size_t rootOffset = root.directions[0] | root.directions[1] << 8;
    EXPECT_EQ(std::vector<uint8_t>(shared.begin() + rootOffset, shared.end()),
              (std::vector<uint8_t>{10, 20, 30, 40, 50}));

    // An empty leaf still has its heights and weight.
    const size_t empty = tessmor::QuadtreeChild(tessmor::QuadtreeParent(firstLeaf), 1);
    EXPECT_EQ(nodes[empty].directionCount, 0);
    EXPECT_EQ(nodes[empty].flags, 0);
    EXPECT_EQ(nodes[empty].cellCount, 0);
    EXPECT_EQ(nodes[empty].lowDepth, 12) << "vertex (7, 4) is a corner of the leaf's cells";
    EXPECT_FLOAT_EQ(nodes[empty].inverseWeight, 0.25f);
}

TEST(PatchTerrainTest, QuadtreeRefusesSquaresOutsideThePatch)
{
    PatchInputs in;
    std::vector<PatchQuadtreeNode> nodes;
    std::vector<uint8_t> shared;
    EXPECT_FALSE(tessmor::BuildPatchQuadtreeNode(in.Data(), 64, 0, 128, 0, nodes, shared));
    EXPECT_FALSE(tessmor::BuildPatchQuadtreeNode(in.Data(), 0, 0, 96, 0, nodes, shared));
    EXPECT_FALSE(tessmor::BuildPatchQuadtreeNode(in.Data(), -4, 0, 4, 0, nodes, shared));
    EXPECT_TRUE(nodes.empty());
}
} // namespace
