// The filter manager's least behaviour: without a definition file it holds no filter and no room
// filter, and closing and re-opening do nothing; a host's filters are found, toggled, attached and
// selected as room filters.
#include "audio/filters/FilterManager.h"
#include "audio/filters/Filter.h"

#include <gtest/gtest.h>

namespace
{

class TouchedFilter final : public Filter
{
public:
    TouchedFilter(uint32_t id, bool global, bool room) : Filter(id, global, room) {}
    void Attach(SampleHandle, bool is3D) override
    {
        attached3D = is3D;
        ++attaches;
    }
    void Update(SampleHandle, float distanceSq, bool) override { lastDistanceSq = distanceSq; }
    int attaches = 0;
    bool attached3D = false;
    float lastDistanceSq = -1.0f;
};

TEST(FilterManagerTest, WithoutADefinitionFileThereIsNoFilterAndNoRoomFilter)
{
    FilterManager manager;
    EXPECT_EQ(FilterManager::GetInstance(), &manager);
    manager.LoadFilterFile("filters.csv");
    EXPECT_EQ(manager.FindFilter(0x1234), nullptr);
    EXPECT_EQ(manager.CurrentRoomFilter(), nullptr);
    manager.ToggleFilter(0x1234);
    manager.SelectRoomFilter(0x1234);
    EXPECT_EQ(manager.CurrentRoomFilter(), nullptr);
    manager.CloseFilters();
    manager.ReopenFilters();
    manager.AttachGlobalFilters(nullptr, true);
    manager.UpdateGlobalFilters(nullptr, 1.0f, true);
}

TEST(FilterManagerTest, AHostsFiltersAreToggledAttachedAndSelected)
{
    FilterManager manager;
    TouchedFilter global(1, true, false);
    TouchedFilter own(2, false, false);
    TouchedFilter room(3, false, true);
    manager.AddFilter(&global);
    manager.AddFilter(&own);
    manager.AddFilter(&room);
    EXPECT_EQ(manager.FindFilter(2), &own);

    manager.ToggleFilter(1);
    manager.ToggleFilter(2);
    EXPECT_TRUE(global.IsActive());
    manager.AttachGlobalFilters(nullptr, true);
    manager.UpdateGlobalFilters(nullptr, 25.0f, true);
    EXPECT_EQ(global.attaches, 1);
    EXPECT_TRUE(global.attached3D);
    EXPECT_EQ(global.lastDistanceSq, 25.0f);
    EXPECT_EQ(own.attaches, 0) << "only globals attach to every sample";
    manager.ToggleFilter(1);
    EXPECT_FALSE(global.IsActive());
    EXPECT_EQ(global.GetStage(), Filter::kNoStage);

    manager.SelectRoomFilter(3);
    EXPECT_EQ(manager.CurrentRoomFilter(), &room);
    EXPECT_TRUE(room.IsActive());
    manager.SelectRoomFilter(2);
    EXPECT_EQ(manager.CurrentRoomFilter(), nullptr) << "not a room filter: the selection is only cleared";
    EXPECT_FALSE(room.IsActive());
    manager.SelectRoomFilter(3);
    manager.ClearRoomFilter();
    EXPECT_EQ(manager.CurrentRoomFilter(), nullptr);
}

} // namespace
