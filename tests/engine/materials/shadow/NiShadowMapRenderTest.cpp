// Shadow maps rendered on the OpenGL device by the shadow manager with the shadow-write materials:
// the manager is started by the test, a light casts a square, the manager's clicks are drawn and
// the floating-point map is read back and compared with what the light sees.
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiRenderClick.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "engine/materials/NiShadowMaterials.h"
#include "engine/materials/NiStandardMaterialDescriptor.h"
#include "engine/materials/shadow/NiShadowWriteMaterials.h"
#include "engine/scene/NiShadowCubeMap.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiVSMShadowTechnique.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GlDevice.h"

#include "tests/engine/dx9/DrawTestScope.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace shadowmaprender
{
namespace d3d = plat::d3d9;

constexpr uint16_t kMapSize = 32;

// A half-precision float widened.
float Half(uint16_t bits)
{
    const uint32_t sign = (bits >> 15) & 1u;
    const uint32_t exponent = (bits >> 10) & 0x1Fu;
    const uint32_t mantissa = bits & 0x3FFu;
    float value = 0.0f;
    if (exponent == 0)
    {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    }
    else if (exponent == 31)
    {
        value = mantissa == 0 ? INFINITY : NAN;
    }
    else
    {
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    }
    return sign != 0 ? -value : value;
}

// A floating-point map read back: up to four channels a texel, top row first.
struct FloatMap
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    std::vector<float> values;

    float At(uint32_t x, uint32_t y, uint32_t channel) const
    {
        return values[(static_cast<size_t>(y) * width + x) * channels + channel];
    }
};

uint32_t ChannelsOf(d3d::Format format, bool& half)
{
    half = false;
    switch (format)
    {
    case d3d::FMT_R32F:
        return 1;
    case d3d::FMT_G32R32F:
        return 2;
    case d3d::FMT_A32B32G32R32F:
        return 4;
    case d3d::FMT_R16F:
        half = true;
        return 1;
    case d3d::FMT_G16R16F:
        half = true;
        return 2;
    case d3d::FMT_A16B16G16R16F:
        half = true;
        return 4;
    default:
        return 0;
    }
}

// Reads a locked floating-point level; false for any other format.
bool ReadLocked(const d3d::SurfaceDesc& desc, const d3d::LockedRect& locked, FloatMap& map)
{
    bool half = false;
    map.channels = ChannelsOf(desc.format, half);
    if (map.channels == 0)
    {
        return false;
    }
    map.width = desc.width;
    map.height = desc.height;
    map.values.assign(static_cast<size_t>(map.width) * map.height * map.channels, 0.0f);
    for (uint32_t y = 0; y < map.height; ++y)
    {
        const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
        for (uint32_t i = 0; i < map.width * map.channels; ++i)
        {
            float value = 0.0f;
            if (half)
            {
                uint16_t bits = 0;
                std::memcpy(&bits, row + i * 2, 2);
                value = Half(bits);
            }
            else
            {
                std::memcpy(&value, row + i * 4, 4);
            }
            map.values[static_cast<size_t>(y) * map.width * map.channels + i] = value;
        }
    }
    return true;
}

