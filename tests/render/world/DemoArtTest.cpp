// The demonstration data's art as the client loads it: every hue table, the hue texture laid out
// as the sprite shader samples it, the missing texture and the sprite texture of every demo
// static; and frame sets across a logout and a second login.
#include "engine/core/NiSourceTexture.h"
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "render/components/HueManager.h"
#include "render/components/QMObjectComponentAnimationTile.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/RoofTestWorld.h"
#include "tests/support/world/DemoArtWorld.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class DemoArtTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_world.Mount()); }
    void TearDown() override
    {
        HueManager::Clear();
        ServiceSlot<IFrameArtSource>::Install(nullptr);
    }

    // Width and height of a loaded texture, zeros when it does not load.
    static std::pair<uint32_t, uint32_t> TextureSize(const TextureFileLocation& location)
    {
        TextureManager manager;
        bool success = false;
        std::shared_ptr<QMTextureData> texture;
        manager.Load(success, location, texture, 0, 4);
        if (!success || texture == nullptr || texture->GetTexture() == nullptr)
            return {0, 0};
        return {texture->GetTexture()->GetWidth(), texture->GetTexture()->GetHeight()};
    }

    qm::test::DemoArtWorld m_world;
};

TEST_F(DemoArtTest, EveryListedHueLoadsWithItsColours)
{
    ASSERT_TRUE(HueManager::Load(false));
    const std::vector<uint32_t> numbers = DemoHueNumbers();
    EXPECT_EQ(HueManager::GetTableCount(), numbers.size());
    for (const uint32_t number : numbers)
    {
        SCOPED_TRACE(number);
        const HueManager::HueTable* table = HueManager::GetHueTable(number);
        ASSERT_NE(table, nullptr);
        const HueBitmap expected = MakeDemoHue(number);
        EXPECT_EQ(table->representativeColour, expected.representative);
        EXPECT_EQ(table->colours, expected.ramp);
    }
    EXPECT_EQ(HueManager::GetHueTable(0x4001), HueManager::GetHueTable(2500));
}

TEST_F(DemoArtTest, TheHueTextureHoldsEachRampWhereTheCoordinatesPoint)
{
    EXPECT_EQ(TextureSize(SpriteTextureFileLocation("Build\\Hues\\Hues.dds")), std::make_pair(1024u, 1024u));
    std::shared_ptr<Blob> dds;
    ASSERT_TRUE(LoadFileIntoBlob("Build\\Hues\\Hues.dds", dds));
    ASSERT_EQ(dds->GetSize(), 128u + 1024u * 1024u * 4u);
    for (const uint32_t number : {1u, 33u, 60u, 2500u})
    {
        SCOPED_TRACE(number);
        float u = 0.0f;
        float v = 0.0f;
        GetHueTextureCoordinates(number, u, v);
        const HueBitmap hue = MakeDemoHue(number);
        for (const uint32_t entry : {0u, 17u, 255u})
        {
            // The sprite shader samples column u x 1024 + entry of row v x 1024.
            const auto column = static_cast<size_t>(u * 1024.0f) + entry;
            const auto row = static_cast<size_t>(v * 1024.0f);
            const uint8_t* texel = dds->GetData() + 128 + (row * 1024 + column) * 4;
            const uint32_t abgr = hue.ramp[entry];
            // Stored blue, green, red, alpha.
            EXPECT_EQ(texel[0], (abgr >> 16) & 0xFF);
            EXPECT_EQ(texel[1], (abgr >> 8) & 0xFF);
            EXPECT_EQ(texel[2], abgr & 0xFF);
            EXPECT_EQ(texel[3], abgr >> 24);
        }
    }
}

TEST_F(DemoArtTest, TheMissingTextureAndEveryDemoStaticTextureLoad)
{
    EXPECT_EQ(TextureSize(GetMissingTextureLocation()),
              std::make_pair(demo_art::kMissingTextureSize, demo_art::kMissingTextureSize));
    for (const DemoSpriteArt& demo : DemoSpriteArtList())
    {
        SCOPED_TRACE(demo.artId);
        const std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(demo.artId);
        ASSERT_NE(definition, nullptr);
        const std::shared_ptr<IQMShaderDefinition> shader = definition->GetShader0();
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetShaderName(), "QMSpriteShader");
        ASSERT_NE(shader->GetTexture(0), nullptr);
        EXPECT_EQ(TextureSize(SpriteTextureFileLocation(*shader->GetTexture(0))),
                  std::make_pair(demo.width, demo.height));
        // The whole texture is the sprite: its quad's coordinates span it exactly.
        std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->mainQuad.uv, (std::array<float, 8>{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}));
    }
}

TEST_F(DemoArtTest, EveryScriptedItemHasItsSpriteAndTexture)
{
    using namespace scripted_world;
    for (const uint32_t graphic :
         {uint32_t{kGroundItemGraphic}, uint32_t{kStackGraphic}, uint32_t{kRecordItemGraphic},
          uint32_t{kBackpackGraphic}, uint32_t{kBackpackContentGraphic}, uint32_t{kPouchGraphic},
          uint32_t{kBackpackContentNewGraphic}})
    {
        SCOPED_TRACE(graphic);
        const std::vector<DemoItemArt> list = DemoItemArtList();
        const auto demo = std::find_if(list.begin(), list.end(),
                                       [graphic](const DemoItemArt& art) { return art.artId == graphic; });
        ASSERT_NE(demo, list.end());
        const std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(graphic);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->HasTileFlags(0x200000), demo->container);
        const std::shared_ptr<IQMShaderDefinition> shader = definition->GetShader0();
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetShaderName(), "QMSpriteShader");
        ASSERT_NE(shader->GetTexture(0), nullptr);
        EXPECT_EQ(TextureSize(SpriteTextureFileLocation(*shader->GetTexture(0))),
                  std::make_pair(demo->width, demo->height));
        std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(art->artId), graphic);
    }
    // The bag and the backpack hold things.
    EXPECT_TRUE(LoadObjectDefinitionNow(kRecordItemGraphic)->HasTileFlags(0x200000));
    EXPECT_TRUE(LoadObjectDefinitionNow(kBackpackGraphic)->HasTileFlags(0x200000));
}

