// The Corvel base shader binds the current renderer every time it is initialised, builds no
// cached state and names shader model 2.0.
#include "render/shaderlib/CorvelBaseShader.h"

#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

namespace baseshadertest
{

class CorvelBaseShaderTest : public dx9test::DX9RendererTest
{
};

TEST_F(CorvelBaseShaderTest, InitialisingNeedsARendererAndBindsItEveryTime)
{
    NiPointer<CorvelBaseShader> shader = new CorvelBaseShader;
    EXPECT_FALSE(shader->Initialize());
    EXPECT_FALSE(shader->IsInitialized());

    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_TRUE(shader->Initialize());
    EXPECT_TRUE(shader->IsInitialized());
    EXPECT_EQ(shader->GetD3DRenderer(), m_spRenderer);
    EXPECT_EQ(shader->GetD3DRenderState(), m_spRenderer->GetRenderState());
    EXPECT_TRUE(shader->Initialize());
    EXPECT_EQ(shader->CreateCachedState(m_spRenderer, nullptr, nullptr), nullptr);
    shader = nullptr;
}

TEST_F(CorvelBaseShaderTest, SwitchesAndVersions)
{
    EXPECT_EQ(CorvelBaseShader::GetRequiredVertexShaderVersion(), 0xFFFE0200u);
    EXPECT_EQ(CorvelBaseShader::GetRequiredPixelShaderVersion(), 0xFFFF0200u);
    EXPECT_TRUE(CorvelBaseShader::AreShadersEnabled());
    EXPECT_TRUE(CorvelBaseShader::UsesStudioPipeline());
    CorvelBaseShader::SetShadersEnabled(false);
    EXPECT_FALSE(CorvelBaseShader::UsesStudioPipeline());
    CorvelBaseShader::SetCurrentGeometrySkinned(true);
    EXPECT_TRUE(CorvelBaseShader::UsesStudioPipeline());
    CorvelBaseShader::SetCurrentGeometrySkinned(false);
    CorvelBaseShader::SetShadersEnabled(true);
}

} // namespace baseshadertest
