// A chest's freeform view shown the way the interface shows it: the view renders its three items
// into its target, which becomes the UI texture "freeformcontainer_texture<id>" of the interface's
// resource factory, and a dynamic image window of that name draws it in the frame (OpenGL on Mesa
// llvmpipe). The frame is compared with its reviewed reference.
#include "FreeformPicturedItems.h"

#include "engine/core/NiRenderedTexture.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/assets/AssetManager.h"
#include "files/fs/FileSystem.h"
#include "game_ui/items/FreeformContainerTexture.h"
#include "game_ui/scenes/UiTexturePublisher.h"
#include "render/components/QMObjectComponentSprite.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/HueTextureFiles.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "tests/ui/widgets/WidgetFrameFixture.h"
#include "tools/datalib/HueTextureWriter.h"
#include "ui/widgets/DynamicImage.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <algorithm>
#include <map>
#include <optional>

namespace FreeformViewWindowGlTest
{
namespace
{
using namespace BarsTest;
using namespace qm_items;

constexpr uint32_t kChest = 0x4020;
constexpr uint32_t kLegacyGump = 2330;
constexpr uint32_t kArtSize = FreeformTest::kPicturedArtSize;
constexpr uint32_t kWindowSize = 256;

struct ColouredItem
{
    FreeformTest::Pictured pictured;
    uint32_t colour;
};
// An orange square, a teal square and a white square across the chest's layout.
constexpr ColouredItem kItems[] = {
    {{0x5101, 3001, "Build\\FreeformWindow\\orange.dds", 20, 30}, 0xFFF08020u},
    {{0x5102, 3002, "Build\\FreeformWindow\\teal.dds", 90, 70}, 0xFF20A0A0u},
    {{0x5103, 3003, "Build\\FreeformWindow\\white.dds", 150, 140}, 0xFFFFFFFFu},
};

// The UI textures go to the fixture's resource factory, as the interface's own do.
class FactoryPublisher final : public qm_scenes::IUiTexturePublisher
{
public:
    explicit FactoryPublisher(CorvUi::ResourceFactory& factory) : m_factory(factory) {}
    void AddTexture(const std::string& name, NiTexture* texture) override
    {
        m_factory.AddTexture(name, texture);
    }
    void SetTexture(const std::string& name, NiTexture* texture) override
    {
        m_factory.SetTexture(name, texture);
    }
    void RemoveTexture(const std::string& name) override { m_factory.RemoveTexture(name); }

private:
    CorvUi::ResourceFactory& m_factory;
};

class FreeformViewWindow : public WidgetFrameFixture<BarsFixture>
{
protected:
    void SetUp() override
    {
        // The scene library starts with the engine.
        NiSceneLibrary::StaticSetup();
        StartFrames(kWindowSize, kWindowSize);
        if (HasFatalFailure())
            return;
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        std::map<std::string, std::vector<uint8_t>> files;
        for (const ColouredItem& item : kItems)
        {
            std::string name = item.pictured.texture;
            std::replace(name.begin(), name.end(), '\\', '/');
            files[name] =
                WriteArgbDds(kArtSize, kArtSize, std::vector<uint32_t>(kArtSize * kArtSize, item.colour));
        }
        m_archive = m_folder.Path() + "/art.qmp";
        // Hue 0's ramp is the identity: unhued texels keep their colour.
        ASSERT_TRUE(qm::test::WriteHueArchive(m_archive, {MakeHueRamp(0, 0xFF, 0xFF, 0xFF)}, files));
        ASSERT_TRUE(FileSystem::MountArchive(m_archive.c_str()));
        ASSERT_TRUE(CreateAssetManager());
        // The sprites face the world's camera, as in the client.
        ASSERT_NE(CreateWorldViewer(), nullptr);
        m_publisher = std::make_unique<FactoryPublisher>(resources->GetFactory());
        m_installed.emplace(m_publisher.get());
    }
    void TearDown() override
    {
        ReleaseAllFreeformContainerTextures();
        // The pictures and the art hold engine objects: they go while the renderer exists.
        m_sprites.clear();
        // Out of the map first: a container's items are looked up there while it goes.
        std::map<uint64_t, std::shared_ptr<IQMObject>> gone;
        gone.swap(m_objects.world.objects);
        gone.clear();
        DestroyWorldViewer();
        ReleaseSpriteArt();
        DestroyAssetManager();
        m_installed.reset();
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        FileSystem::UnmountArchive(m_archive.c_str());
        WidgetFrameFixture<BarsFixture>::TearDown();
    }

    std::shared_ptr<QMObject> AddObject(uint32_t id, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        m_objects.world.objects[id] = object;
        return object;
    }

    void AddItem(const FreeformTest::Pictured& pictured, QMObjectComponentContainer& chest)
    {
        auto sprite =
            FreeformTest::PutPictured(AddObject(pictured.id, pictured.art), pictured, kChest, chest);
        ASSERT_NE(sprite, nullptr);
        m_sprites.push_back(sprite);
    }

    ScopedTempFolder m_folder;
    std::string m_archive;
    ScopedFakeObjectWorld m_objects;
    std::unique_ptr<FactoryPublisher> m_publisher;
    std::optional<ScopedService<qm_scenes::IUiTexturePublisher>> m_installed;
    std::vector<std::shared_ptr<QMObjectComponentSprite>> m_sprites;
};

TEST_F(FreeformViewWindow, TheViewsTextureIsDrawnByTheWindowThatShowsItsName)
{
    const std::string id = std::to_string(kChest);
    LoadTemplates("<DynamicImage name=\"ContainerWindow_" + id +
                  "FreeformView\" texture=\"freeformcontainer_texture" + id + "\">" +
                  Size(kWindowSize, kWindowSize) + TopLeftAt(0, 0) + "</DynamicImage>");
    auto& window = Create<CorvUi::DynamicImage>("ContainerWindow_" + id + "FreeformView");

    auto chest = AddObject(kChest, 0x0E40);
    auto container = std::make_shared<QMObjectComponentContainer>();
    container->Attach(chest, nullptr);
    chest->AddComponent(kComponentContainer, container);
    container->SetGumpId(kLegacyGump);
    container->SetOpened(true);
    for (const ColouredItem& item : kItems)
        AddItem(item.pictured, *container);

    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsRegistered());
    CorvUi::Texture* shown = resources->GetFactory().GetTexture(window.GetTextureName());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetEngineTexture(), view->GetTexture());
    UpdateFreeformContainerTextures();
    ASSERT_EQ(view->GetRenderCount(), 1u);

    const qm::test::Image frame = Frame();
    EXPECT_EQ(uidraw::Rgb(frame, 0, 0), 0x000000u) << "the view's clear colour";
    // Each item's own colour shows in the window, the first nearer its top-left than the last.
    for (const ColouredItem& item : kItems)
    {
        size_t seen = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x)
                seen += uidraw::Rgb(frame, x, y) == (item.colour & 0xFFFFFFu) ? 1 : 0;
        EXPECT_GT(seen, 0u) << std::hex << item.colour;
    }
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/game_ui/items/golden"),
                                        "freeform_view_window", frame));

    ReleaseFreeformContainerTexture(kChest);
    EXPECT_FALSE(resources->GetFactory().HasRuntimeTexture(window.GetTextureName()));
}
} // namespace
} // namespace FreeformViewWindowGlTest
