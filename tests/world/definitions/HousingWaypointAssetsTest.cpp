// The demonstration archive's housing catalogue, its stairs multi and its waypoint table, found
// through the asset map and built by the factories the start-up registers.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/definitions/QMCustomHousingPieces.h"
#include "world/definitions/QMCustomHousingPiecesBinaryFactory.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/definitions/QMMultiCollectionBinaryFactory.h"
#include "world/definitions/QMWaypointInitData.h"
#include "world/definitions/QMWaypointInitDataBinaryFactory.h"

#include <gtest/gtest.h>

namespace
{

using namespace demo_housing;

class HousingWaypointAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        ResourceTypeRegistry& registry = GetAssetManager()->GetRegistry();
        registry.Register(kResourceMultiCollections, std::make_shared<QMMultiCollectionBinaryFactory>());
        registry.Register(kResourceCustomHousingPieces,
                          std::make_shared<QMCustomHousingPiecesBinaryFactory>());
        registry.Register(kResourceWaypointInitData, std::make_shared<QMWaypointInitDataBinaryFactory>());
    }
    void TearDown() override { DestroyAssetManager(); }

    template <typename T> std::shared_ptr<T> Acquire(uint32_t number, uint32_t type)
    {
        return std::dynamic_pointer_cast<T>(
            GetAssetManager()->AcquireAsset(AssetKey::Make(number, type), false));
    }

    ScopedWorkingFolder m_working;
    WorldDataSet m_data;
};

TEST_F(HousingWaypointAssetsTest, TheCatalogueOffersWallsWindowsFloorsRoofsAndStairs)
{
    auto pieces = Acquire<QMCustomHousingPieces>(0, kResourceCustomHousingPieces);
    ASSERT_NE(nullptr, pieces);
    EXPECT_EQ(4u, pieces->GetComponentCount());
    HousingPieceFilter walls;
    walls.component = kWallComponent;
    walls.expansionBits = kExpansionBit;
    HousingPiecePairs out;
    ASSERT_TRUE(pieces->GetTiles(walls, out));
    EXPECT_EQ((HousingPiecePairs{{0, kWallGraphic}, {1, kWallCornerGraphic}}), out);
    ASSERT_TRUE(pieces->GetWindows(walls, out));
    EXPECT_EQ((HousingPiecePairs{{0, kWindowGraphic}}), out);
    HousingPieceFilter floors;
    floors.component = kFloorComponent;
    ASSERT_TRUE(pieces->GetTiles(floors, out));
    EXPECT_EQ(kFloorGraphic, out.front().value);
    HousingPieceFilter roofs;
    roofs.component = kRoofComponent;
    ASSERT_TRUE(pieces->GetTiles(roofs, out));
    EXPECT_EQ(kRoofGraphic, out.front().value);

    HousingPieceFilter stairs;
    stairs.component = kStairsComponent;
    ASSERT_TRUE(pieces->GetMultis(stairs, out));
    ASSERT_EQ(1u, out.size());
    auto multi = Acquire<QMMultiCollection>(out.front().value, kResourceMultiCollections);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(3u, multi->GetComponentCount());
    QMMultiComponentInfo step;
    ASSERT_TRUE(multi->GetComponent(2, step));
    EXPECT_EQ(kStairsStepGraphic + 2, step.itemId);
}

TEST_F(HousingWaypointAssetsTest, TheWaypointTableHoldsTheTownLandmark)
{
    auto waypoints = Acquire<IQMWaypointInitData>(0, kResourceWaypointInitData);
    ASSERT_NE(nullptr, waypoints);
    EXPECT_EQ(2u, waypoints->GetIconCount());
    EXPECT_EQ(2u, waypoints->GetTypeCount());
    EXPECT_TRUE(waypoints->IsUserType(1));
    ASSERT_EQ(1u, waypoints->GetWaypointCount());
    WaypointPosition position;
    uint8_t facet = 9;
    uint16_t type = 9;
    uint16_t flags = 9;
    uint32_t name = 0;
    ASSERT_TRUE(waypoints->GetWaypoint(0, position, facet, type, flags, name));
    EXPECT_EQ((WaypointPosition{kTownWaypointX, kTownWaypointY, 0}), position);
    EXPECT_EQ(0u, facet);
    EXPECT_EQ(0u, type);
}

} // namespace
