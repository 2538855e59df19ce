// Frames drawn by the standard material on the OpenGL device: each scene is a square facing the
// camera (lit, textured, fogged, skinned or alpha-tested) drawn with programs generated for it,
// compared with a reviewed reference, and a few of its pixels checked against the formula.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "engine/materials/NiStandardMaterial.h"
#include "engine/materials/NiStandardMaterialDescriptor.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiSpecularProperty.h"
#include "platform/d3d9/GlDevice.h"

#include "tests/engine/dx9/DrawTestScope.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace standardgolden
{
namespace d3d = plat::d3d9;
constexpr uint32_t kFrame = 64;
constexpr int kCuts = 16;

// The scene lies in the plane x = 5, seen along +x with up +y and right +z; a point (5, y, z)
// lands at column 16 (z + 2) and row 16 (2 - y).
NiPoint3 At(float right, float up)
{
    return NiPoint3(5.0f, up, right);
}

struct QuadOptions
{
    bool normals = true;
    bool colors = false;
    NiColorA color = NiColorA(1, 1, 1, 1);
    uint16_t uvSets = 0;
    bool nbt = false;
    // Depth added per unit of height: a tilted square, its top farther away.
    float tilt = 0.0f;
};

// The square from -1 to 1 in both directions cut into kCuts x kCuts cells (so that lighting per
// vertex shows its shape), facing the camera, coordinates (0, 0) at its upper left.
NiTriShape* Quad(const QuadOptions& options)
{
    const int side = kCuts + 1;
    const auto vertices = static_cast<uint16_t>(side * side);
    std::vector<NiPoint3> positions;
    std::vector<NiPoint3> normals;
    std::vector<NiColorA> colors;
    std::vector<NiPoint2> uvs;
    for (int j = 0; j < side; ++j)
    {
        for (int i = 0; i < side; ++i)
        {
            const float u = static_cast<float>(i) / kCuts;
            const float v = static_cast<float>(j) / kCuts;
            const float up = 1.0f - 2.0f * v;
            NiPoint3 p = At(-1.0f + 2.0f * u, up);
            p.x += options.tilt * up;
            positions.push_back(p);
            colors.push_back(options.color);
            uvs.emplace_back(u, v);
        }
    }
    if (options.normals)
    {
        normals.assign(vertices, NiPoint3(-1.0f, 0.0f, 0.0f));
        if (options.nbt)
        {
            // Binormals along the texture's v (down the screen), tangents along its u (right).
            normals.insert(normals.end(), vertices, NiPoint3(0.0f, -1.0f, 0.0f));
            normals.insert(normals.end(), vertices, NiPoint3(0.0f, 0.0f, 1.0f));
        }
    }
    std::vector<NiPoint2> allUvs;
    for (uint16_t set = 0; set < options.uvSets; ++set)
    {
        allUvs.insert(allUvs.end(), uvs.begin(), uvs.end());
    }
    std::vector<uint16_t> triangles;
    for (int j = 0; j < kCuts; ++j)
    {
        for (int i = 0; i < kCuts; ++i)
        {
            const auto a = static_cast<uint16_t>(j * side + i);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + side);
            const auto d = static_cast<uint16_t>(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    auto* data = new NiTriShapeData(vertices, drawtest::Copy(positions), drawtest::Copy(normals),
                                    options.colors ? drawtest::Copy(colors) : nullptr, drawtest::Copy(allUvs),
                                    options.uvSets, options.nbt ? 0x1000 : 0,
                                    static_cast<uint16_t>(triangles.size() / 3), drawtest::Copy(triangles));
    return new NiTriShape(data);
}

// A texture of `size` x `size` texels given top row first as RGBA bytes.
NiPointer<NiSourceTexture> Texture(uint32_t size, const std::vector<uint32_t>& rgba)
{
    NiPixelDataPtr pixels = new NiPixelData(size, size, NiPixelFormat::BGRA32, 1, 1);
    for (uint32_t i = 0; i < size * size; ++i)
    {
        const uint32_t c = rgba[i];
        const uint8_t bytes[4] = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                                  static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c)};
        std::memcpy(pixels->GetPixels() + 4 * i, bytes, 4);
    }
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::SMOOTH;
    return NiSourceTexture::Create(pixels, prefs);
}

// Four quadrants: red, green / blue, yellow, point-sampled.
NiPointer<NiSourceTexture> QuadrantTexture()
{
    return Texture(2, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu});
}

