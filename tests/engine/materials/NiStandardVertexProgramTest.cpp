// The standard material's vertex programs: which fragments and uniforms a descriptor brings into
// the program, that each program compiles through the D3DX substitute and is taken by the OpenGL
// device, and how the builder uses its cache (found names, failed names, no cache).
#include "engine/core/NiInit.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/NiStandardMaterial.h"
#include "engine/scene/NiSceneLibrary.h"
#include "engine/scene/NiShadowManager.h"

#include "tests/engine/materials/StandardFragmentPrograms.h"
#include "tests/support/TestGPUProgramCache.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Vertex = NiStandardVertexProgramDescriptor;

// A cache that compiles nothing and records nothing itself: what is marked failed, the material
// marked.
class RefusingCache : public standardfragments::CompilingCache
{
public:
    RefusingCache() : CompilingCache(NiD3DGPUProgramCache::PROGRAM_VERTEX, "vs_3_0", nullptr) {}
    NiGPUProgram* GenerateProgram(const NiFixedString&, const char*, NiMaterialResourceArray&) override
    {
        ++m_calls;
        return nullptr;
    }
    int m_calls = 0;
};

class StandardVertexProgramTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        NiInit(nullptr);
        ASSERT_TRUE(CreateDevice());
        m_spMaterial = new NiStandardMaterial(NiStandardMaterial::CreateStandardNodeLibrary());
        m_spCache =
            new standardfragments::CompilingCache(NiD3DGPUProgramCache::PROGRAM_VERTEX, "vs_3_0", m_device);
        m_spMaterial->SetProgramCache(m_spCache, NiFragmentMaterial::PROGRAM_VERTEX);
    }
    void TearDown() override
    {
        m_spMaterial = nullptr;
        m_spCache = nullptr;
        NiShutdown();
        qm::test::GlDeviceFixture::TearDown();
    }

    Vertex Describe(const std::function<void(Vertex&)>& fill)
    {
        Vertex v;
        v.m_kIdentifier = m_spMaterial->GetVertexDescriptorIdentifier();
        fill(v);
        return v;
    }

    NiPointer<NiStandardMaterial> m_spMaterial;
    NiPointer<standardfragments::CompilingCache> m_spCache;
};

struct GraphCase
{
    const char* what;
    std::function<void(Vertex&)> fill;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    bool compiles = true;
};

