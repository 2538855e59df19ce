// The walk check over cells laid out by hand: the walk mode, the records a cell gives in each
// mode, the start height and reach, which surface a step lands on (terrain steps, items one can
// or cannot stand on, stairs, doors, ghosts, flyers, the unrestricted mode, housing) and how a
// diagonal step slides along a passable cardinal.
#include "world/movement/WalkCheck.h"

#include "tests/support/world/FakeWalkWorld.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr uint64_t kImpassable = 0x40;
constexpr uint64_t kSurface = 0x200;
constexpr uint64_t kBridge = 0x400;
constexpr uint64_t kIgnored = 0x100;
constexpr uint64_t kHoverOver = 0x2000000;
constexpr uint64_t kDoor = 0x20000000;

class WalkCheckTest : public ::testing::Test
{
protected:
    struct NewZ
    {
        bool ok = false;
        int32_t z = -128;
        bool doorNear = false;
    };

    // A step east from (10, 10, z) onto (11, 10).
    NewZ StepEast(int32_t z)
    {
        NewZ result;
        result.ok = check.GetNewZ(10, 10, z, 11, 10, result.z, result.doorNear);
        return result;
    }
    std::vector<WalkRecord> Records(int32_t x, int32_t y, WalkMode mode)
    {
        std::vector<WalkRecord> records;
        check.CollectWalkRecords(x, y, mode, records);
        return records;
    }
    void PlacePlayer(int32_t x, int32_t y, int32_t z) { world.player->SetPosition(QMCellPosition{x, y, z}); }

    FakeWalkWorld world;
    WalkCheck check{world};
};

// --- walk mode ---

TEST_F(WalkCheckTest, TheModeFollowsThePlayersBodyFlyingAndTheSpeedUpFlag)
{
    struct Case
    {
        uint32_t type;
        uint32_t statusFlags;
        bool speedUp;
        WalkMode mode;
    };
    const Case cases[] = {
        {kMobileTypeBase + 400, 0, false, kWalkModeNormal},
        {kMobileTypeBase + 402, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 403, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 607, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 608, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 694, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 695, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 987, 0, false, kWalkModeGhost},
        {kMobileTypeBase + 666, kStatusFlagFlying, false, kWalkModeFlying},
        // A dead flyer walks as a ghost; the speed-up flag overrides everything.
        {kMobileTypeBase + 402, kStatusFlagFlying, false, kWalkModeGhost},
        {kMobileTypeBase + 402, kStatusFlagFlying, true, kWalkModeUnrestricted},
        {kMobileTypeBase + 400, 0, true, kWalkModeUnrestricted},
    };
    for (const Case& c : cases)
    {
        world.player->SetType(c.type);
        world.player->SetStatusFlags(c.statusFlags);
        world.speedUp = c.speedUp;
        EXPECT_EQ(check.GetWalkMode(), c.mode) << c.type << " " << c.statusFlags << " " << c.speedUp;
    }
}

TEST_F(WalkCheckTest, ObjectTopIsHalfTheHeightForBridges)
{
    const auto block = world.AddObject(1, 1, 4, kImpassable, 10);
    const auto stairs = world.AddObject(1, 1, 4, kSurface | kBridge, 11);
    EXPECT_EQ(WalkCheck::GetObjectTop(*block), 14);
    EXPECT_EQ(WalkCheck::GetObjectTop(*stairs), 9);
}

TEST_F(WalkCheckTest, WildDefinitionHeightsAreBounded)
{
    const auto tower = world.AddObject(11, 10, 5, kImpassable, INT32_MAX);
    const auto pit = world.AddObject(12, 10, 5, kSurface | kBridge, INT32_MIN);
    EXPECT_EQ(WalkCheck::GetObjectTop(*tower), WalkCheck::kHeightLimit);
    EXPECT_EQ(WalkCheck::GetObjectTop(*pit), 5 - WalkCheck::kHeightLimit / 2);
    EXPECT_FALSE(StepEast(0).ok);
    int32_t newZ = 0;
    bool door = false;
    EXPECT_TRUE(check.GetNewZ(11, 10, 0, 12, 10, newZ, door));
}

