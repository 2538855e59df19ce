// Facet map images from synthetic DDS files: the level walk, the copied window and blocks, the
// refusal of short or foreign files, the map areas across facets and the radar's block painting.
#include "game_ui/maps/FacetMapImages.h"

#include "core/geometry/Dxt1Block.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "tests/support/FacetImageWriter.h"
#include "tests/support/ScopedTempFolder.h"
#include "world/data/QMFacetDefinition.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

namespace FacetMapImagesTest
{
namespace
{
using namespace qm_maps;

std::array<uint8_t, 8> BlockAt(const NiPixelData& pixels, uint32_t column, uint32_t row)
{
    std::array<uint8_t, 8> block{};
    const uint32_t across = (pixels.GetWidth(0) + 3) / 4;
    std::memcpy(block.data(), pixels.GetPixels(0) + (row * across + column) * 8, 8);
    return block;
}

std::array<uint8_t, 4> PixelAt(const NiPixelData& pixels, uint32_t x, uint32_t y)
{
    const auto block = BlockAt(pixels, x / 4, y / 4);
    uint8_t cells[64];
    DecodeDxt1Block(block.data(), cells);
    const uint8_t* cell = cells + ((y % 4) * 4 + x % 4) * 4;
    return {cell[0], cell[1], cell[2], cell[3]};
}

class FacetImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        SetFacetImageFolder(folder.Path() + "/");
        SetFacetDefinitionSource(
            [this](uint32_t facet) -> std::shared_ptr<QMFacetDefinition>
            {
                const auto found = definitions.find(facet);
                return found != definitions.end() ? found->second : nullptr;
            });
    }
    void TearDown() override
    {
        ClearFacetImages();
        SetFacetDefinitionSource(nullptr);
        SetOverlayObjectSource(nullptr);
        SetFacetImageFolder("");
        NiShutdown();
    }
    std::shared_ptr<QMFacetDefinition> Define(uint32_t facet, uint32_t width, uint32_t height)
    {
        auto definition = std::make_shared<QMFacetDefinition>(0, 1075000 + facet, width, height, 0, 0, 0);
        definitions[facet] = definition;
        return definition;
    }
    void WriteImage(uint32_t facet, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(folder.WriteFile(BuildFacetImageName(facet, 0), bytes));
    }
    static NiPixelDataPtr Texture(uint32_t width, uint32_t height)
    {
        return new NiPixelData(width, height, NiPixelFormat::DXT1, 1, 1);
    }

    ScopedTempFolder folder;
    std::map<uint32_t, std::shared_ptr<QMFacetDefinition>> definitions;
};

