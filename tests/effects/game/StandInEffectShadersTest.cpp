// The stand-in death and fade shaders: the HLSL death shader never initialises, the fixed-function
// ones draw shader map 0 times the vertex colour (a missing map disables the stage).
#include "effects/game/StandInEffectShaders.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace d3d = plat::d3d9;

class StandInEffectShadersTest : public dx9test::DX9RendererTest
{
};

uint32_t StateOf(NiD3DTextureStage* stage, uint32_t state)
{
    uint32_t value = 0xDEAD;
    bool saved = false;
    stage->GetTextureStageGroup()->GetStageState(state, value, saved);
    return value;
}

TEST_F(StandInEffectShadersTest, DeathAndFadeShadersModulateShaderMapZero)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<QMDeathShaderHLSL> hlsl = new QMDeathShaderHLSL;
    EXPECT_FALSE(hlsl->Initialize());
    NiPointer<QMFadeShader> fade = new QMFadeShader;
    ASSERT_TRUE(fade->Initialize());
    EXPECT_STREQ(fade->GetName(), "QMFadeShader");
    NiPointer<QMDeathShaderFFP> death = new QMDeathShaderFFP;
    ASSERT_TRUE(death->Initialize());
    EXPECT_STREQ(death->GetName(), "QMDeathShader");
    EXPECT_STREQ(death->GetRTTI()->GetBaseRTTI()->GetName(), "QMBaseShader");

    NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::BGRA32, 1, 1);
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, NiTexture::FormatPrefs());
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty;
    auto state = std::make_unique<NiPropertyState>();
    state->SetProperty(texturing);
    NiTransform world;
    NiBound bound;
    NiD3DTextureStage* stage = death->GetPass(0)->GetStage(0);
    death->FirstPass();
    death->SetupPassStates(nullptr, nullptr, nullptr, state.get(), nullptr, world, bound);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLOROP), d3d::TOP_DISABLE);

    auto* map = new NiTexturingProperty::ShaderMap;
    map->SetTexture(texture);
    texturing->SetShaderMap(0, map);
    death->SetupPassStates(nullptr, nullptr, nullptr, state.get(), nullptr, world, bound);
    EXPECT_EQ(stage->GetTexture(), texture);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StateOf(stage, d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(StateOf(stage, d3d::TSS_ALPHAOP), d3d::TOP_MODULATE);
    state.reset();
}
} // namespace