::testing::AssertionResult ReadTexture(NiTexture* texture, FloatMap& map)
{
    NiDX9TextureData* data = texture != nullptr ? NiDX9TextureData::GetFrom(texture) : nullptr;
    auto* d3dTexture = data != nullptr ? dynamic_cast<d3d::Texture*>(data->GetD3DTexture()) : nullptr;
    if (d3dTexture == nullptr)
    {
        return ::testing::AssertionFailure() << "no Direct3D texture";
    }
    d3d::SurfaceDesc desc;
    d3dTexture->GetLevelDesc(0, desc);
    d3d::LockedRect locked;
    if (d3dTexture->LockRect(0, locked, nullptr, d3d::LOCK_READONLY) != d3d::kOk)
    {
        return ::testing::AssertionFailure() << "lock failed";
    }
    const bool read = ReadLocked(desc, locked, map);
    d3dTexture->UnlockRect(0);
    if (!read)
    {
        return ::testing::AssertionFailure() << "not a floating-point format: " << desc.format;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadCubeFace(NiTexture* texture, d3d::CubeMapFace face, FloatMap& map)
{
    NiDX9TextureData* data = texture != nullptr ? NiDX9TextureData::GetFrom(texture) : nullptr;
    auto* cube = data != nullptr ? dynamic_cast<d3d::CubeTexture*>(data->GetD3DTexture()) : nullptr;
    if (cube == nullptr)
    {
        return ::testing::AssertionFailure() << "no Direct3D cube texture";
    }
    d3d::SurfaceDesc desc;
    cube->GetLevelDesc(0, desc);
    d3d::LockedRect locked;
    if (cube->LockRect(face, 0, locked, nullptr, d3d::LOCK_READONLY) != d3d::kOk)
    {
        return ::testing::AssertionFailure() << "lock failed";
    }
    const bool read = ReadLocked(desc, locked, map);
    cube->UnlockRect(face, 0);
    if (!read)
    {
        return ::testing::AssertionFailure() << "not a floating-point format: " << desc.format;
    }
    return ::testing::AssertionSuccess();
}

// One channel of a map as a grey picture, values from `low` (black) to `high` (white).
qm::test::Image Grey(const FloatMap& map, uint32_t channel, float low, float high)
{
    qm::test::Image image;
    image.width = map.width;
    image.height = map.height;
    image.rgba.assign(static_cast<size_t>(map.width) * map.height * 4, 255);
    for (uint32_t y = 0; y < map.height; ++y)
    {
        for (uint32_t x = 0; x < map.width; ++x)
        {
            const float t = std::clamp((map.At(x, y, channel) - low) / (high - low), 0.0f, 1.0f);
            uint8_t* out = &image.rgba[(static_cast<size_t>(y) * map.width + x) * 4];
            out[0] = out[1] = out[2] = static_cast<uint8_t>(std::lround(t * 255.0f));
        }
    }
    return image;
}

// A square from -half to half across (z) and up (y) at distance `x` along +x, tilted so that a
// point `up` units high lies `tilt * up` farther away.
NiTriShape* Square(float x, float tilt, float half = 1.0f)
{
    const float top = x + tilt * half;
    const float bottom = x - tilt * half;
    const std::vector<NiPoint3> positions = {NiPoint3(top, half, -half), NiPoint3(top, half, half),
                                             NiPoint3(bottom, -half, -half), NiPoint3(bottom, -half, half)};
    const std::vector<NiPoint3> normals(4, NiPoint3(-1.0f, 0.0f, 0.0f));
    // Both windings, so that the caster draws whatever faces are culled.
    const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3, 0, 1, 2, 1, 3, 2};
    auto* data = new NiTriShapeData(4, drawtest::Copy(positions), drawtest::Copy(normals), nullptr, nullptr,
                                    0, 0, 4, drawtest::Copy(triangles));
    return new NiTriShape(data);
}

class ShadowMapRenderTest : public ::testing::Test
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
        m_spCuller = new NiCullingProcess(&m_visible);
        NiShadowManager::SetCullingProcess(m_spCuller);
        m_spRoot = new NiNode;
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
        NiShadowManager::Shutdown();
        NiShadowMaterials::Uninstall();
        m_spRoot = nullptr;
        m_spCuller = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
    }

    // The light over the root with a generator of a fixed frame and a map of kMapSize texels.
    NiShadowGenerator* Cast(NiDynamicEffect* light, uint16_t techniqueSlot, float farDistance = 9.0f,
                            uint16_t mapSize = kMapSize)
    {
        light->SetSwitch(true);
        light->AttachAffectedNode(m_spRoot);
        m_spRoot->AttachChild(light);
        auto* generator = new NiShadowGenerator(light);
        generator->SetAutoCalcNearClippingDist(false);
        generator->SetAutoCalcFarClippingDist(false);
        generator->SetAutoCalcDirLightFrustumWidth(false);
        generator->SetAutoCalcDirLightFrustumPosition(false);
        generator->SetNearClippingDist(1.0f);
        generator->SetFarClippingDist(farDistance);
        generator->SetDirLightFrustumWidth(2.0f);
        generator->SetSizeHint(mapSize);
        generator->SetStrictlyObserveSizeHint(true);
        generator->SetShadowTechnique(NiShadowManager::GetActiveShadowTechnique(techniqueSlot));
        light->SetShadowGenerator(generator);
        EXPECT_TRUE(NiShadowManager::AddShadowGenerator(generator));
        return generator;
    }

    // Updates the scene, has the manager make its clicks and draws them in one frame.
    void RenderShadowClicks()
    {
        m_spRoot->Update(0.0f);
        m_spRoot->UpdateProperties();
        m_spRoot->UpdateEffects();
        m_spRoot->Update(0.0f);
        const NiShadowManager::RenderClickList* clicks = NiShadowManager::GetRenderClicks();
        ASSERT_NE(clicks, nullptr);
        ASSERT_FALSE(clicks->IsEmpty());
        ASSERT_TRUE(m_spRenderer->BeginFrame());
        for (NiTListIterator pos = clicks->GetHeadPos(); pos != nullptr; pos = clicks->GetNextPos(pos))
        {
            clicks->Get(pos)->Render(1);
        }
        ASSERT_TRUE(m_spRenderer->EndFrame());
        ASSERT_TRUE(m_spRenderer->DisplayFrame());
    }

    NiDX9RendererPtr m_spRenderer;
    NiVisibleArray m_visible{16, 16};
    NiPointer<NiCullingProcess> m_spCuller;
    NiNodePtr m_spRoot;
};

