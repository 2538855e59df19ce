// The standard fragments computed on the OpenGL device: each vector wraps one fragment in a pixel
// program fed by constants, draws one pixel into a floating-point target and compares what comes
// back with the value the fragment's formula gives, at the formulas' edges.
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiStandardMaterial.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include "tests/engine/materials/StandardFragmentPrograms.h"
#include "tests/support/render/FragmentEvaluator.h"
#include "tests/support/render/GlDeviceFixture.h"

#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Values = std::map<std::string, std::vector<float>>;
using Literals = std::map<std::string, std::string>;

struct FragmentVector
{
    const char* what;
    const char* fragment;
    Values constants;
    Literals literals;
    // Key of a texture the fixture made, put on the fragment's sampler; empty for none.
    std::string texture;
    // A float4 expression over the fragment's outputs.
    std::string result;
    // Compared component by component; a discarded pixel has none.
    std::vector<float> expected;
    bool drawn = true;
    const char* profile = "ps_3_0";
};

std::string FixedText(const NiFixedString& text)
{
    const char* chars = text;
    return chars != nullptr ? chars : "";
}

std::vector<float> Repeat(float value, size_t count)
{
    return std::vector<float>(count, value);
}

// A 4x3 bone: identity rotation, then the translation row.
std::vector<float> Bone(float x, float y, float z)
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
}

const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class StandardFragmentEvaluationTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        NiInit(nullptr);
        ASSERT_TRUE(CreateDevice());
        m_library = NiStandardMaterial::CreateStandardNodeLibrary();
        m_evaluator = std::make_unique<qm::test::PixelProgramEvaluator>(m_device);
        // 4 x 4 depth maps; the VSM lookups read the second channel as the squared depth.
        m_textures["zeros"] = m_evaluator->CreateFloatTexture(4, 4, Repeat(0.0f, 64));
        m_textures["ones"] = m_evaluator->CreateFloatTexture(4, 4, Repeat(1.0f, 64));
        // Lit (1) in the two left columns, shadowing (0) in the two right ones.
        std::vector<float> leftHalf;
        for (int texel = 0; texel < 16; ++texel)
        {
            const std::vector<float> value = Repeat(texel % 4 < 2 ? 1.0f : 0.0f, 4);
            leftHalf.insert(leftHalf.end(), value.begin(), value.end());
        }
        m_textures["leftHalf"] = m_evaluator->CreateFloatTexture(4, 4, leftHalf);
        m_textures["wide"] = m_evaluator->CreateFloatTexture(1, 1, {2.0f, -1.0f, 0.5f, 3.0f});
        m_textures["cubeZeros"] =
            m_evaluator->CreateFloatCubeTexture(2, std::vector<std::vector<float>>(6, Repeat(0.0f, 16)));
        m_textures["cubeNear"] =
            m_evaluator->CreateFloatCubeTexture(2, std::vector<std::vector<float>>(6, Repeat(0.001f, 16)));
        for (const auto& [key, texture] : m_textures)
        {
            ASSERT_NE(texture, nullptr) << key;
        }
    }
    void TearDown() override
    {
        for (auto& [key, texture] : m_textures)
        {
            if (texture != nullptr)
            {
                texture->Release();
            }
        }
        m_textures.clear();
        m_evaluator.reset();
        m_library = nullptr;
        NiShutdown();
        qm::test::GlDeviceFixture::TearDown();
    }

    // The fragment's function with the block a pixel program of the profile gets.
    bool Function(const char* name, const char* profile, qm::test::FragmentFunction& function)
    {
        NiMaterialNodePtr node = m_library->GetFragmentNode(name);
        if (node == nullptr || !node->IsKindOf(&NiMaterialFragmentNode::ms_RTTI))
        {
            return false;
        }
        const auto* fragment = static_cast<const NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(node));
        const std::vector<const char*> targets =
            NiD3DGPUProgramCache::GetAcceptableProfiles(NiD3DGPUProgramCache::PROGRAM_PIXEL, profile);
        const NiFragmentCodeBlock* block =
            fragment->FindCodeBlock("hlsl", "DX9", targets.data(), static_cast<uint32_t>(targets.size()));
        if (block == nullptr)
        {
            return false;
        }
        function.name = name;
        function.body = block->GetText().c_str();
        for (uint32_t i = 0; i < fragment->GetInputCount(); ++i)
        {
            const NiMaterialResource* r = fragment->GetInputAt(i);
            function.inputs.push_back({FixedText(r->GetType()), FixedText(r->GetVariable()), r->GetCount()});
            m_defaults[FixedText(r->GetVariable())] =
                FixedText(r->GetType()) + FixedText(r->GetDefaultValue());
            if (r->GetDefaultValue().GetLength() == 0)
            {
                m_defaults.erase(FixedText(r->GetVariable()));
            }
        }
        for (uint32_t i = 0; i < fragment->GetOutputCount(); ++i)
        {
            const NiMaterialResource* r = fragment->GetOutputAt(i);
            function.outputs.push_back({FixedText(r->GetType()), FixedText(r->GetVariable()), r->GetCount()});
        }
        return true;
    }

    void Check(const FragmentVector& vector)
    {
        SCOPED_TRACE(std::string(vector.fragment) + ": " + vector.what);
        m_defaults.clear();
        qm::test::FragmentFunction function;
        ASSERT_TRUE(Function(vector.fragment, vector.profile, function));
        // Inputs the vector leaves open take their default, as an unlinked input does.
        Literals literals = vector.literals;
        std::string sampler;
        for (const auto& input : function.inputs)
        {
            if (input.type.rfind("sampler", 0) == 0)
            {
                sampler = input.variable;
                continue;
            }
            if (literals.count(input.variable) == 0 && vector.constants.count(input.variable) == 0)
            {
                const auto def = m_defaults.find(input.variable);
                ASSERT_NE(def, m_defaults.end()) << input.variable << " needs a value";
                literals[input.variable] = def->second;
            }
        }
        const std::string source = qm::test::WrapFragmentInPixelProgram(function, literals, vector.result);
        std::string errors;
        ASSERT_TRUE(m_evaluator->Load(source, vector.profile, errors)) << errors << "\n" << source;
        for (const auto& [name, values] : vector.constants)
        {
            // The compiler drops a constant the result does not depend on.
            m_evaluator->SetConstant("g_" + name, values);
        }
        if (!vector.texture.empty())
        {
            ASSERT_FALSE(sampler.empty());
            ASSERT_TRUE(m_evaluator->SetTexture("g_" + sampler, m_textures.at(vector.texture)));
        }
        const qm::test::EvaluatedPixel pixel = m_evaluator->Draw();
        ASSERT_EQ(pixel.drawn, vector.drawn) << source;
        for (size_t i = 0; i < vector.expected.size() && vector.drawn; ++i)
        {
            EXPECT_NEAR(pixel.value[i], vector.expected[i], 1e-4f) << "component " << i << "\n" << source;
        }
    }

    NiFragmentNodeLibraryPtr m_library;
    std::unique_ptr<qm::test::PixelProgramEvaluator> m_evaluator;
    std::map<std::string, plat::d3d9::BaseTexture*> m_textures;
    std::map<std::string, std::string> m_defaults;
};