TEST_F(WalkCheckTest, TheCheckHoldsNoObjectAfterACall)
{
    std::weak_ptr<QMObject> watched = world.AddObject(11, 10, 0, kImpassable, 20);
    EXPECT_FALSE(StepEast(0).ok);
    world.cells.clear();
    EXPECT_TRUE(watched.expired());
}

// --- records ---

TEST_F(WalkCheckTest, TerrainRecordFlagsByTileFlagsAndMode)
{
    struct Case
    {
        uint64_t tile;
        WalkMode mode;
        bool present;
        uint32_t flags;
    };
    const Case cases[] = {
        {0, kWalkModeNormal, true, 0x640},
        {kImpassable, kWalkModeNormal, true, 0x40},
        {kIgnored, kWalkModeNormal, false, 0},
        {kIgnored | kImpassable, kWalkModeUnrestricted, false, 0},
        {kImpassable, kWalkModeUnrestricted, true, 0x600},
        {kHoverOver, kWalkModeNormal, true, 0x640},
        {kHoverOver, kWalkModeFlying, true, 0x2000640},
        {kHoverOver | kImpassable, kWalkModeFlying, true, 0x2000040},
        {kHoverOver, kWalkModeUnrestricted, true, 0x600},
        {kImpassable, kWalkModeGhost, true, 0x40},
    };
    for (const Case& c : cases)
    {
        world.SetTerrain(3, 4, 0, 10, 4, 12, c.tile);
        const std::vector<WalkRecord> records = Records(3, 4, c.mode);
        if (!c.present)
        {
            EXPECT_TRUE(records.empty()) << c.tile << " " << c.mode;
            continue;
        }
        // Lowest corner, average of the flatter diagonal, highest corner.
        EXPECT_EQ(records, (std::vector<WalkRecord>{WalkRecord{c.flags, 0, 11, 12, 0}}))
            << c.tile << " " << c.mode;
    }
}

TEST_F(WalkCheckTest, NoTerrainRecordWithoutFacetOrLoadedChunkOrOnNegativeCells)
{
    world.facet = -1;
    EXPECT_TRUE(Records(3, 4, kWalkModeNormal).empty());
    world.facet = 0;
    world.unloadedChunks.insert(MakeChunkKey(3, 4, 0));
    EXPECT_TRUE(Records(3, 4, kWalkModeNormal).empty());
    EXPECT_TRUE(Records(-1, 4, kWalkModeNormal).empty());
    EXPECT_EQ(Records(3, 40, kWalkModeNormal).size(), 1u); // another chunk
}

TEST_F(WalkCheckTest, ObjectRecordFlagsByTileFlags)
{
    struct Case
    {
        uint64_t tile;
        bool server;
        bool present;
        uint32_t flags;
    };
    const Case cases[] = {
        {kImpassable, true, true, 0x40},
        {kSurface, true, true, 0x240},
        {kImpassable | kSurface, true, true, 0x40}, // a plain solid, never stood on
        {kBridge, true, true, 0x400},
        {kSurface | kBridge, true, true, 0x640},
        {kImpassable | kBridge, true, true, 0x40},
        {kDoor, true, true, 0x20000000},
        {kDoor | kImpassable, true, true, 0x20000040},
        {kDoor | kImpassable, false, true, 0x40}, // a client-made door is no door
        {kDoor, false, false, 0},
        {0, true, false, 0},
        {kHoverOver, true, false, 0}, // hover counts only for flyers
    };
    for (const Case& c : cases)
    {
        world.cells.clear();
        world.AddObject(3, 4, 2, c.tile, 6, 1, c.server);
        const std::vector<WalkRecord> records = Records(3, 4, kWalkModeNormal);
        ASSERT_FALSE(records.empty());
        if (!c.present)
        {
            EXPECT_EQ(records.size(), 1u) << c.tile;
            continue;
        }
        ASSERT_EQ(records.size(), 2u) << c.tile;
        const uint32_t top = (c.tile & kBridge) != 0 ? 5 : 8;
        EXPECT_EQ(records[1], (WalkRecord{c.flags, 2, static_cast<int32_t>(top), 6, 1})) << c.tile;
    }
}