NiTexturingProperty::Map* NearestMap(NiTexture* texture)
{
    return new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                        NiTexturingProperty::FILTER_NEAREST);
}

NiMaterialProperty* Material(const NiColor& ambient, const NiColor& diffuse, const NiColor& emissive)
{
    auto* material = new NiMaterialProperty;
    material->SetAmbientColor(ambient);
    material->SetDiffuseColor(diffuse);
    material->SetSpecularColor(NiColor(0, 0, 0));
    material->SetEmittance(emissive);
    material->SetAlpha(1.0f);
    return material;
}

template <class T> T* Light(const NiColor& ambient, const NiColor& diffuse, const NiColor& specular)
{
    auto* light = new T;
    light->SetAmbientColor(ambient);
    light->SetDiffuseColor(diffuse);
    light->SetSpecularColor(specular);
    light->SetDimmer(1.0f);
    return light;
}

int Channel(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

class StandardMaterialGoldenTest : public ::testing::Test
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
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kFrame, kFrame),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
        NiMaterial* initial = m_spRenderer->GetDefaultMaterial();
        ASSERT_NE(initial, nullptr);
        ASSERT_EQ(initial->GetRTTI(), &NiStandardMaterial::ms_RTTI);
        m_spMaterial = static_cast<NiStandardMaterial*>(initial);
        m_spRoot = new NiNode;
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spRoot->AttachChild(m_spCamera);
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                EXPECT_EQ(device->GetGlErrorCount(), 0u);
            }
        }
        m_spShape = nullptr;
        m_spRoot = nullptr;
        m_spCamera = nullptr;
        m_spMaterial = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
    }

    void Add(NiTriShape* shape)
    {
        m_spShape = shape;
        m_spRoot->AttachChild(shape);
    }
    void AddLight(NiLight* light, const NiPoint3& at = NiPoint3(0, 0, 0))
    {
        light->SetTranslate(at);
        light->AttachAffectedNode(m_spRoot);
        m_spRoot->AttachChild(light);
    }

    // Updates the scene, checks that the standard material makes a shader for the square and
    // draws one frame.
    qm::test::Image Draw()
    {
        m_spRoot->Update(0.0f);
        m_spRoot->UpdatePropertiesDownward(nullptr);
        m_spRoot->UpdateEffectsDownward(nullptr);
        m_spRoot->Update(0.0f);
        qm::test::Image frame;
        NiGeometry* shape = m_spShape;
        EXPECT_NE(m_spMaterial->GetCurrentShader(shape, shape->GetSkinInstance(), shape->GetPropertyState(),
                                                 shape->GetEffectState(), 0),
                  nullptr);
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        NiVisibleArray visible(16, 16);
        NiCullingProcess culler(&visible);
        EXPECT_EQ(NiDrawScene(m_spCamera, m_spRoot, culler), 1u);
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        d3d::Surface* back = nullptr;
        EXPECT_EQ(m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back), d3d::kOk);
        if (back != nullptr)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, frame));
            back->Release();
        }
        return frame;
    }

    static void ExpectPixel(const qm::test::Image& frame, uint32_t x, uint32_t y, int r, int g, int b,
                            int tolerance = 3)
    {
        ASSERT_LT(x, frame.width);
        ASSERT_LT(y, frame.height);
        const uint8_t* p = frame.At(x, y);
        EXPECT_NEAR(p[0], r, tolerance) << "red at " << x << ", " << y;
        EXPECT_NEAR(p[1], g, tolerance) << "green at " << x << ", " << y;
        EXPECT_NEAR(p[2], b, tolerance) << "blue at " << x << ", " << y;
    }

    static ::testing::AssertionResult MatchesReference(const qm::test::Image& frame, const char* name)
    {
        return qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/materials/golden"), name, frame);
    }

    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiStandardMaterial> m_spMaterial;
    NiPointer<NiNode> m_spRoot;
    NiPointer<NiCamera> m_spCamera;
    NiPointer<NiTriShape> m_spShape;
};

