// Values computed at draw time: the predefined mappings (transform families, time, ambient light,
// alpha test, material, Taylor coefficients, skinning palettes), object constants of lights and
// operator entries.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3dx/D3DXMath.h"
#include "tests/engine/dx9/shaders/ShaderProgramTestScope.h"

#include <cmath>

namespace dx9test
{
namespace
{
namespace d3dx = plat::d3dx;
using Entry = NiShaderConstantMapEntry;
using Map = NiD3DShaderConstantMap;

constexpr float kUnwrittenMark = -7.0f;

std::vector<float> Flat(const d3d::Matrix& m, uint32_t rows = 4)
{
    return std::vector<float>(&m.m[0][0], &m.m[0][0] + rows * 4);
}

class NiD3DShaderConstantsTest : public ShaderProgramTest
{
protected:
    void SetUp() override
    {
        ShaderProgramTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        // A camera at (1, 2, 10) looking down -z.
        const NiFrustum frustum(-0.5f, 0.5f, 0.4f, -0.4f, 1.0f, 100.0f, false);
        m_spRenderer->Do_SetCameraData({1, 2, 10}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, frustum,
                                       NiRect<float>(0, 1, 1, 0));
        m_kWorld.m_Rotate.MakeZRotation(0.5f);
        m_kWorld.m_Translate = {3, -1, 2};
        m_kWorld.m_fScale = 2.0f;
        m_spProgram = new NiD3DVertexShader;
        m_spMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
        m_spGeometry = new NiTriShape;
        m_spProperties = new NiPropertyState;
        m_spEffects = new NiDynamicEffectState;
        Mark();
    }
    void TearDown() override
    {
        Map::SetSkinConstantSource(nullptr);
        m_spMap = nullptr;
        m_spProgram = nullptr;
        m_spGeometry = nullptr;
        m_spProperties = nullptr;
        m_spEffects = nullptr;
        m_kLights.clear();
        ShaderProgramTest::TearDown();
    }

    void Mark()
    {
        NiDX9ShaderConstantCache* cache = m_spRenderer->GetRenderState()->GetShaderConstantCache();
        float* staged = static_cast<float*>(cache->GetStagingBuffer(NiDX9ShaderConstantCache::VERTEX_FLOAT));
        std::fill(staged, staged + 64 * 4, kUnwrittenMark);
    }

    // The world matrix the map should use: rows are the rotated, scaled axes, then the translation.
    d3d::Matrix World() const
    {
        d3d::Matrix m;
        for (uint32_t r = 0; r < 3; ++r)
        {
            for (uint32_t c = 0; c < 3; ++c)
            {
                m.m[r][c] = m_kWorld.m_Rotate.GetEntry(c, r) * m_kWorld.m_fScale;
            }
        }
        m.m[3][0] = m_kWorld.m_Translate.x;
        m.m[3][1] = m_kWorld.m_Translate.y;
        m.m[3][2] = m_kWorld.m_Translate.z;
        m.m[3][3] = 1.0f;
        return m;
    }
    static d3d::Matrix Mul(const d3d::Matrix& a, const d3d::Matrix& b)
    {
        d3d::Matrix out;
        d3dx::D3DXMatrixMultiply(&out, &a, &b);
        return out;
    }
    static d3d::Matrix Inverse(const d3d::Matrix& a)
    {
        d3d::Matrix out;
        d3dx::D3DXMatrixInverse(&out, nullptr, &a);
        return out;
    }
    static d3d::Matrix Transpose(const d3d::Matrix& a)
    {
        d3d::Matrix out;
        d3dx::D3DXMatrixTranspose(&out, &a);
        return out;
    }

    uint32_t Draw(NiSkinInstance* skin = nullptr, const void* partition = nullptr)
    {
        return m_spMap->SetShaderConstants(m_spProgram, m_spGeometry, skin, partition, nullptr,
                                           m_spProperties, m_spEffects, m_kWorld, m_kBound, 0);
    }

