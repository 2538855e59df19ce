#include "tools/assetdb/zones/ZoneTables.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/RecordTable.h"
#include "assetdb/database/SourceKinds.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "tests/support/AssetTestData.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/zones/RegionLoader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using tessmor::FirstUseTable;
using tessmor::FixturePlacement;
using tessmor::GrassDefinitionTable;
using tessmor::NifTable;
using tessmor::RegionLoader;
using tessmor::RegionPatch;
using tessmor::RegionZone;

void Grass(RegionLoader& region, int zone, const std::string& defs, const std::string& placements)
{
    GrassDefinitionTable local;
    tessmor::ParseGrassDefinitions(defs.data(), defs.size(), region, local);
    tessmor::ParseGrassPlacements(placements.data(), placements.size(), region, zone, local);
}

TEST(ZoneTablesTest, GrassModelNamesAreSharedByTheZonesOfARegion)
{
    RegionLoader region;
    Grass(region, 1, "id,name\n5,Fern\n6,Reed\n",
          "v,1\nheader\n5,10.5,20,90,150,1\n\n7,1,1,0,0,0\n1,3,4,0,100,0\n");
    Grass(region, 2, "id,name\n9,fern\n", "v,1\nheader\n9,1,2,0,50,0\n");
    EXPECT_EQ(region.grassModels, (std::vector<std::string>{"fern", "reed"}));
    ASSERT_EQ(region.grassPlacements.size(), 3u) << "id 7 is neither a definition nor a model index";
    const tessmor::GrassPlacement& first = region.grassPlacements[0];
    EXPECT_EQ(first.modelIndex, 0);
    EXPECT_EQ(first.x, 10.5f);
    EXPECT_EQ(first.y, 20.0f);
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_FLOAT_EQ(first.rotation, 90 * 0.017453292f);
    EXPECT_FLOAT_EQ(first.scale, 1.5f);
    EXPECT_TRUE(first.flag);
    EXPECT_EQ(first.zone, 1);
    EXPECT_EQ(region.grassPlacements[1].modelIndex, 1) << "an unknown id below the model count is an index";
    EXPECT_EQ(region.grassPlacements[2].modelIndex, 0);
    EXPECT_EQ(region.grassPlacements[2].zone, 2);
}

TEST(ZoneTablesTest, GrassPlacementsOfAnotherVersionOrWithNonFiniteNumbersAreNotRead)
{
    RegionLoader region;
    Grass(region, 1, "id,name\n1,fern\n", "v,2\nheader\n1,1,1,0,100,0\n");
    EXPECT_TRUE(region.grassPlacements.empty());
    Grass(region, 1, "id,name\n1,fern\n", "v,1\nheader\n1,nan,1,0,100,0\n1,1,inf,0,100,0\n1,2,2,0,100,0\n");
    ASSERT_EQ(region.grassPlacements.size(), 1u);
    EXPECT_EQ(region.grassPlacements[0].x, 2.0f);
}

class ZoneTablesZoneTest : public testing::Test
{
protected:
    ZoneTablesZoneTest()
    {
        zone.number = 3;
        zone.x0 = 2;
        zone.y0 = 1;
        zone.x1 = 10; // eight sectors wide
        zone.y1 = 3;
        for (int i = 0; i < 8; ++i)
        {
            if (i == 5)
                continue; // lost to another zone
            auto* patch = new RegionPatch;
            patch->zone = &zone;
            patch->localX = i;
            zone.patches[i] = patch;
            region.SetPatch(zone.x0 + i, zone.y0, patch);
        }
    }
    RegionLoader region;
    RegionZone zone;
};

