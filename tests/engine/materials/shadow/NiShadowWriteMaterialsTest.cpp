// The shadow-write materials: type records and names, the descriptor a caster gets, the one pass,
// and the programs generated and compiled for them on the OpenGL device.
#include "engine/materials/shadow/NiShadowWriteMaterials.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "engine/materials/NiShadowMaterials.h"
#include "engine/materials/NiStandardMaterialDescriptor.h"
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/materials/shadow/NiVSMBlurMaterial.h"
#include "engine/scene/NiShadowManager.h"
#include "tests/engine/dx9/DrawTestScope.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace shadowwritetest
{
using Material = NiStandardMaterialDescriptor;

bool KindOf(const NiMaterial* material, const NiRTTI* rtti)
{
    for (const NiRTTI* r = material->GetRTTI(); r != nullptr; r = r->GetBaseRTTI())
    {
        if (r == rtti)
        {
            return true;
        }
    }
    return false;
}

// A square with `sets` texture-coordinate sets.
NiPointer<NiTriShape> Caster(uint16_t sets)
{
    const std::vector<NiPoint3> positions = {{0, 1, -1}, {0, 1, 1}, {0, -1, -1}, {0, -1, 1}};
    std::vector<NiPoint2> uvs;
    for (uint16_t s = 0; s < sets; ++s)
    {
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    }
    auto* data = new NiTriShapeData(4, drawtest::Copy(positions), nullptr, nullptr, drawtest::Copy(uvs), sets,
                                    0, 2, drawtest::Copy(std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    return new NiTriShape(data);
}

NiAlphaProperty* AlphaTest(NiAlphaProperty::TestFunction test)
{
    auto* alpha = new NiAlphaProperty;
    alpha->SetAlphaTesting(true);
    alpha->SetTestMode(test);
    alpha->SetTestRef(128);
    return alpha;
}

NiTexturingProperty* BaseMapped(uint32_t set, bool transformed)
{
    NiPixelDataPtr pixels = new NiPixelData(1, 1, NiPixelFormat::BGRA32, 1, 1);
    NiTexture::FormatPrefs prefs;
    auto* map = new NiTexturingProperty::Map(NiSourceTexture::Create(pixels, prefs), set);
    if (transformed)
    {
        map->SetTextureTransform(new NiTextureTransform);
    }
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, map);
    return texturing;
}

class ShadowWriteMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_directional = new NiDirectionalShadowWriteMaterial(NiCreateDirectionalShadowWriteNodeLibrary());
        m_point = new NiPointShadowWriteMaterial(NiCreatePointShadowWriteNodeLibrary());
        m_spot = new NiSpotShadowWriteMaterial(NiCreateSpotShadowWriteNodeLibrary());
    }
    void TearDown() override
    {
        m_directional = nullptr;
        m_point = nullptr;
        m_spot = nullptr;
        NiShutdown();
    }

    Material Describe(NiShadowWriteMaterial* material, NiGeometry* geometry, NiSkinInstance* skin,
                      std::initializer_list<NiProperty*> properties)
    {
        NiPointer<NiPropertyState> state = new NiPropertyState;
        for (NiProperty* property : properties)
        {
            state->SetProperty(property);
        }
        Material descriptor;
        EXPECT_TRUE(material->GenerateDescriptor(geometry, skin, state, nullptr, descriptor));
        return descriptor;
    }

    NiPointer<NiShadowWriteMaterial> m_directional;
    NiPointer<NiShadowWriteMaterial> m_point;
    NiPointer<NiShadowWriteMaterial> m_spot;
};

TEST_F(ShadowWriteMaterialsTest, NamesTypeRecordsAndVersions)
{
    const struct
    {
        NiShadowWriteMaterial* material;
        const char* name;
    } rows[] = {{m_directional, "NiDirShadowWriteMat"},
                {m_spot, "NiSpotShadowWriteMat"},
                {m_point, "NiPointShadowWriteMat"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.material->GetName(), row.name);
        EXPECT_EQ(row.material->GetRTTI()->GetBaseRTTI(), &NiFragmentMaterial::ms_RTTI);
        EXPECT_FALSE(KindOf(row.material, &NiStandardMaterial::ms_RTTI));
        EXPECT_TRUE(KindOf(row.material, &NiFragmentMaterial::ms_RTTI));
        EXPECT_EQ(row.material->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX), 131073u);
        EXPECT_EQ(row.material->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), 196609u);
    }
    NiPointer<NiVSMBlurMaterial> blur = new NiVSMBlurMaterial(NiCreateVSMBlurNodeLibrary());
    EXPECT_EQ(blur->GetLibraryAt(0)->GetNodeCount(), 45u);
}

