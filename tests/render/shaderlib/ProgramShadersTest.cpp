// The flat-colour, depth-only, shadow-map and interface decal shaders on the recording device:
// declarations and their choice by bones per vertex and variant, the alpha handling of the
// depth shaders, the states each sets and puts back, skinning constants, the programmable-pipeline switch and
// the registry records.
#include "render/shaderlib/ColorShader.h"
#include "render/shaderlib/DepthOnlyShader.h"
#include "render/shaderlib/ShadowMapShader.h"
#include "render/shaderlib/UIDecalShader.h"
#include "render/shaderlib/UiShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiWireframeProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"

#include <gtest/gtest.h>

namespace programshadertest
{
namespace
{
constexpr int32_t kPosition = NiShaderDeclaration::SHADERPARAM_POSITION;
constexpr int32_t kNormal = NiShaderDeclaration::SHADERPARAM_NORMAL;
constexpr int32_t kIndices = NiShaderDeclaration::SHADERPARAM_BLENDINDICES;
constexpr int32_t kWeights = NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT;
constexpr int32_t kColor = NiShaderDeclaration::SHADERPARAM_COLOR;
constexpr int32_t kUv0 = NiShaderDeclaration::SHADERPARAM_TEXCOORD0;
constexpr uint32_t kF1 = CorvelProgramShader::kFloat1;
constexpr uint32_t kF2 = CorvelProgramShader::kFloat2;
constexpr uint32_t kF3 = CorvelProgramShader::kFloat3;
constexpr uint32_t kF4 = CorvelProgramShader::kFloat4;
constexpr uint32_t kD3DColor = CorvelProgramShader::kColor;

using Pairs = std::vector<std::pair<int32_t, uint32_t>>;

Pairs EntriesOf(NiShaderDeclaration* declaration)
{
    Pairs entries;
    if (declaration == nullptr)
    {
        return entries;
    }
    for (uint32_t i = 0; i < declaration->GetEntriesInUse(0); ++i)
    {
        const NiShaderDeclaration::Entry* entry = declaration->GetEntry(i, 0);
        entries.push_back({entry->m_eInput, entry->m_eType});
    }
    return entries;
}

class ProgramShadersTest : public ProgramShaderTest
{
protected:
    void TearDown() override
    {
        CorvelShaderLibrary::SetShadowMapClearPass(false);
        CorvelShaderLibrary::SetBonePaletteProvider(nullptr);
        CorvelBaseShader::SetShadersEnabled(true);
        CorvelBaseShader::SetCurrentGeometrySkinned(false);
        m_kShaders.clear();
        ProgramShaderTest::TearDown();
    }

    template <class Shader> Shader* Make()
    {
        NiPointer<Shader> shader = new Shader;
        EXPECT_TRUE(shader->Initialize()) << Shader::kName;
        m_kShaders.emplace_back(static_cast<Shader*>(shader));
        return shader;
    }

    NiDX9RenderState* State() { return m_spRenderer->GetRenderState(); }
    uint32_t Rs(uint32_t state) { return State()->GetRenderState(state); }

    // The whole per-geometry pipeline but the draw.
    void RunPipeline(CorvelProgramShader* shader, NiTriShape* shape, const NiSkinInstance* skin = nullptr)
    {
        const NiPropertyState* properties = shape->GetPropertyState();
        ASSERT_EQ(shader->PreProcessPipeline(shape, skin, &m_kBuffer, properties, nullptr, kIdentity, kBound),
                  0u);
        ASSERT_EQ(shader->UpdatePipeline(shape, skin, &m_kBuffer, properties, nullptr, kIdentity, kBound),
                  0u);
        shader->SetupTransformations(shape, skin, nullptr, &m_kBuffer, properties, nullptr, kIdentity,
                                     kBound);
        shader->SetupShaderPrograms(shape, skin, nullptr, &m_kBuffer, properties, nullptr, kIdentity, kBound);
    }
    void Finish(CorvelProgramShader* shader, NiTriShape* shape)
    {
        shader->PostProcessPipeline(shape, nullptr, &m_kBuffer, shape->GetPropertyState(), nullptr, kIdentity,
                                    kBound);
    }
    static int32_t Parameter(ShaderProgramBindings* program, const char* name)
    {
        ShaderConstantBinding* binding = program->Find(name);
        return binding != nullptr ? binding->GetInt() : -99;
    }
    NiTriShape* Square(std::initializer_list<NiProperty*> properties = {})
    {
        const NiPoint3 corners[4] = {NiPoint3(5, 1, -1), NiPoint3(5, 1, 1), NiPoint3(5, -1, -1),
                                     NiPoint3(5, -1, 1)};
        return Keep(MakeQuad(corners, nullptr), properties);
    }
    static NiAlphaProperty* Alpha(bool blend, bool test, uint32_t testMode = 0, uint8_t reference = 0)
    {
        auto* alpha = new NiAlphaProperty;
        alpha->SetAlphaBlending(blend);
        alpha->SetAlphaTesting(test);
        alpha->SetTestMode(static_cast<NiAlphaProperty::TestFunction>(testMode));
        alpha->SetTestRef(reference);
        return alpha;
    }