const NiColor kBlack(0.0f, 0.0f, 0.0f);
const NiColor kWhite(1.0f, 1.0f, 1.0f);

TEST_F(StandardMaterialGoldenTest, BaseMapUnderAmbientLightOnly)
{
    NiTriShape* quad = Quad({.uvSets = 1});
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, NearestMap(QuadrantTexture()));
    quad->AttachProperty(texturing);
    quad->AttachProperty(Material(NiColor(0.8f, 0.8f, 0.8f), kWhite, kBlack));
    Add(quad);
    AddLight(Light<NiAmbientLight>(NiColor(0.5f, 0.5f, 0.5f), kBlack, kBlack));

    const qm::test::Image frame = Draw();
    // Texel times the ambient light times the material's ambient colour: 0.4 of each texel.
    const int lit = Channel(0.5f * 0.8f);
    ExpectPixel(frame, 20, 20, lit, 0, 0);
    ExpectPixel(frame, 43, 20, 0, lit, 0);
    ExpectPixel(frame, 20, 43, 0, 0, lit);
    ExpectPixel(frame, 43, 43, lit, lit, 0);
    ExpectPixel(frame, 4, 4, 32, 32, 32);
    EXPECT_TRUE(MatchesReference(frame, "ambient_base_map"));
}

TEST_F(StandardMaterialGoldenTest, DirectionalAndPointLightPerVertexWithDetailMap)
{
    NiTriShape* quad = Quad({.uvSets = 1});
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    // A grey base and a detail map whose left half is 0.5 (no change once doubled) and right half
    // 0.25 (halves the base).
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, NearestMap(Texture(1, {0xC0C0C0FFu})));
    texturing->SetMap(NiTexturingProperty::DETAIL_INDEX,
                      NearestMap(Texture(2, {0x808080FFu, 0x404040FFu, 0x808080FFu, 0x404040FFu})));
    quad->AttachProperty(texturing);
    quad->AttachProperty(Material(kBlack, kWhite, kBlack));
    Add(quad);
    // A dim blue directional light along the view, and a red point light just in front of the
    // square's middle falling off with distance.
    auto* directional = Light<NiDirectionalLight>(kBlack, NiColor(0.0f, 0.0f, 0.5f), kBlack);
    AddLight(directional);
    auto* point = Light<NiPointLight>(kBlack, NiColor(1.0f, 0.0f, 0.0f), kBlack);
    point->SetConstantAttenuation(0.0f);
    point->SetLinearAttenuation(1.0f);
    point->SetQuadraticAttenuation(0.0f);
    AddLight(point, NiPoint3(4.0f, 0.0f, 0.0f));

    const qm::test::Image frame = Draw();
    // Middle of the left half, at (5, 0, -0.5): the point light is sqrt(1.25) away, its light
    // arrives at cos = 1 / sqrt(1.25), attenuated by the distance.
    const float distance = std::sqrt(1.25f);
    const float red = (1.0f / distance) / distance;
    const float base = 192.0f / 255.0f;
    const float detailLeft = 2.0f * 128.0f / 255.0f;
    ExpectPixel(frame, 24, 32, Channel(red * base * detailLeft), 0, Channel(0.5f * base * detailLeft), 4);
    EXPECT_TRUE(MatchesReference(frame, "vertex_lit_detail"));
}