// The directional map's frame: the light at the origin looks along +x, up +y and right +z, its
// box 4 units across and 1 to 9 units deep. Direct3D samples a texel at its integer corner, so
// texel (column, row) sees the point (RightOf(column), UpOf(row)).
float RightOf(uint32_t column)
{
    return -2.0f + 4.0f * static_cast<float>(column) / kMapSize;
}
float UpOf(uint32_t row)
{
    return 2.0f - 4.0f * static_cast<float>(row) / kMapSize;
}

// The projected depth of the tilted square under the directional light's box.
float DirectionalDepth(float up, float distance, float tilt)
{
    return (distance + tilt * up - 1.0f) / (9.0f - 1.0f);
}

TEST_F(ShadowMapRenderTest, DirectionalMapHoldsTheProjectedDepthOfATiltedSquare)
{
    constexpr float kDistance = 5.0f;
    constexpr float kTilt = 1.5f;
    m_spRoot->AttachChild(Square(kDistance, kTilt));
    NiShadowGenerator* generator = Cast(new NiDirectionalLight, 0);
    RenderShadowClicks();

    NiShadowMap* map = generator->GetShadowMap(0, 0);
    ASSERT_NE(map, nullptr);
    FloatMap depth;
    ASSERT_TRUE(ReadTexture(map->GetTexture(), depth));
    ASSERT_EQ(depth.width, kMapSize);
    ASSERT_EQ(depth.height, kMapSize);
    // Inside the square red is z / w, which under the box is linear in the distance; outside it
    // the map keeps its clear, the farthest depth. Texels on the edges may go either way.
    uint32_t inside = 0;
    uint32_t outside = 0;
    for (uint32_t row = 0; row < kMapSize; ++row)
    {
        for (uint32_t column = 0; column < kMapSize; ++column)
        {
            const float right = std::fabs(RightOf(column));
            const float up = UpOf(row);
            if (right < 0.95f && std::fabs(up) < 0.95f)
            {
                EXPECT_NEAR(depth.At(column, row, 0), DirectionalDepth(up, kDistance, kTilt), 1e-4f)
                    << column << ", " << row;
                ++inside;
            }
            else if (right > 1.05f || std::fabs(up) > 1.05f)
            {
                EXPECT_EQ(depth.At(column, row, 0), 1.0f) << column << ", " << row;
                ++outside;
            }
        }
    }
    EXPECT_EQ(inside, 15u * 15u);
    EXPECT_GT(outside, 0u);
    EXPECT_GT(depth.At(16, 9, 0), depth.At(16, 22, 0));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/materials/golden"),
                                        "directional_shadow_map", Grey(depth, 0, 0.0f, 1.0f)));
}

