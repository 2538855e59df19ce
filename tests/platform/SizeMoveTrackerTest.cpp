// Size-move spans made from plain resize events.
#include "platform/window/SizeMoveTracker.h"

#include <gtest/gtest.h>

TEST(SizeMoveTrackerTest, ABurstOfResizesOpensOneSpanThatClosesAfterAQuietSpell)
{
    plat::SizeMoveTracker tracker;
    EXPECT_FALSE(tracker.Poll(0));
    EXPECT_TRUE(tracker.OnUserResize(1000));
    EXPECT_FALSE(tracker.OnUserResize(1100));
    EXPECT_FALSE(tracker.OnUserResize(1250));
    EXPECT_FALSE(tracker.Poll(1250 + plat::SizeMoveTracker::kQuietMs - 1));
    EXPECT_TRUE(tracker.IsOpen());
    EXPECT_TRUE(tracker.Poll(1250 + plat::SizeMoveTracker::kQuietMs));
    EXPECT_FALSE(tracker.IsOpen());
    EXPECT_FALSE(tracker.Poll(5000)) << "closes once";
    EXPECT_TRUE(tracker.OnUserResize(6000)) << "the next resize opens a new span";
}
