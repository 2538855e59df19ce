// The dynamic image: a texture, or a part of it, that scripts and the game can change. The part
// is a named slice, else the area of `TexDims` (the window's size divided by the texture scale
// when absent) from the top-left offset. With `oneToOnePixels` the texels are drawn one to one
// (times the texture scale), whatever the window's scale.
#pragma once

#include "ui/core/Window.h"

#include <string>
#include <string_view>

namespace CorvUi
{
class DynamicImageDef;

class DynamicImage : public Window
{
public:
    DynamicImage(const DynamicImageDef& def, const WindowCreationInfo& info);

    WindowType GetTypeId() const override { return WindowType::kDynamicImage; }

    // A new texture and top-left offset; the area and the scale are kept.
    void SetTexture(std::string_view name, float x, float y);
    void SetTextureSlice(std::string_view slice) { m_slice.assign(slice); }
    void SetTextureDimensions(float width, float height);
    // False (nothing changed) unless the scale is above 0.
    bool SetTextureScale(float scale);

    const std::string& GetTextureName() const { return m_texture; }
    const std::string& GetTextureSlice() const { return m_slice; }
    float GetTextureX() const { return m_x; }
    float GetTextureY() const { return m_y; }
    float GetTextureWidth() const;
    float GetTextureHeight() const;
    float GetTextureScale() const { return m_textureScale; }
    bool IsFiltering() const { return m_filtering; }
    const std::string& GetScaleAnchor() const { return m_scaleAnchor; }

    void Draw(DrawList& list) override;

private:
    std::string m_texture;
    std::string m_slice;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_hasDims = false;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_textureScale = 1.0f;
    bool m_filtering = true;
    bool m_mirrored = false;
    bool m_oneToOne = false;
    std::string m_scaleAnchor;
};
} // namespace CorvUi
