// The world's layers drawn on the OpenGL device at 320 x 240 with the world camera, the game's
// sprite shader and the depth-only shader of the circle of transparency's pre-pass: one coloured
// diamond per layer, each placed on its cells by CellToRender. Compared with reference frames,
// with the pixel at every diamond's centre checked exactly; a one-tile screenshot of the scene
// equals the frame read back.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiSceneLibrary.h"
#include "net/core/GameServerConnection.h"
#include "platform/d3d9/GlDevice.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldScreenshot.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;
constexpr uint32_t kWorldBackground = 0x1F1F1F; // the clear colour 0.125 of 255

class GlWorldShell final : public IWorldViewerShell
{
public:
    bool GetCircleOfTransparency() override { return circle; }
    bool GetDisplayFoliage() override { return foliage; }
    void GetResolution(uint32_t& width, uint32_t& height) override
    {
        width = kWidth;
        height = kHeight;
    }
    std::string GetUserFolder(int32_t index) override { return index == kScreenshotFolder ? folder : ""; }
    bool circle = false;
    bool foliage = true;
    std::string folder;
};

// One diamond: the square of cells from (x, y) to (x + 2, y + 2) at height z, in one colour.
struct Diamond
{
    int32_t layer;
    float x;
    float y;
    float z;
    uint32_t rgb;
};

// The drawn layers on two rows, the three layers that are never drawn here (pick, lights,
// shadows) between them, and the stencil layer (only ever drawn depth-only) raised over the
// terrain's diamond: were the depth left from the pre-pass, the terrain would show a hole there.
const Diamond kDiamonds[] = {
    {QMSceneGraph::kLayerTerrain, -6.0f, 2.0f, 0.0f, 0xA0602Au},
    {QMSceneGraph::kLayerDrawKind0, -3.0f, -1.0f, 0.0f, 0xE02020u},
    {QMSceneGraph::kLayerDrawKind1, 0.0f, -4.0f, 0.0f, 0x20C020u},
    {QMSceneGraph::kLayerDrawKind2, 3.0f, -7.0f, 0.0f, 0x2040E0u},
    {QMSceneGraph::kLayerDrawKind4, -1.0f, 5.0f, 0.0f, 0xE0E020u},
    {QMSceneGraph::kLayerMobiles, 2.0f, 2.0f, 0.0f, 0xE020E0u},
    {QMSceneGraph::kLayerDrawKind5, 5.0f, -1.0f, 0.0f, 0x20E0E0u},
    {QMSceneGraph::kLayerFoliage, 8.0f, -4.0f, 0.0f, 0xF09030u},
    {QMSceneGraph::kLayerPick, -3.5f, 3.5f, 0.0f, 0xFFFFFFu},
    {QMSceneGraph::kLayerLights, 0.0f, 0.0f, 0.0f, 0xFFFFFFu},
    {QMSceneGraph::kLayerShadows, 4.0f, -4.0f, 0.0f, 0xFFFFFFu},
    {QMSceneGraph::kLayerStencil, -6.0f, 2.0f, 6.0f, 0xFFFFFFu},
};

bool Drawn(int32_t layer, bool foliage)
{
    switch (layer)
    {
    case QMSceneGraph::kLayerPick:
    case QMSceneGraph::kLayerLights:
    case QMSceneGraph::kLayerShadows:
    case QMSceneGraph::kLayerStencil:
        return false;
    case QMSceneGraph::kLayerFoliage:
        return foliage;
    default:
        return true;
    }
}