// Each fragment in a program the writer made, for every profile its targets allow, is taken by
// the OpenGL device, not only by the compiler. Left out: the skinning fragments, whose bone
// palette (an array of matrices handed to a function) the OpenGL translation cannot pass on yet,
// and the 30-bone palette in a ps_2_0 program, which has too few registers for it.
TEST_F(StandardFragmentEvaluationTest, EveryFragmentProgramIsAcceptedByTheDevice)
{
    for (uint32_t i = 0; i < m_library->GetNodeCount(); ++i)
    {
        const auto* fragment = static_cast<const NiMaterialFragmentNode*>(m_library->GetNodeAt(i));
        const std::string name = FixedText(fragment->GetName());
        if (name == "TransformSkinnedPosition" || name == "TransformSkinnedPositionNoIndices")
        {
            continue;
        }
        const bool vertexToo = std::strstr(fragment->GetCodeBlockAt(0)->GetTargets(), "vs_") != nullptr;
        struct Profile
        {
            const char* name;
            bool vertex;
        };
        for (const Profile& profile :
             {Profile{"vs_3_0", true}, Profile{"ps_2_0", false}, Profile{"ps_3_0", false}})
        {
            if (profile.vertex && !vertexToo)
            {
                continue;
            }
            std::string report;
            EXPECT_TRUE(standardfragments::CompileInMinimalProgram(*m_library, name.c_str(), profile.vertex,
                                                                   profile.name, report, m_device))
                << name << " for " << profile.name << ":\n"
                << report;
        }
    }
}