    std::vector<NiPointer<CorvelProgramShader>> m_kShaders;
    NiGeometryBufferData m_kBuffer;
};

TEST_F(ProgramShadersTest, DeclarationsListTheirEntriesByBonesAndVariant)
{
    ColorShader* color = Make<ColorShader>();
    DepthOnlyShader* depth = Make<DepthOnlyShader>();
    ShadowMapShader* shadow = Make<ShadowMapShader>();
    UIDecalShader* decal = Make<UIDecalShader>();
    ASSERT_EQ(color->GetDeclarationCount(), 5u);
    ASSERT_EQ(depth->GetDeclarationCount(), 10u);
    ASSERT_EQ(shadow->GetDeclarationCount(), 10u);
    ASSERT_EQ(decal->GetDeclarationCount(), 5u);

    struct Case
    {
        CorvelProgramShader* shader;
        uint32_t index;
        Pairs entries;
    };
    // The engine's declarations keep blend weights as three floats whatever type is asked for.
    const std::vector<Case> cases = {
        {color, 0, {{kPosition, kF3}}},
        {color, 1, {{kPosition, kF3}, {kIndices, kF1}}},
        {color, 2, {{kPosition, kF3}, {kIndices, kF2}, {kWeights, kF3}}},
        {color, 4, {{kPosition, kF3}, {kIndices, kF4}, {kWeights, kF3}}},
        {depth, 0, {{kPosition, kF3}}},
        {depth, 1, {{kPosition, kF3}, {kUv0, kF2}}},
        {depth, 7, {{kPosition, kF3}, {kIndices, kF3}, {kWeights, kF3}, {kUv0, kF2}}},
        {shadow, 0, {{kPosition, kF3}, {kNormal, kF3}}},
        {shadow, 3, {{kPosition, kF3}, {kNormal, kF3}, {kIndices, kF1}, {kUv0, kF2}}},
        {shadow, 8, {{kPosition, kF3}, {kNormal, kF3}, {kIndices, kF4}, {kWeights, kF3}}},
        {decal, 0, {{kPosition, kF3}, {kColor, kD3DColor}, {kUv0, kF2}, {kUv0 + 1, kF2}}},
        {decal,
         3,
         {{kPosition, kF3},
          {kColor, kD3DColor},
          {kUv0, kF2},
          {kUv0 + 1, kF2},
          {kIndices, kF3},
          {kWeights, kF3}}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EntriesOf(c.shader->GetDeclaration(c.index)), c.entries)
            << c.shader->GetName() << " index " << c.index;
    }
}

TEST_F(ProgramShadersTest, BonesPerVertexZeroReadsAsOneAndMoreThanFourAsFour)
{
    ColorShader* color = Make<ColorShader>();
    DepthOnlyShader* depth = Make<DepthOnlyShader>();
    NiSkinPartition::Partition partition;
    struct Case
    {
        uint16_t bones;
        uint32_t index;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{6, 4}})
    {
        partition.m_usBonesPerVertex = c.bones;
        EXPECT_EQ(color->SelectDeclaration(nullptr, &partition), c.index) << c.bones;
        EXPECT_EQ(depth->SelectDeclaration(nullptr, &partition), 2 * c.index) << c.bones;
    }
    EXPECT_EQ(color->SelectDeclaration(nullptr, nullptr), 0u);
}

TEST_F(ProgramShadersTest, TheAlphaTestTableFollowsTheEngineOrder)
{
    DepthOnlyShader* depth = Make<DepthOnlyShader>();
    const uint32_t expected[8] = {8, 2, 3, 4, 5, 6, 7, 1};
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(depth->GetTestFunction(i), expected[i]) << i;
    }
}

