// The base of every UI window: a node of the window tree under "Root" built from a window
// definition. It holds the window's own state (name, flags, size, scale, alpha, tint, anchors,
// handlers, sounds) and its place in the tree (parent, children in attach order and in five
// layers), and lays itself out from its anchors. Drawing order and hit testing walk the tree
// (WindowTree.h); the widgets derive from it.
#pragma once

#include "ui/core/UiRect.h"
#include "ui/core/WindowAnchor.h"
#include "ui/core/WindowCreationInfo.h"
#include "ui/core/WindowTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class LuaData;

namespace CorvUi
{
class DrawList;
class EventScript;
class WindowDef;

// Red, green, blue and alpha, each 0 to 1.
struct UiColor
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    bool operator==(const UiColor&) const = default;
};

// A window's choice about keeping saved settings (`savesettings`).
enum class SaveSettingsMode : uint8_t
{
    kAutomatic, // exactly when the window is a direct child of the root
    kAlways,
    kNever,
};

class Window
{
public:
    static constexpr size_t kMaxNameLength = 1023;
    static constexpr int32_t kLayerCount = 5;
    // Input flag: the window takes mouse input (`handleinput`).
    static constexpr uint32_t kInputTakesInput = 0x20;
    // Game action buttons (`gameactionbutton`).
    static constexpr int32_t kGameActionLeft = 0;
    static constexpr int32_t kGameActionRight = 1;

    // Takes the definition's window fields; keeps a non-owning pointer to it. A name that would be
    // longer than kMaxNameLength refuses the window (IsRefused) with one error line; the factory
    // then deletes it.
    Window(const WindowDef& def, const WindowCreationInfo& info);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsRefused() const { return m_refused; }