    // One predefined entry at register 0, drawn alone.
    uint32_t DrawPredefined(const char* name, uint32_t extra = 0)
    {
        m_spMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
        Mark();
        EXPECT_EQ(m_spMap->AddPredefinedEntry(name, extra, 0, nullptr), Map::SCM_OK) << name;
        return Draw();
    }

    template <class T> T* AddLight(T* light)
    {
        m_kLights.emplace_back(light);
        m_spEffects->AddEffect(light);
        return light;
    }

    NiD3DShaderProgramPtr m_spProgram;
    NiD3DShaderConstantMapPtr m_spMap;
    NiPointer<NiTriShape> m_spGeometry;
    NiPointer<NiPropertyState> m_spProperties;
    NiPointer<NiDynamicEffectState> m_spEffects;
    std::vector<NiPointer<NiLight>> m_kLights;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], 1e-3f * std::max(1.0f, std::fabs(expected[i])))
            << what << " at " << i;
    }
}

TEST_F(NiD3DShaderConstantsTest, TransformFamiliesAreComposedInvertedAndTransposed)
{
    const d3d::Matrix view = m_spRenderer->GetViewMatrix();
    const d3d::Matrix projection = m_spRenderer->GetProjectionMatrix();
    const d3d::Matrix world = World();
    const d3d::Matrix wvp = Mul(Mul(world, view), projection);
    struct Case
    {
        const char* name;
        d3d::Matrix expected;
        uint32_t rows;
    };
    const Case cases[] = {
        {"Proj", projection, 4},
        {"Projection", projection, 4},
        {"InvView", Inverse(view), 4},
        {"World", world, 4},
        {"WorldView", Mul(world, view), 4},
        {"ViewProjTranspose", Transpose(Mul(view, projection)), 4},
        {"WorldViewProjection", wvp, 4},
        {"InvWorldViewProjTranspose", Transpose(Inverse(wvp)), 4},
        {"World_3", world, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DrawPredefined(c.name), 0u) << c.name;
        ExpectNear(VertexRegisters(0, c.rows), Flat(c.expected, c.rows), c.name);
        if (c.rows == 3)
        {
            EXPECT_EQ(VertexRegisters(3, 1), std::vector<float>(4, kUnwrittenMark)) << "three registers only";
            EXPECT_EQ(m_spMap->GetEntry(c.name)->GetAttributeType(), Entry::ATTRIB_TYPE_MATRIX3);
        }
    }
}