uint32_t Rgb(const qm::test::Image& frame, uint32_t x, uint32_t y)
{
    const uint8_t* p = frame.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WorldDrawingGlTest : public ::testing::Test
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
    }
    void TearDown() override
    {
        DestroyWorldViewer();
        DestroyGameServerConnection();
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                {
                    messages += message + "\n";
                }
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    // The viewer with every diamond hung under its layer, drawn with the game's sprite shader.
    QMWorldViewer* StartScene()
    {
        QMWorldViewer* viewer = CreateWorldViewer();
        viewer->SetZoom(kMinZoom);
        viewer->GetCamera()->Update(0.0f, true);
        NiShader* sprite = NiShaderFactory::GetInstance()->RetrieveShader("QMSpriteShader", 0, false);
        EXPECT_NE(sprite, nullptr);
        for (const Diamond& diamond : kDiamonds)
        {
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(diamond.layer);
            root->AttachChild(MakeDiamond(*viewer, diamond, sprite));
        }
        for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
        {
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
            root->UpdatePropertiesDownward(nullptr);
            root->UpdateEffectsDownward(nullptr);
            root->Update(0.0f);
        }
        return viewer;
    }

    static NiTriShape* MakeDiamond(const QMWorldViewer& viewer, const Diamond& diamond, NiShader* shader)
    {
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        positions[0] = viewer.CellToRender(diamond.x, diamond.y, diamond.z);
        positions[1] = viewer.CellToRender(diamond.x + 2.0f, diamond.y, diamond.z);
        positions[2] = viewer.CellToRender(diamond.x, diamond.y + 2.0f, diamond.z);
        positions[3] = viewer.CellToRender(diamond.x + 2.0f, diamond.y + 2.0f, diamond.z);
        auto* colors = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * 4));
        // Three coordinate sets as the sprite shader reads them: the sprite, its mask, its hue.
        auto* uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 12));
        const NiPoint2 corners[4] = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
        for (int i = 0; i < 4; ++i)
        {
            colors[i] = NiColorA(1.0f, 1.0f, 1.0f, 1.0f);
            uvs[i] = corners[i];
            uvs[4 + i] = NiPoint2(0, 0);
            uvs[8 + i] = NiPoint2(0, 0);
        }
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(triangles, list, sizeof(list));
        auto* shape =
            new NiTriShape(new NiTriShapeData(4, positions, nullptr, colors, uvs, 3, 0, 2, triangles));
        auto* vertexColors = new NiVertexColorProperty;
        vertexColors->SetFlags(0x10);
        shape->AttachProperty(vertexColors);
        auto* alpha = new NiAlphaProperty;
        alpha->SetAlphaBlending(true);
        alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        shape->AttachProperty(alpha);
        const uint32_t argb = 0xFF000000u | diamond.rgb;
        auto* map = new NiTexturingProperty::ShaderMap;
        map->SetTexture(qm::test::MakeTexture(2, 2, [argb](uint32_t, uint32_t) { return argb; }));
        map->SetTextureIndex(0);
        map->SetClampMode(0);
        map->SetFilterMode(0);
        auto* texturing = new NiTexturingProperty;
        texturing->SetShaderMap(0, map);
        shape->AttachProperty(texturing);
        if (shader != nullptr)
        {
            shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
        }
        return shape;
    }

    // Draws one frame of the world as the render step does and reads its back buffer.
    qm::test::Image DrawFrame(QMWorldViewer& viewer)
    {
        qm::test::Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(DrawWorldIntoFrame(m_spRenderer, viewer));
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

    // The pixel under the middle of the diamond's cells.
    static void CentreOf(QMWorldViewer& viewer, const Diamond& diamond, uint32_t& x, uint32_t& y)
    {
        const NiPoint3 centre = viewer.CellToRender(diamond.x + 1.0f, diamond.y + 1.0f, diamond.z);
        float screenX = -1.0f;
        float screenY = -1.0f;
        EXPECT_TRUE(viewer.WorldPtToScreenPt(centre.x, centre.y, centre.z, screenX, screenY));
        x = static_cast<uint32_t>(screenX * static_cast<float>(kWidth));
        y = static_cast<uint32_t>((1.0f - screenY) * static_cast<float>(kHeight));
    }

    static std::string Golden() { return qm::test::GoldenFolder("tests/render/world/golden"); }

    GlWorldShell m_shell;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    NiDX9RendererPtr m_spRenderer;
};