    // Identity.
    const std::string& GetName() const { return m_name; }
    uint32_t GetNameHash() const { return m_nameHash; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    // The pair that tells two windows apart across frames (double clicks): window id and name hash.
    uint64_t GetIdPair() const
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(m_id)) << 32) | m_nameHash;
    }
    virtual WindowType GetTypeId() const { return WindowType::kWindow; }
    // The tag of the definition the window was built from (29 for an edit box).
    int32_t GetDefinitionKind() const { return m_definitionKind; }
    const WindowDef* GetDefinition() const { return m_def; }
    const WindowCreationInfo& GetCreationInfo() const { return m_info; }

    // Tree.
    Window* GetParent() const { return m_parent; }
    // The interface's root marks itself; a top-level window is a direct child of it.
    void SetRoot(bool isRoot) { m_isRoot = isRoot; }
    bool IsRoot() const { return m_isRoot; }
    bool IsTopLevel() const { return m_parent && m_parent->m_isRoot; }
    const std::vector<std::unique_ptr<Window>>& GetChildren() const { return m_children; }
    // The children of one layer, in drawing order.
    const std::vector<Window*>& GetLayerChildren(int32_t layer) const;
    bool IsAncestorOf(const Window& window) const;
    // Adds a window that has no parent, taking it over; returns it (null for null).
    Window* AttachChild(std::unique_ptr<Window> child);
    // Moves a window that has a parent under this one; false when the child has no parent or
    // the move would put a window under itself.
    bool AttachChild(Window& child);
    // Hands a child back to the caller, out of the tree; null when it is not a child.
    std::unique_ptr<Window> DetachChild(Window& child);
    // Destroys a child and its descendants (children first).
    void DestroyChild(Window& child);
    bool SetParent(Window& newParent) { return newParent.AttachChild(*this); }

    // Layers 0-4 among the parent's children.
    int32_t GetLayer() const { return m_layer; }
    // Moves the window to the end of that layer of its parent; false for a layer outside 0-4.
    bool SetLayer(int32_t layer);
    // Moves the window to the end of its layer, above its siblings of that layer.
    void BringToFrontOfLayer();

    // The owning UI mod.
    IWindowOwner* GetOwner() const { return m_owner; }
    // The owner lets the window go (the mod shut down): later changes reach it no more.
    void ReleaseOwner(const IWindowOwner& owner)
    {
        if (m_owner == &owner)
            m_owner = nullptr;
    }

    // Showing and visibility.
    bool IsShowing() const { return m_showing; }
    // The entry that widgets extend; sets the showing state.
    virtual void SetShowing(bool showing) { SetShowingState(showing); }
    // Sets the own flag; a change raises OnShown or OnHidden and is told to the host.
    void SetShowingState(bool showing);
    // Own flag and every ancestor's.
    bool IsVisible() const;

    // Flags.
    bool IsMovable() const { return m_movable; }
    void SetMovable(bool movable) { m_movable = movable; }
    bool IsPopable() const { return m_popable; }
    void SetPopable(bool popable) { m_popable = popable; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsMoving() const { return m_moving; }
    void SetMoving(bool moving) { m_moving = moving; }
    bool HasFocus() const { return m_focus; }
    void SetFocus(bool focus) { m_focus = focus; }
    uint32_t GetInputFlags() const { return m_inputFlags; }
    bool GetHandleInput() const { return (m_inputFlags & kInputTakesInput) != 0; }
    void SetHandleInput(bool handle);
    bool GetSkipInput() const { return m_skipInput; }
    bool GetDragAndDrop() const { return m_dragAndDrop; }
    bool HasLocalScriptVars() const { return m_localScriptVars; }
    int32_t GetTabOrder() const { return m_tabOrder; }
    int32_t GetSticky() const { return m_sticky; }
    int32_t GetGameActionButton() const { return m_gameActionButton; }
    SaveSettingsMode GetSaveSettingsMode() const { return m_saveSettings; }
    bool SavesSettings() const;

    // Alpha and tint: the window's own values; what reaches the screen multiplies the ancestors'.
    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha);
    float GetFontAlpha() const { return m_fontAlpha; }
    void SetFontAlpha(float alpha);
    const UiColor& GetTintColor() const { return m_tint; }
    // Channels 0 to 255.
    void SetTintColor(int32_t r, int32_t g, int32_t b, int32_t a);

    // Size and scale. Dimensions are layout units; scaled sizes and positions are pixels.
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    // Clamped to the minimum size (a negative size gives the minimum).
    virtual void SetDimensions(float width, float height);
    float GetMinWidth() const { return m_minWidth; }
    float GetMinHeight() const { return m_minHeight; }
    void SetMinimumSize(float width, float height);
    // Creation UI scale times own scale.
    float GetScale() const { return m_creationScale * m_ownScale; }
    float GetOwnScale() const { return m_ownScale; }
    float GetCreationScale() const { return m_creationScale; }
    // Sets the own scale, and with propagate every descendant's too.
    virtual void SetScale(float scale, bool propagate);
    float GetScaledWidth() const { return m_width * GetScale(); }
    float GetScaledHeight() const { return m_height * GetScale(); }

    // Position. The offset from the parent (pixels) places a window without anchors.
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    void SetOffsetFromParent(float x, float y);
    // Top-left in pixels after the last layout.
    float GetScreenX() const { return m_screenX; }
    float GetScreenY() const { return m_screenY; }
    UiRect GetScreenRect() const;

    // Anchors and layout.
    const std::vector<WindowAnchor>& GetAnchors() const { return m_anchors; }
    // Removes every anchor, detaching from each relative window; the offset becomes 0, 0.
    void ClearAnchors();
    void AddAnchor(const WindowAnchor& anchor);
    // Resolves this window now; its children and dependents follow in the next layout pass.
    void ProcessAnchors();
    // Resolves this window and all its descendants now.
    void ForceProcessAnchors();
    // One layout pass over this subtree: every window marked dirty is resolved (the host runs it
    // on the root once a frame, before hit testing and drawing).
    void ProcessLayout();
    bool IsLayoutDirty() const { return m_layoutDirty; }
    // Marks the window, its descendants and the windows anchored to it for the next pass.
    void MarkLayoutDirty();

    // Drawing and clipping (the widgets that need them override).
    virtual bool DrawsChildrenFirst() const { return false; }
    // Scroll windows, combo-box menus and mask windows clip their descendants to this rectangle.
    virtual bool ClipsChildren() const { return false; }
    virtual UiRect GetChildClipRect() const { return GetScreenRect(); }
    // Adds what the window shows, at its place after the last layout, to the draw list, whose
    // state then holds the window's effective alpha, tint and clip; a plain window shows nothing.
    virtual void Draw(DrawList& /*list*/) {}
    // A named window shader and its three constants (hue, mask id, mask kind for
    // "QMSpriteUIShader"); an empty name draws with the interface's own shader.
    void SetShader(std::string_view name, const std::array<float, 3>& constants);
    const std::string& GetShaderName() const { return m_shaderName; }
    const std::array<float, 3>& GetShaderConstants() const { return m_shaderConstants; }

    // Event handlers, one per event name.
    // Takes the script when it names a window event; false (and the script is deleted)
    // otherwise. A later script of an event replaces the earlier one.
    bool RegisterEventScript(std::unique_ptr<EventScript> script);
    void UnregisterEventScript(std::string_view event);
    EventScript* FindEventScript(std::string_view event) const;
    // The OnUpdate handler, or null: found without a search, since it runs every frame.
    EventScript* GetUpdateScript() const { return m_updateScript; }
    // Calls the handler of the event when there is one; false when none ran.
    bool RaiseEvent(std::string_view event, std::span<const LuaData> args = {});
    // The window events a handler may be registered for (OnInitialize ... OnSelChanged).
    static bool IsWindowEvent(std::string_view event);

    // Input hooks of the widgets: an edit box takes the focus on a press; a scroll window scrolls
    // by wheel notches (true when it did); a label follows the mouse over its links and takes a
    // click on one (true when a link was hit); a focused widget may take keys (true when used).
    virtual bool TakesFocusOnPress() const;
    virtual bool ScrollByWheel(int32_t /*notches*/) { return false; }
    virtual void OnMousePosition(float /*screenX*/, float /*screenY*/) {}
    virtual bool OnLinkClick(uint32_t /*flags*/, float /*screenX*/, float /*screenY*/) { return false; }
    virtual bool OnKey(uint32_t /*key*/, uint32_t /*flags*/, int32_t /*kind*/) { return false; }
    // The keyboard focus came to the window or left it (an edit box switches text input).
    virtual void OnFocusChanged(bool /*focus*/) {}
    // The mouse came over the window or left it (buttons show their highlit states).
    virtual void OnMouseOverChanged(bool /*over*/) {}
    // A left press on the window (screen pixels), before its handlers run; the left release of
    // that press, over the window or elsewhere. False from AcceptsClicks keeps the mouse handlers
    // from running (a disabled button).
    virtual void OnLeftPress(float /*screenX*/, float /*screenY*/) {}
    virtual void OnLeftRelease(bool /*over*/) {}
    virtual bool AcceptsClicks() const { return true; }
    // The mouse moved while the window holds the capture of a press (a scrollbar's thumb follows
    // it). A window that drags something itself keeps its movable ancestors still.
    virtual void OnCapturedDrag(float /*screenX*/, float /*screenY*/) {}
    virtual bool DragsOnPress() const { return false; }
    // A widget with a popup open (CorvelInterface::SetOpenPopup): whether a press on the window
    // belongs to it (else the popup closes), and closing the popup.
    virtual bool PopupContains(const Window& /*hit*/) const { return false; }
    virtual void ClosePopup() {}

    // Sound script of each of the twelve sound events (kSoundEventNames), empty when none.
    const std::string& GetSoundScript(size_t soundEvent) const;
    // Hands the sound script of the event (when it is a sound event and one is set) to the
    // window sounds' service; RaiseEvent does it for the window it raises the event on.
    void PlayEventSound(std::string_view event) const;

    // Calls the owner's ApplyWindowSettings and runs OnInitializeCustomSettings when there is no
    // owner or nothing was applied; OnInitialize first.
    void Initialize();
    // Update of this window (raises OnUpdate); UpdateTree walks the subtree.
    virtual void Update(float elapsedSeconds);
    void UpdateTree(float elapsedSeconds);
    // A texture of that name changed; TextureChangedTree walks the subtree.
    virtual void TextureChanged(std::string_view /*textureName*/) {}
    void TextureChangedTree(std::string_view textureName);

