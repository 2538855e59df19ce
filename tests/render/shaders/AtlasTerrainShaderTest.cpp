// The atlas terrain shader: its passes of six layers, default textures for missing textures and
// layers, window sizes, layer transforms, the blending of later passes and its ownership of the
// layer set.
#include "render/shaders/AtlasTerrainShader.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/shaderlib/CorvelProgramShader.h"
#include "tests/render/shaders/TerrainShaderTestScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace studioterraintest
{
namespace
{
namespace d3d = plat::d3d9;

class AtlasTerrainShaderTest : public StudioTerrainTest
{
protected:
    AtlasTerrainShader* Make(FakeTerrainLayerSet* layers)
    {
        m_spShader = new AtlasTerrainShader(layers);
        EXPECT_TRUE(m_spShader->Initialize());
        return m_spShader;
    }
    void TearDown() override
    {
        m_spShader = nullptr;
        StudioTerrainTest::TearDown();
    }
    ShaderConstantBinding* Pixel(const std::string& name)
    {
        return m_spShader->GetPixelProgram()->Find(name.c_str());
    }
    ShaderConstantBinding* Vertex(const std::string& name)
    {
        return m_spShader->GetVertexProgram()->Find(name.c_str());
    }
    int32_t Usage(int32_t place) { return Pixel("LAYER" + std::to_string(place) + "_MASKUSAGE")->GetInt(); }

    NiPointer<AtlasTerrainShader> m_spShader;
};

TEST_F(AtlasTerrainShaderTest, InitialisesWithItsProgramsVertexLightingAndFiveEntryDeclaration)
{
    int destroyed = 0;
    Make(new FakeTerrainLayerSet(1, &destroyed));
    EXPECT_STREQ(static_cast<NiShader*>(m_spShader)->GetName(), "AtlasTerrainShader");
    EXPECT_STREQ(AtlasTerrainShader::GetName(), "AtlasTerrainShader");
    EXPECT_EQ(m_spShader->GetRTTI()->GetBaseRTTI(), &LightingShader::ms_RTTI);
    EXPECT_EQ(m_spShader->GetVertexProgram()->GetSourceName(), "AtlasTerrain.vsh");
    EXPECT_EQ(m_spShader->GetPixelProgram()->GetSourceName(), "AtlasTerrain.psh");
    // Vertex lighting: the light colours live in the vertex program.
    EXPECT_EQ(m_spShader->GetLightBindings().colourBlock, &m_spShader->GetVertexProgram()->GetBlock());
    EXPECT_GE(m_spShader->GetLightBindings().lightSlotCount, 1);
    NiShaderDeclaration* declaration = m_spShader->GetShaderDecl();
    ASSERT_NE(declaration, nullptr);
    ASSERT_EQ(declaration->GetEntriesInUse(0), 5u);
    const int32_t inputs[5] = {
        NiShaderDeclaration::SHADERPARAM_POSITION, NiShaderDeclaration::SHADERPARAM_NORMAL,
        NiShaderDeclaration::SHADERPARAM_COLOR, NiShaderDeclaration::SHADERPARAM_TEXCOORD0,
        NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + 1};
    const uint32_t types[5] = {CorvelProgramShader::kFloat3, CorvelProgramShader::kFloat3,
                               CorvelProgramShader::kColor, CorvelProgramShader::kFloat2,
                               CorvelProgramShader::kFloat2};
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(declaration->GetEntry(i, 0)->m_eInput, inputs[i]) << i;
        EXPECT_EQ(declaration->GetEntry(i, 0)->m_eType, types[i]) << i;
    }
    m_spShader = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(AtlasTerrainShaderTest, FailsWithoutItsProgramSources)
{
    m_kFiles.Remove("AtlasTerrain.psh");
    NiPointer<AtlasTerrainShader> shader = new AtlasTerrainShader(new FakeTerrainLayerSet(1));
    EXPECT_FALSE(shader->Initialize());
    EXPECT_FALSE(shader->IsInitialized());
}

TEST_F(AtlasTerrainShaderTest, ThirteenLayersTakeThreePassesTheLastWithOneLayer)
{
    auto* layers = new FakeTerrainLayerSet(13);
    NiTexture* masks[13] = {};
    for (int32_t i = 0; i < 13; ++i)
    {
        masks[i] = Texture(0xFF000000u | static_cast<uint32_t>(i));
        layers->At(i).mask = masks[i];
        layers->At(i).maskUsage = i % 3;
    }
    Make(layers);
    std::vector<uint32_t> passes;
    WalkTerrainDraw(*m_spShader, Patch(),
                    [&](uint32_t pass, uint32_t result)
                    {
                        passes.push_back(pass);
                        EXPECT_NE(result, static_cast<uint32_t>(-1));
                        const int32_t expected = pass < 2 ? 6 : 1;
                        EXPECT_EQ(m_spShader->GetLayersInPass(), expected);
                        EXPECT_EQ(Vertex("LAYER_COUNT")->GetInt(), expected);
                        for (int32_t place = 0; place < 6; ++place)
                        {
                            const int32_t layer = static_cast<int32_t>(pass) * 6 + place;
                            EXPECT_EQ(Usage(place), place < expected ? layer % 3 + 1 : 0)
                                << pass << "/" << place;
                        }
                        // The patch's first layer has the white mask; every other first layer its own.
                        NiTexture* firstMask =
                            pass == 0 ? CorvelShaderLibrary::GetWhiteTexture() : masks[pass * 6];
                        ExpectSampler(Pixel("layer0_MaskSampler"), firstMask, 0, 2, 0);
                    });
    EXPECT_EQ(passes, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m_spShader->GetPassCount(), 3u);
}

TEST_F(AtlasTerrainShaderTest, PassCountsBySixes)
{
    for (const auto& [layers, passes] :
         std::vector<std::pair<int32_t, uint32_t>>{{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}})
    {
        Make(new FakeTerrainLayerSet(layers));
        NiTriShape* shape = Patch();
        NiGeometryBufferData buffer;
        m_spShader->UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr, kIdentity,
                                   kBound);
        EXPECT_EQ(m_spShader->GetPassCount(), passes) << layers;
        m_spShader = nullptr;
    }
}

TEST_F(AtlasTerrainShaderTest, MissingTexturesAndDisabledOrMissingLayersTakeTheDefaults)
{
    auto* layers = new FakeTerrainLayerSet(4);
    NiTexture* diffuse = Texture(0xFF102030u);
    layers->At(1).diffuse = diffuse;
    layers->At(1).wrapped = false;
    layers->At(1).windowSize = 64;
    layers->At(1).maskUsage = 7; // out of range: read as 0
    layers->At(2).enabled = false;
    layers->At(2).windowSize = 100;
    layers->At(3).enabled = true;
    layers->layers[3].reset(); // no layer at place 3
    Make(layers);
    int walked = 0;
    WalkTerrainDraw(
        *m_spShader, Patch(),
        [&](uint32_t, uint32_t)
        {
            ++walked;
            // Layer 0 counts though it has no texture: grey diffuse, white patch mask.
            ExpectSampler(Pixel("layer0_DiffuseSampler"), CorvelShaderLibrary::GetGreyTexture(), 3, 2, 1);
            ExpectSampler(Pixel("layer0_MaskSampler"), CorvelShaderLibrary::GetWhiteTexture(), 0, 2, 0);
            ExpectSampler(Pixel("layer1_DiffuseSampler"), diffuse, 0, 2, 1);
            ExpectSampler(Pixel("layer1_MaskSampler"), CorvelShaderLibrary::GetTransparentBlackTexture(), 0,
                          2, 0);
            EXPECT_EQ(Usage(1), 1);
            // Disabled and missing layers: grey, point-filtered and wrapped, usage 1, window 16.
            for (int32_t place : {2, 3})
            {
                ExpectSampler(Pixel("layer" + std::to_string(place) + "_DiffuseSampler"),
                              CorvelShaderLibrary::GetGreyTexture(), 3, 0, 1);
                ExpectSampler(Pixel("layer" + std::to_string(place) + "_MaskSampler"),
                              CorvelShaderLibrary::GetTransparentBlackTexture(), 0, 2, 0);
                EXPECT_EQ(Usage(place), 1);
            }
            ExpectFloats(Pixel("windowSizes"), {1.0f, 3.984375f, 16.0f, 16.0f});
            EXPECT_EQ(Usage(4), 0);
            EXPECT_EQ(Usage(5), 0);
        });
    EXPECT_EQ(walked, 1);
}

TEST_F(AtlasTerrainShaderTest, LayerTransformScalesByTilesAndShiftsByThePatch)
{
    struct Case
    {
        float rotation;
        float m00, m01, m10, m11;
    };
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    for (const Case& k : {Case{0.0f, 2.0f, 0.0f, 0.0f, 1.0f}, Case{0.5f, 2.0f * c, -s, 2.0f * s, c}})
    {
        auto* layers = new FakeTerrainLayerSet(1);
        layers->patchX = 2;
        layers->patchY = 3;
        FakeTerrainLayer& layer = layers->At(0);
        layer.tiles = 4;
        layer.scaleU = 0.5f;
        layer.scaleV = 0.25f;
        layer.rotation = k.rotation;
        layer.offsetU = 0.25f;
        layer.offsetV = 0.75f;
        Make(layers);
        ShaderConstantBinding* binding = Vertex("layer0Transform");
        m_spShader->ComputeLayerTransform(binding, layer);
        const float x = 16384.0f;
        const float y = 24576.0f;
        ExpectFloats(binding, {k.m00, k.m01, 0.0f, 0.25f + k.m00 * x + k.m01 * y, k.m10, k.m11, 0.0f,
                               0.75f + k.m10 * x + k.m11 * y});
        if (k.rotation == 0.0f)
        {
            EXPECT_FLOAT_EQ(binding->GetFloats()[3], 0.25f + 32768.0f);
            EXPECT_FLOAT_EQ(binding->GetFloats()[7], 0.75f + 24576.0f);
        }
    }
}

TEST_F(AtlasTerrainShaderTest, LaterPassesBlendOneOverSourceAlphaAndTheFirstDoesNot)
{
    auto* layers = new FakeTerrainLayerSet(8);
    NiTexture* overlay = Texture(0xFF808080u);
    layers->overlay = overlay;
    Make(layers);
    // Start from a blending state so that the first pass has something to turn off.
    m_spRenderer->GetRenderState()->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    m_spRenderer->GetRenderState()->SetRenderState(d3d::RS_FOGENABLE, 1);
    int walked = 0;
    WalkTerrainDraw(*m_spShader, Patch(),
                    [&](uint32_t pass, uint32_t)
                    {
                        ++walked;
                        EXPECT_EQ(Pixel("FIRST_PASS")->GetInt(), pass == 0 ? 1 : 0);
                        EXPECT_EQ(RenderState(d3d::RS_ALPHABLENDENABLE), pass == 0 ? 0u : 1u);
                        if (pass > 0)
                        {
                            EXPECT_EQ(RenderState(d3d::RS_SRCBLEND), d3d::BLEND_ONE);
                            EXPECT_EQ(RenderState(d3d::RS_DESTBLEND), d3d::BLEND_SRCALPHA);
                        }
                        EXPECT_EQ(RenderState(d3d::RS_FOGENABLE), 0u);
                        ExpectSampler(Pixel("areaOverlaySampler"), overlay, 0, 0, 1);
                        EXPECT_EQ(Pixel("USE_AREA_OVERLAY")->GetInt(), 1);
                        ExpectFloats(Vertex("maskTransform"), {1, 0, 0, 0, 0, 1, 0, 0});
                        ExpectFloats(Vertex("worldTransform"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
                    });
    EXPECT_EQ(walked, 2);
}

TEST_F(AtlasTerrainShaderTest, WithoutAnOverlayTheSamplerIsClearedAndTheSwitchOff)
{
    Make(new FakeTerrainLayerSet(1));
    WalkTerrainDraw(*m_spShader, Patch(),
                    [&](uint32_t, uint32_t)
                    {
                        ExpectSampler(Pixel("areaOverlaySampler"), nullptr, 0, 0, 1);
                        EXPECT_EQ(Pixel("USE_AREA_OVERLAY")->GetInt(), 0);
                    });
}

TEST_F(AtlasTerrainShaderTest, APassBeyondTheLayersEndsTheDraw)
{
    auto* layers = new FakeTerrainLayerSet(7);
    Make(layers);
    NiTriShape* shape = Patch();
    NiGeometryBufferData buffer;
    m_spShader->UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr, kIdentity,
                               kBound);
    ASSERT_EQ(m_spShader->GetPassCount(), 2u);
    m_spShader->FirstPass();
    m_spShader->SetupRenderingPass(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr, kIdentity,
                                   kBound);
    m_spShader->NextPass();
    ASSERT_EQ(m_spShader->GetCurrentPassIndex(), 1u);
    // The set shrinks between the pass count and the second pass's set-up.
    layers->layers.resize(6);
    EXPECT_EQ(m_spShader->SetupRenderingPass(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr,
                                             kIdentity, kBound),
              static_cast<uint32_t>(-1));
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
}

TEST_F(AtlasTerrainShaderTest, ViewProjectionIsPulledInByTheViewScale)
{
    Make(new FakeTerrainLayerSet(1));
    NiTriShape* shape = Patch();
    NiGeometryBufferData buffer;
    m_spShader->UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr, kIdentity,
                               kBound);
    d3d::Matrix scale{};
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 1.002f;
    scale.m[3][3] = 1.0f;
    d3d::Matrix viewScaled;
    d3d::Matrix product;
    plat::d3dx::D3DXMatrixMultiply(&viewScaled, &m_spRenderer->GetViewMatrix(), &scale);
    plat::d3dx::D3DXMatrixMultiply(&product, &viewScaled, &m_spRenderer->GetProjectionMatrix());
    const float* registers = Vertex("viewProjMatrix")->GetFloats();
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_FLOAT_EQ(registers[row * 4 + column], product.m[column][row]) << row << "," << column;
        }
    }
}

} // namespace
} // namespace studioterraintest
