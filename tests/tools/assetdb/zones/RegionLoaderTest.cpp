#include "tools/assetdb/zones/RegionLoader.h"

#include "assetdb/database/Database.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/assetdb/ZoneTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using tessmor::RegionLoader;
using tessmor::RegionPatch;
using zonetest::ZoneTree;

class RegionLoaderTest : public testing::Test
{
protected:
    // Loads region 7 from the tree, keeping what the load printed.
    std::unique_ptr<RegionLoader> Load(bool terrain = true, bool textures = true, bool fixtures = false,
                                       bool grass = false, int region = 7)
    {
        EXPECT_TRUE(tree.Mount(working.Path()));
        testing::internal::CaptureStderr();
        std::unique_ptr<RegionLoader> loaded = RegionLoader::Load(region, terrain, textures, fixtures, grass);
        messages = testing::internal::GetCapturedStderr();
        return loaded;
    }

    void ZonesDat(const std::string& zoneSections, const std::string& region = "[region007]\nskydome=dusk\n")
    {
        tree.Text("zones.dat", region + zoneSections);
    }

    ScopedWorkingFolder working;
    ZoneTree tree;
    std::string messages;
};

TEST_F(RegionLoaderTest, NoZoneSettingsOrNoRegionSectionGivesNoRegionSilently)
{
    tree.Text("other.txt", "x");
    EXPECT_EQ(Load(), nullptr);
    EXPECT_EQ(messages, "");
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 1, 1), "[region006]\n");
    tree.Zone(1, 1, 1);
    EXPECT_EQ(Load(), nullptr);
    EXPECT_EQ(messages, "");
}

TEST_F(RegionLoaderTest, AZoneWithOneSectorLoadsItsHeightsHolesAndSkies)
{
    ZonesDat(ZoneTree::ZoneSection(1, 7, 3, 4, 1, 1) + "skydome=zonesky\ntier=2\npairing=5\nnoMount=1\n");
    tree.Zone(1, 1, 1, 255, 255);
    tree.Text("zone001/sector.dat", "[main]\nskydome=sectorsky\n[sectorsize]\nsizex=1\nsizey=1\n");
    tree.Bytes("zone001/holemap.pcx",
               zonetest::MapImage(32, 32, [](int row, int) { return row < 2 ? 0 : 200; }));
    std::unique_ptr<RegionLoader> region = Load();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(region->skydome, "dusk");
    EXPECT_EQ(region->minimapSky, "dusk");
    ASSERT_EQ(region->zones.count(1), 1u);
    const tessmor::RegionZone& zone = *region->zones.at(1);
    EXPECT_EQ(zone.skydome, "sectorsky");
    EXPECT_EQ(zone.tier, 2);
    EXPECT_EQ(zone.pairing, 5);
    EXPECT_TRUE(zone.noMount);
    EXPECT_TRUE(zone.distantTerrainEnabled);
    EXPECT_EQ(zone.x0, 3);
    EXPECT_EQ(zone.y1, 5);
    const RegionPatch* patch = region->PatchAt(3, 4);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch, zone.patches[0]);
    EXPECT_EQ(patch->regionX, 3);
    EXPECT_EQ(patch->heights[0], -34680.0f);
    EXPECT_EQ(patch->heights[127 * 128 + 127], -34680.0f);
    EXPECT_EQ(patch->holes[0], 1);
    EXPECT_EQ(patch->holes[1 * 32 + 31], 1);
    EXPECT_EQ(patch->holes[2 * 32], 0);
    EXPECT_TRUE(region->terrainLoaded);
    EXPECT_TRUE(region->texturesLoaded);
    EXPECT_FALSE(region->fixturesLoaded);
    EXPECT_EQ(region->HeightAt(3 * 8192.0f + 100.0f, 4 * 8192.0f + 100.0f), -34680.0f);
}

