// The fragment and shadow-write shaders on the recording device: made through renderer slots 76
// and 79 and filled as a material fills them, samplers finding their textures in the texturing
// property, the texture effects and the shadowed lights, and the shadow-write culling.
#include "engine/dx9/shaders/NiDX9FragmentShader.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShadowWriteShader.h"
#include "engine/scene/NiShadowMap.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"

#include <memory>
#include <string>
#include <vector>

namespace dx9test
{
namespace
{
NiFragmentDescriptor Descriptor()
{
    NiFragmentDescriptor descriptor;
    descriptor.m_kIdentifier = "TestFragmentMaterial";
    descriptor.m_auiWords[0] = 0x11;
    descriptor.m_auiWords[1] = 0x22;
    descriptor.m_auiWords[2] = 0x33;
    descriptor.m_auiWords[3] = 0x44;
    return descriptor;
}

class FragmentShaderTest : public D3DShaderTest
{
protected:
    void SetUp() override
    {
        D3DShaderTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        NiFragmentDescriptor descriptor = Descriptor();
        m_spShader = static_cast<NiDX9FragmentShader*>(m_spRenderer->CreateFragmentShader(&descriptor));
        ASSERT_NE(m_spShader, nullptr);
        ASSERT_TRUE(m_spShader->InitializeIfNeeded());
        m_spProperties = new NiPropertyState;
        m_spEffects = new NiDynamicEffectState;
    }
    void TearDown() override
    {
        m_spShader = nullptr;
        m_spProperties = nullptr;
        m_spEffects = nullptr;
        m_kLights.clear();
        m_kGenerators.clear();
        m_kShadowMaps.clear();
        if (m_spRenderer != nullptr)
        {
            m_spRenderer->SetShadowCasterBackfaces(true);
        }
        D3DShaderTest::TearDown();
    }

    // A switched-on light of the given kind whose shadow generator holds a map of `texture`.
    void AddShadowLight(NiLight* light, NiTexture* texture, bool on = true)
    {
        light->SetSwitch(on);
        NiPointer<NiShadowGenerator> generator = new NiShadowGenerator(light);
        generator->SetDefaultCallbacks();
        auto map = std::make_unique<NiShadowMap>();
        map->SetTexture(texture);
        map->SetFlags(static_cast<uint16_t>((NiTexturingProperty::CLAMP_S_WRAP_T << 12) |
                                            (NiTexturingProperty::FILTER_NEAREST << 8)));
        generator->GetAssignShadowMapFunction()(generator, 0, map.get(), 0);
        light->SetShadowGenerator(generator);
        m_spEffects->AddEffect(light);
        m_kLights.emplace_back(light);
        m_kGenerators.push_back(generator);
        m_kShadowMaps.push_back(std::move(map));
    }

    NiTextureEffect* AddTextureEffect(uint32_t type, NiTexture* texture, bool on = true)
    {
        auto* effect = new NiTextureEffect;
        effect->SetTextureType(type);
        effect->SetEffectTexture(texture);
        effect->SetSwitch(on);
        m_spEffects->AddEffect(effect);
        m_kLights.emplace_back(effect);
        return effect;
    }

    // One pass with one sampler; the stage it made.
    NiD3DTextureStage* Sampler(const char* samplerName, const char* sharedName, uint32_t objectIndex)
    {
        uint32_t pass = 0;
        EXPECT_TRUE(m_spShader->AppendRenderPass(pass));
        uint32_t stage = 99;
        EXPECT_TRUE(m_spShader->AppendTextureSampler(pass, stage, NiFixedString(samplerName),
                                                     NiFixedString(sharedName), objectIndex));
        EXPECT_EQ(stage, 0u);
        return m_spShader->GetPass(pass)->GetStage(stage);
    }

    void Update()
    {
        const NiTransform world;
        const NiBound bound;
        EXPECT_EQ(
            m_spShader->UpdatePipeline(nullptr, nullptr, nullptr, m_spProperties, m_spEffects, world, bound),
            0u);
    }

    NiDX9FragmentShaderPtr m_spShader;
    NiPointer<NiPropertyState> m_spProperties;
    NiPointer<NiDynamicEffectState> m_spEffects;
    std::vector<NiPointer<NiDynamicEffect>> m_kLights;
    std::vector<NiPointer<NiShadowGenerator>> m_kGenerators;
    std::vector<std::unique_ptr<NiShadowMap>> m_kShadowMaps;
};

TEST_F(FragmentShaderTest, TheRendererMakesAnEmptyShaderThatKeepsACopyOfItsDescriptor)
{
    const NiFragmentDescriptor expected = Descriptor();
    EXPECT_EQ(m_spShader->GetPassCount(), 0u);
    EXPECT_TRUE(m_spShader->SupportsGenericConfiguration());
    const NiFragmentDescriptor* held =
        NiFragmentShaderInstanceDescriptor::GetDescriptorOf(m_spShader->GetShaderInstanceDesc());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, expected);
    EXPECT_EQ(m_spRenderer->CreateFragmentShader(nullptr), nullptr);