TEST_F(ShadowMapRenderTest, VarianceMapHoldsTheDepthAndItsSquare)
{
    constexpr float kDistance = 5.0f;
    constexpr float kTilt = 1.5f;
    m_spRoot->AttachChild(Square(kDistance, kTilt));
    auto* vsm = static_cast<NiVSMShadowTechnique*>(NiShadowManager::GetActiveShadowTechnique(uint16_t{2}));
    ASSERT_NE(vsm, nullptr);
    // Unblurred, so that each texel holds what its own pixel wrote.
    vsm->SetBlurDisabled(true);
    NiShadowGenerator* generator = Cast(new NiDirectionalLight, 2);
    RenderShadowClicks();

    NiShadowMap* map = generator->GetShadowMap(0, 0);
    ASSERT_NE(map, nullptr);
    FloatMap moments;
    ASSERT_TRUE(ReadTexture(map->GetTexture(), moments));
    ASSERT_GE(moments.channels, 2u);
    uint32_t inside = 0;
    for (uint32_t row = 0; row < kMapSize; ++row)
    {
        for (uint32_t column = 0; column < kMapSize; ++column)
        {
            const float right = std::fabs(RightOf(column));
            const float up = UpOf(row);
            if (right < 0.95f && std::fabs(up) < 0.95f)
            {
                // Stored at half precision: three decimal digits.
                const float d = DirectionalDepth(up, kDistance, kTilt);
                EXPECT_NEAR(moments.At(column, row, 0), d, 1e-3f) << column << ", " << row;
                EXPECT_NEAR(moments.At(column, row, 1), d * d, 1e-3f) << column << ", " << row;
                ++inside;
            }
            else if (right > 1.05f || std::fabs(up) > 1.05f)
            {
                EXPECT_EQ(moments.At(column, row, 0), 1.0f) << column << ", " << row;
                EXPECT_EQ(moments.At(column, row, 1), 1.0f) << column << ", " << row;
            }
        }
    }
    EXPECT_EQ(inside, 15u * 15u);
}

TEST_F(ShadowMapRenderTest, PointMapHoldsTheDistanceToTheLight)
{
    // A wall 10 units along +x, wider than the +x face sees.
    constexpr float kDistance = 10.0f;
    m_spRoot->AttachChild(Square(kDistance, 0.0f, 20.0f));
    NiShadowGenerator* generator = Cast(new NiPointLight, 0, 40.0f);
    RenderShadowClicks();

    NiShadowMap* map = generator->GetShadowMap(0, 0);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetMapType(), NiShadowMap::TYPE_SHADOWMAP_CUBE);
    FloatMap distance;
    ASSERT_TRUE(ReadCubeFace(map->GetTexture(), d3d::CUBEMAP_FACE_POSITIVE_X, distance));
    ASSERT_EQ(distance.width, kMapSize);
    // The face spans 90 degrees: texel (column, row) looks through the point (10, a, b) of the wall
    // with a and b from -10 to 10, and holds its distance (either sign of a or b gives the same).
    EXPECT_NEAR(distance.At(kMapSize / 2, kMapSize / 2, 0), 10.0f, 1e-4f);
    for (uint32_t row = 0; row < kMapSize; ++row)
    {
        for (uint32_t column = 0; column < kMapSize; ++column)
        {
            const float a = kDistance * (-1.0f + 2.0f * static_cast<float>(column) / kMapSize);
            const float b = kDistance * (1.0f - 2.0f * static_cast<float>(row) / kMapSize);
            EXPECT_NEAR(distance.At(column, row, 0), std::sqrt(kDistance * kDistance + a * a + b * b), 1e-3f)
                << column << ", " << row;
        }
    }
}

