// The demonstration world drawn through the lighting and shadow post-processes at half light
// and gamma 0.5: the night map darkens the ground, the lamp beside the player's start lights its
// surroundings through its light sprite, and one record of shadow geometry darkens the ground
// under it; compared with its reference frame. A reset of the device at a new size makes both
// effects' targets again at that size.
#include "effects/manager/EffectsManager.h"
#include "engine/core/NiZBufferProperty.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/WorldFrameFixture.h"
#include "tools/datalib/DemoArtData.h"
#include "world/definitions/QMShaderFilename.h"

#include <gtest/gtest.h>

#include <memory>

namespace litworldframe
{
// The visual effects as far as the world viewer needs them: the effects manager.
class ManagerOnlyEffects final : public IWorldViewerEffects
{
public:
    void SetUpEffectsManager() override
    {
        manager = std::make_unique<EffectsManager>();
        manager->Initialize();
    }
    void TearDownEffectsManager() override { manager.reset(); }
    EffectsManager* GetEffectsManager() override { return manager.get(); }
    std::unique_ptr<EffectsManager> manager;
};

// A cell beside the player where the shadow record lies.
constexpr int32_t kShadowX = 998;
constexpr int32_t kShadowY = 1001;

class LitWorldFrameGlTest : public qm::test::WorldFrameFixture
{
protected:
    // The shadow goes before the engine does.
    void TearDown() override
    {
        m_shadow = nullptr;
        WorldFrameFixture::TearDown();
    }

    // A black quad on the cell, four times the missing texture's size, in the shadow layer.
    void AddShadowRecord()
    {
        SpriteArtInfo record;
        record.shaderDefinition = MakeQMShaderFilename("Data\\SystemTextures\\missing.tga");
        record.extents = {0, 0, 256, 128, -128, 0};
        record.red = 0.0f;
        record.green = 0.0f;
        record.blue = 0.0f;
        record.BuildQuads();
        record.SetPosition(kShadowX, kShadowY, m_manager->GetTerrainMaxZ(kShadowX, kShadowY), false);
        QMSceneGraph::tObjectDrawList batch;
        batch.Add(&record);
        m_shadow = BuildSpriteBatchNode(batch);
        batch.Remove(&record);
        ASSERT_NE(m_shadow, nullptr);
        // The shadow map shares the scene's depth: shadow geometry lies on the ground without
        // testing against it.
        auto* depth = new NiZBufferProperty;
        depth->SetZBufferTest(false);
        depth->SetZBufferWrite(false);
        m_shadow->AttachProperty(depth);
        QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerShadows, m_shadow);
    }

    ManagerOnlyEffects m_effects;
    ScopedService<IWorldViewerEffects> m_effectsSlot{&m_effects};
    NiPointer<NiNode> m_shadow;
};

TEST_F(LitWorldFrameGlTest, HalfLightWithTheLampAndOneShadow)
{
    const WorldPostProcessSettings& settings = GetWorldPostProcessSettings();
    ASSERT_NE(settings.lighting, nullptr);
    ASSERT_NE(settings.shadow, nullptr);
    ASSERT_TRUE(settings.lighting->HasTargets());
    ASSERT_TRUE(settings.shadow->HasTargets());
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    // The lamp's light sprite hangs in the light layer.
    ASSERT_GT(QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights)->GetChildCount(), 0u);
    AddShadowRecord();
    SetWorldLightLevel(0.5f);
    SetWorldGammaLevel(0.5f);
    const qm::test::Image frame = DrawFrame();
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "lit", frame));
}

TEST_F(LitWorldFrameGlTest, AResetMakesBothEffectsTargetsAgainAtTheNewSize)
{
    const WorldPostProcessSettings& settings = GetWorldPostProcessSettings();
    ASSERT_NE(settings.lighting, nullptr);
    ASSERT_NE(settings.shadow, nullptr);
    StreamAroundPlayer();
    const NiPointer<NiTexture> before = settings.lighting->GetRenderTexture();
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 400, 300), NiDX9Renderer::RECREATESTATUS_OK);
    EXPECT_NE(settings.lighting->GetRenderTexture(), before);
    const QMWorldPostProcessEffect* const effects[] = {settings.lighting, settings.shadow};
    for (const QMWorldPostProcessEffect* effect : effects)
    {
        ASSERT_TRUE(effect->HasTargets());
        EXPECT_TRUE(effect->IsActive());
        EXPECT_EQ(effect->GetWidth(), 400u);
        EXPECT_EQ(effect->GetSceneTarget().textures[0]->GetWidth(), 400u);
        EXPECT_EQ(effect->GetSceneTarget().textures[0]->GetHeight(), 300u);
        EXPECT_EQ(effect->GetSecondTarget().textures[0]->GetWidth(), 400u);
    }
    const qm::test::Image frame = DrawFrame();
    EXPECT_EQ(frame.width, 400u);
    EXPECT_EQ(frame.height, 300u);
}
} // namespace litworldframe
