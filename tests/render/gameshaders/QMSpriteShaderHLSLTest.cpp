// The HLSL sprite shaders' values per draw on the recording device: samplers, parameters and
// transforms from the geometry's maps, the UI shader's "CustomShaderData", its lazy hue and mask
// loads (one per run of draws with the same mask) and the states it puts back.
#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/D3D9Types.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"
#include "world/definitions/QMTextureFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using gameshadertest::GameShaderTest;

// Bindings in their declared order.
constexpr uint32_t kSpriteSampler = 0;
constexpr uint32_t kHueSampler = 1;
constexpr uint32_t kHueMaskSampler = 2;
constexpr uint32_t kHasHue = 0;
constexpr uint32_t kHasHueMask = 1;
constexpr uint32_t kViewProj = 0;
constexpr uint32_t kWorld = 1;

// Answers every load with a texture of its own and records the paths asked for.
class RecordingTextureManager : public TextureManager
{
public:
    explicit RecordingTextureManager(std::vector<NiTexturePtr>& keep) : m_keep(keep) {}
    bool Load(bool& success, const TextureFileLocation& location, std::shared_ptr<QMTextureData>& texture,
              int, int) override
    {
        paths.push_back(location.GetPathString());
        success = !fail;
        texture = nullptr;
        if (success)
        {
            NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::BGRA32, 1, 1);
            NiSourceTexturePtr made = NiSourceTexture::Create(pixels, NiTexture::FormatPrefs());
            m_keep.emplace_back(static_cast<NiTexture*>(made));
            texture = std::make_shared<QMTextureData>(made);
        }
        return success;
    }
    std::vector<std::string> paths;
    bool fail = false;

private:
    std::vector<NiTexturePtr>& m_keep;
};

class HlslValuesTest : public GameShaderTest
{
protected:
    void SetUp() override
    {
        GameShaderTest::SetUp();
        ASSERT_NE(Start(), nullptr);
        m_spTexturing = new NiTexturingProperty;
        m_pkState = std::make_unique<NiPropertyState>();
        m_pkState->SetProperty(m_spTexturing);
        auto* data = new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
        m_spGeometry = new NiTriShape(data);
    }
    void TearDown() override
    {
        SetCurrentTextureManager(nullptr);
        m_pkState.reset();
        m_spTexturing = nullptr;
        m_spGeometry = nullptr;
        GameShaderTest::TearDown();
    }

    void Update(NiShader* shader)
    {
        shader->UpdatePipeline(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    }
    void CustomData(std::vector<float> values)
    {
        m_spGeometry->RemoveExtraData("CustomShaderData");
        m_spGeometry->AddExtraData(
            "CustomShaderData", new NiFloatsExtraData(static_cast<uint32_t>(values.size()), values.data()));
    }

    // "viewProjMatrix" holds the transpose of the renderer's view times its projection.
    void ExpectViewProjectionOfRenderer(QMSpriteShaderHLSL& shader) const
    {
        const d3d::Matrix& view = m_spRenderer->GetViewMatrix();
        const d3d::Matrix& projection = m_spRenderer->GetProjectionMatrix();
        const float* viewProj = shader.GetVertexBlock().GetFloats(kViewProj);
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    sum += view.m[c][k] * projection.m[k][r];
                }
                EXPECT_NEAR(viewProj[r * 4 + c], sum, 1e-5f) << r << ", " << c;
            }
        }
    }

    NiPointer<NiTexturingProperty> m_spTexturing;
    std::unique_ptr<NiPropertyState> m_pkState;
    NiPointer<NiTriShape> m_spGeometry;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

