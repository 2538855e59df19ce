// The death and fade shaders on the recording device: the fixed-function death shader's two stages
// (the dot product of the scene and the vertex colour, replicated to every channel, taken from
// opaque white), the fade shader's blend by the vertex alpha, and the HLSL death shader that needs
// a renderer and compiles its shipped programs.
#include "effects/game/QMScreenEffectShaders.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace d3d = plat::d3d9;

class QMScreenEffectShadersTest : public gameshadertest::GameShaderTest
{
protected:
    // A property state whose texturing property has the texture as its base map.
    void SetBaseTexture()
    {
        NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::BGRA32, 1, 1);
        m_texture = NiSourceTexture::Create(pixels, NiTexture::FormatPrefs());
        m_texturing = new NiTexturingProperty;
        m_texturing->SetBaseTexture(m_texture);
        m_state = std::make_unique<NiPropertyState>();
        m_state->SetProperty(m_texturing);
    }
    void TearDown() override
    {
        m_state.reset();
        m_texturing = nullptr;
        m_texture = nullptr;
        gameshadertest::GameShaderTest::TearDown();
    }

    NiSourceTexturePtr m_texture;
    NiPointer<NiTexturingProperty> m_texturing;
    std::unique_ptr<NiPropertyState> m_state;
    NiTransform m_world;
    NiBound m_bound;
};

uint32_t StateOf(NiD3DTextureStage* stage, uint32_t state)
{
    uint32_t value = 0xDEAD;
    bool saved = false;
    stage->GetTextureStageGroup()->GetStageState(state, value, saved);
    return value;
}

uint32_t RenderStateOf(NiD3DShader& shader, uint32_t state)
{
    uint32_t value = 0xDEAD;
    bool saved = false;
    shader.GetPass(0)->GetRenderStateGroup()->GetRenderState(state, value, saved);
    return value;
}

TEST_F(QMScreenEffectShadersTest, TheFixedFunctionDeathShaderGivesOneValueOnEveryChannel)
{
    ASSERT_NE(Start(), nullptr);
    SetBaseTexture();
    NiPointer<QMDeathShaderFFP> death = new QMDeathShaderFFP;
    ASSERT_TRUE(death->Initialize());
    EXPECT_STREQ(death->GetName(), "QMDeathShader");
    death->FirstPass();
    death->SetupPassStates(nullptr, nullptr, nullptr, m_state.get(), nullptr, m_world, m_bound);

    NiD3DTextureStage* const scene = death->GetStage(0);
    NiD3DTextureStage* const invert = death->GetStage(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(scene->GetTexture(), m_texture);
    // A dot product's result is replicated to all three channels before white takes it.
    EXPECT_EQ(StateOf(scene, d3d::TSS_COLOROP), 24u);
    EXPECT_EQ(StateOf(scene, d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StateOf(scene, d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(StateOf(scene, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StateOf(scene, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StateOf(scene, d3d::TSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(StateOf(scene, d3d::TSS_RESULTARG), d3d::TA_CURRENT);
    EXPECT_EQ(invert->GetTexture(), nullptr);
    EXPECT_EQ(StateOf(invert, d3d::TSS_COLOROP), 10u);
    EXPECT_EQ(StateOf(invert, d3d::TSS_COLORARG1), d3d::TA_TFACTOR);
    EXPECT_EQ(StateOf(invert, d3d::TSS_COLORARG2), d3d::TA_CURRENT);
    EXPECT_EQ(StateOf(invert, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StateOf(invert, d3d::TSS_ALPHAARG1), d3d::TA_CURRENT);
    EXPECT_EQ(RenderStateOf(*death, d3d::RS_TEXTUREFACTOR), 0xFFFFFFFFu) << "opaque white";
    EXPECT_EQ(RenderStateOf(*death, d3d::RS_FOGENABLE), 0u);
}

TEST_F(QMScreenEffectShadersTest, TheFadeShaderLaysTheVertexColourOverThePictureByItsAlpha)
{
    ASSERT_NE(Start(), nullptr);
    SetBaseTexture();
    NiPointer<QMFadeShader> fade = new QMFadeShader;
    ASSERT_TRUE(fade->Initialize());
    EXPECT_STREQ(fade->GetName(), "QMFadeShader");
    fade->FirstPass();
    fade->SetupPassStates(nullptr, nullptr, nullptr, m_state.get(), nullptr, m_world, m_bound);
    NiD3DTextureStage* const stage = fade->GetStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetTexture(), m_texture);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLOROP), d3d::TOP_BLENDDIFFUSEALPHA);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLORARG1), d3d::TA_DIFFUSE);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLORARG2), d3d::TA_TEXTURE);
    EXPECT_EQ(StateOf(stage, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StateOf(stage, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(RenderStateOf(*fade, d3d::RS_TEXTUREFACTOR), 0xFFFFFFFFu);

    // Without a picture the stage has nothing to read and is switched off; the draw goes on.
    m_texturing->SetBaseTexture(nullptr);
    fade->SetupPassStates(nullptr, nullptr, nullptr, m_state.get(), nullptr, m_world, m_bound);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLOROP), d3d::TOP_BLENDDIFFUSEALPHA);
    EXPECT_EQ(stage->GetTexture(), nullptr);
}

TEST_F(QMScreenEffectShadersTest, TheHlslDeathShaderNeedsARendererAndItsPrograms)
{
    NiPointer<QMDeathShaderHLSL> withoutRenderer = new QMDeathShaderHLSL;
    EXPECT_FALSE(withoutRenderer->Initialize());
    EXPECT_STREQ(withoutRenderer->GetName(), "QMDeathShader");
    ASSERT_NE(Start(), nullptr);
    // The shipped programs, from the source tree's shader folder, compile for the device.
    NiPointer<QMDeathShaderHLSL> hlsl = new QMDeathShaderHLSL;
    EXPECT_TRUE(hlsl->Initialize());
    EXPECT_TRUE(hlsl->GetPixelBlock().IsAttached());
    EXPECT_TRUE(hlsl->GetVertexBlock().IsAttached());
}
} // namespace