TEST_F(StandardFragmentEvaluationTest, TexturingFragmentsAtTheirEdges)
{
    const Values tbn = {{"WorldNormalIn", {0, 0.6f, 0.8f}},
                        {"WorldBinormalIn", {1, 0, 0}},
                        {"WorldTangentIn", {0, 0.8f, -0.6f}}};
    auto with = [](Values base, Values more)
    {
        base.insert(more.begin(), more.end());
        return base;
    };
    const std::vector<FragmentVector> vectors = {
        {"type 1 with r = g = 0.5 keeps the normal",
         "CalculateNormalFromColor",
         with(tbn, {{"NormalMap", {0.5f, 0.5f, 0.9f, 0.2f}}, {"NormalMapType", {1}}}),
         {},
         "",
         "float4(WorldNormalOut, 0.0)",
         {0, 0.6f, 0.8f}},
        {"type 0 reads rgb",
         "CalculateNormalFromColor",
         with(tbn, {{"NormalMap", {1.0f, 0.5f, 0.5f, 0.0f}}, {"NormalMapType", {0}}}),
         {},
         "",
         "float4(WorldNormalOut, 0.0)",
         {0, 0.8f, -0.6f}},
        {"type 2 reads a and g",
         "CalculateNormalFromColor",
         with(tbn, {{"NormalMap", {0.3f, 0.5f, 0.7f, 1.0f}}, {"NormalMapType", {2}}}),
         {},
         "",
         "float4(WorldNormalOut, 0.0)",
         {0, 0.8f, -0.6f}},
        {"height 0.5 does not shift",
         "CalculateParallaxOffset",
         {{"TexCoord", {0.25f, 0.75f}},
          {"Height", {0.5f, 0.5f}},
          {"OffsetScale", {0.3f}},
          {"TangentSpaceEyeVec", {0.6f, 0.8f, 0}}},
         {},
         "",
         "float4(ParallaxOffsetUV, 0.0, 0.0)",
         {0.25f, 0.75f}},
        {"height above and below the middle shifts along the eye vector",
         "CalculateParallaxOffset",
         {{"TexCoord", {0.25f, 0.75f}},
          {"Height", {1.0f, 0.0f}},
          {"OffsetScale", {0.2f}},
          {"TangentSpaceEyeVec", {0.6f, 0.8f, 0}}},
         {},
         "",
         "float4(ParallaxOffsetUV, 0.0, 0.0)",
         {0.31f, 0.67f}},
        {"bump matrix",
         "CalculateBumpOffset",
         {{"DuDv", {0.5f, 2.0f}}, {"BumpMatrix", {1, 2, 3, 4}}},
         {},
         "",
         "float4(BumpOffset, 0.0, 0.0)",
         {6.5f, 9.0f}},
        {"a point on the plane is 0",
         "ClippingPlaneTest",
         {{"WorldPos", {2, 5, 1, 1}}, {"WorldClipPlane", {1, 0, 0, 2}}, {"InvertClip", {0}}},
         {},
         "",
         "float4(Scalar, 0.0, 0.0, 0.0)",
         {0.0f}},
        {"inverted, a point on the plane is 1",
         "ClippingPlaneTest",
         {{"WorldPos", {2, 5, 1, 1}}, {"WorldClipPlane", {1, 0, 0, 2}}, {"InvertClip", {1}}},
         {},
         "",
         "float4(Scalar, 0.0, 0.0, 0.0)",
         {1.0f}},
        {"a point in front is 1",
         "ClippingPlaneTest",
         {{"WorldPos", {2.5f, 5, 1, 1}}, {"WorldClipPlane", {1, 0, 0, 2}}, {"InvertClip", {0}}},
         {},
         "",
         "float4(Scalar, 0.0, 0.0, 0.0)",
         {1.0f}},
        {"an unsaturated sample passes values outside [0, 1]",
         "TextureRGBASample",
         {{"TexCoord", {0.5f, 0.5f}}, {"Saturate", {0}}},
         {},
         "wide",
         "ColorOut",
         {2.0f, -1.0f, 0.5f, 3.0f}},
        {"a saturated sample is clamped",
         "TextureRGBASample",
         {{"TexCoord", {0.5f, 0.5f}}, {"Saturate", {1}}},
         {},
         "wide",
         "ColorOut",
         {1.0f, 0.0f, 0.5f, 1.0f}},
        {"the rgb sample drops alpha",
         "TextureRGBSample",
         {{"TexCoord", {0.5f, 0.5f}}, {"Saturate", {0}}},
         {},
         "wide",
         "float4(ColorOut, 7.0)",
         {2.0f, -1.0f, 0.5f, 7.0f}},
        {"texture transform",
         "TexTransformApply",
         {{"TexCoord", {0.25f, 0.5f}},
          {"TexTransform", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0, 1}}},
         {},
         "",
         "float4(TexCoordOut, 0.0, 0.0)",
         {0.6f, 1.7f}},
        {"offset pads the further components with zeros",
         "OffsetUVFloat4",
         {{"TexCoordIn", {1, 2, 3, 4}}, {"TexCoordOffset", {0.5f, 0.25f}}},
         {},
         "",
         "TexCoordOut",
         {1.5f, 2.25f, 3, 4}},
    };
    for (const FragmentVector& v : vectors)
    {
        Check(v);
    }
}

