#include "assetdb/util/AxisBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using tessmor::AxisBox;
using tessmor::BoxPoint;
using tessmor::BoxSphere;

AxisBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    AxisBox box;
    box.min[0] = x0;
    box.min[1] = y0;
    box.min[2] = z0;
    box.max[0] = x1;
    box.max[1] = y1;
    box.max[2] = z1;
    return box;
}

void ExpectBox(const AxisBox& box, float x0, float y0, float z0, float x1, float y1, float z1)
{
    EXPECT_FLOAT_EQ(box.min[0], x0);
    EXPECT_FLOAT_EQ(box.min[1], y0);
    EXPECT_FLOAT_EQ(box.min[2], z0);
    EXPECT_FLOAT_EQ(box.max[0], x1);
    EXPECT_FLOAT_EQ(box.max[1], y1);
    EXPECT_FLOAT_EQ(box.max[2], z1);
}

bool SameBits(const AxisBox& a, const AxisBox& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AxisBox, TheEmptyBoxIsInvalidAndGrowsIntoThePointsBox)
{
    AxisBox box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.min[0], 3.4028235e38f);
    EXPECT_EQ(box.max[2], -3.4028235e38f);
    box.Grow(BoxPoint{1, 2, 3});
    EXPECT_TRUE(box.IsValid());
    ExpectBox(box, 1, 2, 3, 1, 2, 3);
    box.Grow(BoxSphere{{0, 0, 0}, 1});
    ExpectBox(box, -1, -1, -1, 1, 2, 3);
}

TEST(AxisBox, MergingWithTheEmptyBox)
{
    AxisBox valid = Box(0, 0, 0, 1, 1, 1);
    valid.Merge(AxisBox());
    ExpectBox(valid, 0, 0, 0, 1, 1, 1);

    AxisBox empty;
    empty.Merge(Box(-1, 2, 3, 4, 5, 6));
    ExpectBox(empty, -1, 2, 3, 4, 5, 6);

    valid.Merge(Box(-2, 0.5f, 0, 0.5f, 3, 0.5f));
    ExpectBox(valid, -2, 0, 0, 1, 3, 1);
}

TEST(AxisBox, ValidOnlyOperationsLeaveAnInvalidBoxUntouched)
{
    const AxisBox inverted = Box(0, 5, 0, 1, 4, 1); // y minimum above its maximum
    AxisBox nan = Box(0, 0, 0, 1, 1, 1);
    nan.max[1] = std::numeric_limits<float>::quiet_NaN();
    for (const AxisBox& start : {inverted, nan, AxisBox()})
    {
        AxisBox box = start;
        box.Translate(BoxPoint{1, 1, 1});
        box.Untranslate(BoxPoint{3, 3, 3});
        box.Scale(BoxPoint{2, 2, 2});
        box.Divide(BoxPoint{2, 3, 4});
        box.Scale(7.0f);
        box.Divide(3.0f);
        EXPECT_TRUE(SameBits(box, start));
        EXPECT_TRUE(SameBits(box.Transformed(tessmor::BoxTransform()), AxisBox()));
    }
}

TEST(AxisBox, ValidOnlyOperationsOnAValidBox)
{
    AxisBox box = Box(1, 2, 3, 4, 5, 6);
    box.Translate(BoxPoint{1, -1, 0});
    ExpectBox(box, 2, 1, 3, 5, 4, 6);
    box.Untranslate(BoxPoint{1, -1, 0});
    box.Scale(BoxPoint{2, 1, 0.5f});
    ExpectBox(box, 2, 2, 1.5f, 8, 5, 3);
    box.Divide(BoxPoint{2, 1, 0.5f});
    box.Divide(2.0f);
    ExpectBox(box, 0.5f, 1, 1.5f, 2, 2.5f, 3);
    AxisBox point = AxisBox::FromPoint(BoxPoint{1, 1, 1}, 0.0f);
    EXPECT_TRUE(point.IsValid());
    point.Scale(3.0f);
    ExpectBox(point, 3, 3, 3, 3, 3, 3);
}

