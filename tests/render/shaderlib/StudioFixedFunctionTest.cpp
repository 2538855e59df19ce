// The Corvel fixed-function shaders: SimpleFFP's stage and blend states per apply mode, the
// vertex-colour alpha blender's passes on small and large devices and its fog pass, and both
// drawn on the OpenGL device against a reference frame.
#include "render/shaderlib/CorvelShaderDescriptions.h"
#include "render/shaderlib/SimpleFFP.h"
#include "render/shaderlib/VCAlphaTextureBlendShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiShadeProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDevice.h"
#include "tests/engine/dx9/DrawSceneBuilder.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

namespace ffptest
{
namespace d3d = plat::d3d9;

constexpr uint32_t kBlendDiffuseAlpha = 12;

uint32_t StageState(NiD3DTextureStage* stage, uint32_t state)
{
    uint32_t value = 0xDEAD;
    bool saved = false;
    if (stage == nullptr || stage->GetTextureStageGroup() == nullptr ||
        !stage->GetTextureStageGroup()->GetStageState(state, value, saved))
    {
        return 0xDEAD;
    }
    return value;
}

uint32_t GroupState(NiD3DPass* pass, uint32_t state, bool* savedOut = nullptr)
{
    uint32_t value = 0xDEAD;
    bool saved = false;
    if (pass == nullptr || pass->GetRenderStateGroup() == nullptr ||
        !pass->GetRenderStateGroup()->GetRenderState(state, value, saved))
    {
        return 0xDEAD;
    }
    if (savedOut != nullptr)
    {
        *savedOut = saved;
    }
    return value;
}

NiSourceTexture* SolidTexture(std::vector<NiTexturePtr>& keep, const std::vector<uint32_t>& rgba,
                              uint32_t width, uint32_t height)
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPixelDataPtr pixels = new NiPixelData(width, height, NiPixelFormat::RGBA32, 1, 1);
    uint8_t* out = pixels->GetPixels();
    for (size_t i = 0; i < rgba.size(); ++i)
    {
        out[4 * i + 0] = static_cast<uint8_t>(rgba[i] >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(rgba[i] >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(rgba[i] >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(rgba[i]);
    }
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, prefs);
    texture->SetDestroyAppDataFlag(false);
    keep.emplace_back(static_cast<NiTexture*>(texture));
    return texture;
}

// A square from (left, top) to (right, bottom) in the camera's right/up plane at depth 5, with
// one texture set running (0, 0) at the top left to (1, 1) at the bottom right.
NiTriShape* TexturedSquare(float left, float top, float right, float bottom, const NiColorA& topColor,
                           const NiColorA& bottomColor)
{
    const std::vector<NiPoint3> positions = {NiPoint3(5, top, left), NiPoint3(5, top, right),
                                             NiPoint3(5, bottom, left), NiPoint3(5, bottom, right)};
    const std::vector<NiColorA> colors = {topColor, topColor, bottomColor, bottomColor};
    const std::vector<NiPoint2> uvs = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
    const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
    auto* data = new NiTriShapeData(4, drawtest::Copy(positions), nullptr, drawtest::Copy(colors),
                                    drawtest::Copy(uvs), 1, 0, 2, drawtest::Copy(triangles));
    return drawtest::WithState(new NiTriShape(data));
}

NiTexturingProperty* BaseTexturing(NiTexture* texture, uint32_t applyMode)
{
    auto* texturing = new NiTexturingProperty;
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                   NiTexturingProperty::FILTER_NEAREST));
    texturing->SetApplyMode(applyMode);
    return texturing;
}

NiTexturingProperty* BlendTexturing(const std::vector<NiTexture*>& maps)
{
    auto* texturing = new NiTexturingProperty;
    for (uint32_t i = 0; i < maps.size(); ++i)
    {
        if (maps[i] == nullptr)
        {
            continue;
        }
        auto* map = new NiTexturingProperty::ShaderMap(i);
        map->SetTexture(maps[i]);
        texturing->SetShaderMap(i, map);
    }
    return texturing;
}

class StudioFixedFunctionTest : public dx9test::D3DShaderTest
{
protected:
    void SetUp() override
    {
        D3DShaderTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
    }
    void TearDown() override
    {
        m_spShape = nullptr;
        D3DShaderTest::TearDown();
    }

