// The standard material's pixel programs: which fragments and uniforms a descriptor brings into the
// program, that each compiles through the D3DX substitute and is taken by the OpenGL device, how
// the builder uses its cache, and that a pass's two programs agree on what they exchange.
#include "engine/core/NiInit.h"
#include "engine/materials/NiStandardMaterial.h"

#include "tests/engine/materials/StandardFragmentPrograms.h"
#include "tests/support/TestGPUProgramCache.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Pixel = NiStandardPixelProgramDescriptor;
using Vertex = NiStandardVertexProgramDescriptor;
using Material = NiStandardMaterialDescriptor;

class RefusingPixelCache : public standardfragments::CompilingCache
{
public:
    RefusingPixelCache() : CompilingCache(NiD3DGPUProgramCache::PROGRAM_PIXEL, "ps_3_0", nullptr) {}
    NiGPUProgram* GenerateProgram(const NiFixedString&, const char*, NiMaterialResourceArray&) override
    {
        ++m_calls;
        return nullptr;
    }
    int m_calls = 0;
};

class StandardPixelProgramTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        NiInit(nullptr);
        ASSERT_TRUE(CreateDevice());
        m_spMaterial = new NiStandardMaterial(NiStandardMaterial::CreateStandardNodeLibrary());
        UsePixelProfile("ps_3_0");
        m_spVertexCache =
            new standardfragments::CompilingCache(NiD3DGPUProgramCache::PROGRAM_VERTEX, "vs_3_0", m_device);
        m_spMaterial->SetProgramCache(m_spVertexCache, NiFragmentMaterial::PROGRAM_VERTEX);
    }
    void TearDown() override
    {
        m_spMaterial = nullptr;
        m_spCache = nullptr;
        m_spVertexCache = nullptr;
        NiShutdown();
        qm::test::GlDeviceFixture::TearDown();
    }
    void UsePixelProfile(const char* profile)
    {
        m_spCache =
            new standardfragments::CompilingCache(NiD3DGPUProgramCache::PROGRAM_PIXEL, profile, m_device);
        m_spMaterial->SetProgramCache(m_spCache, NiFragmentMaterial::PROGRAM_PIXEL);
    }

    Pixel Describe(const std::function<void(Pixel&)>& fill)
    {
        Pixel p;
        p.m_kIdentifier = m_spMaterial->GetPixelDescriptorIdentifier();
        fill(p);
        return p;
    }

    NiPointer<NiStandardMaterial> m_spMaterial;
    NiPointer<standardfragments::CompilingCache> m_spCache;
    NiPointer<standardfragments::CompilingCache> m_spVertexCache;
};

void SetPixelLit(Pixel& p)
{
    p.SetAPPLYMODE(1);
    p.SetLIGHTINGMODE(1);
    p.SetAPPLYAMBIENT(1);
    p.SetAPPLYEMISSIVE(1);
    p.SetWORLDPOSITION(1);
    p.SetWORLDNORMAL(1);
}

struct PixelGraphCase
{
    const char* what;
    const char* profile;
    std::function<void(Pixel&)> fill;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    bool compiles = true;
};