TEST(AxisBox, TransformRotatesScalesAndMoves)
{
    // A quarter turn about z: x goes to y. The box is 2 x 4 x 6 around (1, 2, 3).
    tessmor::BoxTransform t;
    t.rotate[0][0] = 0;
    t.rotate[0][1] = -1;
    t.rotate[1][0] = 1;
    t.rotate[1][1] = 0;
    t.scale = 2.0f;
    t.translate[0] = 10;
    const AxisBox out = Box(0, 0, 0, 2, 4, 6).Transformed(t);
    // centre (1, 2, 3) -> R c = (-2, 1, 3) -> 2 R c + T = (6, 2, 6); half sizes (1, 2, 3) -> (4, 2, 6)
    ExpectBox(out, 2, 0, 0, 10, 4, 12);
}

TEST(AxisBox, Containment)
{
    const AxisBox box = Box(0, 0, 0, 10, 10, 10);
    EXPECT_TRUE(box.Contains(BoxPoint{10, 5, 0})); // on faces
    EXPECT_FALSE(box.Contains(BoxPoint{10.001f, 5, 5}));
    EXPECT_TRUE(box.Contains(BoxSphere{{5, 5, 5}, 5})); // touches every face from inside
    EXPECT_FALSE(box.Contains(BoxSphere{{5, 5, 5}, 5.01f}));
    EXPECT_FALSE(box.Contains(BoxSphere{{5, 5, 5}, 0}));
    EXPECT_TRUE(box.Contains(Box(0, 1, 2, 10, 9, 8)));
    EXPECT_FALSE(box.Contains(Box(0, 1, 2, 11, 9, 8)));
    EXPECT_FALSE(box.Contains(AxisBox()));
    EXPECT_FALSE(AxisBox().Contains(BoxPoint{0, 0, 0}));
    EXPECT_TRUE(box.FitsInCube(10));
    EXPECT_FALSE(box.FitsInCube(9.9f));
    EXPECT_TRUE(Box(0, 0, 0, 1, 2, 3).FitsInExtents(BoxPoint{1, 2, 3}));
    EXPECT_FALSE(Box(0, 0, 0, 1, 2, 3).FitsInExtents(BoxPoint{1, 2, 2.5f}));
}

TEST(AxisBox, Distances)
{
    const AxisBox box = Box(0, 0, 0, 1, 1, 1);
    EXPECT_FLOAT_EQ(box.SquaredDistance(BoxPoint{0.5f, 0.5f, 0.5f}), 0);
    EXPECT_FLOAT_EQ(box.SquaredDistance(BoxPoint{3, -2, 0.5f}), 4 + 4);
    EXPECT_FLOAT_EQ(box.SquaredDistance(Box(0.5f, 3, -4, 2, 4, -1)), 0 + 4 + 1);
    EXPECT_EQ(tessmor::SquaredDistance({1, 2, 3}, {4, 6, 3}), 25);
    EXPECT_EQ(tessmor::WeightedSquaredDistance({1, 2, 3}, {4, 6, 5, 1, 2, 3}), 9 + 32 + 12);
    // Overflow wraps in 32 bits rather than trapping.
    EXPECT_EQ(tessmor::SquaredDistance({0, 0, 0}, {65536, 0, 0}), 0);
    EXPECT_FLOAT_EQ(tessmor::TripleProduct({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), -1.0f);
}

TEST(AxisBox, ScreenSize)
{
    tessmor::BoxCamera camera; // looks along +x from the origin, frustum 1 x 1
    float w = 0;
    float h = 0;
    Box(-1, -1, -1, 1, 1, 1).ScreenSize(camera, w, h);
    EXPECT_EQ(w, 3.4028235e38f);
    EXPECT_EQ(h, 3.4028235e38f);

    // Centre 10 in front: r = 0.5 * |(2, 2, 2)| / 10.
    float wf = 0;
    float hf = 0;
    Box(9, -1, -1, 11, 1, 1).ScreenSize(camera, wf, hf);
    EXPECT_FLOAT_EQ(wf, 2.0f * 0.5f * std::sqrt(12.0f) / 10.0f);
    camera.top = 1.0f;
    camera.bottom = -1.0f;
    Box(9, -1, -1, 11, 1, 1).ScreenSize(camera, wf, hf);
    EXPECT_FLOAT_EQ(hf, wf / 2.0f);

    // Its mirror image behind the camera has the same size.
    float wb = 0;
    float hb = 0;
    Box(-11, -1, -1, -9, 1, 1).ScreenSize(camera, wb, hb);
    EXPECT_FLOAT_EQ(wb, wf);
    EXPECT_FLOAT_EQ(hb, hf);
}
} // namespace