TEST_F(NiD3DShaderConstantsTest, EyeAndMaterialValues)
{
    const d3d::Matrix inverseView = m_spRenderer->GetInverseViewMatrix();
    EXPECT_EQ(DrawPredefined("EyePos"), 0u);
    ExpectNear(VertexRegisters(0, 1),
               {inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2], inverseView.m[3][3]},
               "EyePos");
    ExpectNear(VertexRegisters(0, 1), {1, 2, 10, 1}, "the camera's position");

    // Without a property state nothing is written and the entry succeeds.
    EXPECT_EQ(DrawPredefined("MaterialDiffuse"), 0u);
    Mark();
    EXPECT_EQ(m_spMap->SetShaderConstants(m_spProgram, m_spGeometry, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, m_kWorld, m_kBound, 0),
              0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, kUnwrittenMark));
    NiMaterialProperty* material = new NiMaterialProperty;
    material->SetDiffuseColor({0.25f, 0.5f, 0.75f});
    material->SetAlpha(0.5f);
    material->SetShineness(12.0f);
    m_spProperties->SetProperty(material);
    EXPECT_EQ(DrawPredefined("Diffuse"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>({0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_EQ(DrawPredefined("SpecularPower"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, 12.0f));
}

TEST_F(NiD3DShaderConstantsTest, FogValuesComeFromTheFogPropertyAndTheCamera)
{
    // Three entries of one draw at registers 0-2: each lands in its own register only.
    m_spMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("FogDensity", 0, 0, nullptr), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("FogNearFar", 0, 1, nullptr), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("FogColor", 0, 2, nullptr), Map::SCM_OK);
    Mark();
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 4), std::vector<float>(16, kUnwrittenMark)) << "no fog property";

    NiFogProperty* fog = new NiFogProperty;
    fog->SetDepth(0.5f);
    fog->SetFogColor({0.25f, 0.5f, 0.75f});
    m_spProperties->SetProperty(fog);
    m_spRenderer->GetRenderState()->SetMaxFogValue(0.5f);
    EXPECT_EQ(Draw(), 0u);
    // The camera's near and far are 1 and 100: the fog range is 99 x 0.5 and the fog factor
    // 1 / 0.5 - 1.
    ExpectNear(VertexRegisters(0, 1), std::vector<float>(4, 1.0f / 49.5f), "FogDensity");
    ExpectNear(VertexRegisters(1, 1), {50.5f, 149.5f, 0.0f, 0.0f}, "FogNearFar");
    const std::vector<float> color = VertexRegisters(2, 1);
    EXPECT_EQ(std::vector<float>(color.begin(), color.begin() + 3), std::vector<float>({0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(VertexRegisters(3, 1), std::vector<float>(4, kUnwrittenMark));

    // A register past the cache is refused and the draw reports the failure.
    ASSERT_EQ(m_spMap->AddPredefinedEntry("MaterialDiffuse", 0, 100000, nullptr), Map::SCM_OK);
    m_spProperties->SetProperty(new NiMaterialProperty);
    EXPECT_EQ(Draw(), 1u);
    // The same through the program's own write.
    Map::Draw draw;
    draw.m_pkProperties = m_spProperties;
    EXPECT_EQ(m_spMap->SetPredefinedConstant(m_spProgram, m_spMap->GetEntry("MaterialDiffuse"), draw),
              Map::SCM_REFUSED);
}

TEST_F(NiD3DShaderConstantsTest, TaylorCoefficientsAreTheTablesAsGiven)
{
    EXPECT_EQ(DrawPredefined("TaylorSin"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1),
              std::vector<float>({1.0f, -0.161616161f, 0.0083333002f, -0.00019840999f}));
    EXPECT_EQ(DrawPredefined("TaylorCos"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1),
              std::vector<float>({-0.5f, -0.0416666642f, -0.00138888892f, 0.0000248015876f}));
}

TEST_F(NiD3DShaderConstantsTest, TimeComesFromTheGeometryAndFailsWithoutIt)
{
    EXPECT_EQ(DrawPredefined("time_sin_cos_tan"), 1u);
    EXPECT_EQ(m_spMap->SetPredefinedConstant(m_spProgram, m_spMap->GetEntry("time_sin_cos_tan"), {}),
              Map::SCM_NOT_FOUND);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, kUnwrittenMark));

    m_spGeometry->AddExtraData("NDL_UpdateTime", new NiFloatExtraData(0.0f));
    EXPECT_EQ(DrawPredefined("time_sin_cos_tan"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>({0, 0, 1, 0}));
    m_spGeometry->RemoveExtraData("NDL_UpdateTime");
    m_spGeometry->AddExtraData("NDL_UpdateTime", new NiFloatExtraData(0.5f));
    EXPECT_EQ(DrawPredefined("cos_time"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, std::cos(0.5f)));
}

TEST_F(NiD3DShaderConstantsTest, AmbientLightSumsEveryAmbientLight)
{
    EXPECT_EQ(DrawPredefined("AmbientLight"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>({0, 0, 0, 1}));
    NiAmbientLight* white = AddLight(new NiAmbientLight);
    white->SetDimmer(0.5f);
    white->SetAmbientColor({1, 1, 1});
    NiAmbientLight* red = AddLight(new NiAmbientLight);
    red->SetDimmer(1.0f);
    red->SetAmbientColor({1, 0, 0});
    red->SetSwitch(false);
    EXPECT_EQ(DrawPredefined("AmbientLight"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>({1.5f, 0.5f, 0.5f, 1.0f})) << "switched off or not";
}

TEST_F(NiD3DShaderConstantsTest, AlphaTestFunctionAndReference)
{
    const std::vector<float> expected[8] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 0},
                                            {0, 1, 1, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}};
    EXPECT_EQ(DrawPredefined("AlphaTestFunction"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), expected[0]) << "no alpha property";
    NiAlphaProperty* alpha = new NiAlphaProperty;
    m_spProperties->SetProperty(alpha);
    for (uint16_t mode = 0; mode < 8; ++mode)
    {
        alpha->SetTestMode(static_cast<NiAlphaProperty::TestFunction>(mode));
        EXPECT_EQ(DrawPredefined("AlphaTestFunction"), 0u);
        EXPECT_EQ(VertexRegisters(0, 1), expected[mode]) << "function " << mode;
    }
    alpha->SetTestRef(128);
    EXPECT_EQ(DrawPredefined("AlphaTestRef"), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>({128 * 0.003921569f, 0, 0, 0}));
}

TEST_F(NiD3DShaderConstantsTest, UnknownNamesAreRefused)
{
    EXPECT_EQ(m_spMap->AddPredefinedEntry("NoSuchMapping", 0, 0, nullptr), Map::SCM_UNKNOWN);
    EXPECT_EQ(m_spMap->AddPredefinedEntry("Invalid", 0, 0, nullptr), Map::SCM_UNKNOWN);
    EXPECT_EQ(m_spMap->AddObjectEntry("NoSuchMapping", 0, nullptr, 0, 3), Map::SCM_UNKNOWN);
    EXPECT_EQ(m_spMap->AddObjectEntry("Invalid", 0, nullptr, 0, 3), Map::SCM_UNKNOWN);
    EXPECT_EQ(m_spMap->AddPredefinedEntry(std::string(300, 'W').c_str(), 0, 0, nullptr), Map::SCM_UNKNOWN);
    EXPECT_EQ(m_spMap->GetEntryCount(), 0u);
}

// A skin palette of three bones of three registers each, whose values count from bone * 100.
bool ThreeBones(NiSkinInstance*, const void*, NiD3DSkinConstants& out)
{
    static float bones[3 * 12];
    static float skinToWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (int i = 0; i < 3 * 12; ++i)
    {
        bones[i] = static_cast<float>((i / 12) * 100 + i % 12);
    }
    out.m_pfSkinToWorld = skinToWorld;
    out.m_pfBoneMatrices = bones;
    out.m_uiBoneMatrixCount = 3;
    out.m_uiRegistersPerBone = 3;
    return true;
}

TEST_F(NiD3DShaderConstantsTest, SkinningPalettesFollowThePartitionsBoneList)
{
    // Without a skin nothing is written and the entries succeed.
    EXPECT_EQ(DrawPredefined("SkinBoneMatrix3", 2u << 16), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, kUnwrittenMark));
    EXPECT_EQ(m_spMap->GetEntry("SkinBoneMatrix3")->GetRegisterCount(), 6u);

    Map::SetSkinConstantSource(&ThreeBones);
    NiPointer<NiSkinInstance> skin = new NiSkinInstance;
    NiSkinPartition::Partition partition;
    uint16_t bones[2] = {2, 0};
    partition.m_pusBones = bones;
    partition.m_usBones = 2;
    Mark();
    EXPECT_EQ(Draw(skin, &partition), 0u);
    std::vector<float> expected;
    for (uint16_t bone : bones)
    {
        for (int i = 0; i < 12; ++i)
        {
            expected.push_back(static_cast<float>(bone * 100 + i));
        }
    }
    EXPECT_EQ(VertexRegisters(0, 6), expected);

    // A bone index outside the palette writes nothing.
    bones[1] = 3;
    Mark();
    EXPECT_EQ(Draw(skin, &partition), 1u);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, kUnwrittenMark));
    partition.m_pusBones = nullptr;
}