TEST_F(WorldDrawingGlTest, OneDiamondPerDrawnLayerWithAndWithoutTheCircleAndFoliage)
{
    struct Case
    {
        bool foliage;
        const char* golden;
    };
    const Case cases[] = {{true, "world_layers_foliage"}, {false, "world_layers_no_foliage"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        m_shell.foliage = c.foliage;
        qm::test::Image frames[2];
        for (const bool circle : {false, true})
        {
            m_shell.circle = circle;
            QMWorldViewer* viewer = StartScene();
            ASSERT_EQ(viewer->GetCircleOfTransparency(), circle);
            ASSERT_NE(viewer->GetOverrideSorter()->GetOverrideShader(), nullptr);
            const NiAccumulatorPtr sorter = m_spRenderer->GetSorter();
            frames[circle ? 1 : 0] = DrawFrame(*viewer);
            EXPECT_EQ(m_spRenderer->GetSorter(), sorter.operator->());
            const qm::test::Image& frame = frames[circle ? 1 : 0];
            ASSERT_EQ(frame.width, kWidth);
            ASSERT_EQ(frame.height, kHeight);
            for (const Diamond& diamond : kDiamonds)
            {
                SCOPED_TRACE(testing::Message() << "circle " << circle << " layer " << diamond.layer);
                uint32_t x = 0;
                uint32_t y = 0;
                CentreOf(*viewer, diamond, x, y);
                ASSERT_LT(x, kWidth);
                ASSERT_LT(y, kHeight);
                if (diamond.layer == QMSceneGraph::kLayerStencil)
                {
                    // Over the terrain's diamond: the pre-pass's depth is gone, the terrain shows.
                    EXPECT_EQ(Rgb(frame, x, y), kDiamonds[0].rgb);
                }
                else
                {
                    EXPECT_EQ(Rgb(frame, x, y),
                              Drawn(diamond.layer, c.foliage) ? diamond.rgb : kWorldBackground);
                }
            }
            EXPECT_EQ(Rgb(frame, 1, 1), kWorldBackground);
            DestroyWorldViewer();
        }
        // The pre-pass writes no colour and leaves no depth behind: the circle changes nothing.
        EXPECT_TRUE(qm::test::ImagesMatch(frames[0], frames[1], {0, 0.0}));
        EXPECT_TRUE(qm::test::MatchesGolden(Golden(), c.golden, frames[1]));
    }
}

TEST_F(WorldDrawingGlTest, ScreenshotOfTheSceneEqualsTheReadBack)
{
    ScopedTempFolder folder;
    m_shell.folder = folder.Path();
    m_shell.circle = true;
    QMWorldViewer* viewer = StartScene();
    const qm::test::Image frame = DrawFrame(*viewer);
    ASSERT_TRUE(SaveWorldScreenshotTiles("screenshot", 1));
    const std::vector<uint8_t> file = ReadFileBytes(folder / "screenshot_000.bmp");
    ASSERT_EQ(file.size(), kBitmapPixelOffset + kWidth * 3 * kHeight);
    // Bottom-up BGR rows; 320 x 3 bytes need no padding.
    qm::test::Image shot;
    shot.width = kWidth;
    shot.height = kHeight;
    shot.rgba.resize(size_t{kWidth} * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        const uint8_t* row = &file[kBitmapPixelOffset + size_t{kHeight - 1 - y} * kWidth * 3];
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            uint8_t* p = &shot.rgba[(size_t{y} * kWidth + x) * 4];
            p[0] = row[x * 3 + 2];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3];
            p[3] = 0xFF;
        }
    }
    EXPECT_TRUE(qm::test::ImagesMatch(frame, shot, {0, 0.0}));
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "world_layers_foliage", shot));
}
} // namespace