TEST_F(StandardMaterialGoldenTest, PerPixelLightingWithNormalMapTwoPointLightsAndSpecular)
{
    NiTriShape* quad = Quad({.uvSets = 1, .nbt = true});
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, NearestMap(Texture(1, {0xFFFFFFFFu})));
    // A flat normal map (straight out of the surface) with its right half tipped towards +u.
    texturing->SetMap(NiTexturingProperty::NORMAL_INDEX,
                      NearestMap(Texture(2, {0x8080FFFFu, 0xDA80DAFFu, 0x8080FFFFu, 0xDA80DAFFu})));
    quad->AttachProperty(texturing);
    NiMaterialProperty* material = Material(kBlack, NiColor(0.6f, 0.6f, 0.6f), kBlack);
    material->SetSpecularColor(kWhite);
    material->SetShineness(20.0f);
    quad->AttachProperty(material);
    auto* specular = new NiSpecularProperty;
    specular->SetSpecular(true);
    quad->AttachProperty(specular);
    Add(quad);
    auto* green = Light<NiPointLight>(kBlack, NiColor(0.0f, 1.0f, 0.0f), NiColor(0.0f, 1.0f, 0.0f));
    AddLight(green, NiPoint3(4.5f, 0.5f, -0.5f));
    auto* blue = Light<NiPointLight>(kBlack, NiColor(0.0f, 0.0f, 1.0f), NiColor(0.0f, 0.0f, 1.0f));
    AddLight(blue, NiPoint3(4.5f, -0.5f, 0.5f));

    const qm::test::Image frame = Draw();
    // Straight below the green light the flat half faces it: full diffuse (0.6) and a specular
    // highlight on top; the red channel stays black everywhere.
    const uint8_t* under = frame.At(24, 24);
    EXPECT_GE(under[1], Channel(0.6f) - 3);
    EXPECT_LE(under[0], 3);
    EXPECT_TRUE(MatchesReference(frame, "pixel_lit_normal_map"));
}

TEST_F(StandardMaterialGoldenTest, LinearFogOverVertexColors)
{
    NiTriShape* quad =
        Quad({.normals = false, .colors = true, .color = NiColorA(1.0f, 0.5f, 0.0f, 1.0f), .tilt = 2.0f});
    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10); // unlit, the vertex colours as emissive colour
    quad->AttachProperty(vertexColors);
    auto* fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetFogFunction(NiFogProperty::FOG_Z_LINEAR);
    fog->SetFogColor(NiColor(0.0f, 0.25f, 0.5f));
    fog->SetDepth(1.0f);
    quad->AttachProperty(fog);
    Add(quad);

    const qm::test::Image frame = Draw();
    // Orange at its near lower edge, fogged towards blue-grey at its far upper edge.
    const uint8_t* nearEdge = frame.At(32, 46);
    const uint8_t* farEdge = frame.At(32, 17);
    EXPECT_GT(nearEdge[0], farEdge[0]);
    EXPECT_LT(nearEdge[2], farEdge[2]);
    EXPECT_TRUE(MatchesReference(frame, "linear_fog_vertex_colors"));
}

