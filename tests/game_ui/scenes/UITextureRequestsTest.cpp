// The UI art textures' requests: fitting into a box, one load and one registration per id however
// often it is asked for, the shared cache of the three kinds keyed by the low 16 bits, the
// missing-texture fallback of the managed textures and gump art that has none.
#include "UITextureTestSupport.h"

#include "engine/core/NiSourceTexture.h"
#include "game_ui/items/DragSlotServices.h"
#include "game_ui/scenes/UITextureIcons.h"

namespace UITextureTest
{
namespace
{
using namespace qm_scenes;

constexpr const char* kSheet = "Data/SpriteArt/00000005.tga";
constexpr const char* kLegacySheet = "Data/LegacyArt/00000005.tga";

TEST(UITextureFit, ArtShrinksIntoABoxOnlyWhenBothSidesAreGivenAndItIsLarger)
{
    const struct
    {
        int32_t width, height, boxWidth, boxHeight;
        float scale;
        int32_t fittedWidth, fittedHeight;
    } cases[] = {
        {100, 50, 40, 40, 0.4f, 40, 20},         {100, 50, 200, 200, 1.0f, 100, 50},
        {100, 50, 0, 0, 1.0f, 100, 50},          {100, 64, 64, 0, 1.0f, 100, 64},
        {100, 64, 0, 64, 1.0f, 100, 64},         {30, 90, 45, 45, 0.5f, 15, 45},
        {33, 10, 16, 100, 16.0f / 33.0f, 16, 5},
    };
    for (const auto& c : cases)
    {
        UITextureArt art;
        FitIntoBox(c.width, c.height, c.boxWidth, c.boxHeight, art);
        EXPECT_FLOAT_EQ(art.scale, c.scale)
            << c.width << "x" << c.height << " into " << c.boxWidth << "x" << c.boxHeight;
        EXPECT_EQ(art.width, c.fittedWidth) << c.width << "x" << c.height << " into " << c.boxWidth;
        EXPECT_EQ(art.height, c.fittedHeight) << c.width << "x" << c.height << " into " << c.boxWidth;
    }
}

class UITextureRequests : public UITextureFixture
{
protected:
    void SetUp() override
    {
        UITextureFixture::SetUp();
        world.Texture(kSheet, 128, 64)
            .Texture(kLegacySheet, 64, 64)
            .Texture("Data/SpriteArt/00000009.tga", 32, 32)
            .Texture("Data/SystemTextures/missing.tga", 16, 16)
            .Texture("Data/Interface/Default/Textures/GumpArt/00000007.tga", 100, 50)
            .Texture("Data/Interface/InterfaceCore/Textures/Crest.tga", 24, 40);
        ASSERT_TRUE(world.Mount());
        // Item 5: a 100 x 50 picture at (10, 4) of its sheet; its legacy art a 30 x 20 one at (2, 3).
        auto item = world.Item(5, kSheet, 10, 4, 110, 54);
        item->SetShader1(MakeQMShaderFilename(kLegacySheet));
        item->SetBlockB({2, 3, 32, 23, 0, 0});
    }

    ArtWorld world;
};

TEST_F(UITextureRequests, TwoRequestsAndOneReleaseKeepTheTextureAndTheSecondReleaseRemovesIt)
{
    UITextureArt first;
    ASSERT_TRUE(LoadTileArtTexture(5, 0, 0, first));
    EXPECT_EQ(first.name, "00000005_TileArt");
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 4);
    EXPECT_EQ(first.width, 100);
    EXPECT_EQ(first.height, 50);
    EXPECT_EQ(first.scale, 1.0f);
    UITextureArt second;
    ASSERT_TRUE(LoadTileArtTexture(5, 40, 40, second));
    EXPECT_EQ(second.name, first.name);
    EXPECT_FLOAT_EQ(second.scale, 0.4f);
    EXPECT_EQ(second.width, 40);
    EXPECT_EQ(second.height, 20);
    ASSERT_NE(FindSharedCacheEntry(5), nullptr);
    EXPECT_EQ(FindSharedCacheEntry(5)->references, 2u);
    EXPECT_EQ(publisher.calls, std::vector<std::string>{"add 00000005_TileArt"})
        << "loaded and registered once";
    ASSERT_NE(publisher.Texture("00000005_TileArt"), nullptr);
    EXPECT_EQ(publisher.Texture("00000005_TileArt")->GetWidth(), 128u)
        << "the whole sheet, drawn from (x, y)";

