// The radar's house overlay over a real multi manager: each cell of a house shows the radar colour
// of its highest part, the blocks beside it keep the map, a rebuilt image shows the house again,
// a house that changed is read again, and the objects near the player show their radar colours.
#include "RadarTestSupport.h"

#include "tests/support/world/MultiTestWorld.h"

namespace RadarTest
{
namespace
{
constexpr std::array<uint8_t, 4> kRed = {255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kBlue = {0, 0, 255, 255};
constexpr uint16_t kRedWall = 100;
constexpr uint16_t kBlueWall = 101;
constexpr int32_t kHouseX = 500;
constexpr int32_t kHouseY = 500;

class RadarOverlay : public RadarFixture
{
protected:
    void SetUp() override
    {
        RadarFixture::SetUp();
        multis.world.services.AddDefinition(kRedWall)->SetRgb(0xFF0000);
        multis.world.services.AddDefinition(kBlueWall)->SetRgb(0x0000FF);
        // Two blocks of 4 x 4 cells: blue over red in the first, red over blue in the second,
        // each listed lowest first in one and highest first in the other.
        std::vector<MultiTestAssets::Part> parts;
        for (int16_t dy = 0; dy < 4; ++dy)
        {
            for (int16_t dx = 0; dx < 4; ++dx)
            {
                parts.push_back({kRedWall, dx, dy, 0});
                parts.push_back({kBlueWall, dx, dy, 10});
                parts.push_back({kRedWall, static_cast<int16_t>(dx + 4), dy, 10});
                parts.push_back({kBlueWall, static_cast<int16_t>(dx + 4), dy, 0});
            }
        }
        multis.assets.Add(kTestCollection, parts);
    }

    std::array<uint8_t, 8> BlockOf(const qm_scenes::RadarTexture& radar, int32_t x, int32_t y)
    {
        const NiPixelData& pixels = *radar.GetPixels();
        const auto column = static_cast<uint32_t>(x - radar.GetCovered().left) / 4;
        const auto row = static_cast<uint32_t>(y - radar.GetCovered().top) / 4;
        std::array<uint8_t, 8> block{};
        std::memcpy(block.data(), pixels.GetPixels(0) + (row * (pixels.GetWidth(0) / 4) + column) * 8, 8);
        return block;
    }

    ScopedMultiWorld multis;
};

TEST_F(RadarOverlay, EachCellShowsItsHighestPartAndTheMapStaysBesideTheHouse)
{
    ASSERT_NE(multis.AddHouse(kTestHouse, kTestCollection, kHouseX, kHouseY), nullptr);
    ASSERT_NE(multis.manager->FindVisibleMulti(kTestHouse), nullptr);
    qm_scenes::RadarTexture& radar = CentredRadar(kHouseX, kHouseY);
    ASSERT_TRUE(radar.IsValid());
    for (int32_t dy = 0; dy < 4; ++dy)
    {
        for (int32_t dx = 0; dx < 4; ++dx)
        {
            EXPECT_EQ(CellColour(radar, kHouseX + dx, kHouseY + dy), kBlue) << dx << "," << dy;
            EXPECT_EQ(CellColour(radar, kHouseX + 4 + dx, kHouseY + dy), kRed) << dx << "," << dy;
        }
    }
    // The map's own blocks beside the house: level 0, block row and column of the cell.
    EXPECT_EQ(BlockOf(radar, kHouseX + 8, kHouseY), facetimage::TracedBlock(0, kHouseY / 4, kHouseX / 4 + 2));
    EXPECT_EQ(BlockOf(radar, kHouseX, kHouseY + 4), facetimage::TracedBlock(0, kHouseY / 4 + 1, kHouseX / 4));

    // A rebuild cuts the map again and the house is read and drawn anew.
    qm_scenes::MarkRadarDirty();
    const uint32_t rebuilds = radar.GetRebuildCount();
    qm_scenes::UpdateRadarIfDirty();
    EXPECT_EQ(radar.GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(CellColour(radar, kHouseX + 2, kHouseY + 1), kBlue);
    EXPECT_EQ(CellColour(radar, kHouseX + 5, kHouseY + 3), kRed);
}

// On a smaller level each pixel covers 2 x 2 cells (4 x 4 at level 2) and shows the highest part
// among them; the blocks beside the house keep that level's map. The house, 16 cells square, fills
// whole blocks at both levels: blue over red on its left half, red over blue on its right.
TEST_F(RadarOverlay, ASmallerLevelShowsTheHouseAtItsPixels)
{
    constexpr uint32_t kWideCollection = kTestCollection + 1;
    constexpr int32_t kWideX = 512;
    constexpr int32_t kWideY = 480;
    std::vector<MultiTestAssets::Part> parts;
    for (int16_t dy = 0; dy < 16; ++dy)
    {
        for (int16_t dx = 0; dx < 16; ++dx)
        {
            parts.push_back({kRedWall, dx, dy, static_cast<int16_t>(dx < 8 ? 0 : 10)});
            parts.push_back({kBlueWall, dx, dy, static_cast<int16_t>(dx < 8 ? 10 : 0)});
        }
    }
    multis.assets.Add(kWideCollection, parts);
    ASSERT_NE(multis.AddHouse(kTestHouse, kWideCollection, kWideX, kWideY), nullptr);
    qm_scenes::RadarTexture& radar = CentredRadar(kWideX, kWideY);
    struct Case
    {
        float zoom;
        uint32_t level;
    };
    for (const Case c : {Case{0.3f, 1}, Case{0.5f, 2}})
    {
        radar.SetZoom(c.zoom);
        ASSERT_EQ(radar.GetLevel(), c.level);
        ASSERT_TRUE(radar.IsValid());
        const int32_t x = kWideX >> c.level;
        const int32_t y = kWideY >> c.level;
        const int32_t side = 16 >> c.level;
        for (int32_t dy = 0; dy < side; ++dy)
        {
            for (int32_t dx = 0; dx < side; ++dx)
                EXPECT_EQ(CellColour(radar, x + dx, y + dy), dx < side / 2 ? kBlue : kRed)
                    << "level " << c.level << ": " << dx << ", " << dy;
        }
        for (const auto& [bx, by] : {std::pair{x + side, y}, std::pair{x, y + side}})
            EXPECT_EQ(BlockOf(radar, bx, by), facetimage::TracedBlock(c.level, static_cast<uint32_t>(by / 4),
                                                                      static_cast<uint32_t>(bx / 4)))
                << "level " << c.level << ": " << bx << ", " << by;
    }
}

TEST_F(RadarOverlay, ObjectsNearThePlayerShowTheirRadarColour)
{
    constexpr uint16_t kGreenFloor = 120;
    constexpr int32_t kFloorX = 480;
    auto floor = multis.world.services.AddDefinition(kGreenFloor);
    floor->SetRgb(0x00FF00);
    floor->tileFlags = 0x200;
    multis.world.services.AddDefinition(400);
    multis.world.manager->SetGridCenter(kHouseX, kHouseY);
    QMObjectCreateInfo player(0x1000, 0, 400, true, 0, kHouseX, kHouseY, 0, 0, false, false);
    ASSERT_NE(multis.world.manager->CreatePlayer(player), nullptr);
    // A block of floor tiles within reach of the player.
    for (int32_t i = 0; i < 16; ++i)
    {
        QMObjectCreateInfo tile(0x40000100 + static_cast<uint32_t>(i), 0, kGreenFloor, true, 0,
                                kFloorX + i % 4, kFloorX + i / 4, 5, 0, false, false);
        ASSERT_NE(multis.world.manager->CreateAndPlace(tile), nullptr);
    }
    qm_scenes::RadarTexture& radar = CentredRadar(kHouseX, kHouseY);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(CellColour(radar, kFloorX + i % 4, kFloorX + i / 4),
                  (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // Without the object source the cut image is painted with the map's cells only.
    qm_maps::SetOverlayObjectSource(nullptr);
    qm_scenes::MarkRadarDirty();
    qm_scenes::UpdateRadarIfDirty();
    EXPECT_NE(CellColour(radar, kFloorX, kFloorX), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

// A new image over unchanged houses is the same image; a house whose tiles change (a part added
// by its design, the house moved) is read again for the next one.
TEST_F(RadarOverlay, ANewImageShowsAHouseAsItIsNow)
{
    const QMObjectPtr house = multis.AddHouse(kTestHouse, kTestCollection, kHouseX, kHouseY);
    const std::shared_ptr<QMMultiStatics> multi = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_NE(multi, nullptr);
    qm_scenes::RadarTexture& radar = CentredRadar(kHouseX, kHouseY);
    ASSERT_TRUE(radar.IsValid());
    const auto Image = [&radar]
    {
        const NiPixelData& pixels = *radar.GetPixels();
        return std::vector<uint8_t>(pixels.GetPixels(0), pixels.GetPixels(0) + pixels.GetSizeInBytes(0));
    };
    const auto NewImage = [&radar]
    {
        const uint32_t rebuilds = radar.GetRebuildCount();
        qm_scenes::MarkRadarDirty();
        qm_scenes::UpdateRadarIfDirty();
        EXPECT_EQ(radar.GetRebuildCount(), rebuilds + 1);
    };
    const std::vector<uint8_t> first = Image();
    NewImage();
    EXPECT_EQ(Image(), first);

    multi->AddComponent(MultiComponent{kRedWall, 1, 1, 20});
    multi->BuildComponentObjects(ScopedMultiWorld::MultiOf(house));
    NewImage();
    EXPECT_EQ(CellColour(radar, kHouseX + 1, kHouseY + 1), kRed);
    EXPECT_EQ(CellColour(radar, kHouseX + 2, kHouseY + 1), kBlue);

    multi->MoveTo(kHouseX + 8, kHouseY, 0);
    NewImage();
    EXPECT_EQ(CellColour(radar, kHouseX + 9, kHouseY + 1), kRed);
    EXPECT_EQ(CellColour(radar, kHouseX + 10, kHouseY + 1), kBlue);
    EXPECT_EQ(BlockOf(radar, kHouseX, kHouseY), facetimage::TracedBlock(0, kHouseY / 4, kHouseX / 4));

    // A house drawn between two images and gone before the next is not on it; one that stays is.
    for (const bool stays : {false, true})
    {
        const QMObjectPtr other = multis.AddHouse(kTestHouse + 1, kTestCollection, kHouseX - 16, kHouseY);
        ASSERT_NE(other, nullptr);
        radar.Update();
        EXPECT_EQ(CellColour(radar, kHouseX - 16, kHouseY), kBlue);
        if (!stays)
            multis.world.manager->DeleteObject(other->GetId());
        NewImage();
        if (stays)
            EXPECT_EQ(CellColour(radar, kHouseX - 16, kHouseY), kBlue);
        else
            EXPECT_EQ(BlockOf(radar, kHouseX - 16, kHouseY),
                      facetimage::TracedBlock(0, kHouseY / 4, (kHouseX - 16) / 4));
        EXPECT_EQ(CellColour(radar, kHouseX + 9, kHouseY + 1), kRed);
    }
}

TEST_F(RadarOverlay, ADisabledRadarDrawsNoHouse)
{
    ASSERT_NE(multis.AddHouse(kTestHouse, kTestCollection, kHouseX, kHouseY), nullptr);
    qm_scenes::RadarTexture& radar = *qm_scenes::CreateRadarTexture();
    radar.SetWindowSize(200, 200, false, false);
    radar.SetCenter(kHouseX, kHouseY, 0, 0, 0);
    ASSERT_TRUE(radar.IsValid());
    EXPECT_EQ(BlockOf(radar, kHouseX, kHouseY), facetimage::TracedBlock(0, kHouseY / 4, kHouseX / 4));
    EXPECT_EQ(BlockOf(radar, kHouseX + 4, kHouseY), facetimage::TracedBlock(0, kHouseY / 4, kHouseX / 4 + 1));
}
} // namespace
} // namespace RadarTest