TEST_F(StandardPixelProgramTest, DescriptorsBringTheirFragmentsAndUniformsAndCompileForTheDevice)
{
    const PixelGraphCase cases[] = {
        {"replace mode without a texture draws white",
         "ps_2_0",
         [](Pixel&) {},
         {"(1.0f, 1.0f, 1.0f)", "CompositeFinalRGBAColor(", "Color0"},
         {"tex2D", "Light("}},
        {"a base map alone is the texture colour",
         "ps_2_0",
         [](Pixel& p)
         {
             p.SetBASEMAPCOUNT(1);
             p.SetUVSetForMap(0, 0);
         },
         {"TextureRGBASample(", "sampler2D Base", "UVSet0", "SplitColorAndOpacity(", "FinalOpacity"},
         {"MultiplyFloat3(", "(1.0f, 1.0f, 1.0f)"}},
        {"replace mode with an alpha-only base map has no colour",
         "ps_2_0",
         [](Pixel& p)
         {
             p.SetBASEMAPCOUNT(1);
             p.SetBASEMAPALPHAONLY(1);
             p.SetUVSetForMap(0, 0);
         },
         {},
         {},
         // Replace mode with only an opacity has no colour to draw: no program is written.
         false},
        {"a detail map doubles its sample before multiplying",
         "ps_2_0",
         [](Pixel& p)
         {
             p.SetBASEMAPCOUNT(1);
             p.SetDETAILMAPCOUNT(1);
             p.SetUVSetForMap(0, 0);
             p.SetUVSetForMap(1, 1);
         },
         {"ScaleFloat3(", "(2.0)", "MultiplyFloat3(", "sampler2D Detail", "UVSet1"},
         {}},
        {"dark, gloss, glow and a decal",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetBASEMAPCOUNT(1);
             p.SetDARKMAPCOUNT(1);
             p.SetGLOSSMAPCOUNT(1);
             p.SetGLOWMAPCOUNT(1);
             p.SetDECALMAPCOUNT(1);
         },
         {"sampler2D Dark", "sampler2D Gloss", "sampler2D Glow", "sampler2D Decal", "AddFloat3(",
          "LerpFloat3("},
         {}},
        {"parallax before the base map on the same set",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetPARALLAXMAPCOUNT(1);
             p.SetBASEMAPCOUNT(1);
             p.SetWORLDNBT(1);
         },
         {"CalculateParallaxOffset(", "g_ParallaxOffset", "TangentSpaceView", "sampler2D Parallax"},
         {}},
        {"per-vertex lighting uses the interpolated colours",
         "ps_2_0",
         [](Pixel& p)
         {
             p.SetAPPLYMODE(1);
             p.SetLIGHTINGMODE(1);
             p.SetPERVERTEXLIGHTING(1);
             p.SetSPECULAR(1);
             p.SetBASEMAPCOUNT(1);
         },
         {"DiffuseAccum", "SpecularAccum", "MultiplyFloat3("},
         {"ComputeShadingCoefficients(", "Light(", "g_AmbientLight"}},
        {"two point lights with specular and a normal map",
         "ps_3_0",
         [](Pixel& p)
         {
             SetPixelLit(p);
             p.SetWORLDNBT(1);
             p.SetWORLDVIEW(1);
             p.SetSPECULAR(1);
             p.SetPOINTLIGHTCOUNT(2);
             p.SetNORMALMAPCOUNT(1);
             p.SetBASEMAPCOUNT(1);
         },
         {"CalculateNormalFromColor(", "sampler2D Normal", "Light(", "g_PointDiffuse0", "g_AmbientLight",
          "g_MaterialPower", "ComputeShadingCoefficients(", "WorldBinormal"},
         {"VertexColors"}},
        {"one light of each kind",
         "ps_3_0",
         [](Pixel& p)
         {
             SetPixelLit(p);
             p.SetPOINTLIGHTCOUNT(1);
             p.SetDIRLIGHTCOUNT(1);
             p.SetSPOTLIGHTCOUNT(1);
         },
         {"g_PointDiffuse", "g_DirDiffuse", "g_SpotSpotAttenuation", "(1.0f, 1.0f, 1.0f)"},
         {}},
        {"fog blends only in ps_3_0",
         "ps_3_0",
         [](Pixel& p) { p.SetFOGENABLED(1); },
         {"ApplyFog(", "g_FogColor", "FogDepth"},
         {}},
        {"no fog blend in ps_2_0",
         "ps_2_0",
         [](Pixel& p) { p.SetFOGENABLED(1); },
         {},
         {"ApplyFog", "FogDepth"}},
        {"no alpha-test fragment on DX9",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetALPHATEST(1);
             p.SetBASEMAPCOUNT(1);
         },
         {"FinalOpacity"},
         {"ApplyAlphaTest", "g_AlphaTestRef"}},
        {"a cube environment map from the vertex program",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetENVMAPTYPE(4);
             p.SetBASEMAPCOUNT(1);
             p.SetGLOSSMAPCOUNT(1);
         },
         {"TextureRGBCubeSample(", "samplerCUBE EnvironmentMap", "UVSet1"},
         {}},
        {"a bump map offsets the environment coordinate",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetENVMAPTYPE(1);
             p.SetBUMPMAPCOUNT(1);
         },
         {"CalculateBumpOffset(", "g_BumpMatrix", "OffsetUVFloat4(", "sampler2D EnvironmentMap"},
         {}},
        {"a specular cube map over a per-pixel normal",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetENVMAPTYPE(5);
             p.SetNORMALMAPCOUNT(1);
             p.SetWORLDNBT(1);
             p.SetWORLDVIEW(1);
         },
         {"WorldReflect(", "ProjectTextureCoordinates(", "TextureRGBCubeSample("},
         {}},
        {"clipped projected light and shadow maps",
         "ps_3_0",
         [](Pixel& p)
         {
             p.SetWORLDPOSITION(1);
             p.SetPROJLIGHTMAPCOUNT(1);
             p.SetPROJLIGHTMAPTYPES(1);
             p.SetPROJLIGHTMAPCLIPPED(1);
             p.SetPROJSHADOWMAPCOUNT(1);
             p.SetPROJSHADOWMAPCLIPPED(1);
         },
         {"ClippingPlaneTest(", "g_ProjLightMapWorldClippingPlane", "g_ProjShadowMapWorldClippingPlane",
          "TextureRGBProjectSample(", "sampler2D ProjectedLight", "sampler2D ProjectedShadow",
          "MultiplyScalarSatAddFloat3("},
         {}},
    };
    for (const PixelGraphCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        UsePixelProfile(c.profile);
        const Pixel p = Describe(c.fill);
        NiMaterialResourceArray uniforms;
        NiGPUProgram* program = m_spMaterial->GetPixelProgram(p, uniforms);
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

TEST_F(StandardPixelProgramTest, SaturatedTexturesClampTheLitProduct)
{
    m_spMaterial->SetSaturateTextures(true);
    const Pixel p = Describe(
        [](Pixel& d)
        {
            SetPixelLit(d);
            d.SetDIRLIGHTCOUNT(1);
            d.SetBASEMAPCOUNT(1);
        });
    NiMaterialResourceArray uniforms;
    EXPECT_NE(m_spMaterial->GetPixelProgram(p, uniforms), nullptr) << m_spCache->m_errors;
    EXPECT_NE(m_spCache->m_source.find("SaturateFloat3("), std::string::npos) << m_spCache->m_source;
}

TEST_F(StandardPixelProgramTest, OnlyTheProjectedShadowInvertsItsClippingTest)
{
    struct Case
    {
        const char* what;
        std::function<void(Pixel&)> fill;
        const char* plane;
        const char* invert;
    };
    const Case cases[] = {
        {"light map",
         [](Pixel& d)
         {
             d.SetPROJLIGHTMAPCOUNT(1);
             d.SetPROJLIGHTMAPTYPES(1);
             d.SetPROJLIGHTMAPCLIPPED(1);
         },
         "g_ProjLightMapWorldClippingPlane0", "bool(false)"},
        {"shadow map",
         [](Pixel& d)
         {
             d.SetPROJSHADOWMAPCOUNT(1);
             d.SetPROJSHADOWMAPCLIPPED(1);
         },
         "g_ProjShadowMapWorldClippingPlane0", "bool(true)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Pixel p = Describe(
            [&c](Pixel& d)
            {
                d.SetWORLDPOSITION(1);
                c.fill(d);
            });
        NiMaterialResourceArray uniforms;
        ASSERT_NE(m_spMaterial->GetPixelProgram(p, uniforms), nullptr) << m_spCache->m_errors;
        const std::string& source = m_spCache->m_source;
        const size_t call = source.find("ClippingPlaneTest(In.WorldPos");
        ASSERT_NE(call, std::string::npos) << source;
        const std::string arguments = source.substr(call, source.find(';', call) - call);
        EXPECT_NE(arguments.find(c.plane), std::string::npos) << arguments;
        EXPECT_NE(arguments.find(c.invert), std::string::npos) << arguments;
    }
}

TEST_F(StandardPixelProgramTest, AProgramTheCacheHoldsIsReturnedWithoutAGraph)
{
    NiPointer<gpucachetest::TestGPUProgramCache> cache = new gpucachetest::TestGPUProgramCache("");
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_PIXEL);
    const Pixel p = Describe([](Pixel&) {});
    char name[NiFragmentDescriptor::kProgramNameSize];
    p.GetProgramName(name);
    NiMaterialResourceArray uniforms;
    NiGPUProgram* stored = cache->GenerateProgram(NiFixedString(name), "stored", uniforms);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(m_spMaterial->GetPixelProgram(p, uniforms), stored);
    EXPECT_EQ(static_cast<gpucachetest::TestGPUProgram*>(stored)->m_code, "stored");
}

