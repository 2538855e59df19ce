// A built chunk drawn through "QMTerrainShader" on the OpenGL device (Mesa llvmpipe) under the
// world camera: rolling heights, grass and dirt blended by their soft masks, a water pond and a
// hole of a terrain type that is never drawn, compared with its reference frame; and the pixels
// the scene determines checked on their own.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiSceneLibrary.h"
#include "platform/d3d9/GlDevice.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/terrain/TerrainChunkBuilder.h"
#include "render/world/QMWorldViewer.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "tests/support/render/TerrainChunkRecords.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/definitions/QMTextureFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace terrainchunkgl
{
namespace d3d = plat::d3d9;
using qm::test::MakeTexture;
using qm::test::SetTerrainHeight;
using qm::test::SetTerrainType;

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;
constexpr uint32_t kGrass = 1;
constexpr uint32_t kDirt = 2;
constexpr uint32_t kWater = 6;
constexpr uint32_t kHole = 7;
constexpr uint32_t kBackground = 0x1F1F1F;
constexpr uint32_t kGrassColour = 0xFF40A040u;
constexpr uint32_t kDirtColour = 0xFFA07040u;
constexpr uint32_t kWaterColour = 0xFF3060D0u;

class MapTextureManager final : public TextureManager
{
public:
    bool Load(bool& success, const TextureFileLocation& location, std::shared_ptr<QMTextureData>& texture,
              int, int) override
    {
        const auto found = textures.find(location.GetPathString());
        success = found != textures.end();
        texture = success ? std::make_shared<QMTextureData>(found->second) : nullptr;
        return success;
    }
    std::map<std::string, NiPointer<NiSourceTexture>> textures;
};

NiPointer<NiSourceTexture> Solid(uint32_t argb)
{
    return MakeTexture(4, 4, [argb](uint32_t, uint32_t) { return argb; });
}

// A land layer mixes two textures by the alpha of a third.
std::shared_ptr<QMTerrainDefinitionBase> Land(uint32_t type, const char* first, const char* second)
{
    auto definition = std::make_shared<QMTerrainDefinitionBase>();
    definition->SetValue1(static_cast<int32_t>(type));
    definition->AddVariant(QMTerrainVariant{});
    auto layer = std::make_shared<QMShaderDefinition>();
    layer->SetShaderName("QMTerrainShader");
    layer->AddTexture(std::make_shared<QMShaderTexture>(first, 0, 4.0f));
    layer->AddTexture(std::make_shared<QMShaderTexture>(second, 0, 4.0f));
    layer->AddTexture(std::make_shared<QMShaderTexture>("patches.tga", 0, 8.0f));
    definition->SetShader(layer);
    return definition;
}

class TerrainChunkGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiSceneLibrary::StaticSetup();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kWidth, kHeight),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        InitShaderLibraries();
        manager.textures[kMissingTexturePath] = Solid(0xFFFF00FFu);
        manager.textures["Data\\WorldArt\\grass.tga"] = Solid(kGrassColour);
        manager.textures["Data\\WorldArt\\moss.tga"] = Solid(0xFF307830u);
        manager.textures["Data\\WorldArt\\dirt.tga"] = Solid(kDirtColour);
        manager.textures["Data\\WorldArt\\gravel.tga"] = Solid(0xFF806850u);
        // Opaque where the first texture shows, clear where the second does.
        manager.textures["Data\\WorldArt\\patches.tga"] = MakeTexture(
            8, 8, [](uint32_t x, uint32_t y) { return (x / 4 + y / 4) % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
        manager.textures["Data\\WorldArt\\water_bump.tga"] = Solid(0xFF000000u);
        manager.textures["Data\\WorldArt\\water.tga"] = Solid(kWaterColour);
        manager.textures["Data\\WorldArt\\water_sky.tga"] = Solid(kWaterColour);
        SetCurrentTextureManager(&manager);
    }
    void TearDown() override
    {
        SetCurrentTextureManager(nullptr);
        manager.textures.clear();
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                EXPECT_EQ(device->GetGlErrorCount(), 0u);
            }
        }
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    qm::test::Image Draw(NiNode* root, NiCamera* camera)
    {
        root->UpdatePropertiesDownward(nullptr);
        root->UpdateEffectsDownward(nullptr);
        root->Update(0.0f);
        qm::test::Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        NiVisibleArray visible(16, 16);
        NiCullingProcess culler(&visible);
        NiDrawScene(camera, root, culler);
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, frame));
            back->Release();
        }
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    }

    NiDX9RendererPtr m_spRenderer;
    MapTextureManager manager;
};