TEST_F(NiD3DShaderConstantsTest, ALongBoneListIsCheckedWhereverItsBadIndexLies)
{
    // Twelve bones: the first eight are checked together, the rest one by one. 0xFFFF must count
    // as the largest index, not as a negative one.
    struct Case
    {
        uint32_t position;
        uint16_t index;
    };
    const Case cases[] = {{0, 3}, {5, 3}, {7, 0xFFFF}, {8, 3}, {11, 0xFFFF}, {3, 0x8000}};
    Map::SetSkinConstantSource(&ThreeBones);
    NiPointer<NiSkinInstance> skin = new NiSkinInstance;
    EXPECT_EQ(DrawPredefined("SkinBoneMatrix3", 12u << 16), 0u);
    uint16_t bones[12];
    NiSkinPartition::Partition partition;
    partition.m_pusBones = bones;
    partition.m_usBones = 12;
    for (const Case& c : cases)
    {
        for (uint32_t i = 0; i < 12; ++i)
        {
            bones[i] = static_cast<uint16_t>(i % 3);
        }
        bones[c.position] = c.index;
        Mark();
        EXPECT_EQ(Draw(skin, &partition), 1u) << c.position;
        EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, kUnwrittenMark)) << c.position;
    }
    for (uint32_t i = 0; i < 12; ++i)
    {
        bones[i] = static_cast<uint16_t>(i % 3);
    }
    Mark();
    EXPECT_EQ(Draw(skin, &partition), 0u);
    EXPECT_EQ(VertexRegisters(33, 3)[0], 200.0f) << "the last bone, index 2";
    partition.m_pusBones = nullptr;
}