TEST_F(StandardPixelProgramTest, AFailedCompileMarksTheNameAndIsNotTriedAgain)
{
    NiPointer<RefusingPixelCache> cache = new RefusingPixelCache;
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_PIXEL);
    const Pixel p = Describe([](Pixel&) {});
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetPixelProgram(p, uniforms), nullptr);
    EXPECT_EQ(cache->m_calls, 1);
    EXPECT_EQ(m_spMaterial->GetPixelProgram(p, uniforms), nullptr);
    EXPECT_EQ(cache->m_calls, 1);
}

TEST_F(StandardPixelProgramTest, AFailingGroupMarksTheNameWithoutCompiling)
{
    NiPointer<RefusingPixelCache> cache = new RefusingPixelCache;
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_PIXEL);
    // Replace mode with an alpha-only base map has no colour.
    const Pixel p = Describe(
        [](Pixel& d)
        {
            d.SetBASEMAPCOUNT(1);
            d.SetBASEMAPALPHAONLY(1);
        });
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetPixelProgram(p, uniforms), nullptr);
    EXPECT_EQ(cache->m_calls, 0);
    char name[NiFragmentDescriptor::kProgramNameSize];
    p.GetProgramName(name);
    bool failed = false;
    EXPECT_EQ(cache->FindCachedProgram(NiFixedString(name), uniforms, failed), nullptr);
    EXPECT_TRUE(failed);
}