TEST_F(StandardVertexProgramTest, DescriptorsBringTheirFragmentsAndUniformsAndCompileForTheDevice)
{
    const GraphCase cases[] = {
        {"rigid and unlit",
         [](Vertex&) {},
         {"TransformPosition(", "ProjectPositionWorldToProj(", "g_World", "g_ViewProj"},
         {"CalculateFog", "g_View;", "UVSet0", "Light("}},
        {"linear fog",
         [](Vertex& v) { v.SetFOGTYPE(1); },
         {"ProjectPositionWorldToViewToProj(", "CalculateFog(", "g_FogNearFar", "g_FogDensity", "g_View",
          "g_Proj", "(3)", "(false)"},
         {"ProjectPositionWorldToProj("}},
        {"range fog", [](Vertex& v) { v.SetFOGTYPE(2); }, {"CalculateFog(", "(3)", "(true)"}, {}},
        {"other fog", [](Vertex& v) { v.SetFOGTYPE(3); }, {"CalculateFog(", "(0)", "(false)"}, {"(3)"}},
        {"no position transform",
         [](Vertex& v) { v.SetTRANSFORM(3); },
         {"ProjectPositionWorldToProj("},
         {"TransformPosition", "g_World"},
         // The projection's world position keeps its empty default: no program results.
         false},
        {"two plain outputs share one input set",
         [](Vertex& v)
         {
             v.SetOUTPUTUVCOUNT(2);
             v.SetOutputUVUsage(0, 0, 0);
             v.SetOutputUVUsage(0, 0, 1);
         },
         {"UVSet0"},
         {"UVSet1", "TexTransformApply"}},
        {"a transformed set after a plain one",
         [](Vertex& v)
         {
             v.SetOUTPUTUVCOUNT(2);
             v.SetOutputUVUsage(0, 0, 0);
             v.SetOutputUVUsage(1, 1, 1);
         },
         {"UVSet0", "UVSet1", "TexTransformApply(", "UVSet1_TexTransform"},
         {}},
        {"skinned on 30 bones",
         [](Vertex& v)
         {
             v.SetTRANSFORM(1);
             v.SetNORMAL(1);
             v.SetOUTPUTWORLDNBT(1);
         },
         {"TransformSkinnedPosition(", "g_BoneMatrix3[30]", "g_SkinWorld", "TransformNormal(", "WorldNormal"},
         {"g_World;"}},
        {"skinned on 4 bones without indices",
         [](Vertex& v) { v.SetTRANSFORM(2); },
         {"TransformSkinnedPositionNoIndices(", "g_BoneMatrix3[4]"},
         {"BlendIndices"}},
        {"vertex lights with specular",
         [](Vertex& v)
         {
             v.SetNORMAL(1);
             v.SetAPPLYMODE(1);
             v.SetLIGHTINGMODE(1);
             v.SetVERTEXLIGHTSONLY(1);
             v.SetSPECULAR(1);
             v.SetPOINTLIGHTCOUNT(2);
             v.SetDIRLIGHTCOUNT(1);
             v.SetSPOTLIGHTCOUNT(1);
         },
         {"Light(", "g_PointDiffuse0", "g_PointDiffuse;", "g_DirDiffuse0", "g_SpotSpotAttenuation0",
          "g_AmbientLight", "g_MaterialPower", "ComputeShadingCoefficients(", "CalculateViewVector(",
          "g_EyePos", "Out.DiffuseAccum", "Out.SpecularAccum", "float3 SpecularAccum"},
         {"g_ShadowPoint"}},
        {"vertex lights left to the pixel program",
         [](Vertex& v)
         {
             v.SetNORMAL(1);
             v.SetAPPLYMODE(1);
             v.SetLIGHTINGMODE(1);
             v.SetDIRLIGHTCOUNT(1);
         },
         {"Light(", "Out.DiffuseAccum", "Out.AmbientAccum"},
         {"ComputeShadingCoefficients", "Out.SpecularAccum"}},
        {"unlit material colours only",
         [](Vertex& v)
         {
             v.SetAPPLYMODE(1);
             v.SetVERTEXLIGHTSONLY(1);
             v.SetLIGHTINGMODE(0);
             v.SetDIRLIGHTCOUNT(1);
         },
         {"g_MaterialEmissive", "ComputeShadingCoefficients(", "DiffuseAccum"},
         {"Light(", "g_Dir"}},
        {"vertex colours as ambient and diffuse",
         [](Vertex& v)
         {
             v.SetNORMAL(1);
             v.SetAPPLYMODE(1);
             v.SetLIGHTINGMODE(1);
             v.SetVERTEXLIGHTSONLY(1);
             v.SetVERTEXCOLORS(1);
             v.SetAMBDIFFEMISSIVE(2);
             v.SetDIRLIGHTCOUNT(1);
         },
         {"VertexColors", "SplitColorAndOpacity(", "g_MaterialEmissive"},
         {"g_MaterialDiffuse", "g_MaterialAmbient"}},
        {"per-pixel lights pass vertex colours through",
         [](Vertex& v)
         {
             v.SetAPPLYMODE(1);
             v.SetVERTEXCOLORS(1);
             v.SetAMBDIFFEMISSIVE(1);
         },
         {"VertexColors"},
         {"Light("}},
        {"sphere map",
         [](Vertex& v)
         {
             v.SetNORMAL(1);
             v.SetENVMAPTYPE(3);
         },
         {"WorldReflect(", "ProjectTextureCoordinates(", "g_EnvironmentMapWorldProjectionTransform0",
          "NormalizeFloat3("},
         {}},
        {"diffuse cube map",
         [](Vertex& v)
         {
             v.SetNORMAL(1);
             v.SetENVMAPTYPE(4);
         },
         {"ProjectTextureCoordinates("},
         {"WorldReflect"}},
        {"projected light and shadow maps",
         [](Vertex& v)
         {
             v.SetPROJLIGHTMAPCOUNT(1);
             v.SetPROJLIGHTMAPTYPES(1);
             v.SetPROJSHADOWMAPCOUNT(2);
         },
         {"g_ProjectedLightMapWorldProjectionTransform0", "g_ProjectedShadowMapWorldProjectionTransform0",
          "g_ProjectedShadowMapWorldProjectionTransform;", "UVSet2"},
         {}},
        {"tangent space view",
         [](Vertex& v)
         {
             v.SetNORMAL(2);
             v.SetOUTPUTWORLDNBT(1);
             v.SetOUTPUTTANGENTVIEW(1);
             v.SetOUTPUTWORLDVIEW(1);
         },
         {"TransformNBT(", "WorldToTangent(", "TangentSpaceView", "WorldBinormal", "WorldTangent"},
         {}},
    };
    for (const GraphCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vertex v = Describe(c.fill);
        NiMaterialResourceArray uniforms;
        NiGPUProgram* program = m_spMaterial->GetVertexProgram(v, uniforms);
        EXPECT_EQ(program != nullptr, c.compiles) << m_spCache->m_errors << "\n" << m_spCache->m_source;
        for (const std::string& text : c.present)
        {
            EXPECT_NE(m_spCache->m_source.find(text), std::string::npos) << text << "\n"
                                                                         << m_spCache->m_source;
        }
        for (const std::string& text : c.absent)
        {
            EXPECT_EQ(m_spCache->m_source.find(text), std::string::npos) << text << "\n"
                                                                         << m_spCache->m_source;
        }
    }
}

