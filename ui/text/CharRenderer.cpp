// Rendering one character with FreeType, with its outline and shadow, and drawing it into a canvas.
#include "ui/text/CharRenderer.h"

#include "ui/render/CopyCanvasRect.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <vector>

namespace CorvUi
{
namespace
{
// An 8-bit coverage image placed relative to the pen (left, top as FreeType gives them: top is
// the distance from the baseline up to the first row).
struct GlyphCoverage
{
    int32_t left = 0;
    int32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> alpha;
};

GlyphCoverage CoverageFromBitmap(const FT_Bitmap& bitmap, int32_t left, int32_t top)
{
    GlyphCoverage image;
    image.left = left;
    image.top = top;
    if (bitmap.buffer == nullptr || bitmap.width == 0 || bitmap.rows == 0)
        return image;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return image;
    image.width = bitmap.width;
    image.height = bitmap.rows;
    image.alpha.assign(static_cast<size_t>(image.width) * image.height, 0);
    const uint32_t stride = static_cast<uint32_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    const int32_t levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (uint32_t row = 0; row < image.height; ++row)
    {
        // A negative pitch stores the bottom row first.
        const uint32_t stored = bitmap.pitch < 0 ? image.height - 1 - row : row;
        const uint8_t* in = bitmap.buffer + static_cast<size_t>(stored) * stride;
        uint8_t* out = image.alpha.data() + static_cast<size_t>(row) * image.width;
        for (uint32_t column = 0; column < image.width; ++column)
        {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[column] = (in[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            else
                out[column] = static_cast<uint8_t>(std::min<int32_t>(255, in[column] * 255 / levels));
        }
    }
    return image;
}

// Straight-alpha "over" of one coloured coverage layer onto an RGBA image.
void OverCoverage(std::vector<float>& rgba, uint32_t width, const GlyphCoverage& layer, int32_t x0,
                  int32_t y0, float gray, float alphaScale)
{
    for (uint32_t row = 0; row < layer.height; ++row)
    {
        for (uint32_t column = 0; column < layer.width; ++column)
        {
            const float a =
                layer.alpha[static_cast<size_t>(row) * layer.width + column] / 255.0f * alphaScale;
            if (a <= 0.0f)
                continue;
            float* px = &rgba[(static_cast<size_t>(y0 + row) * width + static_cast<size_t>(x0 + column)) * 4];
            const float below = px[3] * (1.0f - a);
            const float outA = a + below;
            for (int c = 0; c < 3; ++c)
                px[c] = (gray * a + px[c] * below) / outA;
            px[3] = outA;
        }
    }
}
} // namespace

CharRenderer::CharRenderer() = default;
CharRenderer::~CharRenderer() = default;

uint32_t CharRenderer::GetWidth() const
{
    return m_spCanvas ? m_spCanvas->GetWidth() : 0;
}

uint32_t CharRenderer::GetHeight() const
{
    return m_spCanvas ? m_spCanvas->GetHeight() : 0;
}

bool CharRenderer::Render(const FreeTypeFace& face, char32_t code, const GlyphStyle& style)
{
    m_spCanvas = nullptr;
    m_offsetX = 0;
    m_offsetY = 0;
    m_advance = 0.0f;
    if (!face.face)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face.face, code);
    if (FT_Load_Glyph(face.face, index, style.loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face.face->glyph;
    const bool isOutline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
    m_advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (isOutline && style.emboldenStrength > 0)
    {
        FT_Outline_Embolden(&slot->outline, style.emboldenStrength);
        m_advance += static_cast<float>(style.emboldenStrength) / 64.0f;
    }
    const FT_Render_Mode mode = style.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;

    GlyphCoverage outline;
    if (isOutline && style.outlineSize > 0 && face.library)
    {
        FT_Glyph glyph = nullptr;
        FT_Stroker stroker = nullptr;
        if (FT_Get_Glyph(slot, &glyph) == 0 && FT_Stroker_New(face.library->library, &stroker) == 0)
        {
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(style.outlineSize) * 64, FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
                FT_Glyph_To_Bitmap(&glyph, mode, nullptr, 1) == 0)
            {
                const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
                outline = CoverageFromBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top);
            }
        }
        if (stroker)
            FT_Stroker_Done(stroker);
        if (glyph)
            FT_Done_Glyph(glyph);
    }

    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, mode) != 0)
        return false;
    const GlyphCoverage glyph = CoverageFromBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    const int32_t shadow = style.shadowSize > 0 ? style.shadowSize : 0;

    if (outline.width == 0 && shadow == 0)
    {
        if (glyph.width == 0)
            return true;
        m_spCanvas = new Canvas(glyph.width, glyph.height, NiPixelFormat::A8);
        NiPixelDataPtr data = m_spCanvas->GetPixelData();
        if (!data)
        {
            m_spCanvas = nullptr;
            return false;
        }
        std::copy(glyph.alpha.begin(), glyph.alpha.end(), data->GetPixels());
        m_offsetX = glyph.left;
        m_offsetY = -glyph.top;
        return true;
    }

    // Bounds of every layer, in pen coordinates with y downward.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    const auto include = [&](const GlyphCoverage& layer, int32_t dx, int32_t dy)
    {
        if (layer.width == 0)
            return;
        minX = std::min(minX, layer.left + dx);
        minY = std::min(minY, -layer.top + dy);
        maxX = std::max(maxX, layer.left + dx + static_cast<int32_t>(layer.width));
        maxY = std::max(maxY, -layer.top + dy + static_cast<int32_t>(layer.height));
    };
    include(glyph, 0, 0);
    if (shadow > 0)
        include(glyph, shadow, shadow);
    include(outline, 0, 0);
    if (minX >= maxX || minY >= maxY)
        return true;
    const uint32_t width = static_cast<uint32_t>(maxX - minX);
    const uint32_t height = static_cast<uint32_t>(maxY - minY);
    std::vector<float> rgba(static_cast<size_t>(width) * height * 4, 0.0f);
    const auto place = [&](const GlyphCoverage& layer, int32_t dx, int32_t dy, float gray, float alphaScale)
    {
        if (layer.width != 0)
            OverCoverage(rgba, width, layer, layer.left + dx - minX, -layer.top + dy - minY, gray,
                         alphaScale);
    };
    if (shadow > 0)
        place(glyph, shadow, shadow, 0.0f, 0.5f);
    place(outline, 0, 0, 0.0f, 1.0f);
    place(glyph, 0, 0, 1.0f, 1.0f);

    m_spCanvas = new Canvas(width, height, NiPixelFormat::RGBA32);
    NiPixelDataPtr data = m_spCanvas->GetPixelData();
    if (!data)
    {
        m_spCanvas = nullptr;
        return false;
    }
    uint8_t* out = data->GetPixels();
    for (size_t i = 0; i < rgba.size(); ++i)
        out[i] = static_cast<uint8_t>(std::clamp(rgba[i] * 255.0f + 0.5f, 0.0f, 255.0f));
    m_offsetX = minX;
    m_offsetY = minY;
    return true;
}

uint32_t CharRenderer::DrawInto(Canvas& target, int32_t x, int32_t y) const
{
    return m_spCanvas ? CopyCanvasRect(target, x, y, *m_spCanvas) : 0;
}
} // namespace CorvUi
