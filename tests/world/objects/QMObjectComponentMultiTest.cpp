// Multi component: attaching needs a built multi, bounds from the collection, distance outside
// the bounds, nearness and visibility, and the hand-over of moves and hue to the built multi.
#include "world/objects/QMObjectComponentMulti.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{

constexpr uint32_t kCollection = 19;
constexpr uint32_t kEmptyCollection = 20;

class MultiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fake.world.AddCollection(kCollection, MultiCollectionExtents{-3, 4, -7, 2, 7});
        fake.world.AddCollection(kEmptyCollection, MultiCollectionExtents{});
        house = std::make_shared<QMObject>();
        house->SetId(0x4000);
        house->SetType(0x4000);
        fake.world.objects[0x4000] = house;
        house->SetPosition({100, 200, 0});
    }

    std::shared_ptr<QMObjectComponentMulti> AttachMulti(uint32_t collection)
    {
        auto multi = std::make_shared<QMObjectComponentMulti>(collection);
        if (!multi->Attach(house, nullptr))
        {
            return nullptr;
        }
        house->AddComponent(kComponentMulti, multi);
        return multi;
    }

    ScopedFakeObjectWorld fake;
    std::shared_ptr<QMObject> house;
};

TEST_F(MultiTest, AttachCopiesTheOwnerAndLogsTheNewMulti)
{
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ((QMCellPosition{100, 200, 0}), multi->GetPosition());
    EXPECT_EQ(NiPoint3(100.0f, 0.0f, -200.0f), multi->GetWorldPosition());
    EXPECT_EQ(0x4000u, multi->GetOwnerId());
    EXPECT_EQ(house, multi->GetOwner());
    EXPECT_EQ((std::vector<std::string>{"MULTI: Create multi Object 16384, base 19\n"}),
              fake.world.debugLines);
}

TEST_F(MultiTest, AttachFailsWhenNoBuiltMultiCanBeMade)
{
    fake.world.canBuildMulti = false;
    EXPECT_EQ(nullptr, AttachMulti(kCollection));
    EXPECT_TRUE(fake.world.debugLines.empty());

    ServiceSlot<IMultiServices>::Install(nullptr);
    EXPECT_EQ(nullptr, AttachMulti(kCollection));
}

TEST_F(MultiTest, BuiltMultiAndCollectionAreCachedWhileTheyLive)
{
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    const int builds = fake.world.buildRequests;
    const int requests = fake.world.collectionRequests;
    EXPECT_NE(nullptr, multi->GetBuiltMulti());
    EXPECT_NE(nullptr, multi->GetMultiDefinition());
    EXPECT_EQ(builds, fake.world.buildRequests);
    EXPECT_EQ(requests, fake.world.collectionRequests);

    fake.world.builtMulti.reset();
    EXPECT_NE(nullptr, multi->GetBuiltMulti());
    EXPECT_EQ(builds + 1, fake.world.buildRequests);
}

TEST_F(MultiTest, BoundsFollowTheCollectionExtentsFromTheStart)
{
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(97, multi->GetMinX());
    EXPECT_EQ(104, multi->GetMaxX());
    EXPECT_EQ(193, multi->GetMinY());
    EXPECT_EQ(202, multi->GetMaxY());

    house->SetPosition({10, 20, 0});
    EXPECT_EQ(7, multi->GetMinX());
    EXPECT_EQ(14, multi->GetMaxX());
    EXPECT_EQ(13, multi->GetMinY());
    EXPECT_EQ(22, multi->GetMaxY());
}

TEST_F(MultiTest, ACollectionWithoutPartsBoundsTheMultisOwnCell)
{
    auto multi = AttachMulti(kEmptyCollection);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(100, multi->GetMinX());
    EXPECT_EQ(100, multi->GetMaxX());
    EXPECT_EQ(200, multi->GetMinY());
    EXPECT_EQ(200, multi->GetMaxY());
}

TEST_F(MultiTest, DistanceOutsideIsTheLargerAxisDistanceToTheBounds)
{
    auto multi = AttachMulti(kCollection); // x 97..104, y 193..202
    ASSERT_NE(nullptr, multi);
    struct Case
    {
        int32_t x;
        int32_t y;
        uint32_t distance;
    };
    const Case cases[] = {
        {100, 200, 0}, {97, 193, 0},  {104, 202, 0},
        {94, 188, 5},  {96, 200, 1},  {110, 200, 6},
        {100, 205, 3}, {105, 203, 1}, {-2147483647, 200, 2147483744u},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.distance, multi->DistanceOutside(test.x, test.y)) << test.x << "," << test.y;
    }
}