TEST_F(StandardVertexProgramTest, AProgramTheCacheHoldsIsReturnedWithoutAGraph)
{
    NiPointer<gpucachetest::TestGPUProgramCache> cache = new gpucachetest::TestGPUProgramCache("");
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_VERTEX);
    const Vertex v = Describe([](Vertex&) {});
    char name[NiFragmentDescriptor::kProgramNameSize];
    v.GetProgramName(name);
    NiMaterialResourceArray uniforms;
    NiGPUProgram* stored = cache->GenerateProgram(NiFixedString(name), "stored", uniforms);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(m_spMaterial->GetVertexProgram(v, uniforms), stored);
    EXPECT_EQ(static_cast<gpucachetest::TestGPUProgram*>(stored)->m_code, "stored");
}

TEST_F(StandardVertexProgramTest, AFailedCompileMarksTheNameAndIsNotTriedAgain)
{
    NiPointer<RefusingCache> cache = new RefusingCache;
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_VERTEX);
    const Vertex v = Describe([](Vertex&) {});
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetVertexProgram(v, uniforms), nullptr);
    EXPECT_EQ(cache->m_calls, 1);
    EXPECT_EQ(m_spMaterial->GetVertexProgram(v, uniforms), nullptr);
    EXPECT_EQ(cache->m_calls, 1);
}

TEST_F(StandardVertexProgramTest, AFailingGroupMarksTheNameWithoutCompiling)
{
    NiPointer<RefusingCache> cache = new RefusingCache;
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_VERTEX);
    // A NORMAL value without a transform fails its group.
    const Vertex v = Describe([](Vertex& d) { d.SetNORMAL(3); });
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetVertexProgram(v, uniforms), nullptr);
    EXPECT_EQ(cache->m_calls, 0);
    char name[NiFragmentDescriptor::kProgramNameSize];
    v.GetProgramName(name);
    bool failed = false;
    EXPECT_EQ(cache->FindCachedProgram(NiFixedString(name), uniforms, failed), nullptr);
    EXPECT_TRUE(failed);
}

TEST_F(StandardVertexProgramTest, WithoutAVertexCacheNoProgramIsBuilt)
{
    m_spMaterial->SetProgramCache(nullptr, NiFragmentMaterial::PROGRAM_VERTEX);
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetVertexProgram(Describe([](Vertex&) {}), uniforms), nullptr);
}

