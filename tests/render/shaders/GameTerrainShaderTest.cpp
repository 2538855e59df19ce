// The game terrain shader: its three program variants, passes of six layers with the shared mask
// samplers, per-layer specular, fog on the last pass, the texture transforms lit and off-screen,
// the off-screen variant's layer sets from the draw, and the terrain-shader factory.
#include "render/shaders/GameTerrainShader.h"

#include "engine/core/math/NiBound.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelProgramShader.h"
#include "render/shaders/AtlasTerrainShader.h"
#include "render/shaders/TerrainShaderFactory.h"
#include "tests/render/shaders/TerrainShaderTestScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace studioterraintest
{
namespace
{
namespace d3d = plat::d3d9;

class GameTerrainShaderTest : public StudioTerrainTest
{
protected:
    void TearDown() override
    {
        m_spShader = nullptr;
        CorvelShaderLibrary::SetLightingModeDefault(1);
        SetOffscreenTerrainSettings(0.0f, 0.0f, 0.0f, -1);
        StudioTerrainTest::TearDown();
    }
    GameTerrainShader* Make(FakeTerrainLayerSet* layers, bool offscreen = false)
    {
        m_spShader = new GameTerrainShader(layers, offscreen);
        EXPECT_TRUE(m_spShader->Initialize());
        return m_spShader;
    }
    ShaderConstantBinding* Pixel(const std::string& name)
    {
        return m_spShader->GetPixelProgram()->Find(name.c_str());
    }
    ShaderConstantBinding* Vertex(const std::string& name)
    {
        return m_spShader->GetVertexProgram()->Find(name.c_str());
    }

    NiPointer<GameTerrainShader> m_spShader;
};

TEST_F(GameTerrainShaderTest, ProgramModesChooseTheirPairAndDeclaration)
{
    struct Case
    {
        int32_t mode;
        bool offscreen;
        const char* stem;
        int32_t modeAfter;
        uint32_t entries;
    };
    for (const Case& c :
         {Case{0, false, "GameTerrain_HybridLighting", 1, 3},
          Case{1, false, "GameTerrain_HybridLighting", 1, 3},
          Case{3, false, "GameTerrain_HybridLighting", 1, 3},
          Case{2, false, "GameTerrain_VertexLighting", 2, 3}, Case{2, true, "GameTerrain_Offscreen", 2, 2}})
    {
        CorvelShaderLibrary::SetLightingModeDefault(c.mode);
        // An off-screen shader leaves the layers it is given to their owner.
        FakeTerrainLayerSet kept(1);
        Make(c.offscreen ? &kept : new FakeTerrainLayerSet(1), c.offscreen);
        EXPECT_EQ(m_spShader->GetVertexProgram()->GetSourceName(), std::string(c.stem) + ".vsh") << c.mode;
        EXPECT_EQ(m_spShader->GetPixelProgram()->GetSourceName(), std::string(c.stem) + ".psh") << c.mode;
        EXPECT_EQ(m_spShader->GetLightingMode(), c.modeAfter) << c.mode;
        // Off-screen programs take no lights.
        EXPECT_EQ(m_spShader->GetLightBindings().lightSlotCount > 0, !c.offscreen) << c.mode;
        NiShaderDeclaration* declaration = m_spShader->GetShaderDecl();
        ASSERT_NE(declaration, nullptr);
        ASSERT_EQ(declaration->GetEntriesInUse(0), c.entries);
        EXPECT_EQ(declaration->GetEntry(0, 0)->m_eInput, NiShaderDeclaration::SHADERPARAM_POSITION);
        EXPECT_EQ(declaration->GetEntry(c.entries - 1, 0)->m_eInput,
                  NiShaderDeclaration::SHADERPARAM_TEXCOORD0);
        EXPECT_EQ(declaration->GetEntry(c.entries - 1, 0)->m_eType, CorvelProgramShader::kFloat2);
        if (!c.offscreen)
        {
            EXPECT_EQ(declaration->GetEntry(1, 0)->m_eInput, NiShaderDeclaration::SHADERPARAM_NORMAL);
        }
        EXPECT_STREQ(static_cast<NiShader*>(m_spShader)->GetName(), "GameTerrain");
        EXPECT_EQ(m_spShader->GetRTTI()->GetBaseRTTI(), &LightingShader::ms_RTTI);
        m_spShader = nullptr;
    }
}

TEST_F(GameTerrainShaderTest, SevenLayersTakeTwoPassesTheSecondWithLayerSixsMask)
{
    auto* layers = new FakeTerrainLayerSet(7);
    NiTexture* masks[7] = {};
    for (int32_t i = 0; i < 7; ++i)
    {
        masks[i] = Texture(0xFF000000u | static_cast<uint32_t>(i + 1));
        layers->At(i).mask = masks[i];
    }
    Make(layers);
    std::vector<uint32_t> passes;
    WalkTerrainDraw(
        *m_spShader, Patch(),
        [&](uint32_t pass, uint32_t result)
        {
            passes.push_back(pass);
            EXPECT_NE(result, static_cast<uint32_t>(-1));
            EXPECT_EQ(Vertex("LAYER_COUNT")->GetInt(), pass == 0 ? 6 : 1);
            ExpectSampler(Pixel("layer012_MaskSampler"), pass == 0 ? masks[0] : masks[6], 0, 2, 0);
            ExpectSampler(Pixel("layer345_MaskSampler"),
                          pass == 0 ? masks[3] : CorvelShaderLibrary::GetWhiteTexture(), 0, 2, 0);
            for (int32_t place = 1; place < 6; ++place)
            {
                EXPECT_EQ(Pixel("LAYER" + std::to_string(place) + "_MASKUSAGE")->GetInt(), pass == 0 ? 1 : 0);
            }
        });
    EXPECT_EQ(passes, (std::vector<uint32_t>{0, 1}));
}

TEST_F(GameTerrainShaderTest, ASingleLayerKeepsTheWhiteMaskAndMissingLayersDrawBlack)
{
    auto* layers = new FakeTerrainLayerSet(1);
    layers->At(0).mask = Texture(0xFF123456u);
    Make(layers);
    WalkTerrainDraw(*m_spShader, Patch(),
                    [&](uint32_t, uint32_t)
                    {
                        ExpectSampler(Pixel("layer012_MaskSampler"), CorvelShaderLibrary::GetWhiteTexture(),
                                      0, 2, 0);
                        ExpectSampler(Pixel("layer0_DiffuseSampler"),
                                      CorvelShaderLibrary::GetOpaqueBlackTexture(), 3, 2, 0);
                        ExpectFloats(Vertex("patchSize"), {8192.0f, 8192.0f, 8192.0f, 8192.0f});
                    });

    auto* gaps = new FakeTerrainLayerSet(2);
    gaps->patchX = 5;
    gaps->patchY = -2;
    gaps->layers[1].reset();
    gaps->At(0).windowSize = 64;
    Make(gaps);
    WalkTerrainDraw(*m_spShader, Patch(),
                    [&](uint32_t, uint32_t)
                    {
                        ExpectSampler(Pixel("layer1_DiffuseSampler"),
                                      CorvelShaderLibrary::GetOpaqueBlackTexture(), 3, 0, 0);
                        EXPECT_EQ(Pixel("LAYER1_MASKUSAGE")->GetInt(), 1);
                        ExpectFloats(Pixel("layer1_SpecularTint_Shininess"), {0.0f, 0.0f, 0.0f, 32.0f});
                        ExpectFloats(Pixel("windowSizes012"), {3.984375f, 16.0f, 16.0f, 1.0f});
                        ExpectFloats(Pixel("windowSizes345"), {16.0f, 16.0f, 16.0f, 1.0f});
                        ExpectFloats(Vertex("patchPos"), {5.0f, -2.0f, 5.0f, -2.0f});
                    });
}

TEST_F(GameTerrainShaderTest, SpecularLayersGiveTintAndShininessOthersTheDefault)
{
    auto* layers = new FakeTerrainLayerSet(3);
    NiTexture* specularMap = Texture(0xFFFFFFFFu);
    FakeTerrainLayer& shiny = layers->At(0);
    shiny.hasSpecular = true;
    shiny.tint[0] = 1.0f;
    shiny.tint[1] = 0.5f;
    shiny.tint[2] = 0.0f;
    shiny.shininess = 20.0f;
    shiny.specular = specularMap;
    shiny.wrapped = false;
    FakeTerrainLayer& untextured = layers->At(1);
    untextured.hasSpecular = true;
    untextured.tint[1] = 1.0f;
    untextured.shininess = 8.0f;
    Make(layers);
    WalkTerrainDraw(*m_spShader, Patch(),
                    [&](uint32_t, uint32_t)
                    {
                        ExpectFloats(Pixel("layer0_SpecularTint_Shininess"), {1.0f, 0.5f, 0.0f, 20.0f});
                        EXPECT_EQ(Pixel("LAYER0_SPECULARTINT")->GetInt(), 1);
                        ExpectSampler(Pixel("layer0_SpecularSampler"), specularMap, 0, 2, 0);
                        ExpectFloats(Pixel("layer1_SpecularTint_Shininess"), {0.0f, 1.0f, 0.0f, 8.0f});
                        EXPECT_EQ(Pixel("LAYER1_SPECULARTINT")->GetInt(), 0);
                        ExpectSampler(Pixel("layer1_SpecularSampler"), nullptr, 0, 0, 1);
                        ExpectFloats(Pixel("layer2_SpecularTint_Shininess"), {0.0f, 0.0f, 0.0f, 32.0f});
                        EXPECT_EQ(Pixel("LAYER2_SPECULARTINT")->GetInt(), 0);
                        EXPECT_EQ(Pixel("USE_SPECULAR")->GetInt(), 0);
                        EXPECT_EQ(Vertex("USE_SPECULAR")->GetInt(), 0);
                    });
}

TEST_F(GameTerrainShaderTest, LitLayerTransformScalesPerTexelAndWrapsAroundTheBoundCentre)
{
    auto* layers = new FakeTerrainLayerSet(1);
    layers->patchX = 3;
    layers->patchY = 1;
    FakeTerrainLayer& layer = layers->At(0);
    layer.tiles = 65536;
    layer.offsetU = 0.25f;
    layer.offsetV = -0.75f;
    Make(layers);
    NiTriShape* shape = Patch();
    shape->GetModelData()->SetBound(NiBound(NiPoint3(10.3f, 20.8f, 0.0f), 1.0f));
    ShaderConstantBinding* binding = Vertex("layer0Transform");
    m_spShader->ComputeLayerTransform(binding, layer, *layers, shape);
    const float* m = binding->GetFloats();
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[1], 0.0f);
    EXPECT_FLOAT_EQ(m[4], 0.0f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[2], 0.0f);
    EXPECT_FLOAT_EQ(m[6], 0.0f);
    // At the bound's centre the coordinates lie in [-0.5, 0.5) and differ from the unwrapped ones
    // by whole texture repeats.
    const float u = m[0] * 10.3f + m[1] * 20.8f + m[3];
    const float v = m[4] * 10.3f + m[5] * 20.8f + m[7];
    EXPECT_GE(u, -0.5f);
    EXPECT_LT(u, 0.5f);
    EXPECT_GE(v, -0.5f);
    EXPECT_LT(v, 0.5f);
    const float unwrappedU = 0.25f + 3.0f * 8192.0f;
    const float unwrappedV = -0.75f + 1.0f * 8192.0f;
    EXPECT_FLOAT_EQ(m[3] - std::round(m[3] - unwrappedU) - unwrappedU, 0.0f);
    EXPECT_FLOAT_EQ(m[7] - std::round(m[7] - unwrappedV) - unwrappedV, 0.0f);
    EXPECT_NEAR(u, 10.3f + 0.25f - std::floor(10.3f + 0.25f + 0.5f), 1e-4f);
    EXPECT_NEAR(v, 20.8f - 0.75f - std::floor(20.8f - 0.75f + 0.5f), 1e-4f);
}

TEST_F(GameTerrainShaderTest, FogOnlyOnTheLastPass)
{
    auto* layers = new FakeTerrainLayerSet(7);
    Make(layers);
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetFogColor(NiColor(1, 0, 0));
    NiTriShape* shape = Patch(fog);
    int walked = 0;
    WalkTerrainDraw(*m_spShader, shape,
                    [&](uint32_t pass, uint32_t)
                    {
                        ++walked;
                        EXPECT_EQ(Pixel("FIRST_PASS")->GetInt(), pass == 0 ? 1 : 0);
                        EXPECT_EQ(RenderState(d3d::RS_ALPHABLENDENABLE), pass == 0 ? 0u : 1u);
                        if (pass == 0)
                        {
                            EXPECT_EQ(RenderState(d3d::RS_FOGENABLE), 0u);
                            ExpectFloats(Vertex("fogConstants"), {1.0f, 0.0f, 1.0f, 0.0f});
                        }
                        else
                        {
                            EXPECT_EQ(RenderState(d3d::RS_SRCBLEND), d3d::BLEND_ONE);
                            EXPECT_EQ(RenderState(d3d::RS_DESTBLEND), d3d::BLEND_SRCALPHA);
                            EXPECT_TRUE(m_spShader->GetFogOn());
                            EXPECT_EQ(RenderState(d3d::RS_FOGENABLE), 1u);
                            EXPECT_EQ(RenderState(d3d::RS_FOGCOLOR), m_spShader->GetPackedFogColor());
                        }
                        EXPECT_EQ(Pixel("USE_PIXEL_SHADER_FOG")->GetInt(), 0);
                        ExpectFloats(Vertex("worldTransform"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
                    });
    EXPECT_EQ(walked, 2);
}

TEST_F(GameTerrainShaderTest, OffscreenReadsTheDrawsLayersAndSetsNoFogTransformOrLights)
{
    SetOffscreenTerrainSettings(2.0f, 0.5f, 0.25f, 1);
    Make(nullptr, true);
    auto* layers = new FakeTerrainLayerSet(1);
    layers->patchX = 1;
    layers->patchY = 2;
    layers->At(0).tiles = 8;
    layers->At(0).offsetU = 0.125f;
    NiPointer<GameTerrainTexturingProperty> property =
        new GameTerrainTexturingProperty(layers, true, nullptr);
    NiTriShape* shape = Patch(property);
    const float sentinel[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    for (const char* name : {"fogConstants", "worldTransform"})
    {
        std::memcpy(Vertex(name)->GetFloats(), sentinel, sizeof(sentinel));
    }
    m_spRenderer->GetRenderState()->SetRenderState(d3d::RS_ZENABLE, 1);
    int walked = 0;
    WalkTerrainDraw(*m_spShader, shape,
                    [&](uint32_t, uint32_t result)
                    {
                        ++walked;
                        EXPECT_EQ(result, 0u);
                        EXPECT_EQ(m_spShader->GetLayerSetHolder(), property);
                        EXPECT_EQ(RenderState(d3d::RS_ZENABLE), 0u);
                        EXPECT_EQ(RenderState(d3d::RS_FOGENABLE), 0u);
                        EXPECT_EQ(Pixel("OFFSCREEN")->GetInt(), 1);
                        ColorSpace* space = property->GetColorSpace();
                        EXPECT_EQ(Pixel("OUTPUT_COLORSPACE")->GetInt(),
                                  static_cast<int32_t>(space->GetOutputValue()));
                        EXPECT_EQ(RenderState(d3d::RS_SRGBWRITEENABLE), space->GetSrgbWrite() ? 1u : 0u);
                        const float* mask = Vertex("maskTransform")->GetFloats();
                        EXPECT_FLOAT_EQ(mask[0], 2.0f);
                        EXPECT_FLOAT_EQ(mask[2], 0.5f);
                        EXPECT_FLOAT_EQ(mask[5], 2.0f);
                        EXPECT_FLOAT_EQ(mask[6], 0.25f);
                        // Tile 8 x 0.125 = 1 per unit, times the scale 2; offsets wrapped to [0, 1).
                        const float* m = Vertex("layer0Transform")->GetFloats();
                        EXPECT_FLOAT_EQ(m[0], 2.0f);
                        EXPECT_FLOAT_EQ(m[5], 2.0f);
                        EXPECT_FLOAT_EQ(m[2], 0.625f); // frac(0.125 + 1.5)
                        EXPECT_FLOAT_EQ(m[6], 0.25f);  // frac(0 + 2.25)
                    });
    EXPECT_EQ(walked, 1);
    EXPECT_EQ(m_spShader->GetLightBindings().lightSlotCount, 0);
    for (const char* name : {"fogConstants", "worldTransform"})
    {
        ExpectFloats(Vertex(name), {7.0f, 7.0f, 7.0f, 7.0f});
    }
    // The draw's property keeps its layers: the shader never destroys them.
    m_spShader = nullptr;
    EXPECT_EQ(property->GetLayerSet(), layers);
    EXPECT_EQ(layers->GetLayerCount(), 1);
}

TEST_F(GameTerrainShaderTest, OffscreenDrawWithoutATerrainPropertyDrawsNothing)
{
    FakeTerrainLayerSet kept(3);
    Make(&kept, true);
    NiTriShape* shape = Patch(programshadertest::BaseTexturing(Texture(0xFFFFFFFFu)));
    int walked = 0;
    WalkTerrainDraw(*m_spShader, shape, [&](uint32_t, uint32_t) { ++walked; });
    EXPECT_EQ(walked, 0);
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
    EXPECT_EQ(m_spShader->GetLayerSetHolder(), nullptr);
    m_spShader = nullptr;
}

TEST_F(GameTerrainShaderTest, ALitShaderWithoutLayersDrawsNothing)
{
    Make(nullptr);
    int walked = 0;
    WalkTerrainDraw(*m_spShader, Patch(), [&](uint32_t, uint32_t) { ++walked; });
    EXPECT_EQ(walked, 0);
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
}

TEST_F(GameTerrainShaderTest, OwnLayersAreDestroyedWithTheShaderOffscreenOnesAreNot)
{
    int destroyed = 0;
    Make(new FakeTerrainLayerSet(1, &destroyed));
    m_spShader = nullptr;
    EXPECT_EQ(destroyed, 1);
    FakeTerrainLayerSet kept(1, &destroyed);
    Make(&kept, true);
    m_spShader = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(GameTerrainShaderTest, FactoryMakesShadersByKindWithCountedNames)
{
    int destroyed = 0;
    for (int32_t kind : {-1, 3, 17})
    {
        EXPECT_EQ(CreateTerrainShader(nullptr, kind), nullptr) << kind;
    }
    // A shader that cannot initialise is destroyed, and with it the layers it owned; it takes no
    // number.
    const std::string source = programshadertest::ReadSource("AtlasTerrain.vsh");
    m_kFiles.Remove("AtlasTerrain.vsh");
    EXPECT_EQ(CreateTerrainShader(new FakeTerrainLayerSet(1, &destroyed), 0), nullptr);
    EXPECT_EQ(destroyed, 1);
    m_kFiles.Put("AtlasTerrain.vsh", source);

    NiPointer<NiD3DShader> atlas = CreateTerrainShader(new FakeTerrainLayerSet(1), 0);
    FakeTerrainLayerSet offscreenLayers(1);
    NiPointer<NiD3DShader> game = CreateTerrainShader(new FakeTerrainLayerSet(1), 1);
    NiPointer<NiD3DShader> offscreen = CreateTerrainShader(&offscreenLayers, 2);
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(offscreen, nullptr);
    EXPECT_NE(dynamic_cast<AtlasTerrainShader*>(static_cast<NiD3DShader*>(atlas)), nullptr);
    auto* gameShader = dynamic_cast<GameTerrainShader*>(static_cast<NiD3DShader*>(game));
    auto* offscreenShader = dynamic_cast<GameTerrainShader*>(static_cast<NiD3DShader*>(offscreen));
    ASSERT_NE(gameShader, nullptr);
    ASSERT_NE(offscreenShader, nullptr);
    EXPECT_FALSE(gameShader->IsOffscreen());
    EXPECT_TRUE(offscreenShader->IsOffscreen());
    EXPECT_TRUE(atlas->IsInitialized());
    // Names carry one process-wide counter: consecutive numbers whatever the kind.
    const std::string first = static_cast<const char*>(atlas->GetName());
    ASSERT_EQ(first.rfind("AtlasTerrainShader", 0), 0u);
    const int n = std::stoi(first.substr(std::strlen("AtlasTerrainShader")));
    EXPECT_STREQ(game->GetName(), ("GameTerrain" + std::to_string(n + 1)).c_str());
    EXPECT_STREQ(offscreen->GetName(), ("GameTerrain" + std::to_string(n + 2)).c_str());

    NiPointer<NiD3DShader> next = CreateTerrainShader(new FakeTerrainLayerSet(1), 1);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->GetName(), ("GameTerrain" + std::to_string(n + 3)).c_str());
}

} // namespace
} // namespace studioterraintest