protected:
    // Called on the parent after a child was attached.
    virtual void OnChildAdded(Window& /*child*/) {}
    // Called after the window was laid out (its size and place are final for this pass); widgets
    // that place their own parts do it here.
    virtual void OnLayoutResolved() {}
    // Lets a parent move a child from where its anchors put it (pixels): a scroll window shifts
    // its scrolled child by the offset.
    virtual void ShiftChildPlacement(const Window& /*child*/, float& /*x*/, float& /*y*/) const {}
    virtual void OnShowingChanged(bool /*showing*/) {}

    IUiLogSink* LogSink() const;

private:
    void AttachOwned(std::unique_ptr<Window> child, Window* previousParent);
    void RemoveFromLayerList();
    void ChangeOwner(IWindowOwner* owner);
    void Resolve();
    Window* ResolveRelativeWindow(WindowAnchor& anchor);
    std::string RelativeName(const WindowAnchor& anchor) const;
    Window* LookUpWindow(std::string_view name) const;
    Window* DeclaredRelative(const WindowAnchor& anchor) const;
    bool DependsOn(const Window& other) const;
    void SetAnchorRelative(WindowAnchor& anchor, Window* relative);
    void DetachAnchorsFromRelatives();
    void MarkChildNeedsLayout();

    const WindowDef* m_def = nullptr;
    WindowCreationInfo m_info;
    int32_t m_definitionKind = 0;
    bool m_refused = false;
    bool m_registered = false;
    bool m_isRoot = false;

    std::string m_name;
    uint32_t m_nameHash = 0;
    int32_t m_id = 0;
    int32_t m_layer = 1;
    int32_t m_tabOrder = 0;
    int32_t m_sticky = 1;
    int32_t m_gameActionButton = kGameActionLeft;
    SaveSettingsMode m_saveSettings = SaveSettingsMode::kAutomatic;
    uint32_t m_inputFlags = kInputTakesInput;
    bool m_skipInput = false;
    bool m_dragAndDrop = false;
    bool m_movable = false;
    bool m_popable = true;
    bool m_localScriptVars = false;
    bool m_locked = false;
    bool m_moving = false;
    bool m_focus = false;
    bool m_showing = true;

    float m_alpha = 1.0f;
    float m_fontAlpha = 1.0f;
    UiColor m_tint;
    std::string m_shaderName;
    std::array<float, 3> m_shaderConstants{};

    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_minWidth = 0.0f;
    float m_minHeight = 0.0f;
    float m_creationScale = 1.0f;
    float m_ownScale = 1.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_screenX = 0.0f;
    float m_screenY = 0.0f;

    std::vector<WindowAnchor> m_anchors;
    // Windows with an anchor resolved against this one.
    std::vector<Window*> m_dependents;
    bool m_layoutDirty = true;
    bool m_childNeedsLayout = false;
    bool m_resolving = false;

    IWindowOwner* m_owner = nullptr;
    Window* m_parent = nullptr;
    std::vector<std::unique_ptr<Window>> m_children;
    // Beside the children: the update pass reads both of every window.
    EventScript* m_updateScript = nullptr;
    std::array<std::vector<Window*>, kLayerCount> m_layers;

    std::vector<std::unique_ptr<EventScript>> m_eventScripts;
    std::array<std::string, 12> m_soundScripts;
};

// Builds a window of class W and returns it, or null when the window refused itself (its name
// was too long).
template <class W, class D> std::unique_ptr<W> MakeWindow(const D& def, const WindowCreationInfo& info)
{
    auto window = std::make_unique<W>(def, info);
    if (window->IsRefused())
        return nullptr;
    return window;
}
// Every "$parent" in the name replaced by the parent's name.
std::string ReplaceParentToken(std::string_view name, std::string_view parentName);

} // namespace CorvUi