TEST_F(MultiTest, NearbyWithinRadiusPlus24OrAWiderGivenRadius)
{
    auto multi = AttachMulti(kCollection); // radius 7: reach 31
    ASSERT_NE(nullptr, multi);
    EXPECT_TRUE(multi->IsNearby(131, 169));
    EXPECT_FALSE(multi->IsNearby(132, 200));
    EXPECT_FALSE(multi->IsNearby(100, 168));
    EXPECT_TRUE(multi->IsNearby(132, 200, 8));
    EXPECT_FALSE(multi->IsNearby(132, 200, 5));

    fake.world.collections.clear();
    auto bare = std::make_shared<QMObjectComponentMulti>(99);
    ASSERT_TRUE(bare->Attach(house, nullptr));
    EXPECT_FALSE(bare->IsNearby(100, 200, 50));
}

TEST_F(MultiTest, VisibilityHidesFarMultisAndNeverShowsTheHouseBeingCustomised)
{
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    bool show = false;
    bool hide = false;
    multi->CheckVisibility(100, 200, std::nullopt, show, hide);
    EXPECT_TRUE(show);
    EXPECT_FALSE(hide);
    multi->CheckVisibility(500, 200, std::nullopt, show, hide);
    EXPECT_FALSE(show);
    EXPECT_TRUE(hide);

    fake.world.customizing = true;
    fake.world.customizedHouse = 0x4000;
    multi->CheckVisibility(100, 200, std::nullopt, show, hide);
    EXPECT_FALSE(show);
    EXPECT_FALSE(hide);
    multi->CheckVisibility(500, 200, std::nullopt, show, hide);
    EXPECT_FALSE(show);
    EXPECT_TRUE(hide);

    fake.world.customizedHouse = 0x4001;
    multi->CheckVisibility(100, 200, std::nullopt, show, hide);
    EXPECT_TRUE(show);
}

TEST_F(MultiTest, OwnerMovesAndHueReachTheBuiltMulti)
{
    fake.world.heightAxis = NiPoint3(0.0f, 1.0f, 0.0f);
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    fake.world.log.clear();

    house->SetPosition({101, 200, 0});
    EXPECT_EQ((std::vector<std::string>{"move to 101,200,0"}), fake.world.log);
    // The component derived the new world position itself, so the world change moves nothing.
    EXPECT_TRUE(fake.world.worldMoves.empty());

    house->SetWorldPosition(NiPoint3(101.5f, 0.25f, -200.0f));
    ASSERT_EQ(1u, fake.world.worldMoves.size());
    EXPECT_EQ(NiPoint3(0.5f, 0.25f, 0.0f), fake.world.worldMoves[0]);

    fake.world.log.clear();
    house->SetHue(33);
    EXPECT_EQ((std::vector<std::string>{"multi hue 33"}), fake.world.log);
}

TEST_F(MultiTest, AFrozenMultiRecordsMovesWithoutMovingTheBuiltMulti)
{
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    multi->SetFrozen(true);
    fake.world.log.clear();

    house->SetPosition({120, 200, 0});
    house->SetWorldPosition(NiPoint3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(fake.world.log.empty());
    EXPECT_TRUE(fake.world.worldMoves.empty());
    EXPECT_EQ((QMCellPosition{120, 200, 0}), multi->GetPosition());
    EXPECT_EQ(117, multi->GetMinX());
    EXPECT_EQ(NiPoint3(1.0f, 2.0f, 3.0f), multi->GetWorldPosition());
}

TEST_F(MultiTest, ChangesOfAnOwnerTheObjectManagerNoLongerKnowsAreIgnored)
{
    auto multi = AttachMulti(kCollection);
    ASSERT_NE(nullptr, multi);
    fake.world.objects.erase(0x4000);
    multi->SetChangedFlag(5);
    fake.world.log.clear();
    house->SetPosition({150, 150, 0});
    EXPECT_TRUE(fake.world.log.empty());
    EXPECT_EQ((QMCellPosition{100, 200, 0}), multi->GetPosition());
    EXPECT_EQ(0u, multi->GetChangedFlag());
}

} // namespace