    NiFragmentDescriptor descriptor = Descriptor();
    NiShaderPtr shadowWrite = m_spRenderer->CreateShadowWriteShader(&descriptor);
    ASSERT_NE(shadowWrite, nullptr);
    EXPECT_STREQ(shadowWrite->GetRTTI()->GetName(), "NiDX9ShadowWriteShader");
    EXPECT_EQ(*NiFragmentShaderInstanceDescriptor::GetDescriptorOf(shadowWrite->GetShaderInstanceDesc()),
              expected);
}

TEST_F(FragmentShaderTest, PassesTakeProgramsConstantMapsAndBlendingThatStayAfterThePass)
{
    uint32_t first = 9;
    uint32_t second = 9;
    ASSERT_TRUE(m_spShader->AppendRenderPass(first));
    ASSERT_TRUE(m_spShader->AppendRenderPass(second));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(m_spShader->FirstPass(), 2u);
    EXPECT_EQ(m_spShader->GetCurrentPass(), m_spShader->GetPass(0));

    NiShaderConstantMap* vertexMap = m_spShader->CreateShaderConstantMap(0, 0, 0);
    ASSERT_NE(vertexMap, nullptr);
    EXPECT_EQ(m_spShader->CreateShaderConstantMap(0, 0, 7), vertexMap);
    EXPECT_EQ(m_spShader->GetPass(0)->GetVertexConstantMap(), vertexMap);
    NiShaderConstantMap* pixelMap = m_spShader->CreateShaderConstantMap(0, 1, 0);
    ASSERT_NE(pixelMap, nullptr);
    EXPECT_NE(pixelMap, vertexMap);
    EXPECT_EQ(m_spShader->CreateShaderConstantMap(0, 2, 0), nullptr);
    EXPECT_EQ(m_spShader->CreateShaderConstantMap(2, 0, 0), nullptr);

    uint32_t kind = 7;
    EXPECT_FALSE(m_spShader->SetGPUProgram(2, nullptr, kind));
    EXPECT_EQ(kind, 7u);

    // Blending on with SRCALPHA / INVSRCALPHA (engine functions 6 and 7), then the destination kept.
    ASSERT_TRUE(m_spShader->SetAlphaOverride(1, true, false, 6, false, 7));
    const NiD3DRenderStateGroup* group = m_spShader->GetPass(1)->GetRenderStateGroup();
    ASSERT_NE(group, nullptr);
    uint32_t value = 0;
    bool saved = true;
    ASSERT_TRUE(group->GetRenderState(d3d::RS_ALPHABLENDENABLE, value, saved));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(saved);
    ASSERT_TRUE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved));
    EXPECT_EQ(value, d3d::BLEND_SRCALPHA);
    ASSERT_TRUE(group->GetRenderState(d3d::RS_DESTBLEND, value, saved));
    EXPECT_EQ(value, d3d::BLEND_INVSRCALPHA);
    ASSERT_TRUE(m_spShader->SetAlphaOverride(1, true, false, 0, true, 0));
    ASSERT_TRUE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved));
    EXPECT_EQ(value, d3d::BLEND_ONE);
    EXPECT_FALSE(group->GetRenderState(d3d::RS_DESTBLEND, value, saved));
    ASSERT_TRUE(m_spShader->SetAlphaOverride(1, false, false, 0, false, 0));
    ASSERT_TRUE(group->GetRenderState(d3d::RS_ALPHABLENDENABLE, value, saved));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(m_spShader->SetAlphaOverride(2, true, false, 6, false, 7));
}