TEST_F(WalkCheckTest, UnrestrictedModeMakesEveryObjectASurfaceAndFlyersSeeHover)
{
    world.AddObject(3, 4, 2, kImpassable, 6);
    world.AddObject(3, 4, 9, 0, 4);
    world.AddObject(3, 4, 20, kHoverOver | kImpassable, 2);
    EXPECT_EQ(Records(3, 4, kWalkModeUnrestricted),
              (std::vector<WalkRecord>{
                  {0x600, 0, 0, 0, 0}, {0x600, 2, 8, 6, 1}, {0x600, 9, 13, 4, 1}, {0x600, 20, 22, 2, 1}}));
    EXPECT_EQ(Records(3, 4, kWalkModeFlying),
              (std::vector<WalkRecord>{{0x640, 0, 0, 0, 0}, {0x40, 2, 8, 6, 1}, {0x2000040, 20, 22, 2, 1}}));
}

TEST_F(WalkCheckTest, ThePlayerIsNotPartOfItsOwnCellAndNothingIsCollectedWithoutAPlayer)
{
    PlacePlayer(3, 4, 0);
    world.player->SetFlags(kImpassable);
    world.player->SetHeight(16);
    EXPECT_EQ(Records(3, 4, kWalkModeNormal).size(), 1u);
    world.player = nullptr;
    EXPECT_TRUE(Records(3, 4, kWalkModeNormal).empty());
}

TEST_F(WalkCheckTest, MobilesBlockOnlyATiredPlayerOnTheFirstFacet)
{
    struct Case
    {
        const char* name;
        int32_t facet;
        uint32_t current;
        uint32_t maximum;
        uint32_t playerFlags;
        uint32_t mobileBody;
        uint32_t mobileFlags;
        WalkMode mode;
        bool blocks;
    };
    const Case cases[] = {
        {"tired", 0, 10, 50, 0, 400, 0, kWalkModeNormal, true},
        {"tired flyer", 0, 10, 50, 0, 400, 0, kWalkModeFlying, true},
        {"rested", 0, 50, 50, 0, 400, 0, kWalkModeNormal, false},
        {"other facet", 1, 10, 50, 0, 400, 0, kWalkModeNormal, false},
        {"player passes mobiles", 0, 10, 50, 0x10, 400, 0, kWalkModeNormal, false},
        {"mobile lets pass", 0, 10, 50, 0, 400, 0x10, kWalkModeNormal, false},
        {"dead mobile", 0, 10, 50, 0, 402, 0, kWalkModeNormal, false},
        {"ghost", 0, 10, 50, 0, 400, 0, kWalkModeGhost, false},
    };
    for (const Case& c : cases)
    {
        world.cells.clear();
        world.facet = c.facet;
        world.SetPlayerStamina(c.current, c.maximum);
        world.player->SetStatusFlags(c.playerFlags);
        world.AddMobile(3, 4, 7, c.mobileBody)->SetStatusFlags(c.mobileFlags);
        const std::vector<WalkRecord> records = Records(3, 4, c.mode);
        if (c.blocks)
        {
            ASSERT_EQ(records.size(), 2u) << c.name;
            EXPECT_EQ(records[1], (WalkRecord{0x40, 7, 23, 16, 1})) << c.name;
        }
        else
        {
            EXPECT_EQ(records.size(), 1u) << c.name;
        }
    }
    // Without a status the player counts as rested.
    world.cells.clear();
    world.facet = 0;
    world.player->RemoveComponent(kComponentStatus);
    world.player->SetStatusFlags(0);
    world.AddMobile(3, 4, 7);
    EXPECT_EQ(Records(3, 4, kWalkModeNormal).size(), 1u);
}