TEST_F(StandardPixelProgramTest, ALockedCacheThatRefusesLeavesTheNameOpen)
{
    // A locked cache takes no new program.
    NiPointer<gpucachetest::TestGPUProgramCache> cache =
        new gpucachetest::TestGPUProgramCache("", 1, false, true, "ps_3_0");
    m_spMaterial->SetProgramCache(cache, NiFragmentMaterial::PROGRAM_PIXEL);
    const Pixel p = Describe([](Pixel&) {});
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetPixelProgram(p, uniforms), nullptr);
    EXPECT_EQ(cache->GetFailedProgramCount(), 0u);
    char name[NiFragmentDescriptor::kProgramNameSize];
    p.GetProgramName(name);
    bool failed = true;
    EXPECT_EQ(cache->FindCachedProgram(NiFixedString(name), uniforms, failed), nullptr);
    EXPECT_FALSE(failed);
}

TEST_F(StandardPixelProgramTest, WithoutAPixelCacheNoProgramIsBuilt)
{
    m_spMaterial->SetProgramCache(nullptr, NiFragmentMaterial::PROGRAM_PIXEL);
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(m_spMaterial->GetPixelProgram(Describe([](Pixel&) {}), uniforms), nullptr);
}

// The members of the first struct named `name` in the source: variable -> "type SEMANTIC".
std::map<std::string, std::string> PixelStructMembers(const std::string& source, const std::string& name)
{
    std::map<std::string, std::string> members;
    const size_t start = source.find("struct " + name);
    if (start == std::string::npos)
    {
        return members;
    }
    const size_t open = source.find('{', start);
    const size_t close = source.find('}', open);
    const std::string body = source.substr(open + 1, close - open - 1);
    static const std::regex member(R"((\w+)\s+(\w+)\s*:\s*(\w+)\s*;)");
    for (std::sregex_iterator it(body.begin(), body.end(), member), end; it != end; ++it)
    {
        members[(*it)[3].str()] = (*it)[1].str() + " " + (*it)[2].str();
    }
    return members;
}

