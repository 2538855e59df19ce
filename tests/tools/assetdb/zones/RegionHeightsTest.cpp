#include "tools/assetdb/zones/RegionLoader.h"

#include <gtest/gtest.h>

namespace
{
using tessmor::kNoHeight;
using tessmor::kPatchSamples;
using tessmor::RegionLoader;
using tessmor::RegionPatch;

RegionPatch* AddPatch(RegionLoader& region, int x, int y, float base)
{
    auto* patch = new RegionPatch;
    patch->regionX = x;
    patch->regionY = y;
    // A value per sample that tells row and column apart: -(base + row * 1000 + column).
    for (int r = 0; r < kPatchSamples; ++r)
    {
        for (int c = 0; c < kPatchSamples; ++c)
            patch->heights[r * kPatchSamples + c] = -(base + static_cast<float>(r * 1000 + c));
    }
    region.SetPatch(x, y, patch);
    return patch;
}

TEST(RegionHeightsTest, SamplesOutsideTheRegionHaveNoHeightAndTheFarEdgeReadsTheLastSample)
{
    RegionLoader region;
    AddPatch(region, 255, 255, 0.0f);
    const float last = -(127.0f * 1000 + 127.0f);
    EXPECT_EQ(region.HeightSample(32767, 32767), last);
    EXPECT_EQ(region.HeightSample(32768, 32767), last);
    EXPECT_EQ(region.HeightSample(32767, 32768), last);
    EXPECT_EQ(region.HeightSample(32768, 32768), last);
    EXPECT_EQ(region.HeightSample(32769, 32767), kNoHeight);
    EXPECT_EQ(region.HeightSample(32767, 32769), kNoHeight);
    EXPECT_EQ(region.HeightSample(-1, 0), kNoHeight);
    EXPECT_EQ(region.HeightSample(0, -1), kNoHeight);
}

TEST(RegionHeightsTest, AMissingPatchBorrowsOnlyTheSharedEdgeOfItsNeighbours)
{
    RegionLoader region;
    AddPatch(region, 2, 3, 0.0f); // left of the missing (3, 3)
    // Column 0 of the missing patch reads the left patch's column 127, row for row.
    EXPECT_EQ(region.HeightSample(3 * 128, 3 * 128 + 5), -(5.0f * 1000 + 127));
    EXPECT_EQ(region.HeightSample(3 * 128 + 1, 3 * 128 + 5), kNoHeight);

    RegionLoader above;
    AddPatch(above, 3, 2, 0.0f); // above the missing (3, 3)
    EXPECT_EQ(above.HeightSample(3 * 128 + 7, 3 * 128), -(127.0f * 1000 + 7));
    EXPECT_EQ(above.HeightSample(3 * 128 + 7, 3 * 128 + 1), kNoHeight);
    // The corner sample falls back to the upper patch's column 0 when there is no left patch.
    EXPECT_EQ(above.HeightSample(3 * 128, 3 * 128), -(127.0f * 1000));

    RegionLoader corner;
    AddPatch(corner, 2, 2, 0.0f);
    EXPECT_EQ(corner.HeightSample(3 * 128, 3 * 128), -(127.0f * 1000 + 127));
    EXPECT_EQ(corner.HeightSample(3 * 128, 3 * 128 + 1), kNoHeight);
}

TEST(RegionHeightsTest, HeightAtOnASamplePointIsThatSampleAndTheDiagonalHasNoStep)
{
    RegionLoader region;
    AddPatch(region, 0, 0, 100.0f);
    // Sample (3, 2) at units (192, 128).
    EXPECT_EQ(region.HeightAt(192.0f, 128.0f), -(100.0f + 2 * 1000 + 3));
    const float h00 = region.HeightSample(3, 2);
    const float h10 = region.HeightSample(4, 2);
    const float h01 = region.HeightSample(3, 3);
    const float h11 = region.HeightSample(4, 3);
    // dx = 0.25, dy = 0.75: on the diagonal both triangles give dx * h10 + dy * h01.
    EXPECT_FLOAT_EQ(region.HeightAt(192.0f + 16.0f, 128.0f + 48.0f), 0.25f * h10 + 0.75f * h01);
    // Inside the far triangle.
    const float dx = 0.75f, dy = 0.5f;
    EXPECT_FLOAT_EQ(region.HeightAt(192.0f + 48.0f, 128.0f + 32.0f),
                    (1 - dy) * h10 + (1 - dx) * h01 + (dx + dy - 1) * h11);
    EXPECT_EQ(region.HeightAtOwnPatches(192.0f, 128.0f), h00);
}

TEST(RegionHeightsTest, MissingCornersAreFilledFromTheOthers)
{
    RegionLoader region;
    AddPatch(region, 0, 0, 0.0f);
    // The cell at the patch's right edge, (127, 5) .. (128, 6): column 128 is in the missing
    // patch (1, 0) and borrows column 127 from the left patch, so HeightAt sees all four.
    const float x = 127.5f * 64.0f;
    const float y = 5.0f * 64.0f;
    EXPECT_FLOAT_EQ(region.HeightAt(x, y), 0.5f * -(5000.0f + 127) + 0.5f * -(5000.0f + 127));
    // Without borrowing, the right corners are missing and take the left ones' values.
    EXPECT_FLOAT_EQ(region.HeightAtOwnPatches(x, y), -(5000.0f + 127));
}

TEST(RegionHeightsTest, NoSamplesAtAllGiveNoHeight)
{
    RegionLoader region;
    EXPECT_EQ(region.HeightAt(1000.0f, 1000.0f), kNoHeight);
    EXPECT_EQ(region.HeightAtOwnPatches(1000.0f, 1000.0f), kNoHeight);
    EXPECT_EQ(region.HeightAt(-5.0e20f, 3.0e20f), kNoHeight);
}
} // namespace
