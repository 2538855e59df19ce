// Resize images: a texture cut into pieces so that the picture stretches to any size while its
// borders keep theirs. The full resize image has nine pieces (corners keep their size, edges
// stretch along their edge, the middle both ways; `frameonly` leaves the middle out); the
// vertical and horizontal ones three (the ends keep their size, the middle stretches). Each
// piece is its own rectangle of the texture: its slice, else its coordinates with the piece's
// size. A three-piece image draws the fill fraction of its length (all of it unless set), from
// the first end, or from the last with `reverseFill`.
#pragma once

#include "ui/core/Window.h"

#include <array>
#include <string>

namespace CorvUi
{
class FullResizeImageDef;
class HorizontalResizeImageDef;
class Texture;
class VerticalResizeImageDef;
struct UiRect;

// One piece's place in the texture (texels).
struct ResizePiece
{
    bool hasCoords = false;
    float x = 0.0f;
    float y = 0.0f;
    std::string slice;
};

class FullResizeImage : public Window
{
public:
    FullResizeImage(const FullResizeImageDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kFullResizeImage; }
    bool IsFrameOnly() const { return m_frameOnly; }
    void SetTexture(const std::string& name) { m_texture = name; }
    void Draw(DrawList& list) override;

private:
    std::string m_texture;
    bool m_frameOnly = false;
    // Texel widths of the left, middle and right column; heights of the top, middle and bottom row.
    std::array<float, 3> m_columns{};
    std::array<float, 3> m_rows{};
    std::array<ResizePiece, 9> m_pieces;
};

class ThreePieceImage : public Window
{
public:
    // 0 to 1 of the length drawn.
    void SetFillFraction(float fraction);
    float GetFillFraction() const { return m_fill; }
    bool IsReverseFill() const { return m_reverseFill; }
    void SetReverseFill(bool reverse) { m_reverseFill = reverse; }
    void SetTexture(const std::string& name) { m_texture = name; }
    void Draw(DrawList& list) override;

protected:
    template <class D> ThreePieceImage(const D& def, const WindowCreationInfo& info, bool vertical);

private:
    bool m_vertical = false;
    std::string m_texture;
    float m_textureScale = 1.0f;
    bool m_reverseFill = false;
    float m_fill = 1.0f;
    std::array<float, 3> m_sizes{};
    std::array<ResizePiece, 3> m_pieces;
};

class VerticalResizeImage : public ThreePieceImage
{
public:
    VerticalResizeImage(const VerticalResizeImageDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kVerticalResizeImage; }
};

class HorizontalResizeImage : public ThreePieceImage
{
public:
    HorizontalResizeImage(const HorizontalResizeImageDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kHorizontalResizeImage; }
};
} // namespace CorvUi
