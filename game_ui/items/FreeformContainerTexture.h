// A container's items drawn where they lie in its legacy layout: a small scene seen through an
// orthographic camera and rendered into the 512 x 512 UI texture "freeformcontainer_texture<id>",
// which the window "ContainerWindow_<id>FreeformView" shows. The same object answers the mouse
// over that window: it picks the item under the cursor, publishes it as the hover, starts and
// ends drags, uses an item on a double click, asks for its context menu and answers a target
// cursor. At most one view per container, made and released with the container window's
// registration of the container model. Main thread only.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "engine/collision/NiPick.h"
#include "engine/core/NiNode.h"
#include "game_ui/scenes/RenderedTextureScene.h"
#include "world/objects/IQMObjectGraphics.h"

#include <cstdint>
#include <memory>
#include <string>

class IQMObject;

namespace CorvUi
{
class Window;
} // namespace CorvUi

namespace qm_items
{
// The legacy layout rectangle of a container gump.
struct FreeformLayout
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 200;
    int32_t bottom = 200;
};

// Screen pixels per view pixel at UI scale 1.
constexpr float kFreeformPixelRatio = 1.33f;
constexpr uint32_t kFreeformTextureSize = 512;
constexpr uint32_t kCharacterSettingsUpdated = 0x20012;

class FreeformContainerTexture final : public qm_scenes::RenderedTextureScene, public BaseProcessorObj
{
public:
    explicit FreeformContainerTexture(uint64_t containerId);
    ~FreeformContainerTexture() override;

    // The camera, the target "freeformcontainer_texture<id>" and the container's items.
    void Initialize() override;
    // A rebuilt target starts empty: the next update draws the scene again.
    void Refresh() override;
    // The frame's redraw while drawing is enabled and the window exists: rebuilt pictures, then a
    // render when something changed.
    void Update() override;
    // Renders the scene root into the texture.
    void Render();
    void HandleEvent(Event& event) override;
    void OnEvent(uint32_t eventId);

    void OnItemChanged(uint64_t itemId);
    std::shared_ptr<IFreeformViewEntry> GetItemEntry(uint64_t itemId) const;

    // The item under a screen point of the window; 0 when none.
    uint64_t PickObject(const CorvUi::Window& window, float screenX, float screenY);
    // The view pixel of a screen point, truncated.
    static void ScreenToViewPixel(const CorvUi::Window& window, float uiScale, float screenX, float screenY,
                                  int32_t& u, int32_t& v);

    // Each handles the event only over its own window when that window takes input.
    bool OnMouseMove(const CorvUi::Window& window, float x, float y);
    bool OnLButtonDown(const CorvUi::Window& window, float x, float y);
    bool OnLButtonUp(const CorvUi::Window& window, float x, float y);
    bool OnLButtonDblClk(const CorvUi::Window& window, float x, float y);
    bool OnRButtonDown(const CorvUi::Window& window, float x, float y);
    bool OnRButtonUp(const CorvUi::Window& window, float x, float y);

    // Clamps a sprite of that size at x, y into the layout; left and top win.
    void ClampIntoLayout(int32_t& x, int32_t& y, int32_t width, int32_t height) const;

    uint64_t GetContainerId() const { return m_containerId; }
    const std::string& GetWindowName() const { return m_windowName; }
    const FreeformLayout& GetLayout() const { return m_layout; }
    uint32_t GetGumpId() const { return m_gumpId; }
    bool IsDrawingEnabled() const { return m_drawingEnabled; }
    bool IsDirty() const { return m_dirty; }
    uint64_t GetHoveredId() const { return m_hoveredId; }
    size_t GetItemCount() const { return m_items.size(); }
    // How often the scene was rendered into the texture.
    uint32_t GetRenderCount() const { return m_renderCount; }

private:
    bool WindowExists() const;
    bool Handles(const CorvUi::Window& window) const;
    void UpdatePicture();
    void AddItem(IQMObject& item);
    void RemoveItem(IQMObject& item);
    void ClampItemPosition(IQMObject& item);
    void ComputeDrawingEnabled();
    // Detaches the entry's picture from the scene and gives the view's reference back.
    void ReleaseDisplayNode(IFreeformViewEntry* entry);

    bool m_dirty = false;
    NiNodePtr m_sceneRoot;
    NiNodePtr m_itemRoot;
    std::shared_ptr<IQMObject> m_hovered;
    uint64_t m_hoveredId = ~0ull;
    uint64_t m_containerId;
    std::string m_windowName;
    bool m_drawingEnabled = false;
    uint32_t m_gumpId = 0;
    FreeformLayout m_layout;
    FreeformViewItems m_items;
    NiPick m_pick;
    uint32_t m_renderCount = 0;
    bool m_subscribed = false;
};

// The registry of views by container id.
void CreateFreeformContainerTexture(uint64_t containerId);
void ReleaseFreeformContainerTexture(uint64_t containerId);
FreeformContainerTexture* FindFreeformContainerTexture(uint64_t containerId);
void ReleaseAllFreeformContainerTextures();
void UpdateFreeformContainerTextures();
// SystemData.FreeformInventory.Scale = 1.2.
void RegisterFreeformInventoryScale();

// The input routing's mouse events over the views; true when a view handled it.
bool FreeformContainerOnMouseMove(float x, float y);
bool FreeformContainerOnLButtonDown(float x, float y);
bool FreeformContainerOnLButtonUp(float x, float y);
bool FreeformContainerOnLButtonDblClk(float x, float y);
bool FreeformContainerOnRButtonDown(float x, float y);
bool FreeformContainerOnRButtonUp(float x, float y);
} // namespace qm_items