TEST_F(ShadowWriteMaterialsTest, DescriptorOfACaster)
{
    NiPointer<NiTriShape> two = Caster(2);
    NiPointer<NiTriShape> eight = Caster(8);
    NiPointer<NiTriShape> none = Caster(0);
    // No property state: no descriptor.
    Material refused;
    EXPECT_FALSE(m_directional->GenerateDescriptor(two, nullptr, nullptr, nullptr, refused));

    const Material rigid = Describe(m_directional, two, nullptr, {});
    EXPECT_STREQ(rigid.m_kIdentifier, "NiStandardMaterialDescriptor");
    EXPECT_EQ(rigid.m_auiWords[0], 0u);
    EXPECT_EQ(rigid.m_auiWords[3], 0u);

    // Alpha test "greater" with a textured base map on set 1.
    const Material greater = Describe(m_directional, two, nullptr,
                                      {AlphaTest(NiAlphaProperty::TEST_GREATER), BaseMapped(1, true)});
    EXPECT_EQ(greater.GetALPHATEST(), 1u);
    EXPECT_EQ(greater.GetBASEMAPCOUNT(), 1u);
    EXPECT_EQ(greater.GetAPPLYMODE(), 1u);
    EXPECT_EQ(greater.GetINPUTUVCOUNT(), 2u);
    EXPECT_EQ(greater.GetMAP00(), 1u);
    EXPECT_EQ(greater.GetMAP00TEXOUTPUT(), 1u);

    // Any other test function is not carried into the shadow pass.
    const Material greaterEqual = Describe(
        m_directional, two, nullptr, {AlphaTest(NiAlphaProperty::TEST_GREATEREQUAL), BaseMapped(0, false)});
    EXPECT_EQ(greaterEqual.GetALPHATEST(), 0u);
    EXPECT_EQ(greaterEqual.GetBASEMAPCOUNT(), 0u);

    // Without a texturing property: the test bit, no base map.
    const Material untextured =
        Describe(m_directional, two, nullptr, {AlphaTest(NiAlphaProperty::TEST_GREATER)});
    EXPECT_EQ(untextured.GetALPHATEST(), 1u);
    EXPECT_EQ(untextured.GetBASEMAPCOUNT(), 0u);

    // A map index past the set count stores the count; eight sets are recorded as seven.
    const Material clampedSource = Describe(m_directional, two, nullptr,
                                            {AlphaTest(NiAlphaProperty::TEST_GREATER), BaseMapped(5, false)});
    EXPECT_EQ(clampedSource.GetMAP00(), 2u);
    const Material eightSets = Describe(m_directional, eight, nullptr,
                                        {AlphaTest(NiAlphaProperty::TEST_GREATER), BaseMapped(0, false)});
    EXPECT_EQ(eightSets.GetINPUTUVCOUNT(), 7u);
    EXPECT_EQ(eightSets.GetPARALLAXMAPCOUNT(), 0u);
    // No coordinates: no base map.
    const Material noSets = Describe(m_directional, none, nullptr,
                                     {AlphaTest(NiAlphaProperty::TEST_GREATER), BaseMapped(0, false)});
    EXPECT_EQ(noSets.GetBASEMAPCOUNT(), 0u);
}

TEST_F(ShadowWriteMaterialsTest, SkinningModes)
{
    NiPointer<NiTriShape> caster = Caster(0);
    const auto skinned = [&](uint32_t partitions, bool indices) -> uint32_t
    {
        drawtest::SkinnedShape shape = drawtest::Skinned({{0, 1, -1}, {0, 1, 1}, {0, -1, -1}}, {0, 2, 1}, 1,
                                                         std::vector<uint16_t>(partitions, 1));
        NiSkinInstance* skin = shape.m_spShape->GetSkinInstance();
        if (!indices && partitions > 0)
        {
            delete[] skin->GetSkinPartition()->GetPartitions()[0].m_pucBonePalette;
            skin->GetSkinPartition()->GetPartitions()[0].m_pucBonePalette = nullptr;
        }
        return Describe(m_directional, shape.m_spShape, skin, {}).GetTRANSFORM();
    };
    EXPECT_EQ(Describe(m_directional, caster, nullptr, {}).GetTRANSFORM(), 0u);
    EXPECT_EQ(skinned(1, true), 1u);
    EXPECT_EQ(skinned(1, false), 2u);
    EXPECT_EQ(skinned(0, true), 2u);
}

