// The roof cut-off around the player, its flood fill over joined roof pieces, and the visibility
// and normal-list tests that read it.
#include "render/world/QMRoofCutoff.h"

#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/RoofTestWorld.h"

#include <gtest/gtest.h>

namespace
{
using Cell = std::pair<int32_t, int32_t>;
constexpr uint64_t kRoof = QMSceneGraph::kRoofFlagRoof;

class RoofCutoffTest : public ::testing::Test
{
protected:
    ScopedRoofTestWorld scope;
    RoofTestWorld& world = scope.world;
};

TEST_F(RoofCutoffTest, WithoutPlayerTheCutoffIsNoneAndTheChangeIsTheDifference)
{
    world.PlacePlayer(10, 10, 0);
    world.Put(10, 10, 30, 0);
    EXPECT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 30);
    EXPECT_EQ(QMSceneGraph::GetRoofChanged(), 30 - 128);
    QMSceneGraph::ClearRoofChanged();

    world.player = nullptr;
    EXPECT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), QMSceneGraph::kNoRoofCutoff);
    EXPECT_EQ(QMSceneGraph::GetRoofChanged(), 128 - 30);

    QMSceneGraph::ClearRoofChanged();
    EXPECT_FALSE(QMSceneGraph::ComputeRoofCutoff());
    EXPECT_EQ(QMSceneGraph::GetRoofChanged(), 0);
}

struct CellCase
{
    const char* name;
    int32_t terrainZ;
    int32_t objectZ; // on the player's cell, player at z 5; -999 for none
    uint64_t flags;
    int32_t expected;
};

class RoofCellTable : public RoofCutoffTest, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(RoofCellTable, ObjectsAndTerrainOnThePlayersCell)
{
    const CellCase& c = GetParam();
    world.PlacePlayer(10, 10, 5);
    world.terrain[{10, 10}] = c.terrainZ;
    if (c.objectZ != -999)
    {
        world.Put(10, 10, c.objectZ, c.flags);
    }
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoofCellTable,
    ::testing::Values(CellCase{"z + 14 does not lower the cut", 0, 19, 0, 128},
                      // Lowered to z + 15, then raised to the floor of z + 16.
                      CellCase{"z + 15 does", 0, 20, 0, 21}, CellCase{"a ceiling well above", 0, 40, 0, 40},
                      CellCase{"terrain above z + 16 caps the cut", 22, -999, 0, 21},
                      CellCase{"terrain at z + 16 does not", 21, -999, 0, 128},
                      CellCase{"flag 0x4 is ignored", 0, 40, 0x4, 128},
                      CellCase{"flag 0x20000 is ignored", 0, 40, 0x20000, 128},
                      CellCase{"a roof piece alone is left to the fill", 0, 40, kRoof, 128},
                      CellCase{"a roof piece with 0x200 counts", 0, 40, kRoof | 0x200, 40}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(RoofCutoffTest, MobilesNeverLowerTheCut)
{
    world.PlacePlayer(10, 10, 0);
    world.Put(10, 10, 40, 0, true);
    world.Put(11, 11, 40, kRoof, true);
    EXPECT_FALSE(QMSceneGraph::ComputeRoofCutoff());
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 128);
}

TEST_F(RoofCutoffTest, FloodFillJoinsAStepOfSixButNotSeven)
{
    world.PlacePlayer(10, 10, 0);
    world.Put(11, 11, 30, kRoof);
    world.Put(10, 11, 24, kRoof);
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 24);

    world.cells.clear();
    world.Put(11, 11, 30, kRoof);
    world.Put(10, 11, 23, kRoof);
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 30);
}