TEST_F(WalkCheckTest, GhostsPassLightServerObjectsDoorsAndFiveKnownTypes)
{
    struct Case
    {
        uint32_t type;
        uint64_t tile;
        bool server;
        uint32_t weight;
        bool solid;
    };
    const Case cases[] = {
        {1682, kImpassable, false, 500, false},
        {1781, kImpassable, false, 500, false},
        {1782, kImpassable, true, 500, false},
        {2118, kImpassable, true, 500, false},
        {2163, kImpassable, true, 500, false},
        {1700, kImpassable, true, 90, false},
        {1700, kImpassable, true, 91, true},
        {1700, kImpassable | kDoor, true, 500, false},
        {1700, kImpassable | kDoor, false, 500, false},
        {1700, kImpassable, false, 10, true},
    };
    for (const Case& c : cases)
    {
        world.cells.clear();
        world.weights[c.type] = c.weight;
        world.AddObject(3, 4, 0, c.tile, 20, c.type, c.server);
        const std::vector<WalkRecord> records = Records(3, 4, kWalkModeGhost);
        const bool solid = records.size() == 2 && (records[1].flags & kWalkSolid) != 0;
        EXPECT_EQ(solid, c.solid) << c.type << " " << c.server << " " << c.weight;
        // In the normal mode each of them blocks.
        const std::vector<WalkRecord> normal = Records(3, 4, kWalkModeNormal);
        ASSERT_EQ(normal.size(), 2u);
        EXPECT_NE(normal[1].flags & kWalkSolid, 0u) << c.type;
    }
}

TEST_F(WalkCheckTest, ServerObjectsOfSomeTypesNeverBlock)
{
    struct Case
    {
        uint32_t type;
        bool server;
        bool solid;
    };
    const Case cases[] = {{14661, true, true}, {14662, true, false}, {14692, true, false},
                          {14693, true, true}, {130, true, false},   {14670, false, true},
                          {130, false, true}};
    for (const Case& c : cases)
    {
        world.cells.clear();
        world.AddObject(3, 4, 0, kImpassable | kDoor, 20, c.type, c.server);
        const std::vector<WalkRecord> records = Records(3, 4, kWalkModeNormal);
        ASSERT_EQ(records.size(), 2u) << c.type;
        EXPECT_EQ((records[1].flags & kWalkSolid) != 0, c.solid) << c.type << " " << c.server;
    }
}

// --- start height ---

TEST_F(WalkCheckTest, FlatTerrainUnderThePlayerGivesAReachOfTwo)
{
    int32_t floor = 0;
    int32_t reach = 0;
    check.GetStartZ(10, 10, 0, kWalkModeNormal, floor, reach);
    EXPECT_EQ(floor, 0);
    EXPECT_EQ(reach, 2);
    // A sloped cell lifts both to its highest corner when its average lies below z.
    world.SetTerrain(10, 10, 0, 6, 0, 2);
    check.GetStartZ(10, 10, 1, kWalkModeNormal, floor, reach);
    EXPECT_EQ(floor, 6);
    EXPECT_EQ(reach, 8);
}

TEST_F(WalkCheckTest, StandingOnStairsExtendsTheReach)
{
    // A bridge of height 10 at z 0 has top 5; standing on it at z 5 reaches up to 12.
    world.AddObject(10, 10, 0, kSurface | kBridge, 10);
    int32_t floor = 0;
    int32_t reach = 0;
    check.GetStartZ(10, 10, 5, kWalkModeNormal, floor, reach);
    EXPECT_EQ(reach, 12);
    EXPECT_EQ(floor, 0);
}