TEST_F(ShadowWriteMaterialsTest, OnePassAndAForeignDescriptorRefused)
{
    NiFragmentPassDescriptor passes[2];
    uint32_t count = 7;
    Material foreign;
    foreign.m_kIdentifier = "NiVSMBlurMaterialDescriptor";
    EXPECT_EQ(m_directional->GenerateRenderPasses(foreign, passes, 2, count), 8u);
    EXPECT_EQ(count, 0u);

    NiPointer<NiTriShape> caster = Caster(2);
    const Material tested = Describe(m_directional, caster, nullptr,
                                     {AlphaTest(NiAlphaProperty::TEST_GREATER), BaseMapped(1, false)});
    ASSERT_EQ(m_directional->GenerateRenderPasses(tested, passes, 2, count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(passes[0].m_bAlphaOverride, 1u);
    EXPECT_EQ(passes[0].m_bAlphaBlend, 0u);
    EXPECT_EQ(passes[0].m_bSetsModelTransform, 1u);
    EXPECT_EQ(passes[0].m_bStartsPassGroup, 1u);
    EXPECT_TRUE(passes[0].m_kGeometryDesc.IsEmpty());
    const auto& v = NiStandardVertexProgramDescriptor::Of(passes[0].m_kVertexDesc);
    const auto& p = NiStandardPixelProgramDescriptor::Of(passes[0].m_kPixelDesc);
    EXPECT_STREQ(v.m_kIdentifier, "NiStandardVertexProgramDescriptor");
    EXPECT_STREQ(p.m_kIdentifier, "NiStandardPixelProgramDescriptor");
    EXPECT_EQ(p.GetALPHATEST(), 1u);
    EXPECT_EQ(p.GetBASEMAPCOUNT(), 1u);
    EXPECT_EQ(p.GetAPPLYMODE(), 1u);
    EXPECT_EQ(v.GetOUTPUTUVCOUNT(), 1u);
    EXPECT_EQ(v.GetUVSET00(), 1u);
    EXPECT_EQ(p.GetUVSetForMap(0), 0);
    EXPECT_EQ(p.GetUVSetForMap(12), -1);

    EXPECT_EQ(m_directional->ValidatePrograms(nullptr, nullptr, nullptr), 5u);
}

// Programs compiled on the OpenGL device, with the shadow manager's techniques.
class ShadowWriteProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiMaterialsLibrary::StaticSetup();
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        NiShadowMaterials::Install();
        ASSERT_TRUE(NiShadowManager::Initialize());
        m_folder =
            std::filesystem::temp_directory_path() /
            ("shadow-write-programs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        NiShadowManager::Shutdown();
        NiShadowMaterials::Uninstall();
        m_spRenderer = nullptr;
        NiShutdown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Caches that write each program's source into the test's folder.
    void GiveCaches(NiFragmentMaterial* material)
    {
        NiGPUProgramCache* vertex = nullptr;
        NiGPUProgramCache* pixel = nullptr;
        ASSERT_TRUE(m_spRenderer->CreateMaterialGPUProgramCaches(
            material->GetName(), material->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX),
            material->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), vertex, pixel,
            m_folder.string().c_str(), false, true, false, false));
        material->SetProgramCache(vertex, NiFragmentMaterial::PROGRAM_VERTEX);
        material->SetProgramCache(pixel, NiFragmentMaterial::PROGRAM_PIXEL);
    }

    std::string Source(const NiFragmentMaterial* material, const NiFragmentDescriptor& descriptor,
                       const char* kind)
    {
        char name[NiFragmentDescriptor::kProgramNameSize];
        descriptor.GetProgramName(name);
        std::ifstream in(m_folder / static_cast<const char*>(material->GetName()) /
                         (std::string(name) + kind + ".hlsl"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The pass of a rigid caster (alpha-tested when asked) whose lights' techniques sit in `slot`.
    NiFragmentPassDescriptor Pass(NiShadowWriteMaterial* material, uint32_t slot, bool alphaTested)
    {
        NiPointer<NiTriShape> caster = Caster(1);
        NiPointer<NiPropertyState> state = new NiPropertyState;
        if (alphaTested)
        {
            state->SetProperty(AlphaTest(NiAlphaProperty::TEST_GREATER));
            state->SetProperty(BaseMapped(0, false));
        }
        Material descriptor;
        EXPECT_TRUE(material->GenerateDescriptor(caster, nullptr, state, nullptr, descriptor));
        descriptor.SetSHADOWTECHNIQUE(slot);
        NiFragmentPassDescriptor passes[1];
        uint32_t count = 0;
        EXPECT_EQ(material->GenerateRenderPasses(descriptor, passes, 1, count), 0u);
        return passes[0];
    }

    NiDX9RendererPtr m_spRenderer;
    std::filesystem::path m_folder;
};

TEST_F(ShadowWriteProgramsTest, TheRendererGivesTheShadowWriteMaterialsTheirCaches)
{
    // Made after the renderer: the caches come with the material.
    for (uint32_t light = 0; light < 3; ++light)
    {
        auto* material = static_cast<NiFragmentMaterial*>(NiShadowManager::GetShadowWriteMaterial(light));
        ASSERT_NE(material, nullptr);
        EXPECT_NE(material->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX), nullptr) << light;
        EXPECT_NE(material->GetProgramCache(NiFragmentMaterial::PROGRAM_PIXEL), nullptr) << light;
    }
    // A renderer made while the manager runs gives them at its creation.
    m_spRenderer = nullptr;
    auto* directional = static_cast<NiFragmentMaterial*>(NiShadowManager::GetShadowWriteMaterial(0));
    directional->SetProgramCache(nullptr, NiFragmentMaterial::PROGRAM_VERTEX);
    directional->SetProgramCache(nullptr, NiFragmentMaterial::PROGRAM_PIXEL);
    m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
    ASSERT_NE(m_spRenderer, nullptr);
    NiGPUProgramCache* cache = directional->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX);
    ASSERT_NE(cache, nullptr);
    EXPECT_STREQ(cache->GetBaseFileName(), "NiDirShadowWriteMat_vs_3_0_DX9.cache");
}

TEST_F(ShadowWriteProgramsTest, EachLightAndTechniqueGetsItsWriteFragment)
{
    const struct
    {
        uint32_t light;
        uint32_t slot;
        const char* write;
    } rows[] = {
        {0, 0, "WriteDepthToColor"}, {0, 2, "WriteVSMDepthToColor"}, {2, 2, "WriteVSMDepthToColor"},
        {1, 2, "WriteDepthToColor"}, {1, 0, "WriteDepthToColor"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.light) + " in slot " + std::to_string(row.slot));
        auto* material =
            static_cast<NiShadowWriteMaterial*>(NiShadowManager::GetShadowWriteMaterial(row.light));
        ASSERT_NE(material, nullptr);
        GiveCaches(material);
        const NiFragmentPassDescriptor pass = Pass(material, row.slot, false);
        NiMaterialResourceArray vertexUniforms;
        NiMaterialResourceArray pixelUniforms;
        EXPECT_NE(material->GetVertexProgram(pass.m_kVertexDesc, vertexUniforms), nullptr);
        EXPECT_NE(material->GetPixelProgram(pass.m_kPixelDesc, pixelUniforms), nullptr);
        const std::string vertex = Source(material, pass.m_kVertexDesc, "-V");
        const std::string pixel = Source(material, pass.m_kPixelDesc, "-P");
        // The vertex program reads only the position; it projects it and hands on the view vector.
        EXPECT_NE(vertex.find("TransformPosition("), std::string::npos) << vertex;
        EXPECT_NE(vertex.find("TeeFloat4("), std::string::npos);
        EXPECT_NE(vertex.find("CalculateViewVector("), std::string::npos);
        EXPECT_EQ(vertex.find("BLENDWEIGHT"), std::string::npos);
        // The write fragment is the last call, and there is no alpha test.
        const size_t call = pixel.rfind(std::string(row.write) + "(");
        ASSERT_NE(call, std::string::npos) << pixel;
        EXPECT_EQ(pixel.find("ApplyAlphaTest("), std::string::npos);
        // Interpolated sets pair by position: every pixel program declares the projected position
        // before the view vector, as the vertex program writes them.
        const size_t projected = pixel.find("WorldPosProjected : TEXCOORD");
        const size_t view = pixel.find("WorldViewVector : TEXCOORD");
        ASSERT_NE(projected, std::string::npos) << pixel;
        ASSERT_NE(view, std::string::npos);
        EXPECT_LT(projected, view);
        bool hasViewProj = false;
        for (uint32_t i = 0; i < vertexUniforms.GetSize(); ++i)
        {
            hasViewProj = hasViewProj || std::string(vertexUniforms.GetAt(i)->GetVariable()) == "g_ViewProj";
        }
        EXPECT_TRUE(hasViewProj);
    }
}