TEST_F(StandardVertexProgramTest, NamingOverrides)
{
    NiMaterialNodePtr node = new NiMaterialResourceProducerNode("Uniforms", "Uniform");
    EXPECT_STREQ(static_cast<const char*>(m_spMaterial->GetUVSetName(7)), "UVSet7");
    NiMaterialResource* world = m_spMaterial->AddPredefinedConstant(node, 5, 4, 1, 0);
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(static_cast<const char*>(world->GetVariable()), "g_World");
    EXPECT_EQ(m_spMaterial->AddPredefinedConstant(node, 5, 4, 1, 0), world);
    NiMaterialResource* second = m_spMaterial->AddPredefinedConstant(node, 5, 4, 1, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(static_cast<const char*>(second->GetVariable()), "g_World2");
    EXPECT_STREQ(static_cast<const char*>(m_spMaterial->AddPredefinedConstant(node, 33, 3, 30, 0)->GetType()),
                 "float4x3");
    NiMaterialResource* one = m_spMaterial->AddObjectConstant(node, 23, 10, 1, "ProjectedLightMap", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(static_cast<const char*>(one->GetVariable()), "g_ProjectedLightMapWorldProjectionTransform");
    NiMaterialResource* zero = m_spMaterial->AddObjectConstant(node, 23, 10, 0, "ProjectedLightMap", 1);
    ASSERT_NE(zero, nullptr);
    EXPECT_STREQ(static_cast<const char*>(zero->GetVariable()),
                 "g_ProjectedLightMapWorldProjectionTransform0");
}

// The arithmetic groups pick their fragment from the operand types.
class StandardArithmeticTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        NiInit(nullptr);
        m_spMaterial = new NiStandardMaterial(NiStandardMaterial::CreateStandardNodeLibrary());
        m_spCache = new gpucachetest::TestGPUProgramCache("");
        FreshGraph();
    }
    void FreshGraph()
    {
        m_context.m_spGraph = new NiMaterialProgramGraph(m_spCache);
        m_context.m_spStatics = new NiMaterialResourceProducerNode("Statics", "Static");
        m_context.m_spUniforms = new NiMaterialResourceProducerNode("Uniforms", "Uniform");
        m_context.m_spGraph->AddNode(m_context.m_spStatics);
        m_context.m_spGraph->AddNode(m_context.m_spUniforms);
    }
    void TearDown() override
    {
        m_context = {};
        m_spMaterial = nullptr;
        m_spCache = nullptr;
        NiShutdown();
    }
    NiMaterialResource* Value(const char* type)
    {
        const std::string variable = "v" + std::to_string(m_next++);
        return m_context.m_spUniforms->AddOutputResource(type, "Value", "", variable.c_str());
    }
    // The fragment that produced the result, or "" for an operand passed through.
    std::string Producer(const NiMaterialResource* result) const
    {
        const NiMaterialNode* node = m_context.m_spGraph->FindNodeContaining(result);
        if (node == nullptr || node == m_context.m_spUniforms)
        {
            return "";
        }
        return static_cast<const char*>(node->GetName());
    }

    NiPointer<NiStandardMaterial> m_spMaterial;
    NiPointer<gpucachetest::TestGPUProgramCache> m_spCache;
    NiFragmentMaterial::ProgramContext m_context;
    int m_next = 0;
};