TEST_F(WalkCheckTest, NothingUnderThePlayerLeavesNoFloor)
{
    world.SetFlat(10, 10, 0, kIgnored);
    int32_t floor = 0;
    int32_t reach = 0;
    check.GetStartZ(10, 10, 7, kWalkModeNormal, floor, reach);
    EXPECT_EQ(floor, -128);
    EXPECT_EQ(reach, 9);
}

// --- steps ---

TEST_F(WalkCheckTest, FlatTerrainStepsClimbAtMostTwo)
{
    struct Case
    {
        int32_t target;
        bool ok;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{-10, true}})
    {
        world.SetFlat(11, 10, c.target);
        const NewZ result = StepEast(0);
        EXPECT_EQ(result.ok, c.ok) << c.target;
        if (c.ok)
        {
            EXPECT_EQ(result.z, c.target);
        }
    }
}

TEST_F(WalkCheckTest, ImpassableTerrainWithNothingOnItGivesNoSurface)
{
    world.SetFlat(11, 10, 0, kImpassable);
    EXPECT_FALSE(StepEast(0).ok);
}

TEST_F(WalkCheckTest, SlopedTerrainIsReachableFromItsLowestCorner)
{
    // Terrain is also a bridge: its average 6 lies above the reach, its lowest corner does not.
    world.SetTerrain(11, 10, 0, 8, 12, 4);
    const NewZ result = StepEast(0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 6);
}

TEST_F(WalkCheckTest, ASurfaceItemIsReachedFromNearItsTopOnly)
{
    // A table of height 6 (record 0x240) on flat ground at 0.
    world.AddObject(11, 10, 0, kSurface, 6);
    EXPECT_FALSE(StepEast(0).ok); // top 6 is above reach 2, and only 6 units lie above the ground

    // From a neighbouring surface whose top is 5 the table is reached.
    world.AddObject(10, 10, 0, kSurface, 5);
    const NewZ result = StepEast(5);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 6);
}

TEST_F(WalkCheckTest, AnImpassableSurfaceIsNeverStoodOn)
{
    world.AddObject(11, 10, 0, kImpassable | kSurface, 6);
    world.AddObject(10, 10, 0, kSurface, 5);
    EXPECT_FALSE(StepEast(5).ok);
}

TEST_F(WalkCheckTest, UnderALowSolidThereIsNoRoomButAboveAHighOneThereIs)
{
    // A beam whose bottom is 15 above the ground leaves too little headroom; at 16 it is enough.
    world.AddObject(11, 10, 15, kImpassable, 5);
    EXPECT_FALSE(StepEast(0).ok);
    world.cells.clear();
    world.AddObject(11, 10, 16, kImpassable, 5);
    const NewZ result = StepEast(0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 0);
}

TEST_F(WalkCheckTest, TheSurfaceClosestToTheCurrentHeightWins)
{
    // A floor at 20 over the ground at 0: from 18 (standing on a stair top) the floor is closer.
    world.AddObject(11, 10, 19, kSurface, 1);
    world.AddObject(10, 10, 0, kSurface | kBridge, 36); // top 18, reach up to 38
    NewZ result = StepEast(18);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 20);
    // From the ground the floor is out of reach and the ground is taken.
    world.cells.erase({10, 10});
    result = StepEast(0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 0);
}

TEST_F(WalkCheckTest, ClimbingStairsStepByStep)
{
    // A ramp going east: bridges of height 10 whose bottoms rise by 5 from cell to cell.
    for (int32_t i = 0; i < 3; ++i)
    {
        world.AddObject(11 + i, 10, 5 * i, kSurface | kBridge, 10);
    }
    int32_t z = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t newZ = -128;
        bool door = false;
        ASSERT_TRUE(check.GetNewZ(10 + i, 10, z, 11 + i, 10, newZ, door)) << i;
        EXPECT_EQ(newZ, 5 * i + 5) << i;
        z = newZ;
    }
}