TEST_F(ShadowWriteProgramsTest, AnAlphaTestedCasterSamplesItsBaseMap)
{
    auto* material = static_cast<NiShadowWriteMaterial*>(NiShadowManager::GetShadowWriteMaterial(0));
    GiveCaches(material);
    const NiFragmentPassDescriptor pass = Pass(material, 0, true);
    NiMaterialResourceArray uniforms;
    EXPECT_NE(material->GetVertexProgram(pass.m_kVertexDesc, uniforms), nullptr);
    EXPECT_NE(material->GetPixelProgram(pass.m_kPixelDesc, uniforms), nullptr);
    const std::string pixel = Source(material, pass.m_kPixelDesc, "-P");
    EXPECT_NE(pixel.find("ApplyAlphaTest("), std::string::npos) << pixel;
    EXPECT_NE(pixel.find("UVSet0"), std::string::npos);
    EXPECT_LT(pixel.find("ApplyAlphaTest("), pixel.rfind("WriteDepthToColor("));
    const std::string vertex = Source(material, pass.m_kVertexDesc, "-V");
    EXPECT_NE(vertex.find("UVSet0"), std::string::npos) << vertex;
}

TEST_F(ShadowWriteProgramsTest, FailedVertexNamesStayFailedPixelOnesAreTriedAgain)
{
    // An empty library: neither program can be built.
    NiPointer<NiShadowWriteMaterial> broken = new NiDirectionalShadowWriteMaterial(new NiFragmentNodeLibrary);
    GiveCaches(broken);
    const NiFragmentPassDescriptor pass = Pass(broken, 0, false);
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(broken->GetVertexProgram(pass.m_kVertexDesc, uniforms), nullptr);
    EXPECT_EQ(broken->GetPixelProgram(pass.m_kPixelDesc, uniforms), nullptr);
    char vertexName[NiFragmentDescriptor::kProgramNameSize];
    pass.m_kVertexDesc.GetProgramName(vertexName);
    char pixelName[NiFragmentDescriptor::kProgramNameSize];
    pass.m_kPixelDesc.GetProgramName(pixelName);
    bool failed = false;
    EXPECT_EQ(broken->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX)
                  ->FindCachedProgram(NiFixedString(vertexName), uniforms, failed),
              nullptr);
    EXPECT_TRUE(failed);
    failed = false;
    EXPECT_EQ(broken->GetProgramCache(NiFragmentMaterial::PROGRAM_PIXEL)
                  ->FindCachedProgram(NiFixedString(pixelName), uniforms, failed),
              nullptr);
    EXPECT_FALSE(failed);
}

TEST_F(ShadowWriteProgramsTest, AnEmptyTechniqueSlotGivesNoPixelProgram)
{
    auto* material = static_cast<NiShadowWriteMaterial*>(NiShadowManager::GetShadowWriteMaterial(0));
    GiveCaches(material);
    // Slot 3 holds no technique: the pass names technique 0, which is active, so the slot is
    // emptied first by moving the descriptor's technique to one nobody holds.
    NiFragmentPassDescriptor pass = Pass(material, 3, false);
    auto& p = NiStandardPixelProgramDescriptor::Of(pass.m_kPixelDesc);
    EXPECT_EQ(p.GetSHADOWTECHNIQUE(), 0u);
    p.SetSHADOWTECHNIQUE(9);
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(material->GetPixelProgram(pass.m_kPixelDesc, uniforms), nullptr);
}
} // namespace shadowwritetest