TEST_F(StandardFragmentEvaluationTest, LightFragmentAtItsEdges)
{
    // A surface at the origin facing +z; lights above it unless stated.
    auto light = [](Values more)
    {
        Values base = {
            {"WorldPos", {0, 0, 0, 1}},  {"WorldNrm", {0, 0, 1}},        {"LightAmbient", {0.5f, 0.5f, 0.5f}},
            {"LightDiffuse", {1, 1, 1}}, {"LightSpecular", {1, 1, 1}},   {"Shadow", {1}},
            {"SpecularEnable", {0}},     {"WorldViewVector", {0, 0, 1}}, {"SpecularPower", {1, 1, 1, 1}}};
        for (auto& [key, value] : more)
        {
            base[key] = value;
        }
        return base;
    };
    const std::string diffuse = "float4(DiffuseAccumOut, 0.0)";
    const float specular = 1.1f / std::sqrt(1.0f + 1.1f * 1.1f);
    const std::vector<FragmentVector> vectors = {
        {"attenuation (0, 0, 0) gives 1",
         "Light",
         light({{"LightType", {1}},
                {"LightPos", {0, 0, 2, 1}},
                {"LightAttenuation", {0, 0, 0}},
                {"LightDiffuse", {0.5f, 0.25f, 1}}}),
         {},
         "",
         diffuse,
         {0.5f, 0.25f, 1}},
        {"attenuation (0, 0, 1) at distance 2 gives 1/4, ambient included",
         "Light",
         light({{"LightType", {1}}, {"LightPos", {0, 0, 2, 1}}, {"LightAttenuation", {0, 0, 1}}}),
         {},
         "",
         "float4(DiffuseAccumOut.x, AmbientAccumOut.x, 0.0, 0.0)",
         {0.25f, 0.125f}},
        {"a cone (-1, -2) gives 1 in every direction",
         "Light",
         light({{"LightType", {2}},
                {"LightPos", {0, 0, 2, 1}},
                {"LightDirection", {0, 0, 1}},
                {"LightAttenuation", {1, 0, 0}},
                {"LightSpotAttenuation", {-1, -2, 4}}}),
         {},
         "",
         diffuse,
         {1, 1, 1}},
        {"equal cone cosines give a cone term of 1",
         "Light",
         light({{"LightType", {2}},
                {"LightPos", {0, 0, 2, 1}},
                {"LightDirection", {1, 0, 0}},
                {"LightAttenuation", {1, 0, 0}},
                {"LightSpotAttenuation", {0.5f, 0.5f, 1}}}),
         {},
         "",
         diffuse,
         {1, 1, 1}},
        {"inside the cone",
         "Light",
         light({{"LightType", {2}},
                {"LightPos", {0, 0, 2, 1}},
                {"LightDirection", {0, 0, -1}},
                {"LightAttenuation", {1, 0, 0}},
                {"LightSpotAttenuation", {1, 0.5f, 1}}}),
         {},
         "",
         diffuse,
         {1, 1, 1}},
        {"outside the cone",
         "Light",
         light({{"LightType", {2}},
                {"LightPos", {0, 0, 2, 1}},
                {"LightDirection", {1, 0, 0}},
                {"LightAttenuation", {1, 0, 0}},
                {"LightSpotAttenuation", {1, 0.5f, 0}}}),
         {},
         "",
         "float4(DiffuseAccumOut, AmbientAccumOut.x)",
         {0, 0, 0, 0}},
        {"no specular when the light is behind the surface",
         "Light",
         light({{"LightType", {0}}, {"LightDirection", {-1, 0, 0.1f}}, {"SpecularEnable", {1}}}),
         {},
         "",
         "float4(SpecularAccumOut, DiffuseAccumOut.x)",
         {0, 0, 0, 0}},
        {"specular from the half vector",
         "Light",
         light({{"LightType", {0}}, {"LightDirection", {-1, 0, -0.1f}}, {"SpecularEnable", {1}}}),
         {},
         "",
         "float4(SpecularAccumOut, DiffuseAccumOut.x)",
         {specular, specular, specular, 0.1f}},
        {"accumulators are added to",
         "Light",
         light({{"LightType", {0}},
                {"LightDirection", {0, 0, -1}},
                {"AmbientAccum", {0.25f, 0, 0}},
                {"DiffuseAccum", {0, 0.5f, 0}}}),
         {},
         "",
         "float4(AmbientAccumOut.x, DiffuseAccumOut.xy, 0.0)",
         {0.75f, 1.0f, 1.5f}},
        {"shading coefficients clamp when asked",
         "ComputeShadingCoefficients",
         {{"MatEmissive", {0.5f, 0, 0}},
          {"MatDiffuse", {1, 1, 1}},
          {"MatAmbient", {1, 1, 1}},
          {"MatSpecular", {0.5f, 0.5f, 0.5f}},
          {"LightSpecularAccum", {4, 1, 0}},
          {"LightDiffuseAccum", {0.5f, 0.25f, 0}},
          {"LightAmbientAccum", {0.25f, 0, 0}},
          {"Saturate", {1}}},
         {},
         "",
         "float4(Diffuse.xy, Specular.xy)",
         {1.0f, 0.25f, 1.0f, 0.5f}},
        {"spherical harmonics, opaque",
         "9thOrderSphericalHarmonicLighting",
         {{"WorldNormal", {0, 0, 1}},
          {"SHCoefficients",
           {0.1f, 0.2f, 0.3f, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0}}},
         {},
         "",
         "DiffuseColorOut",
         {1.1f, 1.2f, 0.3f, 1.0f}},
    };
    for (const FragmentVector& v : vectors)
    {
        Check(v);
    }
}