TEST_F(HlslValuesTest, TheSpriteShaderTakesItsSamplersAndParametersFromTheMaps)
{
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    QMProgramBlock& pixel = shader->GetPixelBlock();
    QMProgramBlock& vertex = shader->GetVertexBlock();

    NiTexturingProperty::ShaderMap* sprite = ShaderMapOf(Texture());
    auto* transform = new NiTextureTransform;
    transform->SetTranslate(NiPoint2(0.5f, 0.25f));
    sprite->SetTextureTransform(transform);
    m_spTexturing->SetShaderMap(0, sprite);
    m_spTexturing->SetBaseTexture(Texture());
    m_spTexturing->SetShaderMap(2, ShaderMapOf(Texture()));
    m_spRenderer->GetRenderState()->SetRenderState(d3d::RS_SRGBWRITEENABLE, 1);
    Update(shader);
    EXPECT_EQ(shader->GetPassCount(), 1u);
    EXPECT_EQ(pixel.GetSamplerTexture(kSpriteSampler), sprite->GetTexture());
    EXPECT_EQ(pixel.GetSamplerTexture(kHueSampler), m_spTexturing->GetBaseMap()->GetTexture());
    EXPECT_EQ(pixel.GetSamplerTexture(kHueMaskSampler), m_spTexturing->GetShaderMap(2)->GetTexture());
    EXPECT_EQ(pixel.GetParameter(kHasHue), 1u);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 1u);
    EXPECT_EQ(m_spRenderer->GetRenderState()->GetRenderState(d3d::RS_SRGBWRITEENABLE), 0u);
    // The sprite transform: the rows of the map's matrix.
    const float* m = transform->GetMatrix();
    const float* rows = vertex.GetFloats(2);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_FLOAT_EQ(rows[row * 4 + column], m[row * 3 + column]);
        }
    }
    EXPECT_FLOAT_EQ(rows[3], 0.0f);

    // Without shader map 2 the mask is off; without a base map the hue is off and the mask keeps
    // the value of the draw before.
    m_spTexturing->SetShaderMap(2, nullptr);
    Update(shader);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 0u);
    m_spTexturing->SetShaderMap(2, ShaderMapOf(Texture()));
    Update(shader);
    // The property leaves a replaced map to its caller.
    std::unique_ptr<NiTexturingProperty::Map> base(m_spTexturing->GetBaseMap());
    m_spTexturing->SetMap(NiTexturingProperty::BASE_INDEX, nullptr);
    Update(shader);
    EXPECT_EQ(pixel.GetParameter(kHasHue), 0u);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 1u);
    // Without shader map 0 the sprite sampler stays as it was.
    NiTexture* previous = pixel.GetSamplerTexture(kSpriteSampler);
    m_spTexturing->SetShaderMap(0, nullptr);
    Update(shader);
    EXPECT_EQ(pixel.GetSamplerTexture(kSpriteSampler), previous);
}

TEST_F(HlslValuesTest, TransformsAreTheWorldColumnsAndTheTransposedViewProjection)
{
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    m_kWorld.m_Translate = NiPoint3(1.0f, 2.0f, 3.0f);
    m_kWorld.m_fScale = 2.0f;
    shader->SetupTransformations(m_spGeometry, nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld,
                                 m_kBound);
    const float* world = shader->GetVertexBlock().GetFloats(kWorld);
    const float expected[12] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ(world[i], expected[i]) << i;
    }
    ExpectViewProjectionOfRenderer(*shader);
}

// The product is made again whenever the camera changes its view or its projection, however many
// draws came between.
TEST_F(HlslValuesTest, TheViewProjectionFollowsEveryCameraChange)
{
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_ALL));
    NiPointer<NiCamera> camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 11.0f, false));
    camera->Update(0.0f);
    const auto draw = [&]
    {
        shader->SetupTransformations(m_spGeometry, nullptr, nullptr, nullptr, m_pkState.get(), nullptr,
                                     m_kWorld, m_kBound);
        return std::vector<float>(shader->GetVertexBlock().GetFloats(kViewProj),
                                  shader->GetVertexBlock().GetFloats(kViewProj) + 16);
    };
    m_spRenderer->SetCameraData(camera);
    const std::vector<float> first = draw();
    ExpectViewProjectionOfRenderer(*shader);
    EXPECT_EQ(draw(), first);

    // Only the projection changes.
    camera->SetViewFrustum(NiFrustum(-0.25f, 0.25f, 0.25f, -0.25f, 2.0f, 30.0f, false));
    camera->Update(0.0f);
    m_spRenderer->SetCameraData(camera);
    const std::vector<float> narrower = draw();
    EXPECT_NE(narrower, first);
    ExpectViewProjectionOfRenderer(*shader);

    // Only the view changes.
    camera->SetTranslate(NiPoint3(3.0f, -2.0f, 5.0f));
    camera->Update(0.0f);
    m_spRenderer->SetCameraData(camera);
    EXPECT_NE(draw(), narrower);
    ExpectViewProjectionOfRenderer(*shader);

    // Screen space, then back to the first camera.
    m_spRenderer->SetScreenSpaceCameraData();
    draw();
    ExpectViewProjectionOfRenderer(*shader);
    camera->SetTranslate(NiPoint3(0.0f, 0.0f, 0.0f));
    camera->SetViewFrustum(NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 11.0f, false));
    camera->Update(0.0f);
    m_spRenderer->SetCameraData(camera);
    EXPECT_EQ(draw(), first);
    m_spRenderer->EndUsingRenderTargetGroup();
    m_spRenderer->EndFrame();
}