    NiPropertyState* ShapeWith(NiTexturingProperty* texturing)
    {
        m_spShape = TexturedSquare(-1, 1, 1, -1, NiColorA(1, 1, 1, 1), NiColorA(1, 1, 1, 0));
        if (texturing != nullptr)
        {
            m_spShape->GetPropertyState()->SetProperty(texturing);
        }
        return m_spShape->GetPropertyState();
    }

    NiPointer<NiTriShape> m_spShape;
    NiGeometryBufferData m_kBufferData;
};

TEST_F(StudioFixedFunctionTest, SimpleFFPModulatesOrReplacesByTheApplyMode)
{
    NiPointer<SimpleFFP> shader = new SimpleFFP;
    ASSERT_TRUE(shader->Initialize());
    EXPECT_EQ(shader->GetPassCount(), 1u);
    EXPECT_EQ(shader->FirstPass(), 1u);
    NiTexture* texture = Texture(4, 4);

    NiPropertyState* state = ShapeWith(BaseTexturing(texture, NiTexturingProperty::APPLY_MODULATE));
    ASSERT_EQ(shader->SetUpPass(&m_kBufferData, m_spShape, state), 0);
    NiD3DTextureStage* stage = shader->GetStage();
    EXPECT_EQ(stage->GetTexture(), texture);
    EXPECT_EQ(StageState(stage, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(stage, d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(stage, d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(stage, d3d::TSS_ALPHAOP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(stage, d3d::TSS_ALPHAARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(stage, d3d::TSS_TEXCOORDINDEX), 0u);

    state = ShapeWith(BaseTexturing(texture, NiTexturingProperty::APPLY_REPLACE));
    ASSERT_EQ(shader->SetUpPass(&m_kBufferData, m_spShape, state), 0);
    EXPECT_EQ(StageState(stage, d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(stage, d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(stage, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(stage, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);

    // Without buffer data nothing is set.
    EXPECT_EQ(shader->SetUpPass(nullptr, m_spShape, state), -1);
}

TEST_F(StudioFixedFunctionTest, SimpleFFPBlendsFromTheAlphaPropertyOrAddsNothingWithoutIt)
{
    NiPointer<SimpleFFP> shader = new SimpleFFP;
    ASSERT_TRUE(shader->Initialize());
    NiPropertyState* state = ShapeWith(nullptr);
    ASSERT_EQ(shader->SetUpPass(&m_kBufferData, m_spShape, state), 0);
    NiD3DPass* pass = shader->GetPass(0);
    EXPECT_EQ(GroupState(pass, d3d::RS_SRCBLEND), d3d::BLEND_ONE);
    EXPECT_EQ(GroupState(pass, d3d::RS_DESTBLEND), d3d::BLEND_ONE);
    EXPECT_EQ(GroupState(pass, d3d::RS_FOGENABLE), 0u);
    // Vertex colours without a texture: the diffuse colour and alpha.
    EXPECT_EQ(StageState(shader->GetStage(), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(shader->GetStage(), d3d::TSS_COLORARG1), d3d::TA_DIFFUSE);

    auto* alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    state->SetProperty(alpha);
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    state->SetProperty(fog);
    ASSERT_EQ(shader->SetUpPass(&m_kBufferData, m_spShape, state), 0);
    EXPECT_EQ(GroupState(pass, d3d::RS_SRCBLEND), d3d::BLEND_SRCALPHA);
    EXPECT_EQ(GroupState(pass, d3d::RS_DESTBLEND), d3d::BLEND_INVSRCALPHA);
    EXPECT_EQ(GroupState(pass, d3d::RS_FOGENABLE), 1u);
    EXPECT_EQ(GroupState(pass, d3d::RS_FOGCOLOR), m_spRenderer->GetRenderState()->GetFogColor());
}

TEST_F(StudioFixedFunctionTest, TheBlenderDrawsTwoPassesOnATwoStageDevice)
{
    const uint32_t stages = NiDX9RenderState::GetMaxTextureStages();
    const uint32_t samplers = NiDX9RenderState::GetMaxSamplers();
    const uint32_t textures = NiDX9RenderState::GetMaxSimultaneousTextures();
    NiDX9RenderState::SetStageCounts(2, 2, 2);
    NiPointer<VCAlphaTextureBlendShader> shader = new VCAlphaTextureBlendShader;
    ASSERT_TRUE(shader->Initialize());
    NiTexture* one = Texture(4, 4);
    NiTexture* two = Texture(4, 4);
    NiTexture* detail = Texture(4, 4);

    NiPropertyState* state = ShapeWith(BlendTexturing({one, two}));
    shader->ResetPasses();
    ASSERT_EQ(shader->BuildPipeline(&m_kBufferData, m_spShape, state, nullptr), 0);
    ASSERT_EQ(shader->GetPassCount(), 2u);
    NiD3DPass* first = shader->GetPass(0);
    bool saved = false;
    EXPECT_EQ(GroupState(first, d3d::RS_LIGHTING, &saved), 0u);
    EXPECT_TRUE(saved);
    EXPECT_EQ(first->GetStage(0)->GetTexture(), one);
    EXPECT_EQ(StageState(first->GetStage(0), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(first->GetStage(1)->GetTexture(), two);
    EXPECT_EQ(StageState(first->GetStage(1), d3d::TSS_COLOROP), kBlendDiffuseAlpha);
    EXPECT_EQ(StageState(first->GetStage(1), d3d::TSS_COLORARG1), d3d::TA_CURRENT);
    EXPECT_EQ(StageState(first->GetStage(1), d3d::TSS_COLORARG2), d3d::TA_TEXTURE);
    NiD3DPass* second = shader->GetPass(1);
    EXPECT_EQ(GroupState(second, d3d::RS_SRCBLEND), d3d::BLEND_ZERO);
    EXPECT_EQ(GroupState(second, d3d::RS_DESTBLEND), d3d::BLEND_SRCCOLOR);

    state = ShapeWith(BlendTexturing({one, two, detail}));
    shader->ResetPasses();
    ASSERT_EQ(shader->BuildPipeline(&m_kBufferData, m_spShape, state, nullptr), 0);
    ASSERT_EQ(shader->GetPassCount(), 2u);
    second = shader->GetPass(1);
    EXPECT_EQ(GroupState(second, d3d::RS_SRCBLEND), d3d::BLEND_DESTCOLOR);
    EXPECT_EQ(GroupState(second, d3d::RS_DESTBLEND), d3d::BLEND_SRCCOLOR);
    EXPECT_EQ(second->GetStage(0)->GetTexture(), detail);
    EXPECT_EQ(StageState(second->GetStage(0), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    NiDX9RenderState::SetStageCounts(stages, samplers, textures);
}

TEST_F(StudioFixedFunctionTest, TheBlenderUsesOnePassOfFourStagesUnlessTheVertexColoursAreEmissive)
{
    NiDX9RenderState::SetStageCounts(8, 8, 8);
    NiPointer<VCAlphaTextureBlendShader> shader = new VCAlphaTextureBlendShader;
    ASSERT_TRUE(shader->Initialize());
    NiTexture* one = Texture(4, 4);
    NiTexture* two = Texture(4, 4);
    NiTexture* dark = Texture(4, 4);
    NiPropertyState* state = ShapeWith(BlendTexturing({one, two, nullptr, dark}));
    auto* lit = new NiVertexColorProperty;
    lit->SetFlags(0x28); // lit, vertex colours as ambient and diffuse
    state->SetProperty(lit);

    shader->ResetPasses();
    ASSERT_EQ(shader->BuildPipeline(&m_kBufferData, m_spShape, state, nullptr), 0);
    ASSERT_EQ(shader->GetPassCount(), 1u);
    NiD3DPass* pass = shader->GetPass(0);
    EXPECT_EQ(pass->GetStage(0)->GetTexture(), one);
    EXPECT_EQ(StageState(pass->GetStage(0), d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(pass->GetStage(1)->GetTexture(), two);
    EXPECT_EQ(StageState(pass->GetStage(1), d3d::TSS_COLOROP), kBlendDiffuseAlpha);
    EXPECT_EQ(pass->GetStage(2)->GetTexture(), nullptr);
    EXPECT_EQ(StageState(pass->GetStage(2), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(pass->GetStage(2), d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(pass->GetStage(3)->GetTexture(), dark);
    EXPECT_EQ(StageState(pass->GetStage(3), d3d::TSS_COLOROP), d3d::TOP_MODULATE);

    // Emissive vertex colours: a diffuse pass, then the textures multiplied onto it.
    lit->SetFlags(0x10);
    shader->ResetPasses();
    ASSERT_EQ(shader->BuildPipeline(&m_kBufferData, m_spShape, state, nullptr), 0);
    ASSERT_EQ(shader->GetPassCount(), 2u);
    EXPECT_EQ(shader->GetPass(0)->GetStage(0)->GetTexture(), nullptr);
    NiD3DPass* second = shader->GetPass(1);
    EXPECT_EQ(GroupState(second, d3d::RS_SRCBLEND), d3d::BLEND_ZERO);
    EXPECT_EQ(GroupState(second, d3d::RS_DESTBLEND), d3d::BLEND_SRCCOLOR);
    EXPECT_EQ(GroupState(second, d3d::RS_LIGHTING), 0u);
    EXPECT_EQ(second->GetStage(0)->GetTexture(), one);
    EXPECT_EQ(second->GetStage(1)->GetTexture(), two);
    EXPECT_EQ(second->GetStage(2)->GetTexture(), dark);
}

TEST_F(StudioFixedFunctionTest, TheBlendersFogPassAddsTheFogColourOnlyWhenItIsNotBlack)
{
    NiDX9RenderState::SetStageCounts(2, 2, 2);
    NiPointer<VCAlphaTextureBlendShader> shader = new VCAlphaTextureBlendShader;
    ASSERT_TRUE(shader->Initialize());
    NiPropertyState* state = ShapeWith(BlendTexturing({Texture(4, 4), Texture(4, 4)}));
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    state->SetProperty(fog);
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();

    fog->SetFogColor(NiColor(0, 0, 0));
    renderState->SetFog(fog);
    ASSERT_EQ(renderState->GetFogColor(), 0xFF000000u);
    shader->ResetPasses();
    ASSERT_EQ(shader->BuildPipeline(&m_kBufferData, m_spShape, state, nullptr), 0);
    EXPECT_EQ(shader->GetPassCount(), 2u);
    EXPECT_EQ(GroupState(shader->GetPass(1), d3d::RS_FOGCOLOR), 0xFF000000u);

    fog->SetFogColor(NiColor(1, 0, 0));
    renderState->SetFog(fog);
    const uint32_t red = renderState->GetFogColor();
    ASSERT_NE(red, 0xFF000000u);
    shader->ResetPasses();
    ASSERT_EQ(shader->BuildPipeline(&m_kBufferData, m_spShape, state, nullptr), 0);
    ASSERT_EQ(shader->GetPassCount(), 3u);
    NiD3DPass* fogPass = shader->GetPass(2);
    EXPECT_EQ(GroupState(fogPass, d3d::RS_SRCBLEND), d3d::BLEND_ONE);
    EXPECT_EQ(GroupState(fogPass, d3d::RS_DESTBLEND), d3d::BLEND_ONE);
    EXPECT_EQ(GroupState(fogPass, d3d::RS_FOGCOLOR), red);
    EXPECT_EQ(GroupState(fogPass, d3d::RS_FOGENABLE), 1u);
    EXPECT_EQ(StageState(fogPass->GetStage(0), d3d::TSS_CONSTANT), 0xFF000000u);
    NiDX9RenderState::SetStageCounts(8, 8, 8);
}

TEST_F(StudioFixedFunctionTest, TheBlendersDescriptionNamesItsFourMaps)
{
    CorvelShaderDescPtr description = VCAlphaTextureBlendShader::CreateDescription();
    EXPECT_STREQ(description->GetName(), "VCAlphaTextureBlender");
    ASSERT_EQ(description->GetImplementationCount(), 1u);
    EXPECT_STREQ(description->GetImplementation(0)->GetDescription(),
                 "This implementation is intended for any hardware capable of 4 stages per pass");
    EXPECT_EQ(description->GetMinVersion(2), 0xFFFF0000u);
}

// Both shaders on the OpenGL device: a textured square modulated by its vertex colours (SimpleFFP,
// left) and two textures mixed by the vertex alpha (the blender, right).
class StudioFixedFunctionGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 64, 64), NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                EXPECT_EQ(device->GetGlErrorCount(), 0u);
            }
        }
        m_spRoot = nullptr;
        m_spCamera = nullptr;
        m_kTextures.clear();
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    bool Draw(qm::test::Image& frame)
    {
        m_spRoot->UpdatePropertiesDownward(nullptr);
        m_spRoot->UpdateEffectsDownward(nullptr);
        m_spRoot->Update(0.0f);
        if (!m_spRenderer->BeginFrame() ||
            !m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                       NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        NiVisibleArray visible(16, 16);
        NiCullingProcess culler(&visible);
        NiDrawScene(m_spCamera, m_spRoot, culler);
        m_spRenderer->EndUsingRenderTargetGroup();
        if (!m_spRenderer->EndFrame())
        {
            return false;
        }
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) != d3d::kOk)
        {
            return false;
        }
        const bool read = qm::test::ReadSurface(back, frame);
        back->Release();
        return read;
    }

    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiNode> m_spRoot;
    NiPointer<NiCamera> m_spCamera;
    std::vector<NiTexturePtr> m_kTextures;
};

TEST_F(StudioFixedFunctionGlTest, TextureTimesVertexColourAndVertexAlphaMixMatchTheReference)
{
    // The properties come down the scene: unlit, the vertex colours as emissive colour, smooth
    // shading so that colours are interpolated.
    m_spRoot = new NiNode;
    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10);
    m_spRoot->AttachProperty(vertexColors);
    auto* smooth = new NiShadeProperty;
    smooth->SetFlags(1);
    m_spRoot->AttachProperty(smooth);
    m_spCamera = new NiCamera;
    m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
    m_spRoot->AttachChild(m_spCamera);

    // Left: 2 x 2 texels (white, red / green, blue) times the vertex colour (0.5, 1, 0.5).
    NiPointer<SimpleFFP> simple = new SimpleFFP;
    ASSERT_TRUE(simple->Initialize());
    NiTexture* quadrants = SolidTexture(m_kTextures, {0xFFFFFFFF, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF}, 2, 2);
    NiTriShape* left =
        TexturedSquare(-1.75f, 1.5f, -0.25f, -1.5f, NiColorA(0.5f, 1, 0.5f, 1), NiColorA(0.5f, 1, 0.5f, 1));
    left->AttachProperty(BaseTexturing(quadrants, NiTexturingProperty::APPLY_MODULATE));
    left->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(simple, true));
    m_spRoot->AttachChild(left);

    // Right: red where the vertex alpha is 1 (top), blue where it is 0 (bottom).
    NiPointer<VCAlphaTextureBlendShader> blender = new VCAlphaTextureBlendShader;
    ASSERT_TRUE(blender->Initialize());
    NiTexture* red = SolidTexture(m_kTextures, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, 2, 2);
    NiTexture* blue = SolidTexture(m_kTextures, {0x0000FFFF, 0x0000FFFF, 0x0000FFFF, 0x0000FFFF}, 2, 2);
    NiTriShape* right = TexturedSquare(0.25f, 1.5f, 1.75f, -1.5f, NiColorA(1, 1, 1, 1), NiColorA(1, 1, 1, 0));
    right->AttachProperty(BlendTexturing({red, blue}));
    right->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(blender, true));
    m_spRoot->AttachChild(right);

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"),
                                        "studio_fixed_function", frame));

    // Some pixels by formula (16 pixels a unit, the square from x 4 to 28 and y 8 to 56).
    const auto near = [&](uint32_t x, uint32_t y, int r, int g, int b)
    {
        const uint8_t* p = frame.At(x, y);
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
    };
    EXPECT_TRUE(near(10, 16, 128, 255, 128)) << "white texel times the vertex colour";
    EXPECT_TRUE(near(22, 16, 128, 0, 0)) << "red texel";
    EXPECT_TRUE(near(10, 48, 0, 255, 0)) << "green texel";
    EXPECT_TRUE(near(22, 48, 0, 0, 128)) << "blue texel";
    EXPECT_TRUE(near(48, 9, 251, 0, 4)) << "vertex alpha near 1: the first texture";
    EXPECT_TRUE(near(48, 55, 4, 0, 251)) << "vertex alpha near 0: the second texture";
    EXPECT_TRUE(near(2, 2, 31, 31, 31)) << "background";
}

} // namespace ffptest