TEST_F(RegionLoaderTest, SmallMapsRepeatTheirLastRowAndColumnEachWithItsOwnSize)
{
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 2, 1));
    tree.Zone(1, 2, 1);
    // The terrain map covers 100 x 50 pixels of the 256 x 128 the zone needs; the offset map
    // is smaller still, and each is clamped to its own size.
    tree.Bytes("zone001/terrain.pcx",
               zonetest::MapImage(100, 50,
                                  [](int row, int column) {
                                      return static_cast<uint8_t>(column == 99 ? 10 : row == 49 ? 20 : 1);
                                  }));
    tree.Bytes("zone001/offset.pcx", zonetest::FlatImage(3, 2, 1));
    std::unique_ptr<RegionLoader> region = Load();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(messages, "");
    const RegionPatch* left = region->PatchAt(0, 0);
    const RegionPatch* right = region->PatchAt(1, 0);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->heights[0], -(1 * 8 + 128.0f));
    EXPECT_EQ(left->heights[100 * 128 + 5], -(20 * 8 + 128.0f)) << "row 100 reads row 49";
    EXPECT_EQ(right->heights[10 * 128 + 60], -(10 * 8 + 128.0f)) << "column 188 reads column 99";
}

TEST_F(RegionLoaderTest, ZoneChecksPrintTheirMessagesAndSkipTheZone)
{
    ZonesDat(
        ZoneTree::ZoneSection(1, 7, 0, 0, 1, 1) +                                                     // fine
        "[zone002]\nenabled=1\nregion=7\nregion_offset_x=1\nregion_offset_y=0\nwidth=1\nheight=1\n" + // no
                                                                                                      // type
        "[zone003]\nenabled=1\nregion=7\ntype=2\n" +                    // not terrain
        "[zone004]\nenabled=1\nregion=7\ntype=0\nregion_offset_x=5\n" + // no sizes
        ZoneTree::ZoneSection(5, 7, 250, 0, 6, 1) +                     // fits the edge
        ZoneTree::ZoneSection(6, 7, 250, 10, 7, 1) +                    // beyond it
        ZoneTree::ZoneSection(8, 7, 20, 20, 9, 1) +                     // too wide
        ZoneTree::ZoneSection(9, 7, 40, 40, 3, 1) +                     // disagrees
        ZoneTree::ZoneSection(10, 8, 60, 60, 1, 1) +                    // other region
        ZoneTree::ZoneSection(11, 7, 70, 70, 1, 1) +                    // no sector.dat
        ZoneTree::ZoneSection(1000, 7, 80, 80, 1, 1) + ZoneTree::ZoneSection(0, 7, 90, 90, 1, 1));
    tree.Zone(1, 1, 1);
    tree.Zone(5, 6, 1);
    tree.Zone(6, 7, 1);
    tree.Zone(8, 9, 1);
    tree.Zone(9, 4, 1);
    tree.Zone(10, 1, 1);
    tree.Zone(1000, 1, 1);
    tree.Zone(0, 1, 1);
    std::unique_ptr<RegionLoader> region = Load();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(
        messages,
        "RegionLoader: can't handle anything but terrain zones right now; zone 2 (region 7) has type -1\n"
        "RegionLoader: can't handle anything but terrain zones right now; zone 3 (region 7) has type 2\n"
        "RegionLoader: zone 4 (region 7) has missing position or sizes\n"
        "\nERROR: Zone 6 in region 7 has invalid size/position\n"
        "\nERROR: Zone 8 in region 7 has invalid size/position\n"
        "\nERROR: Zone 9 in region 7 has inconsistent sizes between zones.dat and sector.dat\n");
    EXPECT_EQ(region->zones.size(), 2u);
    EXPECT_EQ(region->zones.count(1), 1u);
    ASSERT_EQ(region->zones.count(5), 1u);
    EXPECT_EQ(region->zones.at(5)->x1, 256);
    EXPECT_NE(region->PatchAt(255, 0), nullptr);
    EXPECT_EQ(region->PatchAt(250, 10), nullptr);
}