TEST_F(NiD3DShaderConstantsTest, ObjectEntriesTakeTheirRowsRegistersAndType)
{
    struct Row
    {
        const char* name;
        uint32_t registers;
        uint32_t type;
    };
    const Row rows[] = {
        {"Dimmer", 1, Entry::ATTRIB_TYPE_FLOAT},
        {"UndimmedSpecular", 1, Entry::ATTRIB_TYPE_POINT4},
        {"ModelDirection", 1, Entry::ATTRIB_TYPE_POINT4},
        {"WorldTransform", 4, Entry::ATTRIB_TYPE_MATRIX4},
        {"Attenuation", 1, Entry::ATTRIB_TYPE_POINT4},
        {"ModelProjectionMatrix", 3, 13},
        {"ModelClippingPlane", 1, Entry::ATTRIB_TYPE_POINT4},
        {"TexCoordGen", 1, Entry::ATTRIB_TYPE_FLOAT},
        {"WorldToShadowMapMatrix", 4, Entry::ATTRIB_TYPE_MATRIX4},
        {"ShadowMap", 1, 0},
        {"TexSizeShadow", 1, Entry::ATTRIB_TYPE_POINT2},
        {"ShadowVSMPowerEpsilon", 1, Entry::ATTRIB_TYPE_POINT2},
    };
    for (const Row& row : rows)
    {
        ASSERT_EQ(m_spMap->AddObjectEntry(row.name, 0, nullptr, 2, 2), Map::SCM_OK) << row.name;
        const Entry* entry = m_spMap->GetEntry(row.name);
        EXPECT_EQ(entry->GetRegisterCount(), row.registers) << row.name;
        EXPECT_EQ(entry->GetAttributeType(), row.type) << row.name;
        EXPECT_EQ(entry->GetExtra(), 2u) << "the effect index";
    }
    // "ShadowMap" writes zeros and reports the effect missing even when it exists.
    m_spMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
    ASSERT_EQ(m_spMap->AddObjectEntry("ShadowMap", 0, nullptr, 0, 1), Map::SCM_OK);
    AddLight(new NiDirectionalLight);
    Map::Draw draw;
    draw.m_pkEffects = m_spEffects;
    EXPECT_EQ(m_spMap->SetObjectConstant(m_spProgram, m_spMap->GetEntry("ShadowMap"), draw),
              Map::SCM_NO_EFFECT);
    EXPECT_EQ(VertexRegisters(0, 1), std::vector<float>(4, 0.0f));
}