TEST_F(FragmentShaderTest, SamplersFindTheirTexturesByNameAndObjectIndex)
{
    // Texturing: base, dark, decals 0-1 (map slots 8 and 9), shader maps 0-2.
    auto* texturing = new NiTexturingProperty;
    NiTexture* base = Texture(4, 4);
    NiTexture* dark = Texture(4, 4);
    NiTexture* decal0 = Texture(4, 4);
    NiTexture* decal1 = Texture(4, 4);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(base, 0));
    texturing->SetMap(NiTexturingProperty::DARK_INDEX, new NiTexturingProperty::Map(dark, 0));
    texturing->SetDecalMap(0, new NiTexturingProperty::Map(decal0, 0));
    texturing->SetDecalMap(1, new NiTexturingProperty::Map(decal1, 0));
    std::vector<NiTexture*> shaderTextures;
    for (uint32_t i = 0; i < 3; ++i)
    {
        shaderTextures.push_back(Texture(4, 4));
        auto* map = new NiTexturingProperty::ShaderMap(i);
        map->SetTexture(shaderTextures.back());
        texturing->SetShaderMap(i, map);
    }
    m_spProperties->SetProperty(texturing);

    // Lights: a shadowed point light, two shadowed spot lights around a shadowed directional one
    // and a switched-off shadowed spot light.
    NiTexture* pointShadow = Texture(4, 4);
    NiTexture* spotShadow0 = Texture(4, 4);
    NiTexture* spotShadow1 = Texture(4, 4);
    NiTexture* offShadow = Texture(4, 4);
    NiTexture* directionalShadow = Texture(4, 4);
    AddShadowLight(new NiSpotLight, offShadow, false);
    AddShadowLight(new NiPointLight, pointShadow);
    AddShadowLight(new NiSpotLight, spotShadow0);
    AddShadowLight(new NiDirectionalLight, directionalShadow);
    AddShadowLight(new NiSpotLight, spotShadow1);

    // Texture effects: two projected shadows (the first switched off), an environment map.
    NiTexture* projected = Texture(4, 4);
    NiTexture* environment = Texture(4, 4);
    AddTextureEffect(NiTextureEffect::PROJECTED_SHADOW, Texture(4, 4), false);
    AddTextureEffect(NiTextureEffect::PROJECTED_SHADOW, projected);
    AddTextureEffect(NiTextureEffect::ENVIRONMENT_MAP, environment);

    struct Case
    {
        const char* sampler;
        const char* shared;
        uint32_t index;
        NiTexture* expected;
    };
    const Case cases[] = {
        {"Base", "", 0, base},
        {"dark", "", 5, dark},
        {"Decal", "", 1, decal1},
        {"Decal", "", 2, nullptr},
        {"Shader", "", 2, shaderTextures[2]},
        {"Shader", "", 3, nullptr},
        {"Gloss", "", 0, nullptr},
        {"SpotShadow", "SpotShadow", 0, spotShadow0},
        {"SpotShadow", "SpotShadow", 1, spotShadow1},
        {"SpotShadow", "SpotShadow", 2, nullptr},
        {"Shadows", "PointShadow", 0, pointShadow},
        {"Shadows", "DirShadow", 0, directionalShadow},
        {"ProjectedShadow", "", 0, projected},
        {"ProjectedShadow", "", 1, nullptr},
        {"EnvironmentMap", "", 0, environment},
        {"FogMap", "", 0, nullptr},
        {"ProjectedLight", "", 0, nullptr},
        {"Unknown", "Other", 0, nullptr},
    };
    std::vector<NiD3DTextureStage*> stages;
    for (const Case& c : cases)
    {
        stages.push_back(Sampler(c.sampler, c.shared, c.index));
    }
    // Every stage holds a texture first, so that a missing source visibly clears it.
    for (NiD3DTextureStage* stage : stages)
    {
        stage->SetTexture(base);
    }
    Update();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(stages[i]->GetTexture(), cases[i].expected)
            << cases[i].sampler << " / " << cases[i].shared << " " << cases[i].index;
    }
    EXPECT_EQ(stages[2]->GetMapID(), NiDX9FragmentShader::kDecalMapFlag | 1u);
    EXPECT_EQ(stages[4]->GetMapID(), NiDX9FragmentShader::kShaderMapFlag | 2u);
    EXPECT_EQ(stages[1]->GetMapID(), 0x300000u);
    EXPECT_EQ(stages[8]->GetObjTextureFlags(), (14u << 8) | 1u);

    // A shadow map's clamp and filter reach the stage's sampler states.
    uint32_t value = 0;
    bool saved = false;
    bool third = false;
    ASSERT_TRUE(
        stages[7]->GetTextureStageGroup()->GetSamplerState(d3d::SAMP_MAGFILTER - 1, value, saved, third));
    EXPECT_EQ(value, 1u); // point filtering

    // Without an effect state only the map samplers find anything.
    const NiTransform world;
    const NiBound bound;
    m_spShader->UpdatePipeline(nullptr, nullptr, nullptr, m_spProperties, nullptr, world, bound);
    EXPECT_EQ(stages[0]->GetTexture(), base);
    EXPECT_EQ(stages[8]->GetTexture(), nullptr);
    EXPECT_EQ(stages[14]->GetTexture(), nullptr);
}

