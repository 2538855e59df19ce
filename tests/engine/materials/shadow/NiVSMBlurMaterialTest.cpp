// The variance-shadow blur material: its descriptors' layout and names, what a blur quad's
// descriptor holds, the pass, the declaration, and the two blur programs compiled on the OpenGL
// device.
#include "engine/materials/shadow/NiVSMBlurMaterial.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/materials/NiShadowMaterials.h"
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/materials/shadow/NiVSMBlurDescriptors.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiVSMShadowTechnique.h"
#include "tests/engine/dx9/DrawTestScope.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vsmblurtest
{
std::string Name(const NiFragmentDescriptor& descriptor)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    descriptor.GetProgramName(name);
    return name;
}

NiPointer<NiTriShape> Quad(bool coordinates)
{
    const std::vector<NiPoint3> positions = {{0, 1, -1}, {0, 1, 1}, {0, -1, -1}, {0, -1, 1}};
    const std::vector<NiPoint2> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    auto* data = new NiTriShapeData(4, drawtest::Copy(positions), nullptr, nullptr,
                                    coordinates ? drawtest::Copy(uvs) : nullptr, coordinates ? 1 : 0, 0, 2,
                                    drawtest::Copy(std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    return new NiTriShape(data);
}

NiTexturingProperty* Texturing(uint32_t applyMode, bool transformed)
{
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(applyMode);
    auto* map = new NiTexturingProperty::Map;
    if (transformed)
    {
        map->SetTextureTransform(new NiTextureTransform);
    }
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, map);
    return texturing;
}

TEST(VSMBlurDescriptorsTest, FieldsPrintAsTheProgramNames)
{
    NiInit(nullptr);
    {
        NiVSMBlurVertexProgramDescriptor vertex;
        vertex.SetTRANSFORM(1);
        vertex.SetUVSET00TEXOUTPUT(1);
        EXPECT_EQ(Name(vertex), "80000001-00000000-00000000-00000000");

        NiVSMBlurPixelProgramDescriptor pixel;
        pixel.SetAPPLYMODE(1);
        pixel.SetBLURKERNELSIZE(3);
        EXPECT_EQ(Name(pixel), "00000001-00000000-30000000-00000000");
        EXPECT_EQ(pixel.GetUVSetForMap(12), -1);
        pixel.m_auiWords[1] = 0xFFFFFFFFu;
        pixel.ClearUVSetForMap(0);
        EXPECT_EQ(pixel.m_auiWords[1], 0xFFFF0FFFu);

        // Map slot 5 lives in word 3 bits 28-31, slot 6 in word 4 bits 0-3.
        NiVSMBlurMaterialDescriptor material;
        material.SetMapTexCoord(1, 7, 5);
        EXPECT_EQ(material.m_auiWords[2], 0xF0000000u);
        EXPECT_EQ(material.m_auiWords[3], 0u);
        material.SetMapTexCoord(1, 7, 6);
        EXPECT_EQ(material.m_auiWords[3], 0x0000000Fu);
        uint32_t transformed = 0;
        uint32_t set = 0;
        material.GetMapTexCoord(6, transformed, set);
        EXPECT_EQ(transformed, 1u);
        EXPECT_EQ(set, 7u);

        NiVSMBlurVertexProgramDescriptor outputs;
        outputs.SetOutputUV(1, 2, 9);
        EXPECT_EQ(outputs.m_auiWords[2], 0xAu);
        outputs.GetOutputUV(9, transformed, set);
        EXPECT_EQ(set, 2u);
    }
    NiShutdown();
}

class VSMBlurMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_material = new NiVSMBlurMaterial(NiCreateVSMBlurNodeLibrary());
    }
    void TearDown() override
    {
        m_material = nullptr;
        NiShutdown();
    }

    NiVSMBlurMaterialDescriptor Describe(NiGeometry* geometry, std::initializer_list<NiProperty*> properties)
    {
        NiPointer<NiPropertyState> state = new NiPropertyState;
        for (NiProperty* property : properties)
        {
            state->SetProperty(property);
        }
        NiVSMBlurMaterialDescriptor descriptor;
        EXPECT_TRUE(m_material->GenerateDescriptor(geometry, geometry->GetSkinInstance(), state, nullptr,
                                                   descriptor));
        return descriptor;
    }

    NiPointer<NiVSMBlurMaterial> m_material;
};