TEST_F(ZoneTablesZoneTest, TextureLayersFillTheirPatchesColumnByColumn)
{
    const std::string text = "header\n"
                             "0,0,grass,4,5,6,7,8,0,300,0,detail,65280,32,2,3\n"
                             "1,0,dirt\n"
                             "1,0,rock,,,,,,,,,,255\n"
                             "8,0,beyond\n"
                             "5,0,lost\n"
                             "2,0,\n"
                             "x,0,unparsed\n"
                             "0,2,below\n";
    tessmor::ParseTextureLayers(text.data(), text.size(), zone);
    ASSERT_EQ(zone.patches[0]->textureLayers.size(), 1u);
    const tessmor::PatchTextureLayer& layer = zone.patches[0]->textureLayers[0];
    EXPECT_EQ(layer.name, "grass");
    EXPECT_EQ(layer.float3, 4.0f);
    EXPECT_EQ(layer.float1, 5.0f);
    EXPECT_EQ(layer.float2, 6.0f);
    EXPECT_EQ(layer.float4, 7.0f);
    EXPECT_EQ(layer.float5, 8.0f);
    EXPECT_FALSE(layer.flag1);
    EXPECT_EQ(layer.int1, 300);
    EXPECT_FALSE(layer.flag2);
    EXPECT_EQ(layer.secondName, "detail");
    EXPECT_EQ(layer.tint[0], 0.0f);
    EXPECT_FLOAT_EQ(layer.tint[1], 1.0f);
    EXPECT_EQ(layer.tint[2], 0.0f);
    EXPECT_EQ(layer.float6, 32.0f);
    EXPECT_EQ(layer.int2, 2);
    EXPECT_EQ(layer.int3, 3);

    ASSERT_EQ(zone.patches[1]->textureLayers.size(), 2u);
    const tessmor::PatchTextureLayer& defaults = zone.patches[1]->textureLayers[0];
    EXPECT_EQ(defaults.name, "dirt");
    EXPECT_EQ(defaults.float4, 1.0f);
    EXPECT_TRUE(defaults.flag1);
    EXPECT_EQ(defaults.int1, 256);
    EXPECT_EQ(defaults.float6, 16.0f);
    EXPECT_EQ(defaults.int3, 16);
    EXPECT_FLOAT_EQ(zone.patches[1]->textureLayers[1].tint[0], 1.0f);
    EXPECT_EQ(zone.patches[1]->textureLayers[1].tint[1], 0.0f);
    for (int i = 2; i < 8; ++i)
    {
        if (zone.patches[i] != nullptr)
        {
            EXPECT_TRUE(zone.patches[i]->textureLayers.empty()) << i;
        }
    }
}

class ZoneFixturesTest : public ZoneTablesZoneTest
{
protected:
    ZoneFixturesTest() { CorvAssets::OpenDatabase(); }
    ~ZoneFixturesTest() override { CorvAssets::CloseDatabase(); }

    void Read(const std::string& nifs, const std::string& fixtures)
    {
        tessmor::ParseNifTable(nifs.data(), nifs.size(), table);
        tessmor::ParseFixtures(fixtures.data(), fixtures.size(), region, zone, table, firstUses, heightFit);
    }
    std::vector<FixturePlacement*> All()
    {
        // The lines of these tests set flag 23, so the flagged collection finds them all.
        std::vector<FixturePlacement*> flagged;
        region.fixtures.CollectFlaggedPlacements(flagged);
        return flagged;
    }

    ScopedWorkingFolder working;
    NifTable table;
    FirstUseTable firstUses;
    std::vector<FixturePlacement*> heightFit;
};

// Columns 1-27 of a fixtures.csv line with the given nif, x, degrees, scale and flag columns.
std::string FixtureLine(int id, int nif, const std::string& x, int degrees, int percent, int heightFit = 0,
                        int authored = 0, int id15 = 0)
{
    return std::to_string(id) + "," + std::to_string(nif) + ",skip," + x + ",200,-30," +
           std::to_string(degrees) + "," + std::to_string(percent) + ",0,0,0," + std::to_string(heightFit) +
           "," + std::to_string(authored) + ",0," + std::to_string(id15) + ",0,0,0,0,stone,0,0,1,1,25,26,1\n";
}