TEST_F(HlslValuesTest, CustomShaderDataReadsMissingValuesAsZero)
{
    QMSpriteUIShaderData none = QMSpriteUIShaderHLSL::ReadCustomShaderData(m_spGeometry);
    EXPECT_EQ(none.hue, 0.0f);
    EXPECT_EQ(none.maskId, 0);
    EXPECT_EQ(none.maskKind, 1);
    CustomData({7.0f});
    QMSpriteUIShaderData shortData = QMSpriteUIShaderHLSL::ReadCustomShaderData(m_spGeometry);
    EXPECT_EQ(shortData.hue, 7.0f);
    EXPECT_EQ(shortData.maskId, 0);
    EXPECT_EQ(shortData.maskKind, 0);
    CustomData({1.0f, -3.9f, 2.7f});
    QMSpriteUIShaderData truncated = QMSpriteUIShaderHLSL::ReadCustomShaderData(m_spGeometry);
    EXPECT_EQ(truncated.maskId, -3);
    EXPECT_EQ(truncated.maskKind, 2);
    CustomData({1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()});
    QMSpriteUIShaderData huge = QMSpriteUIShaderHLSL::ReadCustomShaderData(m_spGeometry);
    EXPECT_EQ(huge.maskId, 0);
    EXPECT_EQ(huge.maskKind, 0);
    EXPECT_EQ(QMSpriteUIShaderHLSL::GumpMaskPath(5), "Build\\GumpArtMask\\01000005.dds");
}

TEST_F(HlslValuesTest, TheUiShaderLoadsItsHueAndMaskTexturesLazilyAndOncePerMask)
{
    RecordingTextureManager textures(m_kTextures);
    SetCurrentTextureManager(&textures);
    NiPointer<QMSpriteUIShaderHLSL> shader = new QMSpriteUIShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    QMProgramBlock& pixel = shader->GetPixelBlock();
    m_spTexturing->SetBaseTexture(Texture());

    // {0}, no shader map: nothing hued, nothing loaded.
    CustomData({0.0f});
    Update(shader);
    EXPECT_EQ(pixel.GetParameter(kHasHue), 0u);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 0u);
    EXPECT_TRUE(textures.paths.empty());
    EXPECT_EQ(pixel.GetSamplerTexture(kSpriteSampler), m_spTexturing->GetBaseMap()->GetTexture());

    // No extra data: mask kind 1 with id 0, no load.
    m_spGeometry->RemoveExtraData("CustomShaderData");
    Update(shader);
    EXPECT_TRUE(textures.paths.empty());

    // Hue 38 with the gump-art mask 5: two loads, then none for the same mask.
    CustomData({38.0f, 5.0f, 2.0f});
    Update(shader);
    ASSERT_EQ(textures.paths.size(), 2u);
    EXPECT_EQ(textures.paths[0], "Build\\Hues\\Hues.dds");
    EXPECT_EQ(textures.paths[1], "Build\\GumpArtMask\\01000005.dds");
    EXPECT_EQ(pixel.GetParameter(kHasHue), 1u);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 1u);
    EXPECT_EQ(pixel.GetSamplerTexture(kHueSampler), shader->GetHueTexture()->GetTexture());
    EXPECT_EQ(pixel.GetSamplerTexture(kHueMaskSampler), shader->GetMaskTexture()->GetTexture());
    const float* hueIndex = shader->GetVertexBlock().GetFloats(2);
    EXPECT_EQ(hueIndex[0], 38.0f);
    EXPECT_EQ(hueIndex[3], 38.0f);
    Update(shader);
    Update(shader);
    EXPECT_EQ(textures.paths.size(), 2u);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 1u);

    // Hue 0 later: the hue texture stays bound.
    CustomData({0.0f});
    Update(shader);
    EXPECT_EQ(pixel.GetParameter(kHasHue), 1u);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 0u);

    // A mask that cannot be loaded keeps the held one and its id; a shader map 0 wins.
    textures.fail = true;
    CustomData({38.0f, 6.0f, 2.0f});
    Update(shader);
    EXPECT_EQ(textures.paths.back(), "Build\\GumpArtMask\\01000006.dds");
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 0u);
    EXPECT_EQ(shader->GetMaskId(), 5);
    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture()));
    Update(shader);
    EXPECT_EQ(pixel.GetParameter(kHasHueMask), 1u);
    EXPECT_EQ(pixel.GetSamplerTexture(kHueMaskSampler), m_spTexturing->GetShaderMap(0)->GetTexture());
}