TEST_F(ProgramShadersTest, DepthOnlyWithoutTexturingUsesVariantZeroWhateverTheAlphaProperty)
{
    DepthOnlyShader* depth = Make<DepthOnlyShader>();
    EXPECT_FALSE(depth->GetUsePropertyState());
    NiTriShape* shape = Square({Alpha(true, true, NiAlphaProperty::TEST_GREATER, 10)});
    State()->SetRenderState(plat::d3d9::RS_ALPHATESTENABLE, 1);
    State()->SetRenderState(plat::d3d9::RS_ALPHABLENDENABLE, 1);
    RunPipeline(depth, shape);
    EXPECT_EQ(depth->GetVariant(), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(Parameter(depth->GetPixelProgram(), "NEED_ALPHA"), 0);
    EXPECT_EQ(Parameter(depth->GetVertexProgram(), "NEED_ALPHA"), 0);
    EXPECT_EQ(depth->GetPixelProgram()->Find("alphaSampler")->GetSampler()->texture, nullptr);
    EXPECT_EQ(depth->SelectDeclaration(shape, nullptr), 0u);
    Finish(depth, shape);
}

TEST_F(ProgramShadersTest, DepthOnlyAlphaHandlingByBlendingOrTesting)
{
    DepthOnlyShader* depth = Make<DepthOnlyShader>();
    NiTexture* texture = Texture(4, 4);

    // Blended only: opaque texels alone write depth.
    NiTriShape* blended =
        Square({Alpha(true, false), BaseTexturing(texture, NiTexturingProperty::WRAP_S_WRAP_T,
                                                  NiTexturingProperty::FILTER_BILERP)});
    RunPipeline(depth, blended);
    EXPECT_EQ(depth->GetVariant(), 1u);
    EXPECT_EQ(depth->SelectDeclaration(blended, nullptr), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHAFUNC), 7u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHAREF), 255u);
    EXPECT_EQ(Parameter(depth->GetPixelProgram(), "NEED_ALPHA"), 1);
    EXPECT_EQ(Parameter(depth->GetVertexProgram(), "NEED_ALPHA"), 1);
    const ShaderSamplerValue* sampler = depth->GetPixelProgram()->Find("alphaSampler")->GetSampler();
    EXPECT_EQ(sampler->texture, texture);
    EXPECT_EQ(sampler->clampMode, 3);
    EXPECT_EQ(sampler->filterMode, 1);
    EXPECT_EQ(sampler->srgb, 1);
    Finish(depth, blended);

    // Tested: the property's function and reference.
    NiTriShape* tested =
        Square({Alpha(false, true, NiAlphaProperty::TEST_GREATER, 100), BaseTexturing(texture)});
    RunPipeline(depth, tested);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHAFUNC), 5u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHAREF), 100u);
    Finish(depth, tested);

    // Textured but neither blended nor tested.
    NiTriShape* opaque = Square({Alpha(false, false), BaseTexturing(texture)});
    RunPipeline(depth, opaque);
    EXPECT_EQ(depth->GetVariant(), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ALPHATESTENABLE), 0u);
    Finish(depth, opaque);
}

