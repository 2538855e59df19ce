// The push button: a background picture, an optional overlay picture and an optional inner
// label, each of which may differ between the six states. The highlit states show while the
// mouse is over the button; a click is a left release over the button after a left press on it;
// a disabled button raises no mouse events. A toggle ("stay down") button keeps its pressed
// state between clicks and flips it on each click; any other button shows pressed while it is
// held down and otherwise only when a script or the game set its pressed bit. The animated and
// resize images that the definition names per state are children sized to the button; exactly the
// one of the state drawn shows (with the same fallbacks as the pictures), and an animated image
// plays in a loop from its first frame whenever it comes into view.
#pragma once

#include "ui/core/Window.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace CorvUi
{
class ButtonDef;
class Label;
class LabelDef;
class Texture;
struct UiRect;

class Button : public Window
{
public:
    enum State : int32_t
    {
        kNormal = 0,
        kPressed = 1,
        kDisabled = 2,
        kNormalHighlit = 3,
        kPressedHighlit = 4,
        kDisabledPressed = 5,
    };
    static constexpr int32_t kStateCount = 6;

    // One state's picture: a texture and either a slice or a top-left corner in it.
    struct Picture
    {
        std::string texture;
        bool hasCoords = false;
        int32_t x = 0;
        int32_t y = 0;
        std::string slice;
        // The texture was named for this state itself (its own coordinates' texture, SetTexture).
        bool ownTexture = false;

        bool Defined() const { return !texture.empty() && (hasCoords || !slice.empty() || ownTexture); }
    };

    Button(const ButtonDef& def, const WindowCreationInfo& info);
    ~Button() override;

    WindowType GetTypeId() const override { return WindowType::kButton; }

    // The state drawn now.
    State GetState() const;
    // The state whose background (or overlay) picture a state shows: itself when it has one of
    // its own, else highlit -> not highlit, disabled pressed -> disabled, pressed and disabled ->
    // normal.
    State BackgroundStateFor(State state) const;
    State OverlayStateFor(State state) const;
    const Picture& GetBackground(State state) const { return m_background[state]; }
    const Picture& GetOverlay(State state) const { return m_overlay[state]; }
    // The state whose animated (or resize) image a state shows, by the same fallbacks.
    State AnimatedImageStateFor(State state) const;
    State ResizeImageStateFor(State state) const;
    // The child built for a state's own animated (or resize) image; null when the state names
    // none, its template is missing or no image of that kind, or the child is gone. States that
    // name the same template share one child.
    Window* GetAnimatedImage(State state) const;
    Window* GetResizeImage(State state) const;

    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool pressed);
    bool IsDisabled() const { return m_disabled; }
    void SetDisabled(bool disabled);
    bool IsStayDown() const { return m_stayDown; }
    void SetStayDown(bool stayDown) { m_stayDown = stayDown; }
    bool IsHighlit() const { return m_mouseOver; }
    bool IsHeld() const { return m_held; }

    // The background texture of a state (0 to 5); false for another state.
    bool SetTexture(int32_t state, std::string_view name);

    // The inner label's text; nothing without an inner label.
    void SetText(std::u16string_view text);
    std::u16string GetText() const;
    // Channels 0 to 1; false for a state outside 0 to 5.
    bool SetTextColor(int32_t state, float r, float g, float b);
    UiColor GetTextColor(State state) const;
    // Null when `font` names no font.
    Label* GetLabel() const { return m_label; }

    void SetDimensions(float width, float height) override;
    bool DrawsChildrenFirst() const override { return m_drawChildrenFirst; }
    void Draw(DrawList& list) override;

    void OnMouseOverChanged(bool over) override;
    void OnLeftPress(float screenX, float screenY) override;
    void OnLeftRelease(bool over) override;
    bool AcceptsClicks() const override { return !m_disabled; }
    void OnCapturedDrag(float screenX, float screenY) override;
    bool DragsOnPress() const override { return m_dragHandler != nullptr; }

    // A widget built of buttons (a scrollbar's arrows, a slider's knob) hears their left presses
    // and the drags of those presses (screen pixels). The handler finds its widget through the
    // button (its parent), so a button that outlives its widget calls nothing stale.
    using PartHandler = void (*)(Button& button, float screenX, float screenY);
    void SetPressHandler(PartHandler handler) { m_pressHandler = handler; }
    void SetDragHandler(PartHandler handler) { m_dragHandler = handler; }

private:
    using StateImages = std::array<Window*, kStateCount>;

    void BuildLabel(const ButtonDef& def);
    void BuildStateImages(const ButtonDef& def, bool animated);
    Window* OwnImage(const StateImages& images, State state) const;
    State ImageStateFor(const StateImages& images, State state) const;
    // The text colour and the shown state images follow the state drawn.
    void RefreshState();
    void RefreshTextColor();
    void RefreshStateImages(const StateImages& images, bool animated);
    void WarnIfCropped();
    void DrawPicture(DrawList& list, const Picture& picture, const UiRect& dest);

    std::array<Picture, kStateCount> m_background;
    std::array<Picture, kStateCount> m_overlay;
    std::array<UiColor, kStateCount> m_textColors;
    std::array<bool, kStateCount> m_hasTextColor{};
    StateImages m_animatedImages{};
    StateImages m_resizeImages{};

    bool m_pressed = false;
    bool m_disabled = false;
    bool m_stayDown = false;
    bool m_mouseOver = false;
    bool m_held = false;
    PartHandler m_pressHandler = nullptr;
    PartHandler m_dragHandler = nullptr;

    bool m_mirrored = false;
    float m_textureScale = 1.0f;
    bool m_drawChildrenFirst = false;
    bool m_highlightOverBackground = true;
    bool m_warnOnCrop = true;
    bool m_hasOverlayOffset = false;
    float m_overlayOffsetX = 0.0f;
    float m_overlayOffsetY = 0.0f;
    bool m_hasOverlaySize = false;
    float m_overlayWidth = 0.0f;
    float m_overlayHeight = 0.0f;

    // The inner label's definition lives as long as the label, which keeps a pointer to it.
    std::shared_ptr<LabelDef> m_labelDef;
    Label* m_label = nullptr;
};
} // namespace CorvUi