TEST(FacetImageNames, FollowTheFacetAndTheAccountFlag)
{
    const struct
    {
        uint32_t facet;
        uint32_t flags;
        const char* name;
    } cases[] = {
        {0, 0, "facet00.dds"},      {5, 0, "facet05.dds"},      {0, 0x8000, "facet00x.dds"},
        {3, 0x8000, "facet03.dds"}, {0, 0x7FFF, "facet00.dds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFacetImageName(c.facet, c.flags), c.name) << c.facet << " " << c.flags;
}

TEST_F(FacetImages, TheLevelWalkReachesEachLevelAndClampsBeyondTheLast)
{
    Define(2, 64, 32);
    WriteImage(2, facetimage::TracedFacetImage(64, 32, 4, 4));
    ASSERT_EQ(GetFacetImageLevelCount(2), 4u);
    const struct
    {
        uint32_t requested;
        uint32_t used;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 3}};
    for (const auto& c : cases)
    {
        NiPixelDataPtr texture = Texture(8, 8);
        const MapWindow window =
            CopyFacetImageBlocks(2, 2, kWholeFacetArea, 0, 0, 8, 8, c.requested, texture);
        EXPECT_EQ(window, (MapWindow{0, 8, 0, 8}));
        // Level 3 is 8 x 4 cells: its second block row is not in the image and stays black.
        EXPECT_EQ(BlockAt(*texture, 1, 0), facetimage::TracedBlock(c.used, 0, 1)) << c.requested;
    }
}

TEST_F(FacetImages, TheWindowStartsAtTheMultiplesOfFourBelowItsCorner)
{
    Define(0, 64, 64);
    WriteImage(0, facetimage::TracedFacetImage(64, 64, 1, 1));
    NiPixelDataPtr texture = Texture(16, 8);
    const uint32_t revision = texture->GetRevisionID();
    const MapWindow window = CopyFacetImageBlocks(0, 0, kWholeFacetArea, 11, 6, 16, 8, 0, texture);
    EXPECT_EQ(window, (MapWindow{8, 16, 4, 20}));
    EXPECT_EQ(texture->GetRevisionID(), revision + 1);
    for (uint32_t row = 0; row < 2; ++row)
    {
        for (uint32_t column = 0; column < 4; ++column)
            EXPECT_EQ(BlockAt(*texture, column, row), facetimage::TracedBlock(0, row + 2, column + 1));
    }
}

TEST_F(FacetImages, OnlyTheAreaIsCopiedAndTheRestTakesItsColour)
{
    auto definition = Define(1, 64, 64);
    definition->AddArea(0, 1, 255, 0, 0, 1);
    // Columns 2 to 4 and rows 2 to 4: the bounds are exclusive at block granularity, so the
    // partial last column (x2 23) and row (y2 21) are not copied.
    ASSERT_TRUE(definition->AddAreaRect(0, 8, 8, 23, 21));
    WriteImage(1, facetimage::TracedFacetImage(64, 64, 1, 1));
    NiPixelDataPtr texture = Texture(32, 32);
    CopyFacetImageBlocks(1, 1, 0, 0, 0, 32, 32, 0, texture);
    for (uint32_t row = 0; row < 8; ++row)
    {
        for (uint32_t column = 0; column < 8; ++column)
        {
            const bool copied = row >= 2 && row < 5 && column >= 2 && column < 5;
            if (copied)
            {
                EXPECT_EQ(BlockAt(*texture, column, row), facetimage::TracedBlock(0, row, column));
            }
            else
            {
                EXPECT_EQ(PixelAt(*texture, column * 4 + 1, row * 4 + 2),
                          (std::array<uint8_t, 4>{255, 0, 0, 255}))
                    << column << "," << row;
            }
        }
    }
}

TEST_F(FacetImages, TheWholeFacetIsCopiedAndBeyondItIsBlack)
{
    Define(3, 16, 16);
    WriteImage(3, facetimage::TracedFacetImage(16, 16, 1, 1));
    NiPixelDataPtr texture = Texture(32, 8);
    CopyFacetImageBlocks(3, 3, kWholeFacetArea, 0, 8, 32, 8, 0, texture);
    EXPECT_EQ(BlockAt(*texture, 0, 0), facetimage::TracedBlock(0, 0, 2));
    EXPECT_EQ(BlockAt(*texture, 1, 1), facetimage::TracedBlock(0, 1, 3));
    EXPECT_EQ(PixelAt(*texture, 9, 1), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(FacetImages, ShortOrForeignFilesAreRefusedBeforeAnyBlockIsRead)
{
    Define(4, 64, 64);
    const std::vector<uint8_t> good = facetimage::TracedFacetImage(64, 64, 2, 2);
    const std::vector<uint8_t> foreign = [&]
    {
        std::vector<uint8_t> bytes = good;
        bytes[0] = 'X';
        return bytes;
    }();
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 100);
    const std::vector<uint8_t> shortLevel(good.begin(), good.begin() + 128 + 64 * 8);
    for (const auto* bytes : {&foreign, &headerOnly, &shortLevel})
    {
        WriteImage(4, *bytes);
        EXPECT_FALSE(LoadFacetImage(4));
        EXPECT_EQ(GetFacetImageLevelCount(4), 0u);
        NiPixelDataPtr texture = Texture(8, 8);
        const uint32_t revision = texture->GetRevisionID();
        EXPECT_EQ(CopyFacetImageBlocks(4, 4, kWholeFacetArea, 0, 0, 8, 8, 0, texture), MapWindow{});
        EXPECT_EQ(texture->GetRevisionID(), revision);
    }
    // A header that promises more levels than the file holds gives only the levels present.
    WriteImage(4, facetimage::TracedFacetImage(64, 64, 2, 6));
    EXPECT_EQ(GetFacetImageLevelCount(4), 2u);
}

TEST_F(FacetImages, AFailedLoadIsTriedAgainAndFacetsAboveFiveAreRefused)
{
    Define(5, 16, 16);
    EXPECT_FALSE(LoadFacetImage(5));
    WriteImage(5, facetimage::TracedFacetImage(16, 16, 1, 1));
    EXPECT_TRUE(LoadFacetImage(5));
    EXPECT_FALSE(LoadFacetImage(6));
    EXPECT_EQ(GetFacetImageLevelCount(6), 0u);
    // Without a facet definition the image's size is unknown: nothing is read.
    definitions.erase(5);
    ClearFacetImages();
    EXPECT_FALSE(LoadFacetImage(5));
}

TEST_F(FacetImages, RectanglesBeyondTheImageAreClampedToItsGrid)
{
    auto definition = Define(0, 16, 16);
    definition->AddArea(0, 1, 0, 0, 255, 0);
    ASSERT_TRUE(definition->AddAreaRect(0, 0, 0, 60000, 60000));
    WriteImage(0, facetimage::TracedFacetImage(16, 16, 1, 1));
    NiPixelDataPtr texture = Texture(64, 64);
    CopyFacetImageBlocks(0, 0, 0, 0, 0, 64, 64, 0, texture);
    EXPECT_EQ(BlockAt(*texture, 3, 3), facetimage::TracedBlock(0, 3, 3));
    EXPECT_EQ(PixelAt(*texture, 20, 20), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(FacetImages, FindMapAreaLooksInTheOtherFacetsForAreasOfTheStartingFacet)
{
    auto own = Define(0, 1000, 1000);
    own->AddArea(0, 1, 1, 1, 1, 0);
    ASSERT_TRUE(own->AddAreaRect(0, 0, 0, 10, 10));
    auto other = Define(1, 1000, 1000);
    other->AddArea(0, 2, 2, 2, 2, 1); // belongs to facet 1: skipped when starting at 0
    ASSERT_TRUE(other->AddAreaRect(0, 100, 100, 200, 200));
    other->AddArea(1, 3, 3, 3, 3, 0); // belongs to facet 0
    ASSERT_TRUE(other->AddAreaRect(1, 150, 150, 160, 160));

    const struct
    {
        uint32_t start;
        int32_t x;
        int32_t y;
        int32_t area;
        uint32_t facet;
    } cases[] = {
        {0, 10, 10, 0, 0},   {0, 155, 160, 1, 1}, {0, 120, 120, -1, 0}, {1, 120, 120, 0, 1},
        {1, 155, 155, 0, 1}, {0, -1, 5, -1, 0},   {6, 5, 5, -1, 6},
    };
    for (const auto& c : cases)
    {
        uint32_t facet = c.start;
        EXPECT_EQ(FindMapArea(facet, c.x, c.y), c.area) << c.start << " " << c.x << "," << c.y;
        EXPECT_EQ(facet, c.facet) << c.start << " " << c.x << "," << c.y;
    }
}

TEST_F(FacetImages, TheWholeFacetAreaAndTheAreaQueries)
{
    auto definition = Define(2, 300, 200);
    definition->AddArea(0, 1, 10, 20, 30, 2);
    ASSERT_TRUE(definition->AddAreaRect(0, 5, 6, 7, 8));
    ASSERT_TRUE(definition->AddAreaRect(0, 50, 60, 70, 80));

    EXPECT_EQ(GetAreaRectCount(kWholeFacetArea, 2), 1u);
    EXPECT_EQ(GetAreaRectCount(0, 2), 2u);
    EXPECT_EQ(GetAreaRectCount(7, 2), 0u);
    AreaRect rect;
    ASSERT_TRUE(GetAreaRect(kWholeFacetArea, 0, 2, rect));
    EXPECT_EQ(rect.x2, 300u);
    EXPECT_EQ(rect.y2, 200u);
    ASSERT_TRUE(GetAreaRect(0, 1, 2, rect));
    EXPECT_EQ(rect.x1, 50u);
    EXPECT_FALSE(GetAreaRect(0, 2, 2, rect));
    uint8_t colour[3] = {9, 9, 9};
    EXPECT_FALSE(GetAreaColour(kWholeFacetArea, 2, colour));
    EXPECT_EQ(colour[0], 0);
    ASSERT_TRUE(GetAreaColour(0, 2, colour));
    EXPECT_EQ(colour[2], 30);

    const struct
    {
        int32_t area;
        int32_t x;
        int32_t y;
        bool inside;
    } cases[] = {{0, 5, 6, true},
                 {0, 7, 8, true},
                 {0, 8, 8, false},
                 {0, 60, 70, true},
                 {kWholeFacetArea, 6, 7, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPointInArea(2, c.area, c.x, c.y), c.inside) << c.area << " " << c.x << "," << c.y;
}

// ---- Overlay -----------------------------------------------------------------------------------

class Overlay : public FacetImages
{
protected:
    void SetUp() override
    {
        FacetImages::SetUp();
        texture = Texture(16, 16);
        for (int32_t y = 0; y < 16; ++y)
        {
            for (int32_t x = 0; x < 16; ++x)
                colours[CellKey(x, y)] = OverlayCell{0, {0, 0, 0, 255}};
        }
        SetOverlayObjectSource(
            [this](int32_t x, int32_t y)
            {
                ++objectLookups;
                const auto found = objects.find(CellKey(x, y));
                return found != objects.end() ? found->second : std::vector<OverlayObject>{};
            });
    }
    void TearDown() override
    {
        texture = nullptr;
        FacetImages::TearDown();
    }
    std::set<uint32_t> PaintedBlocks() const
    {
        std::set<uint32_t> painted;
        for (const auto& [key, state] : blocks)
        {
            if (state.painted)
                painted.insert(key);
        }
        return painted;
    }

    NiPixelDataPtr texture;
    OverlayColourMap colours;
    OverlayBlockMap blocks;
    std::map<uint32_t, std::vector<OverlayObject>> objects;
    int objectLookups = 0;
    const MapWindow window{0, 16, 0, 16};
};

TEST_F(Overlay, EachBlockIsTakenFromItsCornerFarthestFromTheCentre)
{
    const struct
    {
        int32_t xa, xb, ya, yb;
        std::set<uint32_t> painted;
    } cases[] = {
        // Left of the centre (9, 9) only columns 0, 4 and 8 count; rows likewise, or 11 and 15.
        {8, 8, 0, 15, {BlockKey(8, 0), BlockKey(8, 4), BlockKey(8, 8), BlockKey(8, 12)}},
        // The centre column, and columns right of it that are not a block's last, never count.
        {9, 10, 0, 15, {}},
        {11, 11, 11, 11, {BlockKey(11, 11)}},
        {11, 11, 9, 10, {}},
        {0, 15, 2, 2, {}},
    };
    for (const auto& c : cases)
    {
        blocks.Clear();
        UpdateOverlayBlocks(texture, 9, 9, blocks, colours, c.xa, c.xb, c.ya, c.yb, window);
        EXPECT_EQ(PaintedBlocks(), c.painted) << c.xa << ".." << c.xb << " x " << c.ya << ".." << c.yb;
    }
}

TEST_F(Overlay, ABlockIsRepaintedOncePerState)
{
    UpdateOverlayBlocks(texture, 9, 9, blocks, colours, 0, 15, 0, 15, window);
    EXPECT_EQ(blocks.Size(), 16u);
    // Every block scanned once: 16 cells each.
    EXPECT_EQ(objectLookups, 16 * 16);
    const uint32_t revision = texture->GetRevisionID();
    UpdateOverlayBlocks(texture, 9, 9, blocks, colours, 0, 15, 0, 15, window);
    EXPECT_EQ(objectLookups, 16 * 16);
    EXPECT_EQ(texture->GetRevisionID(), revision);
    // Far from the centre a block is painted but not scanned; it is offered again until scanned.
    blocks.Clear();
    objectLookups = 0;
    UpdateOverlayBlocks(texture, 200, 200, blocks, colours, 0, 15, 0, 15, window);
    EXPECT_EQ(objectLookups, 0);
    EXPECT_EQ(PaintedBlocks().size(), 16u);
    EXPECT_FALSE(blocks[BlockKey(0, 0)].scanned);
}

TEST_F(Overlay, TheHighestVisibleObjectGivesTheCellItsColour)
{
    const OverlayObject hidden{uint64_t{1} << 33 | 0x10, 100, {255, 255, 255, 255}};
    const OverlayObject low{0x10, -5, {0, 255, 0, 255}};
    const OverlayObject tall{0x10, 10, {255, 0, 0, 255}};
    const OverlayObject tallSame{0x10000000, 10, {0, 255, 0, 255}};
    const OverlayObject surfaceSame{0x200, 10, {0, 0, 255, 255}};
    const struct
    {
        std::vector<OverlayObject> at;
        std::array<uint8_t, 4> colour;
    } cases[] = {
        {{}, {0, 0, 0, 255}},
        {{hidden}, {0, 0, 0, 255}},
        {{low}, {0, 0, 0, 255}}, // not above the cell's height 0
        {{tall, tallSame}, {255, 0, 0, 255}},
        {{tall, surfaceSame}, {0, 0, 255, 255}},
        {{hidden, tall}, {255, 0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        blocks.Clear();
        objects.clear();
        objects[CellKey(1, 1)] = c.at;
        OverlayBlock(texture, 1, 1, BlockKey(1, 1), blocks, colours, true, window);
        EXPECT_EQ(PixelAt(*texture, 1, 1), c.colour) << c.at.size();
        EXPECT_TRUE(blocks[BlockKey(1, 1)].scanned);
    }
}

TEST_F(Overlay, TheTextureWrapsAroundItsWindowAndAnEmptyWindowPaintsNothing)
{
    colours[CellKey(20, 4)] = OverlayCell{0, {255, 0, 0, 255}};
    OverlayBlock(texture, 20, 4, BlockKey(20, 4), blocks, colours, false, window);
    EXPECT_EQ(PixelAt(*texture, 4, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    blocks.Clear();
    const uint32_t revision = texture->GetRevisionID();
    OverlayBlock(texture, 20, 4, BlockKey(20, 4), blocks, colours, true, MapWindow{});
    EXPECT_EQ(texture->GetRevisionID(), revision);
    EXPECT_TRUE(blocks.Empty());
}
// A painting that looked at no object is kept with the block it was painted over: the same copied
// block is given it again (even were the cells changed, which is why the caller empties the kept
// paintings then); another copied block is painted anew, and a scan of objects keeps nothing.
TEST_F(Overlay, AKeptPaintingIsReusedOnlyForTheSameCopiedBlock)
{
    constexpr std::array<uint8_t, 4> kRed = {255, 0, 0, 255};
    constexpr std::array<uint8_t, 8> kCopied = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0xAA, 0x55, 0xAA};
    constexpr std::array<uint8_t, 8> kOtherCopied = {0xE0, 0x07, 0x1F, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    const auto CopyBlock = [this](const std::array<uint8_t, 8>& bytes)
    { std::memcpy(texture->GetPixels(0), bytes.data(), bytes.size()); };
    RepaintedBlockMap repaints;

    // Without and with kept paintings the block comes out the same.
    CopyBlock(kCopied);
    OverlayBlock(texture, 1, 1, BlockKey(1, 1), blocks, colours, false, window);
    const std::array<uint8_t, 8> painted = BlockAt(*texture, 0, 0);
    blocks.Clear();
    CopyBlock(kCopied);
    OverlayBlock(texture, 1, 1, BlockKey(1, 1), blocks, colours, false, window, &repaints);
    EXPECT_EQ(BlockAt(*texture, 0, 0), painted);
    ASSERT_NE(repaints.Find(BlockKey(1, 1)), nullptr);
    EXPECT_TRUE(repaints.Find(BlockKey(1, 1))->kept);

    colours[CellKey(1, 1)] = OverlayCell{0, {255, 0, 0, 255}};
    const struct
    {
        std::array<uint8_t, 8> copied;
        bool repainted;
    } cases[] = {{kCopied, false}, {kOtherCopied, true}};
    for (const auto& c : cases)
    {
        blocks.Clear();
        CopyBlock(c.copied);
        const uint32_t revision = texture->GetRevisionID();
        OverlayBlock(texture, 1, 1, BlockKey(1, 1), blocks, colours, false, window, &repaints);
        EXPECT_EQ(PixelAt(*texture, 1, 1) == kRed, c.repainted) << c.repainted;
        EXPECT_NE(texture->GetRevisionID(), revision);
        EXPECT_TRUE(blocks[BlockKey(1, 1)].painted);
    }

    objects[CellKey(5, 1)] = {OverlayObject{0x10, 10, {0, 255, 0, 255}}};
    OverlayBlock(texture, 5, 1, BlockKey(5, 1), blocks, colours, true, window, &repaints);
    EXPECT_EQ(PixelAt(*texture, 5, 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(repaints.Find(BlockKey(5, 1)), nullptr);
}
} // namespace
} // namespace FacetMapImagesTest
