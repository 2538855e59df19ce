// A chest's freeform view of three items drawn on the OpenGL device (Mesa llvmpipe): the items'
// own sprite components list their art in the view's pictures, the view renders its scene into
// its 512 x 512 target once, and again only after an item's colour changed; picks find the item
// drawn under the point. The target is read back and compared with its reviewed reference.
#include "../minimodels/MiniModelTestSupport.h"
#include "FreeformPicturedItems.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/assets/AssetManager.h"
#include "files/fs/FileSystem.h"
#include "files/gamedata/GameData.h"
#include "game_ui/items/DragSlotInterfaceParts.h"
#include "game_ui/items/FreeformContainerTexture.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GlDevice.h"
#include "render/components/QMObjectComponentSprite.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/HueTextureFiles.h"
#include "tests/support/render/RenderedTextureImage.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "tools/datalib/HueTextureWriter.h"
#include "ui/core/Window.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/QMObjectComponentContainer.h"

namespace FreeformContainerGlTest
{
namespace
{
using namespace MiniModelTest;
using namespace qm_items;

constexpr uint32_t kChest = 0x4020;
// Drawn whatever the legacy-containers setting says.
constexpr uint32_t kLegacyGump = 2330;
constexpr uint32_t kArtSize = FreeformTest::kPicturedArtSize;

using FreeformTest::Pictured;
// A red and white checker, a green square with a clear middle and blue and yellow stripes.
constexpr Pictured kItems[] = {
    {0x5101, 3001, "Build\\FreeformTest\\checker.dds", 20, 30},
    {0x5102, 3002, "Build\\FreeformTest\\frame.dds", 90, 70},
    {0x5103, 3003, "Build\\FreeformTest\\stripes.dds", 150, 140},
};

std::vector<uint32_t> ArtTexels(uint32_t art)
{
    std::vector<uint32_t> texels(kArtSize * kArtSize);
    for (uint32_t y = 0; y < kArtSize; ++y)
    {
        for (uint32_t x = 0; x < kArtSize; ++x)
        {
            uint32_t texel = 0;
            if (art == 3001)
                texel = ((x / 8 + y / 8) & 1) != 0 ? 0xFFFFFFFFu : 0xFFD02020u;
            else if (art == 3002)
                texel = x < 6 || y < 6 || x >= kArtSize - 6 || y >= kArtSize - 6 ? 0xFF20C020u : 0x00000000u;
            else
                texel = ((x / 4) & 1) != 0 ? 0xFFF0E040u : 0xFF2040E0u;
            texels[size_t{y} * kArtSize + x] = texel;
        }
    }
    return texels;
}

class FreeformViewFrame : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiSceneLibrary::StaticSetup();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        MiniModelFixture::SetUp();
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_renderer, kFreeformTextureSize, kFreeformTextureSize),
                  NiDX9Renderer::RECREATESTATUS_OK);
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        InitShaderLibraries();

        std::map<std::string, std::vector<uint8_t>> files;
        for (const Pictured& item : kItems)
        {
            std::string name = item.texture;
            std::replace(name.begin(), name.end(), '\\', '/');
            files[name] = WriteArgbDds(kArtSize, kArtSize, ArtTexels(item.art));
        }
        m_archive = m_folder.Path() + "/art.qmp";
        // Hue 0's ramp is the identity: unhued texels keep their colour.
        ASSERT_TRUE(qm::test::WriteHueArchive(m_archive, {MakeHueRamp(0, 0xFF, 0xFF, 0xFF)}, files));
        ASSERT_TRUE(FileSystem::MountArchive(m_archive.c_str()));
        ASSERT_TRUE(CreateAssetManager());
        // The sprites face the world's camera, as in the client.
        ASSERT_NE(CreateWorldViewer(), nullptr);

        ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::Install(&GetFreeformViewService());
    }
    void TearDown() override
    {
        ReleaseAllFreeformContainerTextures();
        // The pictures and the art hold engine objects: they go while the renderer exists.
        m_sprites.clear();
        objects.world.player.reset();
        std::map<uint64_t, std::shared_ptr<IQMObject>> gone;
        gone.swap(objects.world.objects);
        gone.clear();
        DestroyWorldViewer();
        ReleaseSpriteArt();
        DestroyAssetManager();
        if (m_renderer != nullptr)
        {
            if (auto* device = dynamic_cast<plat::d3d9::GlDevice*>(m_renderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                    messages += message + "\n";
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        m_renderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        FileSystem::UnmountArchive(m_archive.c_str());
        MiniModelFixture::TearDown();
        NiShutdown();
    }

    std::shared_ptr<QMObjectComponentContainer> AddChest()
    {
        auto chest = AddObject(kChest, 0x0E40, nullptr);
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(chest, nullptr);
        chest->AddComponent(kComponentContainer, container);
        container->SetGumpId(kLegacyGump);
        container->SetOpened(true);
        const std::string name = "ContainerWindow_" + std::to_string(kChest) + "FreeformView";
        Define(name);
        CorvUi::Window* window = ui->CreateWindow(name, true);
        EXPECT_NE(window, nullptr);
        if (window != nullptr)
        {
            window->SetDimensions(200.0f, 200.0f);
            window->SetHandleInput(true);
        }
        return container;
    }

    void AddItem(const Pictured& pictured, QMObjectComponentContainer& chest)
    {
        auto sprite =
            FreeformTest::PutPictured(AddObject(pictured.id, pictured.art, nullptr), pictured, kChest, chest);
        ASSERT_NE(sprite, nullptr);
        m_sprites.push_back(sprite);
    }

    static qm::test::Image ReadTarget(const FreeformContainerTexture& view)
    {
        return qm::test::ReadRenderedTexture(view.GetTexture());
    }

    NiDX9RendererPtr m_renderer;
    ScopedTempFolder m_folder;
    std::string m_archive;
    std::vector<std::shared_ptr<QMObjectComponentSprite>> m_sprites;
};

// Pixels of each item's own colours.
struct ColourCounts
{
    size_t red = 0;
    size_t green = 0;
    size_t blue = 0;
};

ColourCounts CountColours(const qm::test::Image& image)
{
    ColourCounts counts;
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.At(x, y);
            counts.red += p[0] > 0xB0 && p[1] < 0x40 && p[2] < 0x40 ? 1 : 0;
            counts.green += p[0] < 0x40 && p[1] > 0xB0 && p[2] < 0x40 ? 1 : 0;
            counts.blue += p[0] < 0x40 && p[1] < 0x60 && p[2] > 0xB0 ? 1 : 0;
        }
    }
    return counts;
}