TEST_F(RegionLoaderTest, WithALayoutPositionsComeFromItAndZonesDatIsCheckedAgainstIt)
{
    tree.Text("regions/region007.layout", "<layout>"
                                          "<zone number=\"1\" x=\"10\" y=\"20\"/>"
                                          "<zone number=\"2\" x=\"30\" y=\"30\"/>"
                                          "<zone number=\"3\" x=\"40\" y=\"40\"/>"
                                          "<zone number=\"4\" x=\"50\" y=\"50\"/>"
                                          "<zone number=\"6\" x=\"60\" y=\"60\"/>"
                                          "</layout>");
    ZonesDat("[zone001]\nenabled=1\nregion=7\ntype=0\nregion_offset_x=10\nwidth=0\n" // y from the layout
             "[zone002]\nenabled=1\nregion=7\ntype=0\nregion_offset_y=31\n"          // disagrees
             "[zone003]\nenabled=1\nregion=7\ntype=0\nwidth=3\n"                     // sector.dat says 4
             "[zone004]\nenabled=0\nregion=7\ntype=0\n"                              // not enabled
             "[zone005]\nenabled=1\nregion=7\ntype=0\n");                            // not in the layout
    tree.Zone(1, 4, 1);
    tree.Zone(2, 1, 1);
    tree.Zone(3, 4, 1);
    tree.Zone(5, 1, 1);
    std::unique_ptr<RegionLoader> region = Load();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(messages,
              "\nERROR: zone 2 has different location in region007.layout and zones.dat\n"
              "\nERROR: Zone 3 in region 7 has inconsistent sizes between zones.dat and sector.dat\n"
              "\nERROR: zone 4 found in region007.layout but not in region 7 of zones.dat\n"
              "\nERROR: zone 5 not found in region007.layout but listed in region 7 of zones.dat\n"
              "\nERROR: zone 6 found in region007.layout but not in region 7 of zones.dat\n");
    ASSERT_EQ(region->zones.size(), 1u);
    EXPECT_EQ(region->zones.at(1)->x0, 10);
    EXPECT_EQ(region->zones.at(1)->y0, 20);
    EXPECT_NE(region->PatchAt(13, 20), nullptr);
}

TEST_F(RegionLoaderTest, AFailedLayoutGivesNoRegion)
{
    tree.Text("regions/region007.layout", "<layout><zone number=\"1000\" x=\"1\" y=\"1\"/></layout>");
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 1, 1));
    tree.Zone(1, 1, 1);
    EXPECT_EQ(Load(), nullptr);
    EXPECT_EQ(messages, "\nERROR: Zone 1000 element in region007.layout has invalid attribute\n");
}

TEST_F(RegionLoaderTest, OverlappingZonesKeepTheLowerNumbersPatchesSectorBySector)
{
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 2, 2) + ZoneTree::ZoneSection(2, 7, 1, 1, 2, 2));
    tree.Zone(1, 2, 2, 1, 0);
    tree.Zone(2, 2, 2, 2, 0);
    std::unique_ptr<RegionLoader> region = Load();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(messages, "RegionLoader: Patch overlap for region 7 (zones 2 and 1)\n");
    EXPECT_EQ(region->PatchAt(1, 1)->zoneNumber, 1);
    EXPECT_EQ(region->PatchAt(2, 1)->zoneNumber, 2);
    EXPECT_EQ(region->PatchAt(2, 2)->zoneNumber, 2);
    EXPECT_EQ(region->zones.at(2)->patches[0], nullptr);
    EXPECT_NE(region->zones.at(2)->patches[1], nullptr);
}

TEST_F(RegionLoaderTest, MissingMapsOrTexturesDropTheZoneAndItsPatches)
{
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 1, 1) + ZoneTree::ZoneSection(2, 7, 1, 0, 1, 1) +
             ZoneTree::ZoneSection(3, 7, 2, 0, 2, 1));
    tree.Zone(1, 1, 1);
    tree.Zone(2, 1, 1);
    tree.Zone(3, 2, 1);
    tree.Remove("zone001/terrain.pcx");
    tree.Remove("zone002/offset.pcx");
    tree.Remove("zone003/textures/textures.csv");
    std::unique_ptr<RegionLoader> region = Load();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(messages, "RegionLoader: Could not load terrain.pcx for zone 1/region 7\n"
                        "RegionLoader: Could not load offset.pcx for zone 2/region 7\n"
                        "RegionLoader: Could not open textures.csv for zone 3/region 7\n");
    EXPECT_TRUE(region->zones.empty());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(region->PatchAt(x, 0), nullptr) << x;
}