TEST_F(ZoneFixturesTest, NifNamesBecomeFixtureRecordsAndLinesBecomePlacements)
{
    CorvAssets::Database* db = CorvAssets::GetDatabase();
    ASSERT_NE(db, nullptr);
    Read("h1\nh2\n1,x,Rock.nif\n2,x,   \n-4,x,neg.nif\n3,x,\n",
         "h1\nh2\n" + FixtureLine(7, 1, "100", 0, 250, 1, 0, 70) + FixtureLine(8, 2, "-3", 0, 0) +
             FixtureLine(9, 5, "5", 0, 100) + FixtureLine(10, 1, "70000", 0, -5) +
             FixtureLine(11, 1, "nan", 0, 100));
    ASSERT_EQ(table.size(), 2u);
    const int32_t rock = table.at(1);
    EXPECT_GE(rock, 0);
    EXPECT_EQ(tessmor::GetFixtureIndex(db, false, CorvAssets::kKindFixtures, "rock.nif"), rock);
    EXPECT_EQ(table.at(2), -1) << "a name of blanks cannot be a source";

    std::vector<FixturePlacement*> placed = All();
    ASSERT_EQ(placed.size(), 3u) << "nif 5 is not in the table; the nan line is skipped";
    FixturePlacement* first = nullptr;
    FixturePlacement* blank = nullptr;
    FixturePlacement* far = nullptr;
    for (FixturePlacement* p : placed)
        (p->id == 70 ? first : p->id == 8 ? blank : far) = p;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(blank, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->id, 10);

    EXPECT_EQ(first->fixtureIndex, rock);
    EXPECT_EQ(first->position[0], 100.0f);
    EXPECT_EQ(first->position[2], 30.0f) << "z is negated";
    EXPECT_EQ(first->scale, 2.5f);
    EXPECT_TRUE(first->heightFit);
    EXPECT_EQ(heightFit, std::vector<FixturePlacement*>{first});
    EXPECT_EQ(first->name, "stone");
    EXPECT_TRUE(first->flag23);
    EXPECT_TRUE(first->flag24);
    EXPECT_EQ(first->value25, 25);
    EXPECT_EQ(first->value26, 26);
    EXPECT_TRUE(first->flag27);
    EXPECT_EQ(first->zone, &zone);
    EXPECT_FALSE(first->uniqueUse) << "rock is placed twice";
    EXPECT_FALSE(far->uniqueUse);
    EXPECT_TRUE(blank->uniqueUse);

    EXPECT_EQ(blank->position[0], 0.0f);
    EXPECT_EQ(blank->scale, 1.0f);
    EXPECT_EQ(blank->fixtureIndex, -1);
    // No bounds: the point at the position, moved by the zone's base point (2, 1) sectors.
    EXPECT_EQ(blank->box.min[0], 2 * 8192.0f);
    EXPECT_EQ(blank->box.max[0], 2 * 8192.0f);
    EXPECT_EQ(blank->box.min[1], 8192.0f + 200.0f);
    EXPECT_EQ(blank->box.min[2], 30.0f);
    EXPECT_EQ(far->position[0], 65535.9921875f);
    EXPECT_EQ(far->scale, 1.0f);
}

TEST_F(ZoneFixturesTest, ScalesOutsideTheOpenRangeBecomeOne)
{
    const std::pair<int, float> cases[] = {{0, 1.0f}, {-5, 1.0f}, {10000, 1.0f}, {9999, 99.99f}, {250, 2.5f}};
    std::string lines = "h1\nh2\n";
    for (const auto& [percent, expected] : cases)
        lines += FixtureLine(percent, 1, "10", 0, percent, 0, 0, 0);
    Read("h1\nh2\n1,x,pebble.nif\n", lines);
    std::vector<FixturePlacement*> placed = All();
    ASSERT_EQ(placed.size(), 5u);
    for (const auto& [percent, expected] : cases)
    {
        bool found = false;
        for (FixturePlacement* p : placed)
        {
            if (p->id == percent)
            {
                found = true;
                EXPECT_FLOAT_EQ(p->scale, expected) << percent;
            }
        }
        EXPECT_TRUE(found) << percent;
    }
}