TEST_F(ProgramShadersTest, DepthOnlyWritesNoColourAndPutsTheMaskBack)
{
    DepthOnlyShader* depth = Make<DepthOnlyShader>();
    NiTriShape* shape = Square();
    State()->SetRenderState(plat::d3d9::RS_COLORWRITEENABLE, 0x7);
    State()->SetRenderState(plat::d3d9::RS_ZFUNC, 8);
    State()->SetRenderState(plat::d3d9::RS_FOGENABLE, 1);
    State()->SetRenderState(plat::d3d9::RS_LIGHTING, 1);
    RunPipeline(depth, shape);
    EXPECT_EQ(Rs(plat::d3d9::RS_COLORWRITEENABLE), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZENABLE), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZFUNC), 4u);
    EXPECT_EQ(Rs(plat::d3d9::RS_FILLMODE), plat::d3d9::FILL_SOLID);
    EXPECT_EQ(Rs(plat::d3d9::RS_FOGENABLE), 0u);
    State()->SetRenderState(plat::d3d9::RS_LIGHTING, 0);
    Finish(depth, shape);
    EXPECT_EQ(Rs(plat::d3d9::RS_COLORWRITEENABLE), 0x7u);
    EXPECT_EQ(Rs(plat::d3d9::RS_LIGHTING), 1u);
}

TEST_F(ProgramShadersTest, TheShadowMapFillDrawForcesTheMaximumAndRestoresTheCullMode)
{
    ShadowMapShader* shadow = Make<ShadowMapShader>();
    NiTriShape* shape = Square();
    State()->SetRenderState(plat::d3d9::RS_CULLMODE, plat::d3d9::CULL_CCW);
    CorvelShaderLibrary::SetShadowMapClearPass(true);
    RunPipeline(shadow, shape);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZENABLE), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_CULLMODE), plat::d3d9::CULL_CW);
    EXPECT_EQ(Parameter(shadow->GetPixelProgram(), "FORCE_MAX_VALUE"), 1);
    EXPECT_EQ(Rs(plat::d3d9::RS_FOGENABLE), 0u);
    Finish(shadow, shape);
    EXPECT_EQ(Rs(plat::d3d9::RS_CULLMODE), plat::d3d9::CULL_CCW);

    CorvelShaderLibrary::SetShadowMapClearPass(false);
    State()->SetRenderState(plat::d3d9::RS_CULLMODE, plat::d3d9::CULL_NONE);
    RunPipeline(shadow, shape);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZENABLE), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Rs(plat::d3d9::RS_ZFUNC), 4u);
    EXPECT_EQ(Parameter(shadow->GetPixelProgram(), "FORCE_MAX_VALUE"), 0);
    Finish(shadow, shape);
    // A draw that did not fill leaves the cull mode alone.
    EXPECT_EQ(Rs(plat::d3d9::RS_CULLMODE), plat::d3d9::CULL_NONE);
}

TEST_F(ProgramShadersTest, TheShadowMapShaderRecordsWhetherTheGeometryIsSkinned)
{
    ShadowMapShader* shadow = Make<ShadowMapShader>();
    NiTriShape* shape = Square();
    CorvelBaseShader::SetShadersEnabled(false);
    NiPointer<NiSkinInstance> skin = new NiSkinInstance;
    shadow->PreProcessPipeline(shape, skin, &m_kBuffer, shape->GetPropertyState(), nullptr, kIdentity,
                               kBound);
    EXPECT_TRUE(CorvelBaseShader::IsCurrentGeometrySkinned());
    EXPECT_TRUE(shadow->UsesPrograms());
    shadow->PreProcessPipeline(shape, nullptr, &m_kBuffer, shape->GetPropertyState(), nullptr, kIdentity,
                               kBound);
    EXPECT_FALSE(CorvelBaseShader::IsCurrentGeometrySkinned());
    // Switch off and rigid: the default shader's path.
    EXPECT_FALSE(shadow->UsesPrograms());
    EXPECT_FALSE(Make<ColorShader>()->UsesPrograms());
    EXPECT_TRUE(Make<DepthOnlyShader>()->UsesPrograms());
    EXPECT_TRUE(Make<UiShader>()->UsesPrograms());
}