TEST_F(StandardFragmentEvaluationTest, ShadowLookupsAtTheirEdges)
{
    // The identity as the light's projection: a point maps to uv 0.5 x + 0.5, 0.5 - 0.5 y and
    // depth z.
    auto directional = [](float type, float x)
    {
        return Values{{"WorldPos", {x, 0, 0.5f, 1}},
                      {"LightType", {type}},
                      {"ShadowMapSize", {4, 4}},
                      {"WorldToLightProjMat", kIdentity}};
    };
    // A spot light below the point, shining up at it (or sideways).
    auto spot = [](float type, std::vector<float> direction)
    {
        return Values{{"WorldPos", {0, 0, 0.5f, 1}},     {"LightType", {type}},    {"ShadowMapSize", {4, 4}},
                      {"LightDirection", direction},     {"LightPos", {0, 0, -1}}, {"CosOfCutoff", {0.5f}},
                      {"WorldToLightProjMat", kIdentity}};
    };
    const std::string shadow = "float4(ShadowOut, 0.0, 0.0, 0.0)";
    std::vector<FragmentVector> vectors;
    for (const char* profile : {"ps_2_0", "ps_3_0"})
    {
        for (const char* name : {"ShadowMap", "VSMShadowMap", "PCFShadowMap"})
        {
            vectors.push_back({"a spot light is shadowed",
                               name,
                               directional(2, 0),
                               {},
                               "ones",
                               shadow,
                               {0.0f},
                               true,
                               profile});
            vectors.push_back({"lit in front of the map",
                               name,
                               directional(0, 0),
                               {},
                               "ones",
                               shadow,
                               {1.0f},
                               true,
                               profile});
            vectors.push_back({"shadowed behind the map",
                               name,
                               directional(0, 0),
                               {},
                               "zeros",
                               shadow,
                               {0.0f},
                               true,
                               profile});
            vectors.push_back(
                {"outside the map lit", name, directional(0, 3), {}, "zeros", shadow, {1.0f}, true, profile});
        }
        for (const char* name : {"SpotShadowMap", "SpotVSMShadowMap", "SpotPCFShadowMap"})
        {
            vectors.push_back({"a directional light is lit",
                               name,
                               spot(0, {0, 0, 1}),
                               {},
                               "zeros",
                               shadow,
                               {1.0f},
                               true,
                               profile});
            vectors.push_back({"lit in front of the map",
                               name,
                               spot(2, {0, 0, 1}),
                               {},
                               "ones",
                               shadow,
                               {1.0f},
                               true,
                               profile});
            vectors.push_back({"shadowed behind the map",
                               name,
                               spot(2, {0, 0, 1}),
                               {},
                               "zeros",
                               shadow,
                               {0.0f},
                               true,
                               profile});
            vectors.push_back({"outside the cone shadowed",
                               name,
                               spot(2, {1, 0, 0}),
                               {},
                               "ones",
                               shadow,
                               {0.0f},
                               true,
                               profile});
        }
    }
    // At uv (0.375, 0.375), the centre of texel (1, 1): the four taps blend a lit and a shadowed
    // column half and half; the sixteen weigh columns 1 to 4 from there by (0.5, 1, 1, 0.5) out of
    // 3, and the spot kernel first steps back one texel.
    Values between = directional(0, -0.25f);
    between["WorldPos"] = {-0.25f, 0.25f, 0.5f, 1};
    Values spotBetween = spot(2, {0, 0, 1});
    spotBetween["WorldPos"] = {-0.25f, 0.25f, 0.5f, 1};
    vectors.push_back(
        {"four taps blend", "PCFShadowMap", between, {}, "leftHalf", shadow, {0.5f}, true, "ps_2_0"});
    vectors.push_back({"sixteen taps weigh",
                       "PCFShadowMap",
                       between,
                       {},
                       "leftHalf",
                       shadow,
                       {1.0f / 6.0f},
                       true,
                       "ps_3_0"});
    vectors.push_back(
        {"four taps blend", "SpotPCFShadowMap", spotBetween, {}, "leftHalf", shadow, {0.5f}, true, "ps_2_0"});
    vectors.push_back({"sixteen taps weigh",
                       "SpotPCFShadowMap",
                       spotBetween,
                       {},
                       "leftHalf",
                       shadow,
                       {0.5f},
                       true,
                       "ps_3_0"});
    const Values cube = {
        {"WorldPos", {0, 0, 10, 1}}, {"LightType", {1}}, {"LightPos", {0, 0, 0}}, {"ShadowBias", {0.01f}}};
    Values cubeSpot = cube;
    cubeSpot["LightType"] = {2};
    vectors.push_back({"an empty cube texel is lit", "ShadowCubeMap", cube, {}, "cubeZeros", shadow, {1.0f}});
    vectors.push_back({"a nearer cube texel shadows", "ShadowCubeMap", cube, {}, "cubeNear", shadow, {0.0f}});
    vectors.push_back(
        {"another light type is lit", "ShadowCubeMap", cubeSpot, {}, "cubeNear", shadow, {1.0f}});
    for (const FragmentVector& v : vectors)
    {
        Check(v);
    }
}