TEST_F(ShadowMapRenderTest, CasterDescriptorNamesTheLargestActiveSlotOfItsShadowingLights)
{
    // Each row: the technique slot of each light's generator (-1: no technique), and which
    // generators are switched off.
    struct Row
    {
        std::vector<int> slots;
        std::vector<bool> off;
        uint32_t expected;
    };
    const Row rows[] = {
        {{}, {}, 0},
        {{0}, {false}, 0},
        {{2}, {false}, 2},
        {{1, 2, 0}, {false, false, false}, 2},
        {{0, 1}, {false, false}, 1},
        {{2, 1}, {true, false}, 1},
        {{-1, 1}, {false, false}, 1},
        {{2}, {true}, 0},
    };
    auto* material = static_cast<NiShadowWriteMaterial*>(NiShadowManager::GetShadowWriteMaterial(0));
    ASSERT_NE(material, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::PrintToString(row.slots));
        NiNodePtr root = new NiNode;
        NiTriShape* caster = Square(5.0f, 0.0f);
        root->AttachChild(caster);
        std::vector<NiPointer<NiShadowGenerator>> generators;
        for (size_t i = 0; i < row.slots.size(); ++i)
        {
            NiDynamicEffect* light = i % 2 == 0 ? static_cast<NiDynamicEffect*>(new NiDirectionalLight)
                                                : static_cast<NiDynamicEffect*>(new NiPointLight);
            light->SetSwitch(true);
            light->AttachAffectedNode(root);
            root->AttachChild(light);
            auto* generator = new NiShadowGenerator(light);
            generator->SetShadowTechnique(row.slots[i] < 0 ? nullptr
                                                           : NiShadowManager::GetActiveShadowTechnique(
                                                                 static_cast<uint16_t>(row.slots[i])));
            light->SetShadowGenerator(generator);
            if (row.off[i])
            {
                generator->SetActive(false);
            }
            generators.emplace_back(generator);
        }
        root->Update(0.0f);
        root->UpdateProperties();
        root->UpdateEffects();
        NiFragmentDescriptor descriptor;
        ASSERT_TRUE(material->GenerateDescriptor(caster, nullptr, caster->GetPropertyState(),
                                                 caster->GetEffectState(), descriptor));
        EXPECT_EQ(NiStandardMaterialDescriptor::Of(descriptor).GetSHADOWTECHNIQUE(), row.expected);
        for (NiShadowGenerator* generator : generators)
        {
            generator->GetAssignedDynamicEffect()->SetShadowGenerator(nullptr);
        }
    }
}

TEST_F(ShadowMapRenderTest, SkinnedCasterIsDrawnWhereItsBonesPutIt)
{
    // The square's left edge on bone 0, in place; its right edge on bone 1, moved 2 units away
    // from the light. Two weights and two indices a vertex: if the packed weights did not fit the
    // declaration, the indices would be read from the wrong bytes and the edges land elsewhere.
    NiTriShape* caster = Square(5.0f, 0.0f);
    NiGeometryData* data = caster->GetModelData();
    const uint16_t vertices = data->GetVertexCount();
    auto* boneData = new NiSkinData::BoneData[2];
    NiSkinData* skinData = new NiSkinData(2, boneData, NiTransform(), nullptr);
    for (uint32_t b = 0; b < 2; ++b)
    {
        skinData->GetBoneData()[b].m_kBound.SetCenterAndRadius(NiPoint3(6.0f, 0.0f, 0.0f), 3.0f);
    }
    NiNodePtr skinRoot = new NiNode;
    NiNodePtr bones[2] = {new NiNode, new NiNode};
    NiAVObject* boneObjects[2] = {bones[0], bones[1]};
    skinRoot->AttachChild(caster);
    skinRoot->AttachChild(bones[0]);
    skinRoot->AttachChild(bones[1]);
    bones[1]->SetTranslate(NiPoint3(2.0f, 0.0f, 0.0f));
    auto* instance = new NiSkinInstance(skinData, skinRoot, boneObjects);
    auto* partitions = new NiSkinPartition::Partition[1];
    NiSkinPartition::Partition& part = partitions[0];
    part.m_usVertices = vertices;
    part.m_usTriangles = static_cast<NiTriShapeData*>(data)->GetTriangleCount();
    part.m_usBones = 2;
    part.m_usBonesPerVertex = 2;
    part.m_pusVertexMap = new uint16_t[vertices];
    part.m_pfWeights = new float[vertices * 2];
    part.m_pucBonePalette = new uint8_t[vertices * 2];
    const NiPoint3* positions = data->GetVertices();
    for (uint16_t v = 0; v < vertices; ++v)
    {
        const float right = positions[v].z > 0.0f ? 1.0f : 0.0f;
        part.m_pusVertexMap[v] = v;
        part.m_pfWeights[2 * v] = 1.0f - right;
        part.m_pfWeights[2 * v + 1] = right;
        part.m_pucBonePalette[2 * v] = 0;
        part.m_pucBonePalette[2 * v + 1] = 1;
    }
    part.m_pusBones = new uint16_t[2]{0, 1};
    const uint16_t* triangles = static_cast<NiTriShapeData*>(data)->GetTriList();
    part.m_pusTriList = new uint16_t[part.m_usTriangles * 3];
    std::copy(triangles, triangles + part.m_usTriangles * 3, part.m_pusTriList);
    auto* skinPartition = new NiSkinPartition;
    skinPartition->SetPartitions(1, partitions);
    instance->SetSkinPartition(skinPartition);
    caster->SetSkinInstance(instance);
    m_spRoot->AttachChild(skinRoot);

    NiShadowGenerator* generator = Cast(new NiDirectionalLight, 0);
    RenderShadowClicks();
    NiShadowMap* map = generator->GetShadowMap(0, 0);
    ASSERT_NE(map, nullptr);
    FloatMap depth;
    ASSERT_TRUE(ReadTexture(map->GetTexture(), depth));
    ASSERT_EQ(depth.width, kMapSize);
    // Across the square the distance runs from 5 (left) to 7 (right): x = 6 + right.
    uint32_t inside = 0;
    for (uint32_t row = 0; row < kMapSize; ++row)
    {
        for (uint32_t column = 0; column < kMapSize; ++column)
        {
            const float right = RightOf(column);
            const float up = UpOf(row);
            if (std::fabs(right) < 0.95f && std::fabs(up) < 0.95f)
            {
                EXPECT_NEAR(depth.At(column, row, 0), (6.0f + right - 1.0f) / 8.0f, 1e-4f)
                    << column << ", " << row;
                ++inside;
            }
            else if (std::fabs(right) > 1.05f || std::fabs(up) > 1.05f)
            {
                EXPECT_EQ(depth.At(column, row, 0), 1.0f) << column << ", " << row;
            }
        }
    }
    EXPECT_EQ(inside, 15u * 15u);
}
// The blur's taps: four texels from two before to one after, weighted 2, 6, 6, 2 out of 16.
constexpr float kBlurWeights[4] = {2.0f / 16.0f, 6.0f / 16.0f, 6.0f / 16.0f, 2.0f / 16.0f};