TEST_F(NiD3DShaderConstantsTest, ADirectionalLightStandsFarAgainstItsDirection)
{
    ASSERT_EQ(m_spMap->AddObjectEntry("WorldPosition", 0, nullptr, 0, 3), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddObjectEntry("Diffuse", 1, nullptr, 0, 3), Map::SCM_OK);
    const Entry* position = m_spMap->GetEntry("WorldPosition");
    EXPECT_EQ(position->GetRegisterCount(), 1u);
    EXPECT_EQ(position->GetAttributeType(), Entry::ATTRIB_TYPE_POINT4);
    EXPECT_EQ(position->GetObjectType(), 3u);

    // Without the light: the defaults, and each entry reports it.
    EXPECT_EQ(Draw(), 1u);
    EXPECT_EQ(VertexRegisters(0, 2), std::vector<float>({0, 0, 0, 1, 0, 0, 0, 1}));

    NiDirectionalLight* sun = AddLight(new NiDirectionalLight);
    sun->SetDimmer(0.5f);
    sun->SetDiffuseColor({1.0f, 0.5f, 0.25f});
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 2), std::vector<float>({-1048576.0f, 0, 0, 1, 0.5f, 0.25f, 0.125f, 1}));
}

TEST_F(NiD3DShaderConstantsTest, OperatorsCombineTwoEntries)
{
    // Entry 0: World, entry 1: View, entry 2: their product inverted then transposed.
    ASSERT_EQ(m_spMap->AddPredefinedEntry("World", 0, Entry::kNoRegister, nullptr), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("View", 0, Entry::kNoRegister, nullptr), Map::SCM_OK);
    const uint32_t product = (1u << 28) | Map::kInverse | Map::kTranspose | (1u << 12) | 0u;
    ASSERT_EQ(m_spMap->AddOperatorEntry("Product", Entry::ATTRIB_TYPE_MATRIX4, product, 0, 4, nullptr),
              Map::SCM_OK);
    const float scale[4] = {0.5f, 0, 0, 0};
    const float tint[4] = {2, 4, 6, 8};
    ASSERT_EQ(m_spMap->AddEntry("Scale", Entry::SCME_MAP_CONSTANT | Entry::ATTRIB_TYPE_FLOAT, 0,
                                Entry::kNoRegister, 1, nullptr, 4, 4, scale, true),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Tint", Entry::SCME_MAP_GLOBAL | Entry::ATTRIB_TYPE_POINT4, 0,
                                Entry::kNoRegister, 1, nullptr, 16, 16, tint, true),
              Map::SCM_OK);
    // Tint (entry 4) times Scale (entry 3): a vector times a scalar.
    ASSERT_EQ(m_spMap->AddOperatorEntry("Scaled", Entry::ATTRIB_TYPE_POINT4, (1u << 28) | (3u << 12) | 4u, 4,
                                        1, nullptr),
              Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    const d3d::Matrix expected = Transpose(Inverse(Mul(World(), m_spRenderer->GetViewMatrix())));
    ExpectNear(VertexRegisters(0, 4), Flat(expected), "inverted first, transposed second");
    ExpectNear(VertexRegisters(4, 1), {1, 2, 3, 4}, "vector times scalar");

    ASSERT_EQ(m_spMap->AddOperatorEntry("Broken", Entry::ATTRIB_TYPE_POINT4, (1u << 28) | (40u << 12), 5, 1,
                                        nullptr),
              Map::SCM_OK);
    EXPECT_EQ(Draw(), 1u);
    EXPECT_EQ(Reports(), std::vector<std::string>({"Invalid entries in OperatorConstant\n"}));
}

} // namespace
} // namespace dx9test