    ReleaseTileArtTexture(5);
    EXPECT_TRUE(publisher.Has("00000005_TileArt"));
    ReleaseTileArtTexture(5);
    EXPECT_FALSE(publisher.Has("00000005_TileArt"));
    EXPECT_EQ(FindSharedCacheEntry(5), nullptr);
    ReleaseTileArtTexture(5);
    EXPECT_EQ(publisher.calls.size(), 2u) << "a release of an id not cached does nothing";
}

TEST_F(UITextureRequests, TheFirstKindAskedForDecidesTheSharedEntry)
{
    UITextureArt tile;
    UITextureArt legacy;
    ASSERT_TRUE(LoadTileArtTexture(5, 0, 0, tile));
    ASSERT_TRUE(LoadLegacyTileArtTexture(5, 0, 0, legacy));
    EXPECT_EQ(legacy.name, "00000005_TileArt");
    EXPECT_EQ(legacy.width, 100);
    // Either release counts down the same entry.
    ReleaseTileArtTexture(5);
    EXPECT_TRUE(publisher.Has("00000005_TileArt"));
    ReleaseTileArtTexture(5);
    EXPECT_FALSE(publisher.Has("00000005_TileArt"));

    // Legacy first: its own texture and rectangle, under its own name.
    ASSERT_TRUE(LoadLegacyTileArtTexture(5, 0, 0, legacy));
    EXPECT_EQ(legacy.name, "00000005_LegacyTileArt");
    EXPECT_EQ(legacy.x, 2);
    EXPECT_EQ(legacy.y, 3);
    EXPECT_EQ(legacy.width, 30);
    EXPECT_EQ(legacy.height, 20);
    EXPECT_EQ(publisher.Texture("00000005_LegacyTileArt")->GetWidth(), 64u);
    ASSERT_TRUE(LoadTileArtTexture(5, 0, 0, tile));
    EXPECT_EQ(tile.name, "00000005_LegacyTileArt");
}

TEST_F(UITextureRequests, IdsAreKeyedByTheirLow16Bits)
{
    UITextureArt art;
    ASSERT_TRUE(LoadTileArtTexture(5, 0, 0, art));
    ASSERT_TRUE(LoadTileArtTexture(65541, 0, 0, art));
    EXPECT_EQ(art.name, "00000005_TileArt");
    EXPECT_EQ(FindSharedCacheEntry(65541), FindSharedCacheEntry(5));
    EXPECT_EQ(FindSharedCacheEntry(5)->references, 2u);
    ReleaseTileArtTexture(65541);
    ReleaseTileArtTexture(5);
    EXPECT_EQ(FindSharedCacheEntry(5), nullptr);
}

TEST_F(UITextureRequests, ArtWithTheWholeTextureFlagIsTheWholeTexture)
{
    auto floor = world.Item(9, "Data/SpriteArt/00000009.tga", 4, 4, 12, 12);
    floor->SetTileFlags(0x400000000ull);
    UITextureArt art;
    ASSERT_TRUE(LoadTileArtTexture(9, 0, 0, art));
    EXPECT_EQ(art.x, 0);
    EXPECT_EQ(art.y, 0);
    EXPECT_EQ(art.width, 32);
    EXPECT_EQ(art.height, 32);
}

TEST_F(UITextureRequests, ArtThatCannotBeHadCachesAndRegistersNothing)
{
    // No definition; a definition whose texture is not there; a legacy location leaving the data.
    world.Item(11, "Data/SpriteArt/00000011.tga", 0, 0, 8, 8);
    auto escaping = world.Item(12, "Data/SpriteArt/00000009.tga", 0, 0, 8, 8);
    escaping->SetSelectFirst(false);
    escaping->SetShader1(MakeQMShaderFilename("../outside/00000009.tga"));
    UITextureArt art;
    EXPECT_FALSE(LoadTileArtTexture(10, 0, 0, art));
    EXPECT_FALSE(LoadLegacyTileArtTexture(10, 0, 0, art));
    EXPECT_FALSE(LoadTileArtTexture(11, 0, 0, art));
    EXPECT_FALSE(LoadLegacyTileArtTexture(12, 0, 0, art));
    for (const uint32_t id : {10u, 11u, 12u})
        EXPECT_EQ(FindSharedCacheEntry(id), nullptr) << id;
    EXPECT_TRUE(publisher.calls.empty());
}

TEST_F(UITextureRequests, AManagedTextureWithoutAnEntryIsTheMissingImageUnderItsOwnName)
{
    UITextureArt art;
    ASSERT_TRUE(LoadManagedTexture(42, 0, 0, art));
    EXPECT_EQ(art.name, "00000042_Texture");
    EXPECT_EQ(art.x, 0);
    EXPECT_EQ(art.width, 16);
    EXPECT_EQ(art.height, 16);

    ASSERT_TRUE(
        ReadManagedTextures(R"(<List><Textures><Texture id="43" file="Crest.tga"/></Textures></List>)"));
    ASSERT_TRUE(LoadManagedTexture(43, 20, 20, art));
    EXPECT_EQ(art.name, "00000043_Texture");
    EXPECT_FLOAT_EQ(art.scale, 0.5f);
    EXPECT_EQ(art.width, 12);
    EXPECT_EQ(art.height, 20);
    EXPECT_EQ(publisher.Texture("00000043_Texture")->GetHeight(), 40u);
}

TEST_F(UITextureRequests, WithoutTheMissingImageAManagedTextureFails)
{
    FileSystem::UnmountAllArchives();
    UITextureArt art;
    EXPECT_FALSE(LoadManagedTexture(42, 0, 0, art));
    EXPECT_EQ(FindSharedCacheEntry(42), nullptr);
}

TEST_F(UITextureRequests, GumpArtFitsIntoItsBoxOrKeepsTheBoxWhenItFits)
{
    const struct
    {
        int32_t boxWidth, boxHeight;
        float scale;
        int32_t width, height;
    } cases[] = {
        {0, 0, 1.0f, 100, 50},
        {40, 40, 0.4f, 40, 20},
        {200, 200, 1.0f, 200, 200},
        {100, 50, 1.0f, 100, 50},
    };
    for (const auto& c : cases)
    {
        std::string name;
        int32_t width = c.boxWidth;
        int32_t height = c.boxHeight;
        float scale = 0.0f;
        ASSERT_TRUE(LoadGumpArtTexture(7, name, width, height, scale)) << c.boxWidth;
        EXPECT_EQ(name, "00000007_GumpArt");
        EXPECT_FLOAT_EQ(scale, c.scale) << c.boxWidth;
        EXPECT_EQ(width, c.width) << c.boxWidth;
        EXPECT_EQ(height, c.height) << c.boxWidth;
    }
    ASSERT_NE(FindGumpArtCacheEntry(7), nullptr);
    EXPECT_EQ(FindGumpArtCacheEntry(7)->references, 4u);
    EXPECT_EQ(FindGumpArtCacheEntry(7)->width, 100);
    EXPECT_EQ(publisher.calls, std::vector<std::string>{"add 00000007_GumpArt"});
    EXPECT_EQ(FindSharedCacheEntry(7), nullptr) << "a cache of its own";
    for (int i = 0; i < 4; ++i)
        ReleaseGumpArtTexture(7);
    EXPECT_FALSE(publisher.Has("00000007_GumpArt"));
}

TEST_F(UITextureRequests, MissingGumpArtHasNoFallbackAndCachesNothing)
{
    std::string name = "kept";
    int32_t width = 0;
    int32_t height = 0;
    float scale = 0.0f;
    EXPECT_FALSE(LoadGumpArtTexture(8, name, width, height, scale));
    EXPECT_EQ(FindGumpArtCacheEntry(8), nullptr);
    EXPECT_TRUE(publisher.calls.empty());
}
TEST_F(UITextureRequests, TheMiniModelsAndTheDragSlotTakeTheirIconsFromTheSharedCache)
{
    qm_minimodels::IMiniModelIcons& icons = GetUITextureIcons();
    qm_minimodels::TileArtIcon icon;
    ASSERT_TRUE(icons.GetTileArtIcon(5, 45, 45, icon));
    EXPECT_EQ(icon.name, "00000005_TileArt");
    EXPECT_FLOAT_EQ(icon.scale, 0.45f);
    EXPECT_EQ(icon.width, 45u);
    EXPECT_EQ(icon.height, 23u);
    ASSERT_TRUE(icons.GetLegacyTileArtIcon(5, 0, 0, icon));
    ASSERT_TRUE(icons.GetTextureIcon(42, 0, 0, icon));
    EXPECT_EQ(icon.name, "00000042_Texture");
    EXPECT_FALSE(icons.GetTileArtIcon(10, 45, 45, icon));

    // The drag slot's art neighbour answers from the same cache by default.
    qm_items::IDragSlotArt& art = GetService<qm_items::IDragSlotArt>();
    qm_items::DragArtIcon dragged;
    ASSERT_TRUE(art.GetLegacyTileArtIcon(5, dragged));
    EXPECT_EQ(dragged.name, "00000005_TileArt");
    EXPECT_EQ(dragged.width, 100u);
    EXPECT_EQ(dragged.height, 50u);
    EXPECT_EQ(FindSharedCacheEntry(5)->references, 3u);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(art.GetArtSize(5, width, height));
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
    EXPECT_FALSE(art.GetArtSize(10, width, height));

    art.ReleaseTileArtIcon(5);
    icons.ReleaseTileArtIcon(5);
    icons.ReleaseTileArtIcon(65541);
    icons.ReleaseTileArtIcon(42);
    EXPECT_EQ(FindSharedCacheEntry(5), nullptr);
    EXPECT_EQ(FindSharedCacheEntry(42), nullptr);
    EXPECT_TRUE(publisher.textures.empty());
}
} // namespace
} // namespace UITextureTest
