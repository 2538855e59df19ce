// The sound-region manager's least behaviour: without regions the filter query adds nothing.
#include "audio/regions/SoundRegionManager.h"
#include "audio/filters/Filter.h"

#include <gtest/gtest.h>

#include <list>

namespace
{

TEST(SoundRegionManagerTest, WithoutRegionsThePositionQueryAddsNoFilter)
{
    SoundRegionManager regions;
    EXPECT_EQ(SoundRegionManager::GetInstance(), &regions);
    std::list<FilterEntry> out;
    regions.CollectRegionFilters(1, 2, 3, true, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