TEST_F(RoofCutoffTest, FloodFillVisitsCellsDepthFirstWestEastNorthSouth)
{
    world.PlacePlayer(10, 10, 0);
    world.Put(11, 11, 30, kRoof);
    world.Put(12, 11, 30, kRoof);
    world.Put(11, 12, 30, kRoof);
    QMSceneGraph::ComputeRoofCutoff();
    const std::vector<Cell> expected = {
        {10, 10}, {11, 11},                                // the player's cell, the diagonal cell
        {11, 11}, {10, 11}, {12, 11}, {13, 11}, {12, 10},  // the fill: west, then east's branch
        {12, 12}, {11, 10}, {11, 12}, {10, 12}, {11, 13}}; // north, south's branch
    EXPECT_EQ(world.probes, expected);
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 30);
}

TEST_F(RoofCutoffTest, FillFollowsEachPieceHeight)
{
    world.PlacePlayer(10, 10, 0);
    // 40 and 32 differ by 8: only the piece at 36 between them joins them.
    world.Put(11, 11, 40, kRoof);
    world.Put(12, 11, 36, kRoof);
    world.Put(13, 11, 32, kRoof);
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 32);
}

TEST_F(RoofCutoffTest, TheCutIsNeverBelowZPlus16)
{
    world.PlacePlayer(10, 10, 0);
    // 15 starts a fill that steps down 4, then 4 again: the cut reaches 7 before the floor.
    world.Put(11, 11, 15, kRoof);
    world.Put(12, 11, 11, kRoof);
    world.Put(13, 11, 7, kRoof);
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 16);
}

TEST_F(RoofCutoffTest, DiagonalPiecesWithIgnoredFlagsStartNoFill)
{
    world.PlacePlayer(10, 10, 0);
    for (const uint64_t flag : {0x4ull, 0x200ull, 0x2000000ull})
    {
        world.cells.clear();
        world.Put(11, 11, 30, kRoof | flag);
        QMSceneGraph::ComputeRoofCutoff();
        EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 128) << flag;
    }
}

TEST_F(RoofCutoffTest, CullTestAnswersAtTheCutoffWithoutProbing)
{
    world.PlacePlayer(10, 10, 0);
    world.Put(10, 10, 40, 0);
    QMSceneGraph::ComputeRoofCutoff();
    world.probes.clear();
    EXPECT_TRUE(QMSceneGraph::IsHiddenByRoof(50, 50, 40));
    EXPECT_TRUE(world.probes.empty());
    EXPECT_TRUE(QMSceneGraph::IsHiddenByRoof(50, 50, 41));
    EXPECT_TRUE(world.probes.empty());
}

TEST_F(RoofCutoffTest, CullTestProbesFiveCellsInOrderAndStopsAtTheFirstUncovered)
{
    // No cut-off: covered means something at z + 20 or higher with 0x10000000 or 0x200.
    const std::vector<Cell> order = {{20, 20}, {21, 21}, {21, 20}, {20, 21}, {22, 22}};
    for (const Cell& cell : order)
    {
        world.Put(cell.first, cell.second, 25, 0x200);
    }
    EXPECT_TRUE(QMSceneGraph::IsHiddenByRoof(20, 20, 5));
    EXPECT_EQ(world.probes, order);

    world.probes.clear();
    world.cells.erase({21, 20});
    EXPECT_FALSE(QMSceneGraph::IsHiddenByRoof(20, 20, 5));
    EXPECT_EQ(world.probes, std::vector<Cell>(order.begin(), order.begin() + 3));

    world.probes.clear();
    EXPECT_FALSE(QMSceneGraph::IsHiddenByRoof(20, 20, 6)) << "25 is below 6 + 20";
}

TEST_F(RoofCutoffTest, CoverProbeNeedsAHeightBelowTheCutoffAndACoveringFlag)
{
    world.Put(5, 5, 30, 0x1);
    EXPECT_FALSE(QMSceneGraph::IsCoveredAt(5, 5, 10));
    world.Put(5, 5, 30, kRoof);
    EXPECT_TRUE(QMSceneGraph::IsCoveredAt(5, 5, 30));
    EXPECT_FALSE(QMSceneGraph::IsCoveredAt(5, 5, 31));

    world.PlacePlayer(0, 0, 0);
    world.Put(0, 0, 30, 0);
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_FALSE(QMSceneGraph::IsCoveredAt(5, 5, 10)) << "30 is not below the cut-off 30";
}