TEST_F(ProgramShadersTest, TheColourShaderSetsItsStatesAndEmissiveColour)
{
    ColorShader* color = Make<ColorShader>();
    EXPECT_EQ(color->GetPass(0), nullptr);
    EXPECT_EQ(color->FirstPass(), 1u);
    EXPECT_EQ(color->NextPass(), 0u);
    auto* material = new NiMaterialProperty;
    material->SetEmittance(NiColor(0.25f, 0.5f, 0.75f));
    material->SetAlpha(0.5f);
    auto* wireframe = new NiWireframeProperty;
    wireframe->SetWireframe(true);
    NiTriShape* shape = Square({material, wireframe});
    State()->SetRenderState(plat::d3d9::RS_LIGHTING, 1);
    State()->SetRenderState(plat::d3d9::RS_FOGENABLE, 1);
    State()->SetRenderState(plat::d3d9::RS_DITHERENABLE, 1);
    RunPipeline(color, shape);
    const float* value = color->GetPixelProgram()->Find("color")->GetFloats();
    EXPECT_FLOAT_EQ(value[0], 0.25f);
    EXPECT_FLOAT_EQ(value[1], 0.5f);
    EXPECT_FLOAT_EQ(value[2], 0.75f);
    EXPECT_FLOAT_EQ(value[3], 0.5f);
    EXPECT_EQ(Rs(plat::d3d9::RS_FILLMODE), plat::d3d9::FILL_WIREFRAME);
    EXPECT_EQ(Rs(plat::d3d9::RS_SHADEMODE), plat::d3d9::SHADE_GOURAUD);
    EXPECT_EQ(Rs(plat::d3d9::RS_LIGHTING), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_FOGENABLE), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_DITHERENABLE), 0u);
    // The default output space is sRGB: written as is, the device converting.
    EXPECT_EQ(Parameter(color->GetPixelProgram(), "OUTPUT_COLORSPACE"), 0);
    EXPECT_EQ(Rs(plat::d3d9::RS_SRGBWRITEENABLE), 1u);
    Finish(color, shape);
    EXPECT_EQ(Rs(plat::d3d9::RS_LIGHTING), 1u);

    NiPointer<ColorSpace> sqrt = new ColorSpaceSqrt;
    NiPointer<ColorSpace> previous = GetOutputColorSpace();
    SetOutputColorSpace(sqrt);
    wireframe->SetWireframe(false);
    RunPipeline(color, shape);
    EXPECT_EQ(Parameter(color->GetPixelProgram(), "OUTPUT_COLORSPACE"), 2);
    EXPECT_EQ(Rs(plat::d3d9::RS_SRGBWRITEENABLE), 0u);
    EXPECT_EQ(Rs(plat::d3d9::RS_FILLMODE), plat::d3d9::FILL_SOLID);
    Finish(color, shape);
    SetOutputColorSpace(previous);
}

uint32_t TwoBones(NiDX9Renderer*, NiGeometry*, const NiSkinInstance*, const void*, const NiTransform&,
                  float* registers, uint32_t maxBones)
{
    if (maxBones < 2)
    {
        return 0;
    }
    for (uint32_t i = 0; i < 24; ++i)
    {
        registers[i] = static_cast<float>(i + 1);
    }
    return 2;
}

uint32_t NoBones(NiDX9Renderer*, NiGeometry*, const NiSkinInstance*, const void*, const NiTransform&, float*,
                 uint32_t)
{
    return 0;
}

TEST_F(ProgramShadersTest, SkinningConstantsAndTheViewProjection)
{
    ColorShader* color = Make<ColorShader>();
    ShaderProgramBindings* vertex = color->GetVertexProgram();
    NiTriShape* shape = Square();
    NiSkinPartition::Partition partition;
    partition.m_usBonesPerVertex = 6;
    NiTransform world;
    world.m_Translate = NiPoint3(1, 2, 3);

    CorvelShaderLibrary::SetBonePaletteProvider(&TwoBones);
    color->SetupTransformations(shape, nullptr, &partition, &m_kBuffer, shape->GetPropertyState(), nullptr,
                                world, kBound);
    EXPECT_EQ(Parameter(vertex, "BONES_PER_VERTEX"), 4);
    EXPECT_FLOAT_EQ(vertex->Find("bonePalette")->GetFloats()[23], 24.0f);
    EXPECT_EQ(vertex->Find("bonePalette")->GetCount(), 150);

    // No bones from the provider: rigid, placed by the world transform.
    CorvelShaderLibrary::SetBonePaletteProvider(&NoBones);
    color->SetupTransformations(shape, nullptr, &partition, &m_kBuffer, shape->GetPropertyState(), nullptr,
                                world, kBound);
    EXPECT_EQ(Parameter(vertex, "BONES_PER_VERTEX"), 0);
    const float* rows = vertex->Find("worldTransform")->GetFloats();
    EXPECT_FLOAT_EQ(rows[3], 1.0f);
    EXPECT_FLOAT_EQ(rows[7], 2.0f);
    EXPECT_FLOAT_EQ(rows[11], 3.0f);

    plat::d3d9::Matrix product;
    plat::d3dx::D3DXMatrixMultiply(&product, &m_spRenderer->GetViewMatrix(),
                                   &m_spRenderer->GetProjectionMatrix());
    const float* registers = vertex->Find("viewProjMatrix")->GetFloats();
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_FLOAT_EQ(registers[r * 4 + c], product.m[c][r]);
        }
    }
}

