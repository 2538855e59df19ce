// The freeform container views: one per container, the layout's clamping, the view-pixel
// mapping, drops and target presses over the view, and redraws only when something changed.
#include "../minimodels/MiniModelTestSupport.h"
#include "tests/support/world/QuietComponents.h"

#include "core/events/Event.h"
#include "engine/core/NiInit.h"
#include "files/gamedata/GameData.h"
#include "game_ui/items/DragSlot.h"
#include "game_ui/items/DragSlotInterfaceParts.h"
#include "game_ui/items/DragSlotServices.h"
#include "game_ui/items/FreeformContainerTexture.h"
#include "tests/support/ScopedServices.h"
#include "ui/core/Window.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <optional>

namespace FreeformContainerTextureTest
{
namespace
{
using namespace MiniModelTest;
using namespace qm_items;

constexpr uint32_t kPlayer = 0x1001;
constexpr uint32_t kChest = 0x4010;

class CountingEntry final : public IFreeformViewEntry
{
public:
    bool NeedsRebuild() const override { return rebuild; }
    void ClearRebuild() override { rebuild = false; }
    NiAVObject* BuildDisplayNode() override
    {
        ++builds;
        NiNode* node = new NiNode();
        node->IncRefCount();
        last = node;
        return node;
    }
    bool rebuild = true;
    int builds = 0;
    // The test's own reference on the last picture.
    NiNodePtr last;
};

// An item's picture of a given sprite rectangle.
class FreeformSprite final : public QuietGraphics<>
{
public:
    FreeformSprite(int32_t width, int32_t height)
        : QuietGraphics(kGraphicsSprite, false), m_width(width), m_height(height)
    {
    }
    bool IsInFreeformView() const override { return m_shown; }
    bool AddToFreeformView(NiNode*, NiNode*, FreeformViewItems& items, const NiPoint3&) override
    {
        m_shown = true;
        entry = std::make_shared<CountingEntry>();
        items[GetOwner()->GetId()] = entry;
        return true;
    }
    void RemoveFromFreeformView(NiNode*, NiNode*, FreeformViewItems& items) override
    {
        m_shown = false;
        items.erase(GetOwner()->GetId());
    }
    bool GetSpriteRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override
    {
        left = 0;
        top = 0;
        right = m_width;
        bottom = m_height;
        return true;
    }

    std::shared_ptr<CountingEntry> entry;

private:
    int32_t m_width;
    int32_t m_height;
    bool m_shown = false;
};

class ViewNeighbours final : public IDragSlotShell, public IDragSlotTargeting, public IDragSlotArt
{
public:
    bool LegacyContainers() override { return legacy; }
    bool IsCursorInTargetMode() override { return targetMode; }
    void TargetObject(uint64_t id) override { targets.push_back(id); }
    bool GetArtSize(uint32_t, int32_t& width, int32_t& height) override
    {
        width = artWidth;
        height = artHeight;
        return true;
    }
    bool legacy = false;
    bool targetMode = false;
    std::vector<uint64_t> targets;
    int32_t artWidth = 0;
    int32_t artHeight = 0;
};

class FreeformViews : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        MiniModelFixture::SetUp();
        ASSERT_TRUE(CreateGameServerConnection());
        dragSlots.emplace(drag);
        ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::Install(&GetFreeformViewService());
        slot = CreateDragSlot();
        slot->RegisterHandlers(ui->GetLuaHost());
        AddPlayer(kPlayer)->SetPosition(QMCellPosition{100, 100, 0});
    }
    void TearDown() override
    {
        ReleaseAllFreeformContainerTextures();
        // The items' pictures are engine objects: they go before the engine stops.
        objects.world.player.reset();
        std::map<uint64_t, std::shared_ptr<IQMObject>> gone;
        gone.swap(objects.world.objects);
        gone.clear();
        DestroyDragSlot();
        dragSlots.reset();
        ClearGameDataTable(GameDataTable::LegacyContainers);
        MiniModelFixture::TearDown();
        NiShutdown();
    }
    std::shared_ptr<QMObjectComponentContainer> AddChest(uint32_t id, uint32_t gump, bool withWindow = true)
    {
        auto chest = AddObject(id, 0x0E40, nullptr);
        chest->SetPosition(QMCellPosition{101, 100, 0});
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(chest, nullptr);
        chest->AddComponent(kComponentContainer, container);
        container->SetGumpId(gump);
        container->SetOpened(true);
        if (withWindow)
        {
            const std::string name = "ContainerWindow_" + std::to_string(id) + "FreeformView";
            Define(name);
            CorvUi::Window* window = ui->CreateWindow(name, true);
            EXPECT_NE(window, nullptr);
            if (window != nullptr)
                window->SetHandleInput(true);
        }
        return container;
    }
    std::shared_ptr<FreeformSprite> AddPictured(uint32_t id, int32_t x, int32_t y, int32_t width,
                                                int32_t height,
                                                const std::shared_ptr<QMObjectComponentContainer>& into)
    {
        auto item = AddObject(id, 0x0F0E, nullptr);
        item->SetPosition(QMCellPosition{x, y, 0});
        auto sprite = std::make_shared<FreeformSprite>(width, height);
        sprite->Attach(item, nullptr);
        item->AddComponent(kComponentGraphics, sprite);
        into->AddItem(id);
        return sprite;
    }
    CorvUi::Window& ViewWindow(uint32_t id)
    {
        return *ui->FindWindow("ContainerWindow_" + std::to_string(id) + "FreeformView");
    }
    Bytes TakeSent()
    {
        Bytes all = Sent();
        Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }

    ViewNeighbours drag;
    std::optional<ScopedServices<IDragSlotShell, IDragSlotTargeting, IDragSlotArt>> dragSlots;
    DragSlot* slot = nullptr;
    size_t m_seen = 0;
};

TEST_F(FreeformViews, RegisteringTwiceMakesOneViewAndTheLastUnregistrationReleasesIt)
{
    AddChest(kChest, 0x49);
    const std::string id = std::to_string(kChest);
    ASSERT_TRUE(Run("RegisterWindowData(8, " + id + ") RegisterWindowData(8, " + id + ")"));
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetWindowName(), "ContainerWindow_" + id + "FreeformView");
    EXPECT_EQ(view->GetTextureName(), "freeformcontainer_texture" + id);
    CreateFreeformContainerTexture(kChest);
    EXPECT_EQ(FindFreeformContainerTexture(kChest), view);
    // No renderer here: the target stays unmade, nothing is published.
    EXPECT_FALSE(view->IsRegistered());

    ReleaseFreeformContainerTexture(0x9999);
    EXPECT_NE(FindFreeformContainerTexture(kChest), nullptr);
    ASSERT_TRUE(Run("UnregisterWindowData(8, " + id + ")"));
    EXPECT_EQ(FindFreeformContainerTexture(kChest), nullptr);
}

TEST_F(FreeformViews, NoWindowNoView)
{
    AddChest(kChest, 0x49, false);
    CreateFreeformContainerTexture(kChest);
    EXPECT_EQ(FindFreeformContainerTexture(kChest), nullptr);
}

TEST_F(FreeformViews, ItemsAreClampedIntoTheLayout)
{
    const char table[] = "1,2,3,4,5,6\n73,20,30,120,90,Chest\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::LegacyContainers, table, sizeof(table) - 1));
    auto chest = AddChest(kChest, 73);
    auto wide = AddPictured(0x5001, 50, 40, 150, 10, chest);
    auto overhang = AddPictured(0x5002, 110, 85, 20, 20, chest);
    auto inside = AddPictured(0x5003, 30, 40, 10, 10, chest);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLayout().right, 120);
    EXPECT_EQ(view->GetItemCount(), 3u);
    // Wider than the layout: at its left edge.
    EXPECT_EQ(FindWorldObject(0x5001)->GetPosition(), (QMCellPosition{20, 40, 0}));
    // Sticking out to the right and bottom: moved back by the overhang.
    EXPECT_EQ(FindWorldObject(0x5002)->GetPosition(), (QMCellPosition{100, 70, 0}));
    EXPECT_EQ(FindWorldObject(0x5003)->GetPosition(), (QMCellPosition{30, 40, 0}));
    EXPECT_TRUE(wide->IsInFreeformView());
    EXPECT_TRUE(overhang->IsInFreeformView());
    EXPECT_TRUE(inside->IsInFreeformView());

    // An item leaving the container leaves the view.
    chest->RemoveItem(0x5003);
    view->OnItemChanged(0x5003);
    EXPECT_FALSE(inside->IsInFreeformView());
    EXPECT_EQ(view->GetItemCount(), 2u);
}

TEST_F(FreeformViews, ACursor133PixelsRightPicksViewPixel100AtScale1)
{
    AddChest(kChest, 0x49);
    const CorvUi::Window& window = ViewWindow(kChest);
    int32_t u = 0;
    int32_t v = 0;
    FreeformContainerTexture::ScreenToViewPixel(window, 1.0f, window.GetScreenX() + 133.0f,
                                                window.GetScreenY() + 266.0f, u, v);
    EXPECT_EQ(u, 100);
    EXPECT_EQ(v, 200);
    FreeformContainerTexture::ScreenToViewPixel(window, 2.0f, window.GetScreenX() + 266.0f,
                                                window.GetScreenY(), u, v);
    EXPECT_EQ(u, 100);
    EXPECT_EQ(v, 0);
}

