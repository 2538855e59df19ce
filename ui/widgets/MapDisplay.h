// The map display: a map picture with icons and pins on it. Scripts name the texture it shows
// (`MapDisplaySetTexture`); until that texture is loaded the display shows its loading animation
// (the child "<name>LoadingAnimation" built from the animated image template `loadingAnim`).
// The display shows the texture's area from `TexCoords` one texel per layout unit; map positions
// are texels of the texture. Icons come from the factory's map-icon records, drawn with their hot
// spot on their position; pins are the `pinTexture` drawn with the middle of their bottom edge on
// their position; both are sized by `iconScale`. A circular display (`shape` "circle" in any
// letter case) draws the map as a fan inside the largest circle of the window and hides icons and
// pins whose position lies outside that circle.
#pragma once

#include "ui/core/Window.h"

#include <string>
#include <vector>

namespace CorvUi
{
class AnimatedImage;
class MapDisplayDef;

class MapDisplay : public Window
{
public:
    struct Icon
    {
        int32_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Pin
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    MapDisplay(const MapDisplayDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kMapDisplay; }

    bool IsCircular() const { return m_circular; }
    float GetIconScale() const { return m_iconScale; }
    const std::string& GetPinTexture() const { return m_pinTexture; }
    float GetTexCoordX() const { return m_texX; }
    float GetTexCoordY() const { return m_texY; }

    // The map's texture by name (a template or runtime texture); "" shows no map.
    void SetTexture(std::string_view name);
    const std::string& GetTexture() const { return m_texture; }
    // Whether the named texture exists and has its pixels.
    bool IsTextureLoaded() const;

    void AddIcon(int32_t iconId, float x, float y);
    void ClearIcons() { m_icons.clear(); }
    const std::vector<Icon>& GetIcons() const { return m_icons; }
    void AddPin(float x, float y);
    void ClearPins() { m_pins.clear(); }
    const std::vector<Pin>& GetPins() const { return m_pins; }

    // The pixel of a map position after the last layout.
    void MapToScreen(float mapX, float mapY, float& screenX, float& screenY) const;
    // Whether a map position is shown: inside the window, and inside the circle of a circular map.
    bool IsMapPointShown(float mapX, float mapY) const;
    // Where an icon or pin is drawn now (pixels); false when it is hidden or has nothing to draw.
    bool GetIconRect(const Icon& icon, UiRect& rect) const;
    bool GetPinRect(const Pin& pin, UiRect& rect) const;

    // Null when `loadingAnim` names no animated image template, or a script took it away.
    AnimatedImage* GetLoadingAnimation() const;

    void Update(float elapsedSeconds) override;
    void Draw(DrawList& list) override;
    void TextureChanged(std::string_view textureName) override;

protected:
    void OnLayoutResolved() override;

private:
    void ShowLoadingAnimation();

    bool m_circular = false;
    float m_iconScale = 1.0f;
    std::string m_pinTexture;
    float m_texX = 0.0f;
    float m_texY = 0.0f;
    std::string m_texture;
    std::vector<Icon> m_icons;
    std::vector<Pin> m_pins;
    AnimatedImage* m_loading = nullptr;
};
} // namespace CorvUi
