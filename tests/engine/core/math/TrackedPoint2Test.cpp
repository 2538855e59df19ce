// The tracked two-float value: when Set raises its flag, and that it never lowers it.
#include "engine/core/math/TrackedPoint2.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
TEST(TrackedPoint2, TheStoredValueAgainKeepsTheFlagAsItWas)
{
    TrackedPoint2 point;
    point.Set(1.5f, -2.0f);
    ASSERT_TRUE(point.changed);
    point.changed = false;
    point.Set(1.5f, -2.0f);
    EXPECT_FALSE(point.changed);
    point.changed = true;
    point.Set(1.5f, -2.0f);
    EXPECT_TRUE(point.changed);
}

TEST(TrackedPoint2, EitherComponentChangingRaisesTheFlag)
{
    TrackedPoint2 point;
    point.Set(0.25f, 0.0f);
    EXPECT_TRUE(point.changed);
    point.changed = false;
    point.Set(0.25f, 3.0f);
    EXPECT_TRUE(point.changed);
    EXPECT_EQ(point.x, 0.25f);
    EXPECT_EQ(point.y, 3.0f);
}

TEST(TrackedPoint2, SignedZerosCountAsEqualButTheNewBitsAreStored)
{
    TrackedPoint2 point;
    point.Set(-0.0f, 0.0f);
    EXPECT_FALSE(point.changed) << "-0.0 over +0.0";
    EXPECT_EQ(std::bit_cast<uint32_t>(point.x), 0x80000000u);
    point.Set(0.0f, -0.0f);
    EXPECT_FALSE(point.changed) << "+0.0 over -0.0";
    EXPECT_EQ(std::bit_cast<uint32_t>(point.x), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(point.y), 0x80000000u);
}

TEST(TrackedPoint2, ANanComponentRaisesTheFlagOnEveryCall)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TrackedPoint2 point;
    for (int call = 0; call < 3; ++call)
    {
        point.changed = false;
        point.Set(nan, 1.0f);
        EXPECT_TRUE(point.changed) << "call " << call;
        EXPECT_TRUE(std::isnan(point.x));
    }
    point.changed = false;
    point.Set(2.0f, 1.0f);
    EXPECT_TRUE(point.changed) << "a number over a NaN";
    point.changed = false;
    point.Set(2.0f, nan);
    EXPECT_TRUE(point.changed) << "a NaN in the second component";
}

TEST(TrackedPoint2, SetNeverLowersARaisedFlag)
{
    TrackedPoint2 point;
    point.changed = true;
    for (const float value : {0.0f, 0.0f, 7.0f, 7.0f})
    {
        point.Set(value, value);
        EXPECT_TRUE(point.changed);
    }
}
} // namespace