uint32_t Rgb(const qm::test::Image& frame, uint32_t x, uint32_t y)
{
    const uint8_t* p = frame.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

TEST_F(TerrainChunkGlTest, ABuiltChunkWithHeightsBlendedTypesWaterAndAHole)
{
    // The world camera's frame, as the world viewer publishes it.
    QMWorldViewer viewer;
    ASSERT_TRUE(viewer.CreateCamera());
    const NiMatrix3 rotation = viewer.GetCamera()->GetRotate();

    auto chunk = qm::test::MakeTerrainChunk(992, 992, 0, kGrass);
    for (int r = -1; r <= 32; ++r)
    {
        for (int c = -1; c <= 32; ++c)
        {
            const double h = 5.0 * std::sin(c / 4.0) + 4.0 * std::cos(r / 5.0);
            SetTerrainHeight(*chunk, r, c, static_cast<int8_t>(std::lround(h)));
            // Dirt in a band across the middle, grass around it.
            if (r + c >= 30 && r + c <= 34)
                SetTerrainType(*chunk, r, c, kDirt);
        }
    }
    for (int r = 10; r <= 13; ++r)
    {
        for (int c = 18; c <= 21; ++c)
        {
            SetTerrainType(*chunk, r, c, kWater);
            SetTerrainHeight(*chunk, r, c, -2);
        }
    }
    for (int r = 19; r <= 20; ++r)
    {
        for (int c = 12; c <= 13; ++c)
            SetTerrainType(*chunk, r, c, kHole);
    }
    chunk->terrainTypes = {kGrass, kDirt, kWater, kHole};

    std::map<uint32_t, std::shared_ptr<QMTerrainDefinitionBase>> definitions;
    definitions[kGrass] = Land(kGrass, "grass.tga", "moss.tga");
    definitions[kDirt] = Land(kDirt, "dirt.tga", "gravel.tga");
    auto water = std::make_shared<QMTerrainDefinitionBase>();
    water->SetValue1(static_cast<int32_t>(kWater));
    water->AddVariant(QMTerrainVariant{});
    auto waterLayer = std::make_shared<QMShaderDefinition>();
    waterLayer->SetShaderName("QMWaterTerrainLayer");
    for (const char* name : {"water_bump.tga", "water.tga", "water_sky.tga"})
        waterLayer->AddTexture(std::make_shared<QMShaderTexture>(name, 0, 4.0f));
    waterLayer->SetTechniqueValue(0, 2);
    water->SetShader(waterLayer);
    definitions[kWater] = water;
    auto hole = std::make_shared<QMTerrainDefinitionBase>();
    hole->SetValue1(static_cast<int32_t>(kHole));
    QMTerrainVariant hidden;
    hidden.tileFlags = 0x200000000ull;
    hole->AddVariant(hidden);
    definitions[kHole] = hole;

    TerrainChunkBuilder builder(992, 992, chunk.get());
    builder.SetDefinitionLookup(
        [&](uint32_t key)
        {
            const auto found = definitions.find(key);
            return found != definitions.end() ? found->second : nullptr;
        });
    NiPointer<NiNode> root = new NiNode;
    BuildTerrainRenderMesh(builder, root);
    ASSERT_EQ(root->GetChildCount(), 1u);

    // Looking at the middle of the chunk from ten units back along the view direction, with
    // the world camera's near and far planes; 16 units of height fill the frame.
    NiPointer<NiCamera> camera = new NiCamera;
    camera->SetRotate(rotation);
    const NiPoint3 centre = builder.GetBasePosition() + NiPoint3(16.0f, 0.0f, -16.0f);
    camera->SetTranslate(centre - rotation.GetCol(0) * 10.0f);
    camera->SetViewFrustum(
        NiFrustum(-8.0f * 4.0f / 3.0f, 8.0f * 4.0f / 3.0f, 8.0f, -8.0f, 8.0f, 12.0f, true));
    root->AttachChild(camera);
    const qm::test::Image frame = Draw(root, camera);
    ASSERT_EQ(frame.width, kWidth);

    // Where a cell's middle lands on the frame.
    const auto pixelOf = [&](int r, int c)
    {
        const NiPoint3 middle =
            (builder.GetCorner(r, c, 0) + builder.GetCorner(r, c, 3)) * 0.5f + builder.GetBasePosition();
        float x = 0.0f;
        float y = 0.0f;
        camera->WorldPtToScreenPt(middle, x, y);
        return std::pair{static_cast<uint32_t>(x * kWidth), static_cast<uint32_t>((1.0f - y) * kHeight)};
    };
    const auto channelNear = [](uint32_t a, uint32_t b, int tolerance)
    {
        for (const int shift : {0, 8, 16})
        {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                tolerance)
                return false;
        }
        return true;
    };
    // The hole shows the clear colour; the pond its water; the dirt band, shaded by the ground's
    // slope, is redder than it is green.
    const auto [holeX, holeY] = pixelOf(19, 12);
    EXPECT_EQ(Rgb(frame, holeX, holeY), kBackground);
    const auto [waterX, waterY] = pixelOf(11, 19);
    const uint32_t waterPixel = Rgb(frame, waterX, waterY);
    EXPECT_GT(waterPixel & 0xFF, (waterPixel >> 16) & 0xFF);
    const auto [dirtX, dirtY] = pixelOf(16, 16);
    const uint32_t dirtPixel = Rgb(frame, dirtX, dirtY);
    EXPECT_GT((dirtPixel >> 16) & 0xFF, (dirtPixel >> 8) & 0xFF);
    const auto [grassX, grassY] = pixelOf(8, 12);
    const uint32_t grassPixel = Rgb(frame, grassX, grassY);
    EXPECT_GT((grassPixel >> 8) & 0xFF, (grassPixel >> 16) & 0xFF);
    EXPECT_FALSE(channelNear(grassPixel, kBackground, 8));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/terrain/golden"),
                                        "terrain_chunk", frame));
}
} // namespace terrainchunkgl