TEST_F(StandardPixelProgramTest, EachPassesProgramsCompileAndEveryPixelInputIsAVertexOutput)
{
    struct PixelLinkCase
    {
        const char* what;
        std::function<void(Material&)> fill;
    };
    const auto lit = [](Material& m)
    {
        m.SetNORMAL(1);
        m.SetAPPLYMODE(1);
        m.SetLIGHTINGMODE(1);
    };
    const auto base = [](Material& m)
    {
        m.SetINPUTUVCOUNT(1);
        m.SetBASEMAPCOUNT(1);
        m.SetTextureUsage(0, 0, 0);
    };
    const PixelLinkCase cases[] = {
        {"rigid and unlit", [](Material&) {}},
        {"base map, replace mode", base},
        {"linear fog with vertex colours",
         [&](Material& m)
         {
             lit(m);
             m.SetFOGTYPE(1);
             m.SetVERTEXCOLORS(1);
             m.SetAMBDIFFEMISSIVE(2);
             m.SetPERVERTEXFORLIGHTS(1);
             m.SetDIRLIGHTCOUNT(1);
         }},
        {"range fog per pixel",
         [&](Material& m)
         {
             lit(m);
             m.SetFOGTYPE(2);
             m.SetPOINTLIGHTCOUNT(1);
         }},
        {"eight vertex point lights with specular",
         [&](Material& m)
         {
             lit(m);
             m.SetSPECULAR(1);
             m.SetPERVERTEXFORLIGHTS(1);
             m.SetPOINTLIGHTCOUNT(8);
         }},
        {"eight vertex spot lights",
         [&](Material& m)
         {
             lit(m);
             m.SetPERVERTEXFORLIGHTS(1);
             m.SetSPOTLIGHTCOUNT(8);
         }},
        {"eight vertex directional lights with a detail map",
         [&](Material& m)
         {
             lit(m);
             base(m);
             m.SetPERVERTEXFORLIGHTS(1);
             m.SetDIRLIGHTCOUNT(8);
             m.SetDETAILMAPCOUNT(1);
             m.SetTextureUsage(0, 0, 1);
         }},
        {"four pixel point lights",
         [&](Material& m)
         {
             lit(m);
             base(m);
             m.SetPOINTLIGHTCOUNT(4);
         }},
        {"pixel lights of each kind with specular",
         [&](Material& m)
         {
             lit(m);
             m.SetSPECULAR(1);
             m.SetPOINTLIGHTCOUNT(1);
             m.SetSPOTLIGHTCOUNT(1);
             m.SetDIRLIGHTCOUNT(1);
         }},
        {"normal map with two point lights and specular",
         [&](Material& m)
         {
             lit(m);
             base(m);
             m.SetNORMAL(2);
             m.SetSPECULAR(1);
             m.SetNORMALMAPCOUNT(1);
             m.SetTextureUsage(0, 0, 1);
             m.SetPOINTLIGHTCOUNT(2);
         }},
        {"parallax and base map",
         [&](Material& m)
         {
             lit(m);
             base(m);
             m.SetNORMAL(2);
             m.SetPARALLAXMAPCOUNT(1);
             m.SetTextureUsage(0, 0, 1);
             m.SetDIRLIGHTCOUNT(1);
         }},
        {"every plain map kind on two sets",
         [&](Material& m)
         {
             m.SetINPUTUVCOUNT(2);
             const uint32_t sets[] = {0, 1, 0, 1, 0, 0};
             m.SetBASEMAPCOUNT(1);
             m.SetDARKMAPCOUNT(1);
             m.SetDETAILMAPCOUNT(1);
             m.SetGLOSSMAPCOUNT(1);
             m.SetGLOWMAPCOUNT(1);
             m.SetDECALMAPCOUNT(1);
             for (uint32_t i = 0; i < 6; ++i)
             {
                 m.SetTextureUsage(0, sets[i], i);
             }
         }},
        {"a transformed decal",
         [&](Material& m)
         {
             base(m);
             m.SetDECALMAPCOUNT(1);
             m.SetTextureUsage(1, 0, 1);
         }},
        {"bump and environment map",
         [&](Material& m)
         {
             m.SetNORMAL(1);
             m.SetINPUTUVCOUNT(1);
             m.SetBUMPMAPCOUNT(1);
             m.SetTextureUsage(0, 0, 0);
             m.SetENVMAPTYPE(1);
         }},
        {"sphere map",
         [&](Material& m)
         {
             m.SetNORMAL(1);
             m.SetENVMAPTYPE(3);
         }},
        {"diffuse cube map",
         [&](Material& m)
         {
             m.SetNORMAL(1);
             m.SetENVMAPTYPE(4);
         }},
        {"specular cube map over a normal map",
         [&](Material& m)
         {
             m.SetNORMAL(2);
             m.SetINPUTUVCOUNT(1);
             m.SetNORMALMAPCOUNT(1);
             m.SetTextureUsage(0, 0, 0);
             m.SetENVMAPTYPE(5);
         }},
        {"projected light and shadow maps",
         [&](Material& m)
         {
             base(m);
             m.SetPROJLIGHTMAPCOUNT(1);
             m.SetPROJLIGHTMAPTYPES(1);
             m.SetPROJLIGHTMAPCLIPPED(1);
             m.SetPROJSHADOWMAPCOUNT(2);
             m.SetPROJSHADOWMAPCLIPPED(2);
         }},
        {"skinned on 30 bones, lit per vertex",
         [&](Material& m)
         {
             lit(m);
             base(m);
             m.SetTRANSFORM(1);
             m.SetPERVERTEXFORLIGHTS(1);
             m.SetDIRLIGHTCOUNT(1);
         }},
        {"skinned without indices, lit per pixel",
         [&](Material& m)
         {
             lit(m);
             m.SetTRANSFORM(2);
             m.SetPOINTLIGHTCOUNT(1);
         }},
        {"lit per pixel without lights, vertex emissive colours, alpha test",
         [&](Material& m)
         {
             lit(m);
             base(m);
             m.SetALPHATEST(1);
             m.SetVERTEXCOLORS(1);
             m.SetAMBDIFFEMISSIVE(1);
         }},
    };
    for (const PixelLinkCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material m;
        m.m_kIdentifier = m_spMaterial->GetDescriptorIdentifier();
        c.fill(m);
        NiFragmentPassDescriptor passes[4];
        uint32_t passCount = 0;
        ASSERT_EQ(m_spMaterial->GenerateRenderPasses(m, passes, 4, passCount), 0u);
        ASSERT_EQ(passCount, 1u);
        NiMaterialResourceArray uniforms;
        ASSERT_NE(m_spMaterial->GetVertexProgram(passes[0].m_kVertexDesc, uniforms), nullptr)
            << m_spVertexCache->m_errors << "\n"
            << m_spVertexCache->m_source;
        ASSERT_NE(m_spMaterial->GetPixelProgram(passes[0].m_kPixelDesc, uniforms), nullptr)
            << m_spCache->m_errors << "\n"
            << m_spCache->m_source;
        const auto outputs = PixelStructMembers(m_spVertexCache->m_source, "Output");
        const auto inputs = PixelStructMembers(m_spCache->m_source, "Input");
        ASSERT_FALSE(outputs.empty()) << m_spVertexCache->m_source;
        for (const auto& [semantic, member] : inputs)
        {
            const auto found = outputs.find(semantic);
            ASSERT_NE(found, outputs.end()) << semantic << "\n"
                                            << m_spVertexCache->m_source << m_spCache->m_source;
            // Same type; the names may differ.
            EXPECT_EQ(found->second.substr(0, found->second.find(' ')), member.substr(0, member.find(' ')))
                << semantic;
        }
    }
}

} // namespace