TEST_F(RoofCutoffTest, NormalListOfSurfaceSpritesFollowsThePlayersHeight)
{
    world.PlacePlayer(0, 0, 10);
    EXPECT_FALSE(QMSceneGraph::IsSpriteInNormalList(17, 0x400));
    EXPECT_TRUE(QMSceneGraph::IsSpriteInNormalList(18, 0x400));
    EXPECT_FALSE(QMSceneGraph::IsSpriteInNormalList(17, 0x200));
    EXPECT_TRUE(QMSceneGraph::IsSpriteInNormalList(-50, 0x1));

    world.player = nullptr;
    EXPECT_FALSE(QMSceneGraph::IsSpriteInNormalList(100, 0x400)) << "without a player every sprite is low";
    EXPECT_TRUE(QMSceneGraph::IsSpriteInNormalList(100, 0));

    world.objectManager = false;
    EXPECT_FALSE(QMSceneGraph::IsSpriteInNormalList(100, 0));

    world.objectManager = true;
    world.PlacePlayer(0, 0, 10);
    const auto object = RoofTestWorld::MakeObject(3, 3, 17, 0x400, false);
    EXPECT_FALSE(QMSceneGraph::IsObjectInNormalList(*object));
}

TEST_F(RoofCutoffTest, SpriteVisibility)
{
    SpriteArtInfo record;
    record.cellZ = 60;
    EXPECT_FALSE(QMSceneGraph::IsSpriteVisible(nullptr));
    EXPECT_TRUE(QMSceneGraph::IsSpriteVisible(&record));
    record.artFlags = QMSceneGraph::kRoofFlagHidden;
    EXPECT_FALSE(QMSceneGraph::IsSpriteVisible(&record)) << "the high word's second bit always hides";
    record.artFlags = kRoof;
    EXPECT_TRUE(QMSceneGraph::IsSpriteVisible(&record)) << "no cut-off: roofs show";

    world.PlacePlayer(0, 0, 0);
    world.Put(0, 0, 40, 0);
    QMSceneGraph::ComputeRoofCutoff();
    record.cellZ = 20;
    EXPECT_FALSE(QMSceneGraph::IsSpriteVisible(&record)) << "any cut-off hides every roof piece";
    record.roofExempt = 1;
    EXPECT_TRUE(QMSceneGraph::IsSpriteVisible(&record));
    record.cellZ = 40;
    EXPECT_FALSE(QMSceneGraph::IsSpriteVisible(&record));
}

TEST_F(RoofCutoffTest, ObjectVisibility)
{
    const auto roof = RoofTestWorld::MakeObject(0, 0, 20, kRoof, false);
    const auto floor = RoofTestWorld::MakeObject(0, 0, 39, 0, false);
    const auto high = RoofTestWorld::MakeObject(0, 0, 40, 0, false);
    EXPECT_TRUE(QMSceneGraph::IsObjectVisible(*roof));
    EXPECT_TRUE(QMSceneGraph::IsObjectVisible(*high));

    world.PlacePlayer(0, 0, 0);
    world.Put(0, 0, 40, 0);
    QMSceneGraph::ComputeRoofCutoff();
    EXPECT_FALSE(QMSceneGraph::IsObjectVisible(*roof));
    EXPECT_TRUE(QMSceneGraph::IsObjectVisible(*floor));
    EXPECT_FALSE(QMSceneGraph::IsObjectVisible(*high));
    roof->SetId(~0ull);
    EXPECT_TRUE(QMSceneGraph::IsObjectVisible(*roof)) << "the client's own parts are exempt";
}
} // namespace
