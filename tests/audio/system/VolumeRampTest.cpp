// The volume ramp's value over time.
#include "audio/system/VolumeRamp.h"

#include <gtest/gtest.h>

namespace
{

TEST(VolumeRampTest, TheValueIsFromBeforeToAfterAndLinearBetween)
{
    const VolumeRamp down{1.0f, 0.0f, 1000, 3000};
    const struct
    {
        uint32_t now;
        float value;
    } cases[] = {{0, 1.0f},     {999, 1.0f},  {1000, 1.0f}, {2000, 0.5f},
                 {2500, 0.25f}, {3000, 0.0f}, {90000, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(down.ValueAt(c.now), c.value) << c.now;
    }
    const VolumeRamp up{0.2f, 0.6f, 100, 500};
    EXPECT_FLOAT_EQ(up.ValueAt(200), 0.3f);
    EXPECT_EQ(VolumeRamp{}.ValueAt(5), 0.0f) << "an idle ramp";
}

} // namespace