// One tap index wrapped into 0 .. size - 1, as the quad's wrapping sampler reads it.
uint32_t Wrapped(int32_t index, uint32_t size)
{
    const auto n = static_cast<int32_t>(size);
    return static_cast<uint32_t>(((index % n) + n) % n);
}

TEST_F(ShadowMapRenderTest, VarianceMapIsBlurredAcrossThenDown)
{
    constexpr float kDistance = 5.0f;
    constexpr float kTilt = 1.5f;
    m_spRoot->AttachChild(Square(kDistance, kTilt));
    auto* vsm = static_cast<NiVSMShadowTechnique*>(NiShadowManager::GetActiveShadowTechnique(uint16_t{2}));
    ASSERT_NE(vsm, nullptr);
    vsm->SetBlurDisabled(true);
    NiShadowGenerator* generator = Cast(new NiDirectionalLight, 2);
    RenderShadowClicks();
    NiShadowMap* map = generator->GetShadowMap(0, 0);
    ASSERT_NE(map, nullptr);
    FloatMap sharp;
    ASSERT_TRUE(ReadTexture(map->GetTexture(), sharp));

    vsm->SetBlurDisabled(false);
    vsm->SetBlurKernelSize(4);
    RenderShadowClicks();
    ASSERT_EQ(generator->GetShadowMap(0, 0), map);
    FloatMap across;
    ASSERT_TRUE(ReadTexture(vsm->GetBlurTexture(), across));
    FloatMap blurred;
    ASSERT_TRUE(ReadTexture(map->GetTexture(), blurred));
    ASSERT_EQ(blurred.width, kMapSize);
    ASSERT_GE(across.width, kMapSize);
    ASSERT_GE(across.height, kMapSize);

    // The first pass blurs the map across into the blur texture's top-left corner, wrapping
    // within the map; the second blurs that corner down into the map, wrapping over the whole
    // blur texture, so the rows above and below the corner read what the blur target was cleared to.
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        for (uint32_t row = 0; row < kMapSize; ++row)
        {
            for (uint32_t column = 0; column < kMapSize; ++column)
            {
                float expectedAcross = 0.0f;
                float expectedDown = 0.0f;
                for (int32_t tap = 0; tap < 4; ++tap)
                {
                    const int32_t offset = tap - 2;
                    expectedAcross +=
                        kBlurWeights[tap] *
                        sharp.At(Wrapped(static_cast<int32_t>(column) + offset, kMapSize), row, channel);
                    expectedDown +=
                        kBlurWeights[tap] *
                        across.At(column, Wrapped(static_cast<int32_t>(row) + offset, across.height),
                                  channel);
                }
                EXPECT_NEAR(across.At(column, row, channel), expectedAcross, 2e-3f)
                    << "across " << column << ", " << row << " channel " << channel;
                EXPECT_NEAR(blurred.At(column, row, channel), expectedDown, 2e-3f)
                    << "down " << column << ", " << row << " channel " << channel;
            }
        }
    }
    // Inside the square the depth ramps evenly down the rows, and the kernel leans half a texel
    // towards the first taps, so a middle texel reads the depth half a row up; the edges soften.
    EXPECT_NEAR(blurred.At(16, 16, 0), 0.5f * (sharp.At(16, 15, 0) + sharp.At(16, 16, 0)), 2e-3f);
    EXPECT_GT(blurred.At(16, 8, 0), sharp.At(16, 9, 0));
    EXPECT_LT(blurred.At(16, 8, 0), 1.0f);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/materials/golden"),
                                        "variance_shadow_map_blurred", Grey(blurred, 0, 0.0f, 1.0f)));
}