TEST_F(StandardArithmeticTest, TheOperandTypesChooseTheFragment)
{
    using Group = std::function<bool(StandardArithmeticTest&, NiMaterialResource*&)>;
    struct Case
    {
        const char* what;
        Group run;
        bool ok;
        const char* producer; // "" when an operand comes back unchanged, nullptr for no result
    };
    NiStandardMaterial* m = m_spMaterial;
    const auto& c = m_context;
    const Case cases[] = {
        {"add float3 and float3",
         [&](auto& t, auto& r) { return m->InsertAdd(c, t.Value("float3"), t.Value("float3"), r); }, true,
         "AddFloat3"},
        {"add float3 and float4",
         [&](auto& t, auto& r) { return m->InsertAdd(c, t.Value("float3"), t.Value("float4"), r); }, true,
         ""},
        {"add without a", [&](auto& t, auto& r) { return m->InsertAdd(c, nullptr, t.Value("float"), r); },
         true, ""},
        {"add without both", [&](auto&, auto& r) { return m->InsertAdd(c, nullptr, nullptr, r); }, false,
         nullptr},
        {"multiply float4",
         [&](auto& t, auto& r) { return m->InsertMultiply(c, t.Value("float4"), t.Value("float4"), r); },
         true, "MultiplyFloat4"},
        {"multiply float",
         [&](auto& t, auto& r) { return m->InsertMultiply(c, t.Value("float"), t.Value("float"), r); }, true,
         "MultiplyFloat"},
        {"scale two scalars",
         [&](auto& t, auto& r) { return m->InsertScale(c, t.Value("float"), t.Value("float"), r); }, true,
         "MultiplyFloat"},
        {"scale float3",
         [&](auto& t, auto& r) { return m->InsertScale(c, t.Value("float3"), t.Value("float"), r); }, true,
         "ScaleFloat3"},
        {"scale without a scale",
         [&](auto& t, auto& r) { return m->InsertScale(c, t.Value("float2"), nullptr, r); }, true, ""},
        {"scale without a value",
         [&](auto& t, auto& r) { return m->InsertScale(c, nullptr, t.Value("float"), r); }, false, nullptr},
        {"scale by a vector",
         [&](auto& t, auto& r) { return m->InsertScale(c, t.Value("float3"), t.Value("float3"), r); }, false,
         nullptr},
        {"lerp float2",
         [&](auto& t, auto& r)
         { return m->InsertLerp(c, t.Value("float2"), t.Value("float2"), t.Value("float"), r); },
         true, "LerpFloat2"},
        {"lerp of two types",
         [&](auto& t, auto& r)
         { return m->InsertLerp(c, t.Value("float2"), t.Value("float3"), t.Value("float"), r); },
         false, nullptr},
        {"lerp without a",
         [&](auto& t, auto& r) { return m->InsertLerp(c, nullptr, t.Value("float2"), nullptr, r); }, false,
         nullptr},
        {"saturate float", [&](auto& t, auto& r) { return m->InsertSaturate(c, t.Value("float"), r); }, true,
         "SaturateFloat"},
        {"saturate nothing", [&](auto&, auto& r) { return m->InsertSaturate(c, nullptr, r); }, false,
         nullptr},
        {"multiply-add",
         [&](auto& t, auto& r)
         { return m->InsertMultiplyAdd(c, t.Value("float3"), t.Value("float"), t.Value("float3"), r); },
         true, "MultiplyAddFloat3"},
        {"multiply-add without c",
         [&](auto& t, auto& r)
         { return m->InsertMultiplyAdd(c, t.Value("float3"), t.Value("float3"), nullptr, r); },
         false, nullptr},
        {"scalar saturated add",
         [&](auto& t, auto& r)
         { return m->InsertMultiplyScalarSatAdd(c, t.Value("float3"), nullptr, t.Value("float"), r); },
         true, "MultiplyScalarSatAddFloat3"},
        {"scalar saturated add of float2",
         [&](auto& t, auto& r)
         { return m->InsertMultiplyScalarSatAdd(c, t.Value("float2"), t.Value("float2"), nullptr, r); },
         false, nullptr},
        {"normalize float4",
         [&](auto& t, auto& r)
         {
             r = t.Value("float4");
             return m->InsertNormalize(c, r);
         },
         true, "NormalizeFloat4"},
        {"normalize float",
         [&](auto& t, auto& r)
         {
             r = t.Value("float");
             return m->InsertNormalize(c, r) ? true : (r = nullptr, false);
         },
         false, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        NiMaterialResource* result = nullptr;
        EXPECT_EQ(test.run(*this, result), test.ok);
        if (test.producer == nullptr)
        {
            EXPECT_EQ(result, nullptr);
        }
        else
        {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(Producer(result), test.producer);
        }
    }
}

TEST_F(StandardArithmeticTest, SplitsAndConversions)
{
    NiMaterialResource* color = nullptr;
    NiMaterialResource* opacity = nullptr;
    EXPECT_FALSE(m_spMaterial->SplitColorAndOpacity(m_context, Value("float3"), color, opacity));
    ASSERT_TRUE(m_spMaterial->SplitColorAndOpacity(m_context, Value("float4"), color, opacity));
    EXPECT_EQ(Producer(color), "SplitColorAndOpacity");
    EXPECT_STREQ(static_cast<const char*>(opacity->GetType()), "float");
    NiMaterialResource* channels[4] = {};
    ASSERT_TRUE(m_spMaterial->SplitRGBA(m_context, Value("float4"), channels[0], channels[1], channels[2],
                                        channels[3]));
    for (NiMaterialResource* channel : channels)
    {
        EXPECT_EQ(Producer(channel), "SplitRGBA");
    }

    NiMaterialNodePtr sink = new NiMaterialResourceConsumerNode("Sink", "Pixel");
    m_context.m_spGraph->AddNode(sink);
    // A float4 into a float3 input is a direct link; a float into a float2 has no converter.
    NiMaterialResource* wide = Value("float4");
    NiMaterialResource* narrowInput = sink->AddInputResource("float3", "Color", "", "narrow");
    EXPECT_TRUE(m_spMaterial->ConvertAndConnect(m_context, wide, narrowInput));
    EXPECT_EQ(m_context.m_spGraph->FindLinkToResource(narrowInput, 0)->GetSourceResource(), wide);
    EXPECT_FALSE(m_spMaterial->ConvertAndConnect(m_context, Value("float"),
                                                 sink->AddInputResource("float2", "UV", "", "uv")));
    // A scalar into a float3 goes through FloatToFloat3.
    NiMaterialResource* spread = sink->AddInputResource("float3", "Color", "", "spread");
    EXPECT_TRUE(m_spMaterial->ConvertAndConnect(m_context, Value("float"), spread));
    EXPECT_EQ(Producer(m_context.m_spGraph->FindLinkToResource(spread, 0)->GetSourceResource()),
              "FloatToFloat3");
    EXPECT_FALSE(m_spMaterial->ConvertAndConnect(m_context, nullptr, spread));
}

TEST_F(StandardArithmeticTest, LightsCountShadowedAndUnshadowedSeparately)
{
    const auto variables = [&]()
    {
        std::string all;
        for (uint32_t i = 0; i < m_context.m_spUniforms->GetOutputCount(); ++i)
        {
            all += static_cast<const char*>(m_context.m_spUniforms->GetOutputAt(i)->GetVariable());
            all += " ";
        }
        return all;
    };
    NiMaterialResource* ambient = nullptr;
    NiMaterialResource* diffuse = nullptr;
    NiMaterialResource* specular = nullptr;
    // Without a shadow manager the mask is not read: three plain point lights.
    ASSERT_TRUE(m_spMaterial->AddLightLoopFragments(m_context, false, 3, 0, 0, 0x2, 0, Value("float4"),
                                                    Value("float3"), nullptr, nullptr, ambient, diffuse,
                                                    specular));
    EXPECT_NE(variables().find("g_PointDiffuse0 g_PointSpecular0"), std::string::npos) << variables();
    EXPECT_NE(variables().find("g_PointDiffuse "), std::string::npos) << variables();
    EXPECT_NE(variables().find("g_PointDiffuse2 "), std::string::npos) << variables();
    EXPECT_EQ(variables().find("Shadow"), std::string::npos) << variables();
    EXPECT_EQ(Producer(diffuse), "Light");

    NiSceneLibrary::StaticSetup();
    ASSERT_TRUE(NiShadowManager::Initialize());
    FreshGraph();
    ambient = diffuse = specular = nullptr;
    // The second light (global number 1) is shadowed: it is the first shadowed point light, and
    // the third is the second unshadowed one.
    EXPECT_TRUE(m_spMaterial->AddLightLoopFragments(m_context, false, 3, 0, 0, 0x2, 0, Value("float4"),
                                                    Value("float3"), nullptr, nullptr, ambient, diffuse,
                                                    specular));
    const std::string names = variables();
    EXPECT_NE(names.find("g_PointDiffuse0 "), std::string::npos) << names;
    EXPECT_NE(names.find("g_PointDiffuse "), std::string::npos) << names;
    EXPECT_EQ(names.find("g_PointDiffuse2"), std::string::npos) << names;
    EXPECT_NE(names.find("g_ShadowPointDiffuse0 "), std::string::npos) << names;
    EXPECT_NE(names.find("g_ShadowPointWorldPosition0 "), std::string::npos) << names;
    EXPECT_NE(m_context.m_spGraph->GetNodeByName("ShadowCubeMap"), nullptr);
    // No technique in the slot: the lookup fails the loop.
    EXPECT_FALSE(m_spMaterial->AddLightLoopFragments(m_context, false, 1, 0, 0, 0x1, 9, Value("float4"),
                                                     Value("float3"), nullptr, nullptr, ambient, diffuse,
                                                     specular));
    NiShadowManager::Shutdown();
}

} // namespace
