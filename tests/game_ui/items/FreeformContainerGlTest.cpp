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
#include "files/assets/AssetCache.h"
#include "files/assets/AssetKey.h"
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
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

// An animated lantern: its sheet holds two cells of the art's size side by side, a magenta
// frame with a clear middle and a solid cyan square; the action plays the one and then the other.
constexpr uint32_t kLantern = 0x5104;
constexpr uint32_t kLanternArt = 3010;
constexpr uint32_t kLanternFrames[2] = {3011, 3012};
constexpr const char* kLanternSheet = "Build\\FreeformTest\\lantern.dds";
constexpr uint32_t kMagenta = 0xFFE020E0u;
constexpr uint32_t kCyan = 0xFF20E0E0u;

std::vector<uint32_t> LanternSheetTexels()
{
    std::vector<uint32_t> texels(kArtSize * 4 * kArtSize, 0x00000000u);
    for (uint32_t y = 0; y < kArtSize; ++y)
    {
        for (uint32_t x = 0; x < kArtSize; ++x)
        {
            const bool border = x < 6 || y < 6 || x >= kArtSize - 6 || y >= kArtSize - 6;
            texels[size_t{y} * kArtSize * 4 + x] = border ? kMagenta : 0x00000000u;
            texels[size_t{y} * kArtSize * 4 + kArtSize + x] = kCyan;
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
        files["Build/FreeformTest/lantern.dds"] = WriteArgbDds(kArtSize * 4, kArtSize, LanternSheetTexels());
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
void AddLanternArt(uint32_t id)
{
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(id);
    definition->SetBlockA({0, 0, kArtSize, kArtSize, 0, 0});
    definition->SetShader0(MakeQMShaderFilename(kLanternSheet));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(id, kResourceStaticDataResource), definition);
}

struct Box
{
    uint32_t left = UINT32_MAX;
    uint32_t top = UINT32_MAX;
    uint32_t right = 0;
    uint32_t bottom = 0;
    size_t count = 0;
};

// Where the pixels of a colour lie.
Box BoxOf(const qm::test::Image& image, uint32_t argb)
{
    Box box;
    const auto near = [](uint8_t a, uint32_t b)
    { return std::abs(int{a} - static_cast<int>(b & 0xFF)) < 0x20; };
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.At(x, y);
            if (near(p[0], argb >> 16) && near(p[1], argb >> 8) && near(p[2], argb))
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    }
    return box;
}

TEST_F(FreeformViewFrame, AnAnimatedItemIsDrawnOnItsFirstFrameAndPickedWhereItsCellIsNotClear)
{
    auto chest = AddChest();
    for (const Pictured& item : kItems)
        AddItem(item, *chest);
    AddLanternArt(kLanternArt);
    for (const uint32_t frame : kLanternFrames)
        AddLanternArt(frame);
    auto set = std::make_shared<QMAnimationFrameSet>(1, 0, 2, "glow");
    set->UseUniformTiming(2, 0.1f);
    set->SetFrame(0, kLanternFrames[0], nullptr);
    set->SetFrame(1, kLanternFrames[1], nullptr);
    auto animation = std::make_shared<QMAnimationDefinition>(kLanternArt);
    animation->AddFrameSet(0, set);
    ASSERT_TRUE(animation->SetDefaultFrameSets(1, 1, 0.0f));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(kLanternArt, kResourceAnimationDefinition),
                                         animation);

    // The object model gives an animated item a tile; this one lies in the chest at (20, 140).
    auto lantern = AddObject(kLantern, kLanternArt, nullptr);
    lantern->SetContainerId(kChest);
    lantern->SetPosition(QMCellPosition{20, 140, 0});
    const std::shared_ptr<IQMObjectGraphics> graphics = QMWorldViewer::GetInstance()->CreateAnimationTile();
    ASSERT_TRUE(graphics->Attach(lantern, nullptr));
    lantern->AddComponent(kComponentGraphics, graphics);
    chest->AddItem(kLantern);

    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetItemCount(), 4u);
    ASSERT_TRUE(graphics->IsInFreeformView());
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    ASSERT_TRUE(graphics->GetSpriteRect(left, top, right, bottom));
    EXPECT_EQ(right - left, static_cast<int32_t>(kArtSize));
    EXPECT_EQ(bottom - top, static_cast<int32_t>(kArtSize));

    UpdateFreeformContainerTextures();
    const qm::test::Image frame = ReadTarget(*view);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/game_ui/items/golden"),
                                        "freeform_animated_item", frame));
    // The first frame's cell, not the next one's nor the sheet's whole width.
    const Box magenta = BoxOf(frame, kMagenta);
    ASSERT_GT(magenta.count, 0u);
    EXPECT_EQ(BoxOf(frame, kCyan).count, 0u);
    EXPECT_NEAR(static_cast<double>(magenta.right - magenta.left), magenta.bottom - magenta.top, 2.0);
    // The other items are drawn as before.
    const ColourCounts counts = CountColours(frame);
    EXPECT_GT(counts.red, 0u);
    EXPECT_GT(counts.green, 0u);

    const CorvUi::Window& window = *ui->FindWindow(view->GetWindowName());
    const auto pickAt = [&](float targetX, float targetY)
    {
        return view->PickObject(window, window.GetScreenX() + targetX * kFreeformPixelRatio,
                                window.GetScreenY() + targetY * kFreeformPixelRatio);
    };
    const float middleY = (magenta.top + magenta.bottom) / 2.0f + 0.5f;
    EXPECT_EQ(pickAt(magenta.left + 2.5f, middleY), kLantern) << "on the frame";
    EXPECT_EQ(pickAt((magenta.left + magenta.right) / 2.0f + 0.5f, middleY), 0u) << "its clear middle";

    // Taken out of the chest, the lantern leaves the view and its picture goes.
    lantern->SetContainerId(0);
    view->OnItemChanged(kLantern);
    EXPECT_FALSE(graphics->IsInFreeformView());
    EXPECT_EQ(view->GetItemCount(), 3u);
    UpdateFreeformContainerTextures();
    EXPECT_EQ(BoxOf(ReadTarget(*view), kMagenta).count, 0u);
    EXPECT_EQ(pickAt(magenta.left + 2.5f, middleY), 0u);
    lantern->RemoveComponent(kComponentGraphics);
}
} // namespace
} // namespace FreeformContainerGlTest
