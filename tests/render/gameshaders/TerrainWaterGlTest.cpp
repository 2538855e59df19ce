// Terrain, water, lighting, shadow and effect shaders drawn on the OpenGL device and compared with
// their reference frames, with the pixels the scene determines checked exactly: a terrain quad of
// three default layers with masks, a water terrain layer over land, the water shader's bump path
// with its two overlay kinds, the lighting post-process brightening a day map by light sprites,
// the shadow post-process and a hued HLSL effect.
#include "core/static/ServiceSlot.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "render/gameshaders/QMEffectsShaders.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/gameshaders/QMTerrainShaders.h"
#include "render/gameshaders/QMWaterShader.h"
#include "tests/render/gameshaders/SpriteFrameScope.h"
#include "tools/datalib/HueTextureWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace terrainwatergl
{
using namespace spriteframe;

constexpr uint32_t kBackground = 0x1F1F1F;

NiPointer<NiSourceTexture> Solid(uint32_t argb)
{
    return MakeTexture(1, 1, [argb](uint32_t, uint32_t) { return argb; });
}

// A channel of a pixel near an expected value (for blends and products that round).
::testing::AssertionResult Near(const qm::test::Image& frame, uint32_t x, uint32_t y, uint32_t rgb,
                                int tolerance = 2)
{
    const uint32_t got = Rgb(frame, x, y);
    for (const int shift : {0, 8, 16})
    {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
        {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << rgb;
        }
    }
    return ::testing::AssertionSuccess();
}

class TerrainWaterGlTest : public SpriteFrameTest
{
protected:
    void SetUp() override
    {
        SpriteFrameTest::SetUp();
        ServiceSlot<IGameShaderSources>::Install(nullptr);
    }
    void TearDown() override
    {
        ServiceSlot<IGameShaderSources>::Install(nullptr);
        SpriteFrameTest::TearDown();
    }

    // A full-frame square (64 x 64 pixels over texture coordinates 0..1).
    static Quad FullQuad()
    {
        Quad quad;
        quad.left = -2.0f;
        quad.right = 2.0f;
        quad.top = 2.0f;
        quad.bottom = -2.0f;
        return quad;
    }

    // A default layer: maps 0 (alpha over earlier layers), 1 and 2 (mixed by map 3's alpha).
    static std::shared_ptr<IQMTerrainLayer> DefaultLayer(NiTexture* alpha, NiTexture* first,
                                                         NiTexture* second, NiTexture* mix)
    {
        std::shared_ptr<IQMTerrainLayer> layer = CreateTerrainLayer("QMDefaultTerrainLayer");
        for (NiTexture* texture : {alpha, first, second, mix})
        {
            layer->AddMap(MapOf(texture));
        }
        return layer;
    }
};

TEST_F(TerrainWaterGlTest, ThreeDefaultLayersWithMasks)
{
    NiShader* shader = Shader("QMTerrainShader");
    ASSERT_NE(shader, nullptr);
    const NiPointer<NiSourceTexture> opaque = Solid(0xFFFFFFFFu);
    // Layer 1: red where the mix mask is opaque (left), blue where it is clear (right).
    const NiPointer<NiSourceTexture> leftOpaque =
        MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    // Layer 2: green over the top half through its alpha map.
    const NiPointer<NiSourceTexture> topOpaque =
        MakeTexture(1, 2, [](uint32_t, uint32_t y) { return y == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    // Layer 3: white at half alpha over the bottom-right quarter.
    const NiPointer<NiSourceTexture> corner = MakeTexture(
        2, 2, [](uint32_t x, uint32_t y) { return x == 1 && y == 1 ? 0x80FFFFFFu : 0x00FFFFFFu; });
    auto* texturing = new QMTerrainTexturingProperty;
    std::shared_ptr<IQMTerrainLayer> layers[3] = {
        DefaultLayer(opaque, Solid(0xFFFF0000u), Solid(0xFF0000FFu), leftOpaque),
        DefaultLayer(topOpaque, Solid(0xFF00FF00u), Solid(0xFF00FF00u), opaque),
        DefaultLayer(corner, Solid(0xFFFFFFFFu), Solid(0xFFFFFFFFu), opaque),
    };
    // Added out of order; the sort puts them by their order values.
    layers[0]->SetSortOrder(1);
    layers[1]->SetSortOrder(2);
    layers[2]->SetSortOrder(3);
    texturing->AddLayer(layers[2]);
    texturing->AddLayer(layers[0]);
    texturing->AddLayer(layers[1]);
    texturing->SortLayers();
    AddQuad(FullQuad(), shader, texturing);
    const qm::test::Image frame = Draw();
    EXPECT_EQ(Rgb(frame, 8, 8), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 56, 8), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 8, 56), 0xFF0000u);
    EXPECT_TRUE(Near(frame, 56, 56, 0x8080FFu));
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "terrain_three_layers", frame));
}