TEST_F(ProgramShadersTest, TheDecalTakesTheBaseAndDarkMaps)
{
    UIDecalShader* decal = Make<UIDecalShader>();
    NiTexture* base = Texture(4, 4);
    NiTexture* dark = Texture(4, 4);
    auto* texturing =
        BaseTexturing(base, NiTexturingProperty::CLAMP_S_WRAP_T, NiTexturingProperty::FILTER_TRILERP);
    texturing->SetMap(NiTexturingProperty::DARK_INDEX, new NiTexturingProperty::Map(dark, 1, 0, 0));
    NiTriShape* shape = Square({texturing});
    RunPipeline(decal, shape);
    const ShaderSamplerValue* decalSampler = decal->GetPixelProgram()->Find("decalSampler")->GetSampler();
    const ShaderSamplerValue* falloff = decal->GetPixelProgram()->Find("falloffSampler")->GetSampler();
    EXPECT_EQ(decalSampler->texture, base);
    EXPECT_EQ(decalSampler->clampMode, 1);
    EXPECT_EQ(decalSampler->filterMode, 2);
    EXPECT_EQ(decalSampler->srgb, 0);
    EXPECT_EQ(falloff->texture, dark);

    // The property leaves a replaced map to its caller.
    NiTexturingProperty::Map* darkMap = texturing->GetDarkMap();
    texturing->SetMap(NiTexturingProperty::DARK_INDEX, nullptr);
    delete darkMap;
    RunPipeline(decal, shape);
    EXPECT_EQ(falloff->texture, nullptr);
    EXPECT_EQ(decalSampler->texture, base);
}

TEST_F(ProgramShadersTest, TheRegistryMakesEachByName)
{
    for (const char* name : {"CorvelColorShader", "CorvelDepthOnlyShader", "CorvelShadowMapShader",
                             "CorvelUIDecalShader", "UiShader"})
    {
        NiPointer<NiShader> shader = m_spLibrary->GetShader(m_spRenderer, name, 0);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_STREQ(shader->GetName(), name);
        EXPECT_TRUE(shader->IsInitialized()) << name;
        EXPECT_EQ(static_cast<CorvelBaseShader*>(static_cast<NiShader*>(shader))->GetRTTI()->GetBaseRTTI(),
                  &CorvelBaseShader::ms_RTTI)
            << name;
    }
}

TEST_F(ProgramShadersTest, EveryPermutationOfTheSourcesCompiles)
{
    for (const char* name :
         {"UiShader", "ColorShader", "DepthOnlyShader", "ShadowMapShader", "UIDecalShader", "WaterShader"})
    {
        for (const bool vertex : {true, false})
        {
            const std::string path = std::string(name) + (vertex ? ".vsh" : ".psh");
            ShaderCompiler* compiler =
                vertex ? static_cast<ShaderCompiler*>(m_spLibrary->GetVertexShaderCompiler(path.c_str()))
                       : static_cast<ShaderCompiler*>(m_spLibrary->GetPixelShaderCompiler(path.c_str()));
            ASSERT_NE(compiler, nullptr) << path;
            ASSERT_TRUE(compiler->LoadCache()) << path;
            for (uint64_t key = 0; key < compiler->GetPermutationCount(); ++key)
            {
                EXPECT_GE(compiler->GetProgram(key), 0) << path << " key " << key;
            }
        }
    }
}

} // namespace
} // namespace programshadertest