TEST_F(VSMBlurMaterialTest, NameVersionsAndTypeRecord)
{
    EXPECT_STREQ(m_material->GetName(), "NiVSMBlurMaterial");
    EXPECT_EQ(m_material->GetRTTI()->GetBaseRTTI(), &NiFragmentMaterial::ms_RTTI);
    EXPECT_EQ(m_material->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX), 65537u);
    EXPECT_EQ(m_material->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), 65537u);
}

TEST_F(VSMBlurMaterialTest, DescriptorOfABlurQuad)
{
    NiPointer<NiTriShape> quad = Quad(true);
    // Replace mode: horizontal; no transform; the default kernel of 4 (no technique registered).
    const NiVSMBlurMaterialDescriptor plain =
        Describe(quad, {Texturing(NiTexturingProperty::APPLY_REPLACE, false)});
    EXPECT_STREQ(plain.m_kIdentifier, "NiVSMBlurMaterialDescriptor");
    EXPECT_EQ(plain.m_auiWords[0], 0u);
    EXPECT_EQ(plain.m_auiWords[1], 0x30u);
    EXPECT_EQ(plain.m_auiWords[2], 0u);
    EXPECT_EQ(plain.m_auiWords[3], 0u);

    const NiVSMBlurMaterialDescriptor vertical =
        Describe(quad, {Texturing(NiTexturingProperty::APPLY_MODULATE, true)});
    EXPECT_EQ(vertical.GetAPPLYMODE(), 1u);
    uint32_t transformed = 0;
    uint32_t set = 0;
    vertical.GetMapTexCoord(0, transformed, set);
    EXPECT_EQ(transformed, 1u);
    EXPECT_EQ(set, 0u);

    NiVSMBlurMaterialDescriptor refused;
    EXPECT_FALSE(m_material->GenerateDescriptor(quad, nullptr, nullptr, nullptr, refused));
}

TEST_F(VSMBlurMaterialTest, TheTechniquesKernelSizeClampedToTheField)
{
    NiPointer<NiTriShape> quad = Quad(true);
    ASSERT_TRUE(NiShadowManager::Initialize());
    auto* vsm = static_cast<NiVSMShadowTechnique*>(
        NiShadowManager::GetKnownShadowTechnique(NiFixedString("NiVSMShadowTechnique")));
    ASSERT_NE(vsm, nullptr);
    for (const auto& [kernel, field] : {std::pair{16, 15u}, std::pair{6, 5u}, std::pair{40, 15u}})
    {
        vsm->SetBlurKernelSize(kernel);
        EXPECT_EQ(Describe(quad, {}).GetBLURKERNELSIZE(), field) << kernel;
    }
    NiShadowManager::Shutdown();
}