TEST_F(TerrainWaterGlTest, WaterTerrainLayerOverLand)
{
    NiShader* shader = Shader("QMTerrainShader");
    ASSERT_NE(shader, nullptr);
    const NiPointer<NiSourceTexture> brown = Solid(0xFF804020u);
    auto* texturing = new QMTerrainTexturingProperty;
    texturing->AddLayer(DefaultLayer(brown, brown, brown, Solid(0xFFFFFFFFu)));
    std::shared_ptr<IQMTerrainLayer> water = CreateTerrainLayer("QMWaterShader");
    // Mask: water on the left half only.
    water->AddMap(
        MapOf(MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; })));
    // A constant bump of a quarter texture width to the right.
    water->AddMap(MapOf(Solid(0xFF400000u)));
    water->AddMap(MapOf(Solid(0xFF000000u)));
    // Environment: four columns red, green, blue, white.
    NiTexturingProperty::ShaderMap* environment = MapOf(
        MakeTexture(4, 1,
                    [](uint32_t x, uint32_t)
                    {
                        const uint32_t columns[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
                        return columns[x];
                    }));
    water->AddMap(environment);
    water->AddInt(2); // environment on coordinate set 0
    water->AddInt(0);
    water->SetSortOrder(1);
    texturing->AddLayer(water);
    texturing->SortLayers();
    AddQuad(FullQuad(), shader, texturing);
    const qm::test::Image frame = Draw();
    // The environment map wraps; the bump moves each column one to the left.
    EXPECT_EQ(environment->GetClampMode(), 3u);
    EXPECT_EQ(Rgb(frame, 8, 32), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 24, 32), 0x0000FFu);
    EXPECT_EQ(Rgb(frame, 40, 32), 0x804020u);
    EXPECT_EQ(Rgb(frame, 56, 32), 0x804020u);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "terrain_water_layer", frame));
}

TEST_F(TerrainWaterGlTest, WaterShaderBumpPathWithBothOverlayKinds)
{
    NiShader* shader = Shader("QMWaterShader");
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(static_cast<QMWaterShader*>(shader)->GetBumpEnvMapCapable());
    const auto texturingOf = [&](uint32_t overlay)
    {
        auto* texturing = new NiTexturingProperty;
        // A constant bump of half the texture width.
        texturing->SetShaderMap(0, MapOf(Solid(0xFF800000u)));
        texturing->SetShaderMap(1, MapOf(Solid(0xFF000000u)));
        texturing->SetShaderMap(
            2, MapOf(MakeTexture(2, 1,
                                 [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; })));
        texturing->SetShaderMap(3, MapOf(Solid(overlay)));
        return texturing;
    };
    Quad left;
    left.left = -1.75f;
    left.right = -0.25f;
    left.top = 0.75f;
    left.bottom = -0.75f;
    Quad right = left;
    right.left = 0.25f;
    right.right = 1.75f;
    // Overlay mode 1 halves the colour; the pulsed mode adds dark blue (time 0: reference 168).
    const int32_t modulate[2] = {2, 1};
    const int32_t pulsed[2] = {2, 0};
    AddQuad(left, shader, texturingOf(0xFF808080u))
        ->AddExtraData("Technique", new NiIntegersExtraData(2, modulate));
    NiTriShape* pulsing = AddQuad(right, shader, texturingOf(0xFF000040u));
    pulsing->AddExtraData("Technique", new NiIntegersExtraData(2, pulsed));
    const qm::test::Image frame = Draw();
    // Columns 4..27 and 36..59; the bump swaps the environment's halves.
    EXPECT_TRUE(Near(frame, 8, 32, 0x008000u));
    EXPECT_TRUE(Near(frame, 24, 32, 0x800000u));
    EXPECT_EQ(Rgb(frame, 40, 32), 0x00FF40u);
    EXPECT_EQ(Rgb(frame, 56, 32), 0xFF0040u);
    EXPECT_EQ(Rgb(frame, 32, 32), kBackground);
    auto* alpha = static_cast<NiAlphaProperty*>(pulsing->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetTestRef(), 168);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "water_shader_bump", frame));
}