TEST_F(FragmentShaderTest, ASkinnedPartitionSetsTheBlendStateAndLeavesTheWorldMatrixToThePrograms)
{
    uint32_t pass = 0;
    ASSERT_TRUE(m_spShader->AppendRenderPass(pass));
    m_spShader->FirstPass();
    NiSkinPartition::Partition partition;
    partition.m_usBonesPerVertex = 3;
    NiTransform world;
    world.m_Translate = NiPoint3(1.0f, 2.0f, 3.0f);
    const NiBound bound;
    Log().Clear();
    EXPECT_EQ(m_spShader->SetupTransformations(nullptr, nullptr, &partition, nullptr, m_spProperties,
                                               m_spEffects, world, bound),
              0u);
    // Three bones a vertex blend with two weights (D3DVBF_2WEIGHTS).
    EXPECT_EQ(m_spRenderer->GetRenderState()->GetRenderState(d3d::RS_VERTEXBLEND), 2u);
    EXPECT_TRUE(Calls("SetTransform").empty());

    // Without a partition the shader's world matrix goes to the device.
    EXPECT_EQ(m_spShader->SetupTransformations(nullptr, nullptr, nullptr, nullptr, m_spProperties,
                                               m_spEffects, world, bound),
              0u);
    EXPECT_EQ(m_spRenderer->GetRenderState()->GetRenderState(d3d::RS_VERTEXBLEND), 0u);
    EXPECT_EQ(Calls("SetTransform").size(), 1u);
}

TEST_F(FragmentShaderTest, ASamplerOnAMissingPassFails)
{
    uint32_t stage = 5;
    EXPECT_FALSE(m_spShader->AppendTextureSampler(0, stage, NiFixedString("Base"), NiFixedString(), 0));
    EXPECT_EQ(stage, 5u);
}

class ShadowWriteCullingTest : public FragmentShaderTest
{
protected:
    // The cull mode the device has after the shader's pre-processing with a stencil draw mode.
    uint32_t CullAfter(NiShader* shader, uint32_t drawMode)
    {
        auto* stencil = new NiStencilProperty;
        stencil->SetFlags(static_cast<uint16_t>(drawMode << 10));
        m_spProperties->SetProperty(stencil);
        const NiTransform world;
        const NiBound bound;
        EXPECT_EQ(
            shader->PreProcessPipeline(nullptr, nullptr, nullptr, m_spProperties, m_spEffects, world, bound),
            0u);
        return m_spRenderer->GetRenderState()->GetRenderState(d3d::RS_CULLMODE);
    }
};

TEST_F(ShadowWriteCullingTest, ShadowWriteGeometryCullsTheFacesOrdinaryGeometryKeeps)
{
    NiFragmentDescriptor descriptor = Descriptor();
    NiShaderPtr shadowWrite = m_spRenderer->CreateShadowWriteShader(&descriptor);
    ASSERT_TRUE(shadowWrite->Initialize());
    ASSERT_TRUE(NiDX9Renderer::GetDrawModeCulling());

    EXPECT_EQ(CullAfter(m_spShader, 0), d3d::CULL_CW);
    EXPECT_EQ(CullAfter(shadowWrite, 0), d3d::CULL_CCW);
    // The device saw the change, and the next ordinary draw puts clockwise culling back.
    EXPECT_EQ(Calls("SetRenderState").back(), "SetRenderState(22, 3)");
    EXPECT_EQ(CullAfter(m_spShader, 0), d3d::CULL_CW);
    EXPECT_EQ(Calls("SetRenderState").back(), "SetRenderState(22, 2)");
    EXPECT_EQ(CullAfter(shadowWrite, 2), d3d::CULL_CW);
    EXPECT_EQ(CullAfter(shadowWrite, 3), d3d::CULL_NONE);

    m_spRenderer->SetShadowCasterBackfaces(false);
    EXPECT_EQ(CullAfter(shadowWrite, 0), d3d::CULL_CW);
}

TEST(ShadowWriteCullTable, SwapsTheTwoCullingDirectionsOfTheOrdinaryTable)
{
    struct Row
    {
        uint32_t drawMode;
        uint32_t unswapped;
        uint32_t swapped;
    };
    const Row rows[] = {{0, 3, 2}, {1, 3, 2}, {2, 2, 3}, {3, 1, 1}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(NiDX9ShadowWriteShader::GetCullMode(row.drawMode, false), row.unswapped) << row.drawMode;
        EXPECT_EQ(NiDX9ShadowWriteShader::GetCullMode(row.drawMode, true), row.swapped) << row.drawMode;
    }
}
} // namespace
} // namespace dx9test
