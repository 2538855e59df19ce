// Terrain layers and the terrain shaders on the recording device: the pass count from the layers,
// each layer's stage tables on devices of different sizes, water scrolling and coordinate modes,
// layer order, out-of-range parameters, the layer chosen by a shader name, and the static terrain
// shader's four- and two-stage layouts.
#include "render/gameshaders/QMTerrainShaders.h"
#include "core/static/ServiceSlot.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMStageValues.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"
#include "tests/render/gameshaders/StageStateReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace terrainshadertest
{
namespace d3d = plat::d3d9;
using gameshadertest::StageFloat;
using gameshadertest::StageState;
using gameshadertest::StageStates;

float g_runningTime = 0.0f;
class TerrainShaderClock final : public IGameShaderSources
{
public:
    float RunningTime() override { return g_runningTime; }
};

TerrainShaderClock g_terrainClock;

class TerrainShaderTest : public gameshadertest::GameShaderTest
{
protected:
    void SetUp() override
    {
        GameShaderTest::SetUp();
        ASSERT_NE(Start(), nullptr);
        m_spShader = new QMTerrainShader;
        ASSERT_TRUE(m_spShader->Initialize());
        m_kCaps = m_spRenderer->GetDeviceCaps();
        m_kCaps.maxSimultaneousTextures = 8;
        m_kCaps.maxTextureBlendStages = 8;
        m_kCaps.textureOpCaps = qmstage::TEXOPCAPS_BUMPENVMAP | qmstage::TEXOPCAPS_BUMPENVMAPLUMINANCE;
        g_runningTime = 0.0f;
        ServiceSlot<IGameShaderSources>::Install(&g_terrainClock);
    }
    void TearDown() override
    {
        ServiceSlot<IGameShaderSources>::Install(nullptr);
        m_pkState.reset();
        m_spShader = nullptr;
        GameShaderTest::TearDown();
    }

    NiD3DPass* Pass(uint32_t index = 0) { return m_spShader->GetPass(index); }
    NiD3DTextureStage* Stage(uint32_t index, uint32_t pass = 0) { return Pass(pass)->GetStage(index); }

    // A layer with maps 0..count-1, each its own texture on coordinate set = its index.
    template <class L> std::shared_ptr<L> Layer(uint32_t count)
    {
        auto layer = std::make_shared<L>();
        for (uint32_t i = 0; i < count; ++i)
        {
            layer->AddMap(ShaderMapOf(Texture(), i));
        }
        return layer;
    }

    void SetupLayer(IQMTerrainLayer& layer, uint32_t passIndex = 0, uint32_t pass = 0)
    {
        layer.SetupPass(Pass(pass), passIndex, nullptr, nullptr, nullptr, nullptr, nullptr, m_kWorld,
                        m_kBound, m_kCaps);
    }

    NiPointer<QMTerrainShader> m_spShader;
    d3d::Caps m_kCaps;
    std::unique_ptr<NiPropertyState> m_pkState;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

// ---- the terrain shader

TEST_F(TerrainShaderTest, FiftyPassesOfEightStagesAndNoPassBeforeTheFirstTerrain)
{
    EXPECT_STREQ(m_spShader->GetName(), "QMTerrainShader");
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
    for (uint32_t pass = 0; pass < QMTerrainShader::kPassCount; ++pass)
    {
        ASSERT_NE(Pass(pass), nullptr);
        EXPECT_EQ(Pass(pass)->GetStageCount(), 8u);
        EXPECT_EQ(StageState(Stage(7, pass), d3d::TSS_RESULTARG), d3d::TA_CURRENT);
    }
}

TEST_F(TerrainShaderTest, ThePassCountFollowsTheLayersUpTo49)
{
    const struct
    {
        uint32_t layers;
        uint32_t passes;
    } cases[] = {{3, 3}, {0, 0}, {48, 48}, {49, 49}, {50, 49}, {60, 49}};
    for (const auto& c : cases)
    {
        NiPointer<QMTerrainTexturingProperty> texturing = new QMTerrainTexturingProperty;
        for (uint32_t i = 0; i < c.layers; ++i)
        {
            texturing->AddLayer(std::make_shared<QMDefaultTerrainLayer>());
        }
        NiPropertyState state;
        state.SetProperty(texturing);
        m_spShader->UpdatePipeline(nullptr, nullptr, nullptr, &state, nullptr, m_kWorld, m_kBound);
        EXPECT_EQ(m_spShader->GetPassCount(), c.passes) << c.layers << " layers";
    }
    // A plain texturing property keeps the last count.
    NiPropertyState plain;
    plain.SetProperty(NiPointer<NiTexturingProperty>(new NiTexturingProperty));
    m_spShader->UpdatePipeline(nullptr, nullptr, nullptr, &plain, nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(m_spShader->GetPassCount(), 49u);
}

TEST_F(TerrainShaderTest, EachPassIsSetUpByTheLayerOfItsIndex)
{
    NiPointer<QMTerrainTexturingProperty> texturing = new QMTerrainTexturingProperty;
    const auto first = Layer<QMDefaultTerrainLayer>(4);
    const auto second = Layer<QMDefaultTerrainLayer>(4);
    texturing->AddLayer(first);
    texturing->AddLayer(second);
    NiPropertyState state;
    state.SetProperty(texturing);
    m_spShader->UpdatePipeline(nullptr, nullptr, nullptr, &state, nullptr, m_kWorld, m_kBound);
    ASSERT_EQ(m_spShader->FirstPass(), 2u);
    m_spShader->SetupPassStates(nullptr, nullptr, nullptr, &state, nullptr, m_kWorld, m_kBound);
    m_spShader->NextPass();
    m_spShader->SetupPassStates(nullptr, nullptr, nullptr, &state, nullptr, m_kWorld, m_kBound);
    // Stage 3 carries map 0 of each pass's layer; the first pass's alpha is the vertex alpha.
    EXPECT_EQ(Stage(3, 0)->GetTexture(), first->GetMap(0)->GetTexture());
    EXPECT_EQ(Stage(3, 1)->GetTexture(), second->GetMap(0)->GetTexture());
    EXPECT_EQ(StageState(Stage(3, 0), d3d::TSS_ALPHAARG1), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(Stage(3, 1), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    // No blend or fog state is written by the terrain shader.
    EXPECT_EQ(Pass(0)->GetRenderStateGroup(), nullptr);
}

// ---- the default and bump-map layers

TEST_F(TerrainShaderTest, FourStageBlendMixesMapsOneAndTwoByTheMaskAndTakesAlphaByPass)
{
    const auto layer = Layer<QMDefaultTerrainLayer>(4);
    for (const uint32_t passIndex : {0u, 1u})
    {
        SetupLayer(*layer, passIndex);
        EXPECT_EQ(Stage(0)->GetTexture(), layer->GetMap(2)->GetTexture());
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_RESULTARG), qmstage::TA_TEMP);
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_TEXCOORDINDEX), 2u);
        EXPECT_EQ(Stage(1)->GetTexture(), layer->GetMap(3)->GetTexture());
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_COLORARG1), d3d::TA_CURRENT);
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
        EXPECT_EQ(Stage(2)->GetTexture(), layer->GetMap(1)->GetTexture());
        EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLOROP), qmstage::TOP_BLENDCURRENTALPHA);
        EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
        EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLORARG2), qmstage::TA_TEMP);
        EXPECT_EQ(Stage(3)->GetTexture(), layer->GetMap(0)->GetTexture());
        EXPECT_EQ(StageState(Stage(3), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
        EXPECT_EQ(StageState(Stage(3), d3d::TSS_COLORARG1), d3d::TA_CURRENT);
        EXPECT_EQ(StageState(Stage(3), d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
        EXPECT_EQ(StageState(Stage(3), d3d::TSS_ALPHAARG1),
                  passIndex == 0 ? d3d::TA_DIFFUSE : d3d::TA_TEXTURE);
        for (uint32_t unused = 4; unused < 8; ++unused)
        {
            EXPECT_EQ(Stage(unused)->GetTexture(), nullptr);
            EXPECT_EQ(StageState(Stage(unused), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
        }
    }
}

TEST_F(TerrainShaderTest, ADeviceWithThreeTexturesGetsTheTwoStageBlendOnEveryPass)
{
    m_kCaps.maxSimultaneousTextures = 3;
    const auto layer = Layer<QMDefaultTerrainLayer>(4);
    for (const uint32_t passIndex : {0u, 1u, 5u})
    {
        SetupLayer(*layer, passIndex);
        EXPECT_EQ(Stage(0)->GetTexture(), layer->GetMap(1)->GetTexture());
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
        EXPECT_EQ(StageState(Stage(0), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
        EXPECT_EQ(Stage(1)->GetTexture(), layer->GetMap(0)->GetTexture());
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAARG1),
                  passIndex == 0 ? d3d::TA_DIFFUSE : d3d::TA_TEXTURE);
        EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
        EXPECT_EQ(Stage(2)->GetTexture(), nullptr);
    }
}

TEST_F(TerrainShaderTest, AMissingMapDisablesItsStageAndTheSetUpGoesOn)
{
    // Map 1 without a texture, maps 2 and 3 missing altogether.
    auto layer = std::make_shared<QMDefaultTerrainLayer>();
    layer->AddMap(ShaderMapOf(Texture()));
    layer->AddMap(new NiTexturingProperty::ShaderMap);
    SetupLayer(*layer);
    EXPECT_EQ(Stage(0)->GetTexture(), nullptr);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    m_kCaps.maxSimultaneousTextures = 2;
    SetupLayer(*layer);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    EXPECT_EQ(Stage(1)->GetTexture(), nullptr);
    // A layer with no maps at all.
    QMDefaultTerrainLayer empty;
    SetupLayer(empty);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
}

TEST_F(TerrainShaderTest, BumpLayerWithoutLuminanceBumpMappingIsTheDefaultBlend)
{
    m_kCaps.textureOpCaps = qmstage::TEXOPCAPS_BUMPENVMAP;
    const auto bump = Layer<QMBumpMapTerrainLayer>(6);
    SetupLayer(*bump, 1);
    std::map<uint32_t, std::map<uint32_t, uint32_t>> bumpStates;
    for (uint32_t s = 0; s < 8; ++s)
    {
        bumpStates[s] = StageStates(Stage(s));
    }
    EXPECT_EQ(Stage(4)->GetTexture(), nullptr);
    EXPECT_EQ(Stage(5)->GetTexture(), nullptr);
    NiPointer<QMTerrainShader> other = new QMTerrainShader;
    auto plain = std::make_shared<QMDefaultTerrainLayer>();
    for (uint32_t i = 0; i < 4; ++i)
    {
        plain->AddMap(ShaderMapOf(bump->GetMap(i)->GetTexture(), i));
    }
    plain->SetupPass(other->GetPass(0), 1, nullptr, nullptr, nullptr, nullptr, nullptr, m_kWorld, m_kBound,
                     m_kCaps);
    for (uint32_t s = 0; s < 8; ++s)
    {
        EXPECT_EQ(StageStates(other->GetPass(0)->GetStage(s)), bumpStates[s]) << "stage " << s;
    }
}

TEST_F(TerrainShaderTest, BumpLayerAddsTheBumpAndEnvironmentStages)
{
    const auto bump = Layer<QMBumpMapTerrainLayer>(6);
    SetupLayer(*bump, 0);
    EXPECT_EQ(Stage(3)->GetTexture(), bump->GetMap(0)->GetTexture());
    EXPECT_EQ(Stage(4)->GetTexture(), bump->GetMap(4)->GetTexture());
    EXPECT_EQ(StageState(Stage(4), d3d::TSS_COLOROP), d3d::TOP_BUMPENVMAPLUMINANCE);
    EXPECT_EQ(StageState(Stage(4), d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(Stage(4), d3d::TSS_COLORARG2), d3d::TA_CURRENT);
    EXPECT_FLOAT_EQ(StageFloat(Stage(4), d3d::TSS_BUMPENVMAT00), 1.0f);
    EXPECT_FLOAT_EQ(StageFloat(Stage(4), d3d::TSS_BUMPENVMAT01), 0.0f);
    EXPECT_FLOAT_EQ(StageFloat(Stage(4), d3d::TSS_BUMPENVMAT11), 1.0f);
    EXPECT_FLOAT_EQ(StageFloat(Stage(4), d3d::TSS_BUMPENVLSCALE), 1.0f);
    EXPECT_FLOAT_EQ(StageFloat(Stage(4), d3d::TSS_BUMPENVLOFFSET), 0.0f);
    EXPECT_EQ(StageState(Stage(4), d3d::TSS_ALPHAARG1), d3d::TA_CURRENT);
    EXPECT_EQ(Stage(5)->GetTexture(), bump->GetMap(5)->GetTexture());
    EXPECT_EQ(StageState(Stage(5), d3d::TSS_TEXCOORDINDEX), d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    EXPECT_EQ(StageState(Stage(5), d3d::TSS_COLOROP), d3d::TOP_ADD);
    EXPECT_EQ(StageState(Stage(5), d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StageState(Stage(5), d3d::TSS_COLORARG2), d3d::TA_CURRENT);
    EXPECT_EQ(StageState(Stage(6), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    // Five textures are not enough for the bump stages.
    m_kCaps.maxSimultaneousTextures = 5;
    SetupLayer(*bump, 0);
    EXPECT_EQ(StageState(Stage(4), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
}

// ---- the water layer

TEST_F(TerrainShaderTest, WaterLayerWithAMissingMapLeavesTheStagesAsTheyWere)
{
    const auto land = Layer<QMDefaultTerrainLayer>(4);
    SetupLayer(*land, 1);
    std::map<uint32_t, std::map<uint32_t, uint32_t>> before;
    for (uint32_t s = 0; s < 8; ++s)
    {
        before[s] = StageStates(Stage(s));
    }
    for (const uint32_t missing : {1u, 2u, 3u})
    {
        auto water = Layer<QMWaterTerrainLayer>(4);
        water->SetMap(missing, missing == 2 ? new NiTexturingProperty::ShaderMap : nullptr);
        SetupLayer(*water, 1);
        for (uint32_t s = 0; s < 8; ++s)
        {
            EXPECT_EQ(StageStates(Stage(s)), before[s]) << "map " << missing << " stage " << s;
        }
        EXPECT_EQ(Stage(0)->GetTexture(), land->GetMap(2)->GetTexture());
    }
}

TEST_F(TerrainShaderTest, WaterLayerBumpPathScrollsTheBumpMapByTheRunningTime)
{
    auto water = Layer<QMWaterTerrainLayer>(4);
    water->GetMap(1)->SetTextureTransform(new NiTextureTransform);
    water->GetMap(3)->SetClampMode(0);
    water->AddInt(0);
    water->AddInt(7);
    for (const float speed : {0.1f, 0.05f, 0.5f, 0.5f})
    {
        water->AddFloat(speed);
    }
    g_runningTime = 10.0f;
    SetupLayer(*water, 1);
    const NiPoint2& translate = water->GetMap(1)->GetTextureTransform()->GetTranslate();
    EXPECT_NEAR(translate.x, 1.0f, 1e-5f);
    EXPECT_NEAR(translate.y, 0.5f, 1e-5f);
    EXPECT_EQ(Stage(0)->GetTexture(), water->GetMap(1)->GetTexture());
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_BUMPENVMAP);
    EXPECT_FLOAT_EQ(StageFloat(Stage(0), d3d::TSS_BUMPENVLSCALE), 0.4f);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    // The environment map wraps and uses reflection vectors (mode 0).
    EXPECT_EQ(water->GetMap(3)->GetClampMode(), 3u);
    EXPECT_EQ(Stage(1)->GetTexture(), water->GetMap(3)->GetTexture());
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_TEXCOORDINDEX), d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAARG1), d3d::TA_CURRENT);
    // Later passes blend through the mask; the first pass does not.
    EXPECT_EQ(Stage(2)->GetTexture(), water->GetMap(0)->GetTexture());
    EXPECT_EQ(StageState(Stage(2), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    SetupLayer(*water, 0);
    EXPECT_EQ(Stage(2)->GetTexture(), nullptr);
    EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
}

// The passes are shared by every terrain mesh: a layer set up in a pass where a land layer wrote
// stage 0's result into the temporary register writes into the current one again.
TEST_F(TerrainShaderTest, ALayerAfterALandLayerInTheSamePassWritesIntoTheCurrentRegister)
{
    auto land = Layer<QMDefaultTerrainLayer>(4);
    auto water = Layer<QMWaterTerrainLayer>(4);
    auto twoMaps = Layer<QMDefaultTerrainLayer>(2);
    for (IQMTerrainLayer* const next :
         {static_cast<IQMTerrainLayer*>(water.get()), static_cast<IQMTerrainLayer*>(twoMaps.get())})
    {
        SetupLayer(*land, 1);
        ASSERT_EQ(StageState(Stage(0), d3d::TSS_RESULTARG), qmstage::TA_TEMP);
        SetupLayer(*next, 1);
        for (uint32_t s = 0; s < QMTerrainShader::kStagesPerPass; ++s)
        {
            EXPECT_EQ(StageState(Stage(s), d3d::TSS_RESULTARG), d3d::TA_CURRENT) << s;
        }
    }
}

TEST_F(TerrainShaderTest, WaterLayerCoordinateModes)
{
    const struct
    {
        int32_t mode;
        uint32_t index;
    } cases[] = {{1, 3u},
                 {2, 0u},
                 {3, d3d::TSS_TCI_CAMERASPACENORMAL},
                 {4, qmstage::TCI_SPHEREMAP},
                 {5, d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR}};
    for (const auto& c : cases)
    {
        auto water = Layer<QMWaterTerrainLayer>(4);
        water->AddInt(c.mode);
        water->AddInt(0);
        SetupLayer(*water, 1);
        EXPECT_EQ(StageState(Stage(1), d3d::TSS_TEXCOORDINDEX), c.index) << "mode " << c.mode;
    }
    // One integer only: mode 0, reflection vectors.
    auto single = Layer<QMWaterTerrainLayer>(4);
    single->AddInt(2);
    SetupLayer(*single, 1);
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_TEXCOORDINDEX), d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
}

TEST_F(TerrainShaderTest, WaterLayerFallsBackToThePlainTextureOnSmallDevices)
{
    m_kCaps.maxSimultaneousTextures = 2;
    m_kCaps.textureOpCaps = 0;
    auto water = Layer<QMWaterTerrainLayer>(4);
    water->GetMap(2)->SetTextureTransform(new NiTextureTransform);
    for (const float speed : {0.2f, 0.3f, 0.0f, 0.0f})
    {
        water->AddFloat(speed);
    }
    g_runningTime = 2.0f;
    SetupLayer(*water, 1);
    EXPECT_NEAR(water->GetMap(2)->GetTextureTransform()->GetTranslate().x, 0.4f, 1e-6f);
    EXPECT_NEAR(water->GetMap(2)->GetTextureTransform()->GetTranslate().y, 0.6f, 1e-6f);
    EXPECT_EQ(Stage(0)->GetTexture(), water->GetMap(2)->GetTexture());
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_ALPHAARG1), d3d::TA_CURRENT);
    EXPECT_EQ(Stage(1)->GetTexture(), water->GetMap(0)->GetTexture());
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    // With bump mapping but too few stages in the pass: everything stays disabled.
    m_kCaps.maxSimultaneousTextures = 4;
    m_kCaps.textureOpCaps = qmstage::TEXOPCAPS_BUMPENVMAP;
    NiD3DPass* small = NiD3DPass::CreateNewPass();
    NiD3DTextureStage* stages[2] = {NiD3DTextureStage::CreateNewStage(), NiD3DTextureStage::CreateNewStage()};
    for (uint32_t i = 0; i < 2; ++i)
    {
        small->SetStage(i, stages[i]);
        stages[i]->DecRefCount();
    }
    water->SetupPass(small, 1, nullptr, nullptr, nullptr, nullptr, nullptr, m_kWorld, m_kBound, m_kCaps);
    EXPECT_EQ(StageState(small->GetStage(0), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
    EXPECT_EQ(small->GetStage(0)->GetTexture(), nullptr);
    small->DecRefCount();
}

// ---- the layers' data, order and classes

TEST_F(TerrainShaderTest, WaterOrderIsKeptTimesAThousandAndEqualOrdersKeepTheirPlaces)
{
    auto water = CreateTerrainLayer("QMWaterTerrainLayer");
    water->SetSortOrder(3);
    EXPECT_EQ(water->GetSortOrder(), 3000);
    NiPointer<QMTerrainTexturingProperty> texturing = new QMTerrainTexturingProperty;
    std::shared_ptr<IQMTerrainLayer> land[4];
    const int32_t orders[4] = {2999, 5, 2999, 5};
    for (int i = 0; i < 4; ++i)
    {
        land[i] = CreateTerrainLayer("QMDefaultTerrainLayer");
        land[i]->SetSortOrder(orders[i]);
    }
    texturing->AddLayer(water);
    for (auto& layer : land)
    {
        texturing->AddLayer(layer);
    }
    texturing->SortLayers();
    const auto& sorted = texturing->GetLayers();
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted[0], land[1]);
    EXPECT_EQ(sorted[1], land[3]);
    EXPECT_EQ(sorted[2], land[0]);
    EXPECT_EQ(sorted[3], land[2]);
    EXPECT_EQ(sorted[4], water);
    EXPECT_TRUE(CompareTerrainLayerOrder(land[1], water));
    EXPECT_FALSE(CompareTerrainLayerOrder(land[1], land[3]));
}

TEST_F(TerrainShaderTest, ParametersPastTheCountReadZeroAndStoreNothing)
{
    QMDefaultTerrainLayer layer;
    EXPECT_EQ(layer.GetInt(0), 0);
    EXPECT_EQ(layer.GetFloat(3), 0.0f);
    layer.SetInt(0, 5);
    layer.SetFloat(0, 5.0f);
    EXPECT_EQ(layer.GetIntCount(), 0u);
    EXPECT_EQ(layer.GetFloatCount(), 0u);
    layer.AddInt(1);
    layer.AddFloat(1.5f);
    layer.SetInt(0, 7);
    layer.SetFloat(0, 2.5f);
    layer.SetInt(1, 9);
    EXPECT_EQ(layer.GetInt(0), 7);
    EXPECT_EQ(layer.GetFloat(0), 2.5f);
    EXPECT_EQ(layer.GetInt(1), 0);
    EXPECT_EQ(layer.GetIntCount(), 1u);
    // Maps: replaced in range, nothing stored past the count.
    layer.AddMap(ShaderMapOf(Texture()));
    NiTexturingProperty::ShaderMap* replacement = ShaderMapOf(Texture());
    layer.SetMap(0, replacement);
    EXPECT_EQ(layer.GetMap(0), replacement);
    layer.SetMap(0, replacement);
    EXPECT_EQ(layer.GetMap(0), replacement);
    NiTexturingProperty::ShaderMap outside;
    layer.SetMap(4, &outside);
    EXPECT_EQ(layer.GetMapCount(), 1u);
    EXPECT_EQ(layer.GetMap(4), nullptr);
}

TEST_F(TerrainShaderTest, TheShaderNameChoosesTheLayerClass)
{
    const struct
    {
        const char* name;
        const std::type_info& type;
    } cases[] = {
        {"QMWaterTerrainLayer", typeid(QMWaterTerrainLayer)},
        {"QMDefaultTerrainLayer", typeid(QMDefaultTerrainLayer)},
        {"QMBumpMapTerrainLayer", typeid(QMBumpMapTerrainLayer)},
        {"QMTerrainShader", typeid(QMDefaultTerrainLayer)},
        {"SeaQMWaterShaderDeep", typeid(QMWaterTerrainLayer)},
        {"qmwaterterrainlayer", typeid(QMDefaultTerrainLayer)},
        {"", typeid(QMDefaultTerrainLayer)},
        {nullptr, typeid(QMDefaultTerrainLayer)},
    };
    for (const auto& c : cases)
    {
        const std::shared_ptr<IQMTerrainLayer> layer = CreateTerrainLayer(c.name);
        ASSERT_NE(layer, nullptr);
        const IQMTerrainLayer* made = layer.get();
        EXPECT_EQ(typeid(*made), c.type) << (c.name != nullptr ? c.name : "(null)");
    }
}

// ---- the static terrain shader

class StaticTerrainTest : public gameshadertest::GameShaderTest
{
protected:
    void Make(uint32_t textures)
    {
        dx9test::Profile().caps.maxSimultaneousTextures = textures;
        ASSERT_NE(Start(), nullptr);
        m_spShader = new QMStaticTerrainShader;
        ASSERT_TRUE(m_spShader->Initialize());
        m_spTexturing = new NiTexturingProperty;
        m_pkState = std::make_unique<NiPropertyState>();
        m_pkState->SetProperty(m_spTexturing);
        m_spGeometry =
            new NiTriShape(new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr));
    }
    void TearDown() override
    {
        m_pkState.reset();
        m_spTexturing = nullptr;
        m_spGeometry = nullptr;
        m_spShader = nullptr;
        GameShaderTest::TearDown();
    }
    void Draw()
    {
        m_spShader->FirstPass();
        m_spShader->SetupPassStates(m_spGeometry, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld,
                                    m_kBound);
    }
    NiD3DTextureStage* Stage(uint32_t index) { return m_spShader->GetPass(0)->GetStage(index); }
    void Maps(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            m_spTexturing->SetShaderMap(i, ShaderMapOf(Texture(), i));
        }
    }

    NiPointer<QMStaticTerrainShader> m_spShader;
    NiPointer<NiTexturingProperty> m_spTexturing;
    NiPointer<NiGeometry> m_spGeometry;
    std::unique_ptr<NiPropertyState> m_pkState;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

TEST_F(StaticTerrainTest, FourStagesBlendMapZeroOverMapOneByMapTwoAndKeepTempAfterwards)
{
    Make(8);
    Maps(4);
    Draw();
    EXPECT_EQ(Stage(0)->GetTexture(), m_spTexturing->GetShaderMap(1)->GetTexture());
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_RESULTARG), qmstage::TA_TEMP);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(Stage(1)->GetTexture(), m_spTexturing->GetShaderMap(2)->GetTexture());
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(Stage(2)->GetTexture(), m_spTexturing->GetShaderMap(0)->GetTexture());
    EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLOROP), qmstage::TOP_BLENDCURRENTALPHA);
    EXPECT_EQ(StageState(Stage(2), d3d::TSS_COLORARG2), qmstage::TA_TEMP);
    EXPECT_EQ(Stage(3)->GetTexture(), m_spTexturing->GetShaderMap(3)->GetTexture());
    EXPECT_EQ(StageState(Stage(3), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(Stage(3), d3d::TSS_ALPHAOP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(Stage(3), d3d::TSS_ALPHAARG2), d3d::TA_TEXTURE);
    // Without map 3: no texture on stage 3, the vertex alpha; stage 0 still writes to TEMP.
    m_spTexturing->SetShaderMap(3, nullptr);
    Draw();
    EXPECT_EQ(Stage(3)->GetTexture(), nullptr);
    EXPECT_EQ(StageState(Stage(3), d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StageState(Stage(3), d3d::TSS_ALPHAARG1), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_RESULTARG), qmstage::TA_TEMP);
}

TEST_F(StaticTerrainTest, TwoTexturesDisableStagesTwoAndThreeAndNeverUseTemp)
{
    Make(2);
    Maps(4);
    Draw();
    EXPECT_EQ(Stage(0)->GetTexture(), m_spTexturing->GetShaderMap(0)->GetTexture());
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_ALPHAARG1), d3d::TA_DIFFUSE);
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_ALPHAOP), d3d::TOP_MODULATE);
    for (const uint32_t s : {2u, 3u})
    {
        EXPECT_EQ(StageState(Stage(s), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
        EXPECT_EQ(StageState(Stage(s), d3d::TSS_ALPHAOP), d3d::TOP_DISABLE);
    }
    for (uint32_t s = 0; s < 4; ++s)
    {
        EXPECT_EQ(StageState(Stage(s), d3d::TSS_RESULTARG), d3d::TA_CURRENT);
    }
    m_spTexturing->SetShaderMap(3, nullptr);
    Draw();
    EXPECT_EQ(StageState(Stage(1), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
}

TEST_F(StaticTerrainTest, AMissingRequiredMapWritesNothing)
{
    Make(8);
    Maps(2);
    Draw();
    EXPECT_EQ(Stage(0)->GetTexture(), nullptr);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), 0xDEADu);
    EXPECT_EQ(m_spShader->GetPass(0)->GetRenderStateGroup(), nullptr);
    // Nor without geometry.
    Maps(3);
    m_spShader->FirstPass();
    m_spShader->SetupPassStates(nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(StageState(Stage(0), d3d::TSS_COLOROP), 0xDEADu);
}
} // namespace terrainshadertest