TEST_F(RegionLoaderTest, WithoutTerrainPatchesAreFlatAndGrassLoadsTheTerrain)
{
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 1, 1));
    tree.Zone(1, 1, 1, 9, 9);
    tree.Bytes("zone001/holemap.pcx", zonetest::FlatImage(32, 32, 0));
    tree.Remove("zone001/textures/textures.csv");
    std::unique_ptr<RegionLoader> bare = Load(false, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(messages, "");
    EXPECT_FALSE(bare->terrainLoaded);
    EXPECT_EQ(bare->PatchAt(0, 0)->heights[5], 0.0f);
    EXPECT_EQ(bare->PatchAt(0, 0)->holes[5], 0);

    tree.Text("zone001/GrassDefs.csv", "id,name\n1,Clover\n");
    tree.Text("zone001/GrassPlacements.csv", "v,1\nheader\n1,5,5,0,100,0\n");
    std::unique_ptr<RegionLoader> grass = Load(false, false, false, true);
    ASSERT_NE(grass, nullptr);
    EXPECT_TRUE(grass->terrainLoaded);
    EXPECT_TRUE(grass->grassLoaded);
    EXPECT_EQ(grass->PatchAt(0, 0)->heights[5], -(9 * 8 + 9 * 128.0f));
    EXPECT_EQ(grass->grassModels, std::vector<std::string>{"clover"});
    EXPECT_EQ(grass->grassPlacements.size(), 1u);
}

TEST_F(RegionLoaderTest, HeightFittedFixturesSitOnTheTerrain)
{
    CorvAssets::OpenDatabase();
    ZonesDat(ZoneTree::ZoneSection(1, 7, 1, 0, 1, 1));
    tree.Zone(1, 1, 1, 10, 0); // heights -80
    tree.Text("zone001/nifs.csv", "h\nh\n1,x,boulder.nif\n");
    tree.Text("zone001/fixtures.csv", "h\nh\n"
                                      "1,1,s,100,100,-5,0,100,0,0,0,1,1,0,0,0,0,0,0,fitted,0,0,1\n"
                                      "2,1,s,200,100,-5,0,100,0,0,0,0,1,0,0,0,0,0,0,kept,0,0,1\n");
    std::unique_ptr<RegionLoader> region = Load(true, true, true);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(messages, "");
    EXPECT_TRUE(region->fixturesLoaded);
    std::vector<tessmor::FixturePlacement*> placed;
    region->fixtures.CollectFlaggedPlacements(placed);
    ASSERT_EQ(placed.size(), 2u);
    for (const tessmor::FixturePlacement* p : placed)
    {
        const float z = p->name == "fitted" ? -80.0f : 5.0f;
        EXPECT_EQ(p->position[2], z) << p->name;
        EXPECT_EQ(p->box.min[2], z) << p->name;
        EXPECT_EQ(p->box.min[0], 8192.0f + p->position[0]);
        EXPECT_TRUE(tessmor::FixtureOctree::LooselyFits(p->box, *p->owner));
    }
    region.reset();
    CorvAssets::CloseDatabase();
}

TEST_F(RegionLoaderTest, TheDatabaseKeepsTheLastRegionUntilAnotherOrMoreIsAskedFor)
{
    ZonesDat(ZoneTree::ZoneSection(1, 7, 0, 0, 1, 1), "[region007]\n[region008]\n");
    tree.Zone(1, 1, 1);
    ASSERT_TRUE(tree.Mount(working.Path()));
    auto db = std::make_unique<CorvAssets::Database>();
    tessmor::RegionLoader* first = db->GetRegionLoader(7, true, true, false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(db->GetRegionLoader(7, true, false, false, false), first) << "a subset of what is loaded";
    EXPECT_EQ(db->GetRegionLoader(7, false, false, false, false), first);
    tessmor::RegionLoader* grass = db->GetRegionLoader(7, false, false, false, true);
    ASSERT_NE(grass, nullptr);
    EXPECT_TRUE(grass->grassLoaded);
    EXPECT_FALSE(grass->texturesLoaded) << "a new load with only what was asked";
    tessmor::RegionLoader* other = db->GetRegionLoader(8, false, false, false, false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->number, 8);
    EXPECT_EQ(db->GetRegionLoader(9, false, false, false, false), nullptr);
    EXPECT_EQ(db->regionLoader, nullptr);
    ASSERT_NE(db->GetRegionLoader(7, false, false, false, false), nullptr);
    // The database deletes the loader it keeps (leak checkers see it).
    db.reset();
}
} // namespace