TEST_F(HlslValuesTest, AMissingHueTextureLeavesTheShaderUnhuedAndIsTriedAgain)
{
    RecordingTextureManager textures(m_kTextures);
    textures.fail = true;
    SetCurrentTextureManager(&textures);
    NiPointer<QMSpriteUIShaderHLSL> shader = new QMSpriteUIShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    CustomData({12.0f});
    Update(shader);
    Update(shader);
    EXPECT_EQ(textures.paths.size(), 2u);
    EXPECT_EQ(shader->GetPixelBlock().GetParameter(kHasHue), 0u);
    EXPECT_EQ(shader->GetHueTexture(), nullptr);
}

TEST_F(HlslValuesTest, TheHlslShadersPutTheLightingStateTheyFoundBack)
{
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    for (const uint32_t lighting : {1u, 0u})
    {
        renderState->SetRenderState(d3d::RS_LIGHTING, lighting);
        shader->PreProcessPipeline(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld,
                                   m_kBound);
        renderState->SetRenderState(d3d::RS_LIGHTING, lighting ^ 1u);
        shader->PostProcessPipeline(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld,
                                    m_kBound);
        EXPECT_EQ(renderState->GetRenderState(d3d::RS_LIGHTING), lighting);
    }
}

TEST_F(HlslValuesTest, ParametersChooseAProgramCompiledOnFirstUse)
{
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    QMProgramBlock& pixel = shader->GetPixelBlock();
    EXPECT_EQ(pixel.GetProgramCount(), 1u);
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    pixel.SetParameter(kHasHue, 1);
    EXPECT_TRUE(pixel.Apply(renderState));
    EXPECT_EQ(pixel.GetProgramCount(), 2u);
    pixel.SetParameter(kHasHue, 0);
    EXPECT_TRUE(pixel.Apply(renderState));
    EXPECT_EQ(pixel.GetProgramCount(), 2u);
}

TEST_F(HlslValuesTest, ApplyingTheBlocksSetsSamplersFromTheirModesAndStageCoordinateSets)
{
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::BGRA32, 1, 1);
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels, NiTexture::FormatPrefs());
    // The unhued program samples only the sprite, from sampler 0.
    struct Case
    {
        uint32_t clamp;
        uint32_t filter;
        uint32_t addressU;
        uint32_t addressV;
        uint32_t minify;
    };
    const Case cases[] = {
        {0, 0, d3d::TADDRESS_CLAMP, d3d::TADDRESS_CLAMP, d3d::TEXF_POINT},
        {1, 2, d3d::TADDRESS_CLAMP, d3d::TADDRESS_WRAP, d3d::TEXF_LINEAR},
        {2, 5, d3d::TADDRESS_WRAP, d3d::TADDRESS_CLAMP, d3d::TEXF_LINEAR},
        {3, 4, d3d::TADDRESS_WRAP, d3d::TADDRESS_WRAP, d3d::TEXF_POINT},
    };
    QMProgramBlock& pixel = shader->GetPixelBlock();
    pixel.SetParameter(kHasHue, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clamp);
        pixel.SetSampler(kSpriteSampler, texture, c.clamp, c.filter);
        renderState->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_LINEAR);
        ASSERT_TRUE(pixel.Apply(renderState));
        EXPECT_NE(renderState->GetTexture(0), nullptr);
        EXPECT_EQ(renderState->GetSamplerState(0, d3d::SAMP_ADDRESSU), c.addressU);
        EXPECT_EQ(renderState->GetSamplerState(0, d3d::SAMP_ADDRESSV), c.addressV);
        EXPECT_EQ(renderState->GetSamplerState(0, d3d::SAMP_MINFILTER), c.minify);
        EXPECT_EQ(renderState->GetSamplerState(0, d3d::SAMP_MAGFILTER), c.minify);
        // A texture without mipmaps samples no mip level, whatever the mode asks.
        EXPECT_EQ(renderState->GetSamplerState(0, d3d::SAMP_MIPFILTER),
                  static_cast<uint32_t>(d3d::TEXF_NONE));
        EXPECT_EQ(renderState->GetSamplerState(0, d3d::SAMP_SRGBTEXTURE), 0u);
    }
    pixel.SetSampler(kSpriteSampler, nullptr, 0, 0);
    ASSERT_TRUE(pixel.Apply(renderState));
    EXPECT_EQ(renderState->GetTexture(0), nullptr);

    for (uint32_t stage = 0; stage < 8; ++stage)
    {
        renderState->SetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX, 7 - stage);
    }
    ASSERT_TRUE(shader->GetVertexBlock().Apply(renderState));
    for (uint32_t stage = 0; stage < 8; ++stage)
    {
        EXPECT_EQ(renderState->GetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX), stage);
    }
}
} // namespace