TEST(DemoItemArtTest, ItemArtIsOpaqueInsideInItsColourAndClearAtTheCorners)
{
    const ArtImage image = MakeItemArt(20, 16, 0xFF80C040u);
    ASSERT_EQ(image.pixels.size(), 20u * 16u);
    EXPECT_EQ(image.pixels[0], 0u);
    EXPECT_EQ(image.pixels[19], 0u);
    EXPECT_EQ(image.pixels[15 * 20], 0u);
    // The centre is lit at 0.85: each channel of the colour scaled alike.
    const uint32_t centre = image.pixels[8 * 20 + 10];
    EXPECT_EQ(centre >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<double>((centre >> 16) & 0xFF), 0x80 * 0.85, 3.0);
    EXPECT_NEAR(static_cast<double>((centre >> 8) & 0xFF), 0xC0 * 0.85, 3.0);
    EXPECT_NEAR(static_cast<double>(centre & 0xFF), 0x40 * 0.85, 3.0);
}

TEST_F(DemoArtTest, AfterLogoutAndASecondLoginNoFrameSetHoldsAFreedRecord)
{
    InstallSpriteArtSources();
    QMAnimationFrameSet set(1, 0, 2, "idle");
    set.UseUniformTiming(2, 0.1f);
    set.SetFrame(0, 3274, nullptr);
    set.SetFrame(1, 1169, nullptr);
    const SpriteArtInfo* first = set.GetFrameArt(0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->artId, 3274);
    ASSERT_NE(set.GetFrameArt(1, false), nullptr);
    EXPECT_EQ(GetSpriteArtCacheSize(), 2u);

    // Logout: the world viewer's shutdown frees the cache.
    ReleaseSpriteArt();
    // Second login: the frame asks again and gets a record that lives.
    const SpriteArtInfo* again = set.GetFrameArt(0, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->artId, 3274);
    EXPECT_EQ(again->extents.right, static_cast<int32_t>(demo_art::kTreeWidth));
    const std::shared_ptr<IQMObjectDefinition> tree = LoadObjectDefinitionNow(3274);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(again, AcquireCachedSpriteArt(false, *tree));
    EXPECT_EQ(set.GetFrameArt(1, false)->artId, 1169);
}
TEST_F(DemoArtTest, TheBraziersFlamesShareThreeCellsOfItsSheet)
{
    using namespace demo_art;
    GetAssetManager()->GetRegistry().Register(kResourceAnimationDefinition,
                                              std::make_shared<QMAnimationDefinitionBinaryFactory>());
    InstallSpriteArtSources();
    ScopedRoofTestWorld roof;
    QMSceneGraph::CreateLayers();
    const std::shared_ptr<IQMObjectDefinition> item = LoadObjectDefinitionNow(kBrazierType);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->HasTileFlags(kAnimatedItemFlag));
    const std::shared_ptr<QMAnimationDefinition> animation =
        QMObjectComponentAnimationTile::LoadAnimationDefinition(kBrazierType);
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->FindFrameSet(0, kBrazierAction), nullptr);
    EXPECT_EQ(animation->FindFrameSet(0, kBrazierAction)->GetFrameCount(), kBrazierFrames);

    auto owner = std::make_shared<QMObject>();
    owner->SetType(kBrazierType);
    owner->SetPosition({1000, 1000, 0});
    auto tile = std::make_shared<QMObjectComponentAnimationTile>();
    ASSERT_TRUE(tile->Attach(owner, nullptr));
    EXPECT_EQ(tile->GetSheetWidth(), kBrazierSheetWidth);
    EXPECT_EQ(tile->GetSheetHeight(), kBrazierSheetHeight);
    tile->BuildNode();
    ASSERT_TRUE(tile->IsInScene());
    const auto& uv = tile->GetFrameCoordinates();
    ASSERT_EQ(uv.size(), kBrazierFrames);
    for (uint32_t i = 0; i < kBrazierFrames; ++i)
    {
        SCOPED_TRACE(i);
        const float left = static_cast<float>((i % 3) * kFlameWidth) / kBrazierSheetWidth;
        EXPECT_FLOAT_EQ(uv[i][0], left);
        EXPECT_FLOAT_EQ(uv[i][2], left + static_cast<float>(kFlameWidth) / kBrazierSheetWidth);
        EXPECT_FLOAT_EQ(uv[i][5], 1.0f - static_cast<float>(kFlameHeight) / kBrazierSheetHeight);
    }
    tile->Update(kBrazierDelay * 1.5f);
    EXPECT_EQ(tile->GetShownFrame(), 1);
    tile->Detach();
    QMSceneGraph::DestroyLayers();
}
} // namespace
