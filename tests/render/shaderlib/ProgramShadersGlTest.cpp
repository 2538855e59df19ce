// The flat-colour, depth-only and shadow-map shaders drawn on the OpenGL device through the
// renderer, under an orthographic camera: a point (depth, up, right) lands at column
// (right + 2) x 16 and row (2 - up) x 16 of the 64 x 64 frame.
#include "render/shaderlib/ColorShader.h"
#include "render/shaderlib/DepthOnlyShader.h"
#include "render/shaderlib/ShadowMapShader.h"

#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace programshadertest
{
namespace
{

class ProgramShadersGlTest : public ProgramShaderGlTest
{
protected:
    void SetUp() override
    {
        ProgramShaderGlTest::SetUp();
        UseFrontCamera();
    }
    void TearDown() override
    {
        CorvelShaderLibrary::SetShadowMapClearPass(false);
        ProgramShaderGlTest::TearDown();
    }

    static NiTriShape* Square(float left, float top, float right, float bottom, float depth)
    {
        const NiPoint3 corners[4] = {NiPoint3(depth, top, left), NiPoint3(depth, top, right),
                                     NiPoint3(depth, bottom, left), NiPoint3(depth, bottom, right)};
        return MakeQuad(corners, nullptr);
    }
    static NiMaterialProperty* Emissive(float r, float g, float b)
    {
        auto* material = new NiMaterialProperty;
        material->SetEmittance(NiColor(r, g, b));
        return material;
    }
};

// A red and a blue square in their materials' emissive colours.
TEST_F(ProgramShadersGlTest, TheColourShaderDrawsTheEmissiveColour)
{
    ColorShader* shader = MakeShader<ColorShader>();
    ASSERT_NE(shader, nullptr);
    Add(Square(-1.5f, 1.5f, -0.5f, 0.5f, 5), shader, {Emissive(1, 0, 0)});
    Add(Square(0.5f, -0.5f, 1.5f, -1.5f, 5), shader, {Emissive(0, 0, 1)});
    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"), "studio_color_shader", frame));
    EXPECT_TRUE(Near(frame, 16, 16, 255, 0, 0));
    EXPECT_TRUE(Near(frame, 8, 8, 255, 0, 0));
    EXPECT_TRUE(Near(frame, 48, 48, 0, 0, 255));
    EXPECT_TRUE(Near(frame, 32, 32, 31, 31, 31));
    EXPECT_TRUE(Near(frame, 7, 16, 31, 31, 31));
}

// A depth-only square in front of the left half: its texture is opaque in its upper half and
// half transparent in its lower half, and it is alpha blended, so only its upper half writes
// depth. A green square behind it then shows everywhere but there.
TEST_F(ProgramShadersGlTest, ADepthOnlyDrawHidesWhatLiesBehindItsOpaqueTexels)
{
    DepthOnlyShader* depth = MakeShader<DepthOnlyShader>();
    ColorShader* color = MakeShader<ColorShader>();
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(color, nullptr);
    NiTexture* texture =
        Texture(1, 2, [](uint32_t, uint32_t y) { return y == 0 ? 0xFFFF00FFu : 0x80FF00FFu; });
    auto* blend = new NiAlphaProperty;
    blend->SetAlphaBlending(true);
    blend->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    blend->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    Add(Square(-2, 2, 0, -2, 4), depth, {blend, BaseTexturing(texture)});
    Add(Square(-1.5f, 1.5f, 1.5f, -1.5f, 6), color, {Emissive(0, 1, 0)});
    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"), "studio_depth_only", frame));
    EXPECT_TRUE(Near(frame, 16, 16, 31, 31, 31)) << "hidden behind the opaque texels";
    EXPECT_TRUE(Near(frame, 16, 48, 0, 255, 0)) << "seen through the half-transparent texels";
    EXPECT_TRUE(Near(frame, 48, 16, 0, 255, 0)) << "right of the depth-only square";
    EXPECT_TRUE(Near(frame, 4, 40, 31, 31, 31)) << "no colour from the depth-only square";
    EXPECT_EQ(m_spRenderer->GetRenderState()->GetRenderState(plat::d3d9::RS_COLORWRITEENABLE), 0xFu);
}

// Depth into a single-channel float target: the fill draw writes the largest value everywhere,
// then a near and a far caster write their depths, the nearer one winning where they overlap.
TEST_F(ProgramShadersGlTest, TheShadowMapHoldsTheCastersDepthsInASingleChannelTarget)
{
    ShadowMapShader* shadow = MakeShader<ShadowMapShader>();
    ASSERT_NE(shadow, nullptr);
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::SINGLE_COLOR_32;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiRenderedTexture> map = NiRenderedTexture::Create(m_spRenderer, 64, 64, prefs, 0);
    ASSERT_NE(map, nullptr);
    NiDX9TextureData* data = NiDX9TextureData::GetFrom(map);
    ASSERT_NE(data, nullptr);
    auto* texture = static_cast<plat::d3d9::Texture*>(data->GetD3DTexture());
    ASSERT_NE(texture, nullptr);
    plat::d3d9::SurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(0, desc), plat::d3d9::kOk);
    ASSERT_EQ(desc.format, plat::d3d9::FMT_R32F);
    NiPointer<NiRenderTargetGroup> group =
        NiRenderTargetGroup::Create(m_spRenderer, map->GetBuffer(), true, false);
    ASSERT_NE(group, nullptr);

    NiTriShape* fill = Add(Square(-2, 2, 2, -2, 5), shadow);
    NiTriShape* nearCaster = Add(Square(-2, 2, 0.5f, -2, 4), shadow);
    NiTriShape* farCaster = Add(Square(-0.5f, 1, 2, -1, 8), shadow);
    m_spRenderer->GetRenderState()->SetRenderState(plat::d3d9::RS_CULLMODE, plat::d3d9::CULL_NONE);
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL));
    m_spRenderer->SetCameraData(m_spCamera);
    CorvelShaderLibrary::SetShadowMapClearPass(true);
    fill->RenderImmediate(m_spRenderer);
    CorvelShaderLibrary::SetShadowMapClearPass(false);
    EXPECT_EQ(m_spRenderer->GetRenderState()->GetRenderState(plat::d3d9::RS_CULLMODE), plat::d3d9::CULL_NONE);
    nearCaster->RenderImmediate(m_spRenderer);
    farCaster->RenderImmediate(m_spRenderer);
    ASSERT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
    ASSERT_TRUE(m_spRenderer->EndFrame());

    plat::d3d9::Surface* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), plat::d3d9::kOk);
    plat::d3d9::LockedRect locked;
    ASSERT_EQ(surface->LockRect(locked, nullptr, plat::d3d9::LOCK_READONLY), plat::d3d9::kOk);
    const auto at = [&](uint32_t x, uint32_t y)
    {
        float value = 0.0f;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        return value;
    };
    const float nearDepth = (4.0f - 0.5f) / 9.5f;
    const float farDepth = (8.0f - 0.5f) / 9.5f;
    EXPECT_NEAR(at(8, 8), nearDepth, 1e-4f) << "near caster";
    EXPECT_NEAR(at(36, 32), nearDepth, 1e-4f) << "overlap: the nearer caster";
    EXPECT_NEAR(at(50, 32), farDepth, 1e-4f) << "far caster alone";
    EXPECT_NEAR(at(50, 8), 1.0f, 1e-6f) << "no caster: the fill value";
    EXPECT_NEAR(at(50, 60), 1.0f, 1e-6f) << "no caster below";
    surface->UnlockRect();
    surface->Release();
}

} // namespace
} // namespace programshadertest