TEST_F(VSMBlurMaterialTest, PassDeclarationAndVertexInputs)
{
    NiPointer<NiTriShape> quad = Quad(true);
    NiFragmentPassDescriptor passes[1];
    uint32_t count = 3;
    NiFragmentDescriptor foreign;
    foreign.m_kIdentifier = "NiStandardMaterialDescriptor";
    EXPECT_EQ(m_material->GenerateRenderPasses(foreign, passes, 1, count), 8u);
    EXPECT_EQ(count, 0u);

    const NiVSMBlurMaterialDescriptor vertical =
        Describe(quad, {Texturing(NiTexturingProperty::APPLY_MODULATE, true)});
    ASSERT_EQ(m_material->GenerateRenderPasses(vertical, passes, 1, count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(passes[0].m_kVertexDesc.m_kIdentifier, "NiVSMBlurVertexProgramDescriptor");
    EXPECT_STREQ(passes[0].m_kPixelDesc.m_kIdentifier, "NiVSMBlurPixelProgramDescriptor");
    EXPECT_EQ(Name(passes[0].m_kVertexDesc), "80000000-00000000-00000000-00000000");
    EXPECT_EQ(Name(passes[0].m_kPixelDesc), "00000001-00000000-30000000-00000000");
    EXPECT_EQ(passes[0].m_bAlphaOverride, 1u);
    EXPECT_EQ(passes[0].m_bAlphaBlend, 0u);

    NiShaderDeclaration::SemanticDesc semantics[8];
    ASSERT_TRUE(m_material->GetVertexInputSemantics(quad, 0, semantics));
    EXPECT_STREQ(semantics[0].m_kUsage, "POSITION");
    EXPECT_STREQ(semantics[1].m_kUsage, "TEXCOORD");
    EXPECT_EQ(semantics[1].m_eInput, 5);
    EXPECT_EQ(semantics[2].m_uiUsageIndex, NiShaderDeclaration::kEndOfList);
    NiPointer<NiTriShape> bare = Quad(false);
    ASSERT_TRUE(m_material->GetVertexInputSemantics(bare, 0, semantics));
    EXPECT_EQ(semantics[1].m_uiUsageIndex, NiShaderDeclaration::kEndOfList);
    EXPECT_EQ(m_material->ValidatePrograms(nullptr, nullptr, reinterpret_cast<NiGPUProgram*>(1)), 4u);
}

class VSMBlurProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        m_folder = std::filesystem::temp_directory_path() /
                   ("vsm-blur-programs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_material = new NiVSMBlurMaterial(NiCreateVSMBlurNodeLibrary());
        NiGPUProgramCache* vertex = nullptr;
        NiGPUProgramCache* pixel = nullptr;
        ASSERT_TRUE(m_spRenderer->CreateMaterialGPUProgramCaches(
            m_material->GetName(), m_material->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX),
            m_material->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), vertex, pixel,
            m_folder.string().c_str(), false, true, false, false));
        m_material->SetProgramCache(vertex, NiFragmentMaterial::PROGRAM_VERTEX);
        m_material->SetProgramCache(pixel, NiFragmentMaterial::PROGRAM_PIXEL);
    }
    void TearDown() override
    {
        m_material = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string Source(const NiFragmentDescriptor& descriptor, const char* kind)
    {
        std::ifstream in(m_folder / "NiVSMBlurMaterial" / (Name(descriptor) + kind + ".hlsl"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiVSMBlurMaterial> m_material;
    std::filesystem::path m_folder;
};

TEST_F(VSMBlurProgramsTest, HorizontalAndVerticalPassesCompile)
{
    NiPointer<NiTriShape> quad = Quad(true);
    for (const bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        NiPointer<NiPropertyState> state = new NiPropertyState;
        state->SetProperty(Texturing(
            vertical ? NiTexturingProperty::APPLY_MODULATE : NiTexturingProperty::APPLY_REPLACE, vertical));
        NiVSMBlurMaterialDescriptor descriptor;
        ASSERT_TRUE(m_material->GenerateDescriptor(quad, nullptr, state, nullptr, descriptor));
        NiFragmentPassDescriptor passes[1];
        uint32_t count = 0;
        ASSERT_EQ(m_material->GenerateRenderPasses(descriptor, passes, 1, count), 0u);
        NiMaterialResourceArray vertexUniforms;
        NiMaterialResourceArray pixelUniforms;
        EXPECT_NE(m_material->GetVertexProgram(passes[0].m_kVertexDesc, vertexUniforms), nullptr);
        EXPECT_NE(m_material->GetPixelProgram(passes[0].m_kPixelDesc, pixelUniforms), nullptr);
        const std::string vertexText = Source(passes[0].m_kVertexDesc, "-V");
        const std::string pixelText = Source(passes[0].m_kPixelDesc, "-P");
        EXPECT_EQ(vertexText.find("TexTransformApply(") != std::string::npos, vertical) << vertexText;
        EXPECT_NE(pixelText.find(vertical ? "VertBlurSample(" : "HorzBlurSample("), std::string::npos)
            << pixelText;
        EXPECT_NE(pixelText.find("(4.0)"), std::string::npos);
        bool mapSize = false;
        for (uint32_t i = 0; i < pixelUniforms.GetSize(); ++i)
        {
            mapSize = mapSize || std::string(pixelUniforms.GetAt(i)->GetVariable()) == "g_TexSizeBase";
        }
        EXPECT_TRUE(mapSize);
    }
}
} // namespace vsmblurtest