TEST_F(StandardFragmentEvaluationTest, FogAlphaTestAndCompositionAtTheirEdges)
{
    auto fog = [](float type, bool range, std::vector<float> position, std::vector<float> startEnd)
    {
        return Values{{"FogType", {type}},
                      {"FogDensity", {0.1f}},
                      {"ViewPosition", position},
                      {"FogRange", {range ? 1.0f : 0.0f}},
                      {"FogStartEnd", startEnd}};
    };
    const std::string fogOut = "float4(FogOut, 0.0, 0.0, 0.0)";
    auto alpha = [](float value, std::vector<float> function) {
        return Values{{"AlphaTestValue", {value}}, {"AlphaTestFunction", function}, {"AlphaTestRef", {0.5f}}};
    };
    const std::string white = "float4(1.0, 1.0, 1.0, 1.0)";
    const std::vector<FragmentVector> vectors = {
        {"linear fog at the end",
         "CalculateFog",
         fog(3, false, {0, 0, 20, 1}, {10, 20}),
         {},
         "",
         fogOut,
         {0.0f}},
        {"linear fog at the start",
         "CalculateFog",
         fog(3, false, {0, 0, 10, 1}, {10, 20}),
         {},
         "",
         fogOut,
         {1.0f}},
        {"linear fog beyond the end",
         "CalculateFog",
         fog(3, false, {0, 0, 30, 1}, {10, 20}),
         {},
         "",
         fogOut,
         {0.0f}},
        {"range fog by the four-component length",
         "CalculateFog",
         fog(3, true, {3, 4, 0, 12}, {0, 26}),
         {},
         "",
         fogOut,
         {0.5f}},
        {"exponential fog",
         "CalculateFog",
         fog(1, false, {0, 0, 10, 1}, {0, 1}),
         {},
         "",
         fogOut,
         {std::exp(-1.0f)}},
        {"squared exponential fog",
         "CalculateFog",
         fog(2, false, {0, 0, 5, 1}, {0, 1}),
         {},
         "",
         fogOut,
         {std::exp(-0.25f)}},
        {"no fog", "CalculateFog", fog(0, false, {0, 0, 50, 1}, {0, 1}), {}, "", fogOut, {1.0f}},
        {"fog blends towards the fog colour",
         "ApplyFog",
         {{"UnfoggedColor", {1, 0, 0}}, {"FogColor", {0, 0, 1}}, {"FogAmount", {0.25f}}},
         {},
         "",
         "float4(FoggedColor, 0.0)",
         {0.25f, 0, 0.75f}},
        {"(0, 0, 0) keeps a value below", "ApplyAlphaTest", alpha(0.2f, {0, 0, 0}), {}, "", white, {1}},
        {"(0, 0, 0) keeps a value above", "ApplyAlphaTest", alpha(0.8f, {0, 0, 0}), {}, "", white, {1}},
        {"(0, 0, 0) keeps the reference", "ApplyAlphaTest", alpha(0.5f, {0, 0, 0}), {}, "", white, {1}},
        {"(1, 0, 1) keeps a value below", "ApplyAlphaTest", alpha(0.2f, {1, 0, 1}), {}, "", white, {1}},
        {"(1, 0, 1) discards a value above",
         "ApplyAlphaTest",
         alpha(0.8f, {1, 0, 1}),
         {},
         "",
         white,
         {},
         false},
        {"(1, 0, 1) discards the reference",
         "ApplyAlphaTest",
         alpha(0.5f, {1, 0, 1}),
         {},
         "",
         white,
         {},
         false},
        {"(0, 1, 0) discards a value below",
         "ApplyAlphaTest",
         alpha(0.2f, {0, 1, 0}),
         {},
         "",
         white,
         {},
         false},
        {"composite clamps the opacity, not the colour",
         "CompositeFinalRGBAColor",
         {{"FinalColor", {2, -1, 0.5f}}, {"FinalOpacity", {3}}},
         {},
         "",
         "OutputColor",
         {2, -1, 0.5f, 1}},
        {"composite clamps a negative opacity",
         "CompositeFinalRGBAColor",
         {{"FinalColor", {0.25f, 0.5f, 0.75f}}, {"FinalOpacity", {-0.5f}}},
         {},
         "",
         "OutputColor",
         {0.25f, 0.5f, 0.75f, 0}},
        {"split colour and opacity",
         "SplitRGBA",
         {{"ColorAndOpacity", {0.1f, 0.2f, 0.3f, 0.4f}}},
         {},
         "",
         "float4(Alpha, Blue, Green, Red)",
         {0.4f, 0.3f, 0.2f, 0.1f}},
        {"scalar saturated add",
         "MultiplyScalarSatAddFloat3",
         {{"V1", {2, 2, 2}}, {"V2", {0.25f, 0.75f, -1}}, {"Scalar", {0.5f}}},
         {},
         "",
         "float4(Output, 0.0)",
         {1.5f, 2.0f, 0}},
        {"lerp",
         "LerpFloat4",
         {{"V1", {0, 1, 2, 3}}, {"V2", {4, 5, 6, 7}}, {"LerpAmount", {0.25f}}},
         {},
         "",
         "Output",
         {1, 2, 3, 4}},
        {"lerp by its default",
         "LerpFloat",
         {{"V1", {1}}, {"V2", {3}}},
         {},
         "",
         "float4(Output, 0.0, 0.0, 0.0)",
         {2}},
    };
    for (const FragmentVector& v : vectors)
    {
        Check(v);
    }
}