TEST_F(FreeformViews, TheCameraLooksAcrossTheItemsPlaneWithTheLayoutUpright)
{
    AddChest(kChest, 0x49);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    const NiCamera& camera = *view->GetCamera();
    // Items lie in the plane y = 0, x growing right and z falling downward with the layout.
    const NiPoint3 direction = camera.GetWorldDirection();
    const NiPoint3 up = camera.GetWorldUpVector();
    const NiPoint3 right = camera.GetWorldRightVector();
    const NiPoint3 expected[3] = {NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f),
                                  NiPoint3(1.0f, 0.0f, 0.0f)};
    const NiPoint3 actual[3] = {direction, up, right};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6f) << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-6f) << i;
    }
    EXPECT_LT(camera.GetWorldTranslate().y, 0.0f);
}

TEST_F(FreeformViews, ADropOnAnEmptySpotGoesIntoTheContainerAtTheClampedPoint)
{
    AddChest(kChest, 0x49);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    auto sword = AddObject(0x5009, 0x0F5E, nullptr);
    sword->SetPosition(QMCellPosition{101, 100, 0});
    slot->StartItemDrag(0x5009, 1);
    TakeSent();
    drag.artWidth = 20;
    drag.artHeight = 40;
    const CorvUi::Window& window = ViewWindow(kChest);
    // (133, 266) screen pixels are view pixel (100, 200); less half the art, clamped to 200 - 40.
    EXPECT_TRUE(view->OnLButtonUp(window, window.GetScreenX() + 133.0f, window.GetScreenY() + 266.0f));
    EXPECT_EQ(TakeSent(),
              (Bytes{0x08, 0x00, 0x00, 0x50, 0x09, 0x00, 90, 0x00, 160, 0x00, 0xFF, 0x00, 0x00, 0x40, 0x10}));
    EXPECT_EQ(slot->GetState(), kDragNone);
    // Nothing dragged: the release is not the view's.
    EXPECT_FALSE(view->OnLButtonUp(window, window.GetScreenX() + 10.0f, window.GetScreenY() + 10.0f));
}

TEST_F(FreeformViews, ATargetPressOnAnEmptySpotIsHandled)
{
    AddChest(kChest, 0x49);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    const CorvUi::Window& window = ViewWindow(kChest);
    EXPECT_FALSE(view->OnLButtonDown(window, window.GetScreenX() + 5.0f, window.GetScreenY() + 5.0f));
    drag.targetMode = true;
    EXPECT_TRUE(view->OnLButtonDown(window, window.GetScreenX() + 5.0f, window.GetScreenY() + 5.0f));
    EXPECT_EQ(drag.targets, std::vector<uint64_t>{0});
    // Another window is not the view's.
    EXPECT_FALSE(view->OnLButtonDown(*ui->FindWindow("Listener"), 5.0f, 5.0f));
}

TEST_F(FreeformViews, TheViewRendersOnlyWhenSomethingChanged)
{
    auto chest = AddChest(kChest, 2330);
    auto sprite = AddPictured(0x5001, 10, 10, 5, 5, chest);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsDrawingEnabled());
    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 1u);
    EXPECT_EQ(sprite->entry->builds, 1);
    UpdateFreeformContainerTextures();
    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 1u);
    sprite->entry->rebuild = true;
    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 2u);
    EXPECT_EQ(sprite->entry->builds, 2);
}

TEST_F(FreeformViews, LegacyContainersTurnedOnEnablesDrawingForGood)
{
    AddChest(kChest, 0x49);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    UpdateFreeformContainerTextures();
    EXPECT_FALSE(view->IsDrawingEnabled());
    EXPECT_EQ(view->GetRenderCount(), 0u);
    drag.legacy = true;
    view->OnEvent(kCharacterSettingsUpdated);
    EXPECT_TRUE(view->IsDrawingEnabled());
    UpdateFreeformContainerTextures();
    EXPECT_EQ(view->GetRenderCount(), 1u);
    drag.legacy = false;
    view->OnEvent(kCharacterSettingsUpdated);
    EXPECT_TRUE(view->IsDrawingEnabled());
}
TEST_F(FreeformViews, AnItemLeavingTheViewTakesItsPictureOutOfTheScene)
{
    auto chest = AddChest(kChest, 2330);
    auto sprite = AddPictured(0x5001, 10, 10, 5, 5, chest);
    CreateFreeformContainerTexture(kChest);
    FreeformContainerTexture* view = FindFreeformContainerTexture(kChest);
    ASSERT_NE(view, nullptr);
    UpdateFreeformContainerTextures();
    const NiNodePtr picture = sprite->entry->last;
    ASSERT_NE(picture, nullptr);
    // The test's two references, the view's and the scene's.
    EXPECT_EQ(picture->GetRefCount(), 4u);
    chest->RemoveItem(0x5001);
    view->OnItemChanged(0x5001);
    EXPECT_EQ(picture->GetRefCount(), 2u);
    EXPECT_EQ(picture->GetParent(), nullptr);
}
} // namespace
} // namespace FreeformContainerTextureTest