TEST_F(WalkCheckTest, ADoorNearTheCurrentHeightIsReportedEvenWhenTheStepSucceeds)
{
    struct Case
    {
        int32_t doorZ;
        bool server;
        bool doorNear;
    };
    const Case cases[] = {
        {3, true, true}, {-3, true, true}, {4, true, false}, {-4, true, false}, {0, false, false}};
    for (const Case& c : cases)
    {
        world.cells.clear();
        world.AddObject(11, 10, c.doorZ, kDoor, 20, 1700, c.server);
        const NewZ result = StepEast(0);
        EXPECT_TRUE(result.ok) << c.doorZ;
        EXPECT_EQ(result.doorNear, c.doorNear) << c.doorZ << " " << c.server;
    }
    // A closed door in the way blocks and is still reported.
    world.cells.clear();
    world.AddObject(11, 10, 0, kDoor | kImpassable, 20, 1700);
    const NewZ blocked = StepEast(0);
    EXPECT_FALSE(blocked.ok);
    EXPECT_TRUE(blocked.doorNear);
}

TEST_F(WalkCheckTest, AGhostWalksThroughTheFiveKnownTypes)
{
    world.player->SetType(kMobileTypeBase + 402);
    for (const uint32_t type : {1682u, 1781u, 1782u, 2118u, 2163u})
    {
        world.cells.clear();
        world.weights[type] = 1000;
        world.AddObject(11, 10, 0, kImpassable, 20, type);
        EXPECT_TRUE(StepEast(0).ok) << type;
    }
    world.cells.clear();
    world.weights[1700] = 1000;
    world.AddObject(11, 10, 0, kImpassable, 20, 1700);
    EXPECT_FALSE(StepEast(0).ok);
    world.player->SetType(kMobileTypeBase + 400);
    world.cells.clear();
    world.AddObject(11, 10, 0, kImpassable, 20, 1682);
    EXPECT_FALSE(StepEast(0).ok);
}

TEST_F(WalkCheckTest, InUnrestrictedModeACellWithoutSurfacesGivesTheTerrainAverage)
{
    world.speedUp = true;
    world.SetTerrain(11, 10, 0, 10, 4, 12, kIgnored);
    world.AddObject(11, 10, 30, kImpassable, 20);
    NewZ result = StepEast(0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 11);
    // Without the flag the same cell is blocked.
    world.speedUp = false;
    EXPECT_FALSE(StepEast(0).ok);
    // High walls do not stop it either.
    world.speedUp = true;
    world.SetFlat(11, 10, 40, kImpassable);
    result = StepEast(0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 40);
}

TEST_F(WalkCheckTest, AFlyerStandsOnHoverWithin25)
{
    world.player->SetStatusFlags(kStatusFlagFlying);
    struct Case
    {
        int32_t waterZ;
        bool ok;
    };
    for (const Case& c : {Case{-20, true}, Case{25, true}, Case{-25, true}, Case{-26, false}})
    {
        world.SetFlat(11, 10, c.waterZ, kImpassable | kHoverOver);
        const NewZ result = StepEast(0);
        EXPECT_EQ(result.ok, c.ok) << c.waterZ;
        if (c.ok)
        {
            EXPECT_EQ(result.z, c.waterZ);
        }
    }
    // Without flying the water blocks.
    world.player->SetStatusFlags(0);
    world.SetFlat(11, 10, -20, kImpassable | kHoverOver);
    EXPECT_FALSE(StepEast(0).ok);
}

TEST_F(WalkCheckTest, NoStepWithoutFacetOffTheMapOrIntoAnUnloadedChunk)
{
    int32_t newZ = 99;
    bool door = true;
    world.facet = -1;
    EXPECT_FALSE(check.GetNewZ(10, 10, 0, 11, 10, newZ, door));
    EXPECT_FALSE(door);
    world.facet = 0;
    EXPECT_FALSE(check.GetNewZ(0, 0, 0, -1, 0, newZ, door));
    EXPECT_FALSE(check.GetNewZ(0, 0, 0, 0, -1, newZ, door));
    world.unloadedChunks.insert(MakeChunkKey(32, 10, 0));
    EXPECT_FALSE(check.GetNewZ(31, 10, 0, 32, 10, newZ, door));
    // The start cell's chunk need not be loaded.
    EXPECT_TRUE(check.GetNewZ(32, 10, 0, 31, 10, newZ, door));
}