TEST_F(TerrainWaterGlTest, LightingBrightensTheDayMapFourfoldByTheLightSprites)
{
    NiShader* shader = Shader("QMLightingShader");
    ASSERT_NE(shader, nullptr);
    auto* texturing = new NiTexturingProperty;
    // Light sprites: dim grey on the left, a warm light on the right.
    texturing->SetShaderMap(
        0, MapOf(MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF101010u : 0xFF402010u; })));
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, BaseMapOf(Solid(0xFFC86432u)));
    Quad quad = FullQuad();
    // Vertex alpha 0: stage 0 takes the light texture whole.
    quad.color = NiColorA(1.0f, 1.0f, 1.0f, 0.0f);
    NiTriShape* shape = AddQuad(quad, shader, texturing);
    auto* opaque = static_cast<NiAlphaProperty*>(shape->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(opaque, nullptr);
    opaque->SetAlphaBlending(false);
    const qm::test::Image frame = Draw();
    // 4 x light x day: left 4 x 16/255 x (200, 100, 50); right 4 x (64, 32, 16)/255 x (200, 100, 50).
    EXPECT_TRUE(Near(frame, 16, 32, 0x32190Du));
    EXPECT_TRUE(Near(frame, 48, 32, 0xC8320Du));
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "lighting_day_map", frame));
}

TEST_F(TerrainWaterGlTest, ShadowAddsTheVertexColourAndDarkensTheDayMap)
{
    NiShader* shader = Shader("QMShadowShader");
    ASSERT_NE(shader, nullptr);
    auto* texturing = new NiTexturingProperty;
    texturing->SetShaderMap(
        0, MapOf(MakeTexture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF000000u : 0xFF404040u; })));
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, BaseMapOf(Solid(0xFFC89664u)));
    Quad quad = FullQuad();
    quad.color = NiColorA(0.25f, 0.25f, 0.25f, 1.0f);
    AddQuad(quad, shader, texturing);
    const qm::test::Image frame = Draw();
    // (shadow + 0.25) x day: left a quarter, right a half of (200, 150, 100).
    EXPECT_TRUE(Near(frame, 16, 32, 0x322619u));
    EXPECT_TRUE(Near(frame, 48, 32, 0x644B32u));
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "shadow_post_process", frame));
}

TEST_F(TerrainWaterGlTest, HuedHlslEffect)
{
    NiShader* shader = Shader("QMEffectsShader");
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetRTTI()->GetName(), "QMEffectsShaderHLSL");
    constexpr uint32_t kHue = 38;
    const HueRamp ramp = MakeHueRamp(kHue, 0x20, 0xFF, 0x20);
    const std::vector<uint32_t> texels = HueTexels({ramp});
    const NiPointer<NiSourceTexture> hues =
        MakeTexture(kHueTextureSize, kHueTextureSize,
                    [&](uint32_t x, uint32_t y) { return texels[size_t{y} * kHueTextureSize + x]; });
    const NiPointer<NiSourceTexture> effect =
        MakeTexture(2, 2, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF404040u : 0xFFC0C0C0u; });
    const auto quadAt = [&](float left)
    {
        Quad quad;
        quad.left = left;
        quad.right = left + 1.5f;
        quad.top = 0.75f;
        quad.bottom = -0.75f;
        quad.constantSets = {NiPoint2(0, 0), NiPoint2(static_cast<float>(kHue / 1024) * 0.25f,
                                                      static_cast<float>(kHue % 1024) / 1024.0f)};
        return quad;
    };
    auto* plain = new NiTexturingProperty;
    plain->SetShaderMap(0, MapOf(effect));
    AddQuad(quadAt(-1.75f), shader, plain);
    auto* hued = new NiTexturingProperty;
    hued->SetShaderMap(0, MapOf(effect));
    hued->SetMap(NiTexturingProperty::BASE_INDEX, BaseMapOf(hues));
    AddQuad(quadAt(0.25f), shader, hued);
    const qm::test::Image frame = Draw();
    EXPECT_EQ(Rgb(frame, 8, 32), 0x404040u);
    EXPECT_EQ(Rgb(frame, 24, 32), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 40, 32), ramp.entries[64] & 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 56, 32), ramp.entries[192] & 0xFFFFFFu);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "hued_hlsl_effect", frame));
}
} // namespace terrainwatergl