TEST_F(StandardFragmentEvaluationTest, SkinningWeightsTheFourthBoneByTheRest)
{
    std::vector<float> palette(30 * 12, 0.0f);
    const std::vector<std::vector<float>> bones = {Bone(1, 0, 0), Bone(0, 2, 0), Bone(0, 0, 4),
                                                   Bone(8, 8, 8)};
    const int indices[4] = {7, 3, 12, 29};
    std::vector<float> four;
    for (int b = 0; b < 4; ++b)
    {
        std::copy(bones[b].begin(), bones[b].end(), palette.begin() + indices[b] * 12);
        four.insert(four.end(), bones[b].begin(), bones[b].end());
    }
    std::vector<float> toWorld = kIdentity;
    toWorld[14] = 10.0f;
    // The stored fourth weight (0.9) is ignored: the fourth bone gets 1 - 0.875.
    const std::vector<FragmentVector> vectors = {
        {"indexed bones",
         "TransformSkinnedPosition",
         {{"Position", {1, 0, 0}},
          {"BlendIndices", {7, 3, 12, 29}},
          {"BlendWeights", {0.5f, 0.25f, 0.125f, 0.9f}},
          {"Bones", palette},
          {"SkinToWorldTransform", toWorld}},
         {},
         "",
         "WorldPos",
         {2.5f, 1.5f, 11.5f, 1}},
        {"the blended bone transform",
         "TransformSkinnedPosition",
         {{"Position", {1, 0, 0}},
          {"BlendIndices", {7, 3, 12, 29}},
          {"BlendWeights", {0.5f, 0.25f, 0.125f, 0.9f}},
          {"Bones", palette},
          {"SkinToWorldTransform", toWorld}},
         {},
         "",
         "SkinBoneTransform[3]",
         {1.5f, 1.5f, 1.5f, 1}},
        {"the partition's first four bones",
         "TransformSkinnedPositionNoIndices",
         {{"Position", {0, 0, 0}},
          {"BlendWeights", {0.5f, 0.25f, 0.125f, 0.9f}},
          {"Bones", four},
          {"SkinToWorldTransform", kIdentity}},
         {},
         "",
         "WorldPos",
         {1.5f, 1.5f, 1.5f, 1}},
        {"world to tangent space",
         "WorldToTangent",
         {{"VectorIn", {1, 2, 3}},
          {"WorldTangentIn", {0, 1, 0}},
          {"WorldBinormalIn", {0, 0, 1}},
          {"WorldNormalIn", {1, 0, 0}}},
         {},
         "",
         "float4(VectorOut, 0.0)",
         {2, 3, 1}},
        {"reflection of the view vector",
         "WorldReflect",
         {{"WorldNrm", {0, 0, 2}}, {"WorldViewVector", {1, 0, 1}}, {"NormalizeNormal", {1}}},
         {},
         "",
         "float4(WorldReflect, 0.0)",
         {-1, 0, 1}},
        {"projection through view space",
         "ProjectPositionWorldToViewToProj",
         {{"WorldPosition", {1, 2, 3, 1}},
          {"ViewTransform", toWorld},
          {"ProjTransform", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}}},
         {},
         "",
         "ProjPos",
         {2, 4, 13, 13}},
    };
    for (const FragmentVector& v : vectors)
    {
        Check(v);
    }
}