TEST_F(FreeformViewFrame, ThreeItemsAreDrawnIntoTheViewsTargetAndRedrawnAfterAColourChange)
{
    auto chest = AddChest();
    for (const Pictured& item : kItems)
        AddItem(item, *chest);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTexture(), nullptr);
    ASSERT_EQ(view->GetItemCount(), 3u);
    ASSERT_TRUE(view->IsDrawingEnabled());

    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 1u);
    const qm::test::Image frame = ReadTarget(*view);
    const ColourCounts counts = CountColours(frame);
    EXPECT_GT(counts.red, 0u);
    EXPECT_GT(counts.green, 0u);
    EXPECT_GT(counts.blue, 0u);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/game_ui/items/golden"),
                                        "freeform_three_items", frame));

    // With a back buffer of the target's size a view pixel is a target pixel: what is picked is
    // what the frame shows there, clear texels included.
    const CorvUi::Window& window = *ui->FindWindow(view->GetWindowName());
    const auto pickAt = [&](float targetX, float targetY)
    {
        return view->PickObject(window, window.GetScreenX() + targetX * kFreeformPixelRatio,
                                window.GetScreenY() + targetY * kFreeformPixelRatio);
    };
    EXPECT_EQ(pickAt(44.5f, 68.5f), kItems[0].id);
    EXPECT_EQ(pickAt(122.5f, 119.5f), kItems[1].id);
    EXPECT_EQ(pickAt(133.5f, 119.5f), 0u);
    EXPECT_EQ(pickAt(210.5f, 209.5f), kItems[2].id);
    EXPECT_EQ(pickAt(400.0f, 400.0f), 0u);

    // Nothing changed: no new render.
    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 1u);

    // The checker tinted black leaves no red behind; the others stay.
    m_sprites[0]->ApplyColour(NiColorA(0.0f, 0.0f, 0.0f, 1.0f), false);
    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 2u);
    const ColourCounts tinted = CountColours(ReadTarget(*view));
    EXPECT_EQ(tinted.red, 0u);
    EXPECT_EQ(tinted.green, counts.green);
    EXPECT_EQ(tinted.blue, counts.blue);
}
} // namespace
} // namespace FreeformContainerGlTest
