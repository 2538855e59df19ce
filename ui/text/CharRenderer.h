// Renders one character with FreeType into a canvas of its own and draws it into a target
// canvas. A plain glyph is an 8-bit alpha image (drawn into the glyph pages as white with that
// alpha); a glyph with an outline or a shadow is composed into a 32-bit image: the shadow (black,
// half alpha, offset), then the outline (black), then the glyph (white).
#pragma once

#include "ui/render/Canvas.h"
#include "ui/text/FreeTypeFace.h"

#include <cstdint>

namespace CorvUi
{
struct GlyphStyle
{
    int32_t loadFlags = 0;
    bool antialias = true;
    int32_t emboldenStrength = 0; // 26.6 units; 0 leaves the outline as it is
    int32_t outlineSize = 0;      // pixels; 0 draws no outline
    int32_t shadowSize = 0;       // pixels; 0 draws no shadow
};

class CharRenderer
{
public:
    CharRenderer();
    ~CharRenderer();
    CharRenderer(const CharRenderer&) = delete;
    CharRenderer& operator=(const CharRenderer&) = delete;

    // Renders the character at the face's active size. False when FreeType cannot load or render
    // it; a character without an image (a blank) gives true and an empty canvas.
    bool Render(const FreeTypeFace& face, char32_t code, const GlyphStyle& style);

    // The image; null after a blank or a failure.
    const Canvas* GetCanvas() const { return m_spCanvas; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    // The image's top-left relative to the pen on the baseline (y grows downward).
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }
    // Pen advance in pixels.
    float GetAdvance() const { return m_advance; }

    // Copies the image to (x, y) of the target; the number of pixels written.
    uint32_t DrawInto(Canvas& target, int32_t x, int32_t y) const;

private:
    CanvasPtr m_spCanvas;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    float m_advance = 0.0f;
};
} // namespace CorvUi