TEST_F(StandardMaterialGoldenTest, QuadSkinnedOnTwoBones)
{
    NiPointer<NiTriShape> quad = Quad({.normals = false, .colors = true, .color = NiColorA(0, 1, 1, 1)});
    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10);
    quad->AttachProperty(vertexColors);
    NiGeometryData* data = quad->GetModelData();
    const uint16_t vertices = data->GetVertexCount();

    // Bone 0 holds the left edge, bone 1 the right edge; between them the weights blend
    // linearly, two bones a vertex. Bone 1 moves up by 0.5: the square shears into a rhombus.
    auto* boneData = new NiSkinData::BoneData[2];
    NiSkinData* skinData = new NiSkinData(2, boneData, NiTransform(), nullptr);
    for (uint32_t b = 0; b < 2; ++b)
    {
        skinData->GetBoneData()[b].m_kBound.SetCenterAndRadius(At(0, 0), 2.0f);
    }
    NiPointer<NiNode> skinRoot = new NiNode;
    NiPointer<NiNode> bones[2] = {new NiNode, new NiNode};
    NiAVObject* boneObjects[2] = {bones[0], bones[1]};
    skinRoot->AttachChild(quad);
    skinRoot->AttachChild(bones[0]);
    skinRoot->AttachChild(bones[1]);
    bones[1]->SetTranslate(NiPoint3(0.0f, 0.5f, 0.0f));
    auto* instance = new NiSkinInstance(skinData, skinRoot, boneObjects);
    auto* partitions = new NiSkinPartition::Partition[1];
    NiSkinPartition::Partition& part = partitions[0];
    part.m_usVertices = vertices;
    part.m_usTriangles = static_cast<uint16_t>(kCuts * kCuts * 2);
    part.m_usBones = 2;
    part.m_usBonesPerVertex = 2;
    part.m_pusVertexMap = new uint16_t[vertices];
    part.m_pfWeights = new float[vertices * 2];
    part.m_pucBonePalette = new uint8_t[vertices * 2];
    for (uint16_t v = 0; v < vertices; ++v)
    {
        const float right = static_cast<float>(v % (kCuts + 1)) / kCuts;
        part.m_pusVertexMap[v] = v;
        part.m_pfWeights[2 * v] = 1.0f - right;
        part.m_pfWeights[2 * v + 1] = right;
        part.m_pucBonePalette[2 * v] = 0;
        part.m_pucBonePalette[2 * v + 1] = 1;
    }
    part.m_pusBones = new uint16_t[2]{0, 1};
    const auto* triangles = static_cast<NiTriShapeData*>(data)->GetTriList();
    part.m_pusTriList = new uint16_t[part.m_usTriangles * 3];
    std::copy(triangles, triangles + part.m_usTriangles * 3, part.m_pusTriList);
    auto* skinPartition = new NiSkinPartition;
    skinPartition->SetPartitions(1, partitions);
    instance->SetSkinPartition(skinPartition);
    quad->SetSkinInstance(instance);
    m_spShape = quad;
    m_spRoot->AttachChild(skinRoot);

    // The declaration packs the weights the programs read: three floats, the fourth derived.
    const qm::test::Image frame = Draw();
    // The left edge stays (rows 16-47 at column 17); the right edge rises by 8 rows.
    ExpectPixel(frame, 17, 18, 0, 255, 255);
    ExpectPixel(frame, 17, 45, 0, 255, 255);
    ExpectPixel(frame, 46, 10, 0, 255, 255);
    ExpectPixel(frame, 46, 45, 32, 32, 32);
    EXPECT_TRUE(MatchesReference(frame, "skinned_two_bones"));
}

TEST_F(StandardMaterialGoldenTest, AlphaTestedBaseMap)
{
    NiTriShape* quad = Quad({.normals = false, .uvSets = 1});
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    // A checker of opaque white and transparent red texels.
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      NearestMap(Texture(2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu})));
    quad->AttachProperty(texturing);
    auto* alpha = new NiAlphaProperty;
    alpha->SetAlphaTesting(true);
    alpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    alpha->SetTestRef(128);
    quad->AttachProperty(alpha);
    quad->AttachProperty(Material(kBlack, kBlack, kWhite));
    Add(quad);

    const qm::test::Image frame = Draw();
    ExpectPixel(frame, 20, 20, 255, 255, 255);
    ExpectPixel(frame, 43, 20, 32, 32, 32);
    ExpectPixel(frame, 20, 43, 32, 32, 32);
    ExpectPixel(frame, 43, 43, 255, 255, 255);
    EXPECT_TRUE(MatchesReference(frame, "alpha_tested_base_map"));
}

TEST_F(StandardMaterialGoldenTest, ReplaceModeWithoutTextureDrawsWhite)
{
    NiTriShape* quad = Quad({.colors = true, .color = NiColorA(1, 0, 0, 1), .uvSets = 1});
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    quad->AttachProperty(texturing);
    quad->AttachProperty(Material(kBlack, NiColor(0.2f, 0.2f, 0.2f), kBlack));
    Add(quad);
    AddLight(Light<NiAmbientLight>(NiColor(0.3f, 0.3f, 0.3f), kBlack, kBlack));

    const qm::test::Image frame = Draw();
    ExpectPixel(frame, 32, 32, 255, 255, 255);
    ExpectPixel(frame, 17, 46, 255, 255, 255);
    ExpectPixel(frame, 4, 4, 32, 32, 32);
    EXPECT_TRUE(MatchesReference(frame, "replace_without_texture"));
}
} // namespace standardgolden