TEST_F(ShadowMapRenderTest, OneTexelOfAVarianceMapBlursIntoAFourByFourPatch)
{
    // Map and blur target of one size: a caster just over the middle texel's sample point.
    constexpr uint16_t kSize = 512;
    constexpr uint32_t kMiddle = kSize / 2;
    constexpr float kTexel = 4.0f / kSize;
    m_spRoot->AttachChild(Square(5.0f, 0.0f, 0.25f * kTexel));
    auto* vsm = static_cast<NiVSMShadowTechnique*>(NiShadowManager::GetActiveShadowTechnique(uint16_t{2}));
    ASSERT_NE(vsm, nullptr);
    vsm->SetBlurDisabled(false);
    vsm->SetBlurKernelSize(4);
    NiShadowGenerator* generator = Cast(new NiDirectionalLight, 2, 9.0f, kSize);
    RenderShadowClicks();
    ASSERT_EQ(vsm->GetBlurTextureWidth(), static_cast<float>(kSize));
    NiShadowMap* map = generator->GetShadowMap(0, 0);
    ASSERT_NE(map, nullptr);
    FloatMap blurred;
    ASSERT_TRUE(ReadTexture(map->GetTexture(), blurred));
    ASSERT_EQ(blurred.width, kSize);

    // The caster's depth, (5 - 1) / (9 - 1), spreads over the outer product of the weights; the
    // taps run from two texels before to one after, so the patch runs from one texel before the
    // caster to two after.
    const float depth = 0.5f;
    qm::test::Image patch;
    patch.width = 8;
    patch.height = 8;
    patch.rgba.assign(8 * 8 * 4, 255);
    for (uint32_t row = kMiddle - 4; row < kMiddle + 4; ++row)
    {
        for (uint32_t column = kMiddle - 4; column < kMiddle + 4; ++column)
        {
            const int32_t tapAcross = static_cast<int32_t>(kMiddle) - static_cast<int32_t>(column) + 2;
            const int32_t tapDown = static_cast<int32_t>(kMiddle) - static_cast<int32_t>(row) + 2;
            const bool inPatch = tapAcross >= 0 && tapAcross < 4 && tapDown >= 0 && tapDown < 4;
            const float weight = inPatch ? kBlurWeights[tapAcross] * kBlurWeights[tapDown] : 0.0f;
            EXPECT_NEAR(blurred.At(column, row, 0), 1.0f - (1.0f - depth) * weight, 2e-3f)
                << column << ", " << row;
            EXPECT_NEAR(blurred.At(column, row, 1), 1.0f - (1.0f - depth * depth) * weight, 2e-3f)
                << column << ", " << row;
            uint8_t* out = &patch.rgba[((row - (kMiddle - 4)) * 8 + (column - (kMiddle - 4))) * 4];
            out[0] = out[1] = out[2] = static_cast<uint8_t>(
                std::lround(std::clamp(blurred.At(column, row, 0), 0.0f, 1.0f) * 255.0f));
        }
    }
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/materials/golden"),
                                        "variance_shadow_map_one_texel_blurred", patch));
}

} // namespace shadowmaprender