TEST_F(ZoneFixturesTest, TheRecordsBoundsAreCarriedThroughTheRotationScaleAndZoneOffset)
{
    CorvAssets::Database* db = CorvAssets::GetDatabase();
    const int32_t crate = tessmor::GetFixtureIndex(db, true, CorvAssets::kKindFixtures, "crate.nif");
    ASSERT_GE(crate, 0);
    uint8_t* record = db->fixtures.Get(crate);
    ASSERT_NE(record, nullptr);
    const float bounds[6] = {0, -1, 0, 4, 1, 2};
    for (uint32_t i = 0; i < 6; ++i)
        WriteRecordWord(record + tessmor::kFixtureBoxOffset, i, std::bit_cast<uint32_t>(bounds[i]));
    // 90 degrees authored as is: R = rotation about Z by pi - pi/2; scale 2.
    Read("h1\nh2\n4,x,crate.nif\n", "h1\nh2\n" + FixtureLine(1, 4, "100", 90, 200, 0, 1));
    std::vector<FixturePlacement*> placed = All();
    ASSERT_EQ(placed.size(), 1u);
    const FixturePlacement& p = *placed[0];
    // About Z by +90 degrees in the row-major form [c, s, 0; -s, c, 0]: (x, y) -> (y, -x).
    EXPECT_NEAR(p.rotation[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(p.rotation[1][0], -1.0f, 1e-5f);
    const float baseX = 2 * 8192.0f + 100.0f;
    const float baseY = 8192.0f + 200.0f;
    EXPECT_NEAR(p.box.min[0], baseX - 2.0f, 1e-3f);
    EXPECT_NEAR(p.box.max[0], baseX + 2.0f, 1e-3f);
    EXPECT_NEAR(p.box.min[1], baseY - 8.0f, 1e-3f);
    EXPECT_NEAR(p.box.max[1], baseY, 1e-3f);
    EXPECT_NEAR(p.box.min[2], 30.0f, 1e-3f);
    EXPECT_NEAR(p.box.max[2], 34.0f, 1e-3f);
}

TEST_F(ZoneFixturesTest, WithoutAnAuthoredFlagTheRotationGetsAHalfTurn)
{
    // Line 1: no axis, so Z by pi - 0 and then a half turn about Y. Line 2: an axis rotation by
    // a quarter turn about Z, then a half turn about X.
    Read("h1\nh2\n1,x,post.nif\n", "h1\nh2\n" + FixtureLine(1, 1, "10", 0, 100) +
                                       "2,1,s,10,10,0,0,100,0,0,0,0,0,0,0,1.5707964,0,0,1,axis,0,0,1\n");
    std::vector<FixturePlacement*> placed = All();
    ASSERT_EQ(placed.size(), 2u);
    const FixturePlacement& flat = *(placed[0]->id == 1 ? placed[0] : placed[1]);
    const FixturePlacement& turned = *(placed[0]->id == 1 ? placed[1] : placed[0]);
    // diag(-1, -1, 1) x diag(-1, 1, -1) = diag(1, -1, -1).
    const float flatExpected[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    NiMatrix3 axis;
    axis.MakeRotation(1.5707964f, NiPoint3(0, 0, 1));
    NiMatrix3 flip;
    flip.MakeXRotation(3.1415927f);
    const NiMatrix3 turnedExpected = axis * flip;
    for (unsigned r = 0; r < 3; ++r)
    {
        for (unsigned c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(flat.rotation[r][c], flatExpected[r][c], 1e-5f) << r << c;
            EXPECT_NEAR(turned.rotation[r][c], turnedExpected.GetEntry(r, c), 1e-5f) << r << c;
        }
    }
    // The half turn about X maps z to -z: the quarter turn alone would keep it.
    EXPECT_NEAR(turned.rotation[2][2], -1.0f, 1e-5f);
}
} // namespace