TEST_F(StandardFragmentEvaluationTest, RemainingFragmentsComputeTheirFormulas)
{
    // Scales x, y and z by 2, 3 and 4, then moves by (5, 6, 7).
    const std::vector<float> world = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    const std::vector<FragmentVector> vectors = {
        {"the normal ignores the translation",
         "TransformNormal",
         {{"Normal", {1, 2, 3}}, {"World", world}},
         {},
         "",
         "float4(WorldNrm, 0.0)",
         {2, 6, 12}},
        {"normal, binormal and tangent",
         "TransformNBT",
         {{"Normal", {1, 0, 0}}, {"Binormal", {0, 1, 0}}, {"Tangent", {0, 0, 1}}, {"World", world}},
         {},
         "",
         "float4(WorldNrm.x, WorldBinormal.y, WorldTangent.z, 0.0)",
         {2, 3, 4}},
        {"the position takes the translation",
         "TransformPosition",
         {{"Position", {1, 2, 3}}, {"World", world}},
         {},
         "",
         "WorldPos",
         {7, 12, 19, 1}},
        {"projection",
         "ProjectPositionWorldToProj",
         {{"WorldPosition", {1, 2, 3, 1}}, {"ViewProjection", world}},
         {},
         "",
         "ProjPos",
         {7, 12, 19, 1}},
        {"projected texture coordinates",
         "ProjectTextureCoordinates",
         {{"TexCoord", {1, 2, 3}}, {"TexTransform", world}},
         {},
         "",
         "TexCoordOut",
         {7, 12, 19, 1}},
        {"two-component offset",
         "OffsetUVFloat2",
         {{"TexCoordIn", {1, 2}}, {"TexCoordOffset", {0.5f, 0.25f}}},
         {},
         "",
         "float4(TexCoordOut, 0.0, 0.0)",
         {1.5f, 2.25f}},
        {"three-component offset",
         "OffsetUVFloat3",
         {{"TexCoordIn", {1, 2, 3}}, {"TexCoordOffset", {0.5f, 0.25f}}},
         {},
         "",
         "float4(TexCoordOut, 0.0)",
         {1.5f, 2.25f, 3}},
        {"the projected sample divides by the third component",
         "TextureRGBProjectSample",
         {{"TexCoord", {0.75f, 0.5f, 2}}, {"Saturate", {1}}},
         {},
         "leftHalf",
         "float4(ColorOut, 0.0)",
         {1, 1, 1}},
        {"cube sample",
         "TextureRGBCubeSample",
         {{"TexCoord", {0, 0, 1}}, {"Saturate", {1}}},
         {},
         "cubeNear",
         "float4(ColorOut, 0.0)",
         {0.001f, 0.001f, 0.001f}},
        {"view vector",
         "CalculateViewVector",
         {{"WorldPos", {1, 2, 3, 1}}, {"CameraPos", {4, 6, 8}}},
         {},
         "",
         "float4(WorldViewVector, 0.0)",
         {3, 4, 5}},
        {"colour and opacity",
         "SplitColorAndOpacity",
         {{"ColorAndOpacity", {0.1f, 0.2f, 0.3f, 0.4f}}},
         {},
         "",
         "float4(Color, Opacity)",
         {0.1f, 0.2f, 0.3f, 0.4f}},
        {"diffuse plus specular",
         "CompositeFinalRGBColor",
         {{"DiffuseColor", {1, 2, 3}}, {"SpecularColor", {0.5f, 0.5f, 0.5f}}},
         {},
         "",
         "float4(OutputColor, 0.0)",
         {1.5f, 2.5f, 3.5f}},
        {"add",
         "AddFloat3",
         {{"V1", {1, 2, 3}}, {"V2", {4, 5, 6}}},
         {},
         "",
         "float4(Output, 0.0)",
         {5, 7, 9}},
        {"add scalars", "AddFloat", {{"V1", {1}}, {"V2", {2}}}, {}, "", "float4(Output, 0.0, 0.0, 0.0)", {3}},
        {"multiply",
         "MultiplyFloat2",
         {{"V1", {2, 3}}, {"V2", {4, 5}}},
         {},
         "",
         "float4(Output, 0.0, 0.0)",
         {8, 15}},
        {"scale",
         "ScaleFloat4",
         {{"V1", {1, 2, 3, 4}}, {"Scale", {0.5f}}},
         {},
         "",
         "Output",
         {0.5f, 1, 1.5f, 2}},
        {"saturate", "SaturateFloat3", {{"V1", {-1, 0.5f, 2}}}, {}, "", "float4(Output, 0.0)", {0, 0.5f, 1}},
        {"normalise two components",
         "NormalizeFloat2",
         {{"VectorIn", {3, 4}}},
         {},
         "",
         "float4(VectorOut, 0.0, 0.0)",
         {0.6f, 0.8f}},
        {"normalise three components",
         "NormalizeFloat3",
         {{"VectorIn", {0, 3, 4}}},
         {},
         "",
         "float4(VectorOut, 0.0)",
         {0, 0.6f, 0.8f}},
        {"normalise four components",
         "NormalizeFloat4",
         {{"VectorIn", {0, 0, 0, 2}}},
         {},
         "",
         "VectorOut",
         {0, 0, 0, 1}},
        {"multiply and add",
         "MultiplyAddFloat3",
         {{"V1", {1, 2, 3}}, {"V2", {2, 2, 2}}, {"V3", {1, 1, 1}}},
         {},
         "",
         "float4(Output, 0.0)",
         {3, 5, 7}},
        {"scalar to three", "FloatToFloat3", {{"Input", {2}}}, {}, "", "float4(Output, 0.0)", {2, 2, 2}},
        {"scalar to four", "FloatToFloat4", {{"Input", {2}}}, {}, "", "Output", {2, 2, 2, 2}},
        {"first of four",
         "Float4ToFloat",
         {{"Input", {5, 6, 7, 8}}},
         {},
         "",
         "float4(Output, 0.0, 0.0, 0.0)",
         {5}},
        {"first of three",
         "Float3ToFloat",
         {{"Input", {5, 6, 7}}},
         {},
         "",
         "float4(Output, 0.0, 0.0, 0.0)",
         {5}},
    };
    for (const FragmentVector& v : vectors)
    {
        Check(v);
    }
}
} // namespace