TEST_F(WalkCheckTest, WhileCustomizingAHouseThePlayerStandsOnTheEditedFloor)
{
    world.house = HouseCustomizationState{true, 10, 2};
    world.SetFlat(11, 10, 0, kImpassable);
    const NewZ result = StepEast(0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.z, 10 + 2 * 20 + 7);
}

TEST_F(WalkCheckTest, TheLiveWorldIsNeverCustomizingUntilAQueryIsInstalled)
{
    EXPECT_FALSE(GetLiveWalkWorld().GetHouseCustomization().active);
    SetHouseCustomizationQuery([] { return HouseCustomizationState{true, 3, 1}; });
    const HouseCustomizationState state = GetLiveWalkWorld().GetHouseCustomization();
    SetHouseCustomizationQuery(nullptr);
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.baseZ, 3);
    EXPECT_EQ(state.floor, 1);
    EXPECT_FALSE(GetLiveWalkWorld().GetHouseCustomization().active);
}

// --- diagonals ---

TEST_F(WalkCheckTest, DiagonalStepsNeedBothCardinalsElseSlideAlongTheOpenOne)
{
    struct Case
    {
        const char* name;
        bool diagonalOpen;
        bool northOpen;
        bool eastOpen;
        bool ok;
        int32_t direction;
        float x;
        float y;
    };
    // North-east (1) from (10, 10): the diagonal is (11, 9), north (10, 9), east (11, 10).
    const Case cases[] = {
        {"all open", true, true, true, true, 1, 11.0f, 9.0f},
        {"north blocked", true, false, true, true, 2, 11.0f, 10.0f},
        {"east blocked", true, true, false, true, 0, 10.0f, 9.0f},
        {"diagonal blocked", false, true, true, true, 2, 11.0f, 10.0f},
        {"only north", false, true, false, true, 0, 10.0f, 9.0f},
        {"all blocked", false, false, false, false, 1, 10.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        world.SetFlat(11, 9, 0, c.diagonalOpen ? 0 : kImpassable);
        world.SetFlat(10, 9, 0, c.northOpen ? 0 : kImpassable);
        world.SetFlat(11, 10, 1, c.eastOpen ? 0 : kImpassable);
        WalkStep step;
        EXPECT_EQ(check.CheckDiagonal(1, 10.0f, 10.0f, 0.0f, step), c.ok) << c.name;
        EXPECT_EQ(step.direction, c.direction) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(step.x, c.x) << c.name;
            EXPECT_EQ(step.y, c.y) << c.name;
            EXPECT_EQ(step.z, c.direction == 2 ? 1.0f : 0.0f) << c.name;
        }
    }
}

TEST_F(WalkCheckTest, NorthWestWrapsToNorthAndEvenDirectionsFail)
{
    WalkStep step;
    EXPECT_FALSE(check.CheckDiagonal(2, 10.0f, 10.0f, 0.0f, step));
    EXPECT_EQ(step.direction, 2);
    // North-west (7) with west (6) blocked slides north (0).
    world.SetFlat(9, 10, 0, kImpassable);
    ASSERT_TRUE(check.CheckDiagonal(7, 10.0f, 10.0f, 0.0f, step));
    EXPECT_EQ(step.direction, 0);
    EXPECT_EQ(step.x, 10.0f);
    EXPECT_EQ(step.y, 9.0f);
    // At the map's edge the off-map cells count as blocked.
    ASSERT_TRUE(check.CheckDiagonal(7, 0.0f, 5.0f, 0.0f, step));
    EXPECT_EQ(step.direction, 0);
    EXPECT_FALSE(check.CheckDiagonal(7, 0.0f, 0.0f, 0.0f, step));
}

} // namespace
