// The nine-piece and three-piece resize images, their pieces and how each stretches.
#include "ui/widgets/ResizeImage.h"

#include "core/text/HashString.h"
#include "core/text/StringCompare.h"
#include "ui/core/UiRect.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"

#include <algorithm>

namespace CorvUi
{
namespace
{
ResizePiece PieceOf(const AbsPointDef* point, const TextureSliceIDDef* slice)
{
    ResizePiece piece;
    if (point)
    {
        piece.hasCoords = true;
        piece.x = static_cast<float>(point->x.value);
        piece.y = static_cast<float>(point->y.value);
    }
    if (slice && !slice->id.empty())
        piece.slice = slice->id;
    return piece;
}

Texture* FindTexture(const Window& window, const std::string& name)
{
    ResourceFactory* factory = window.GetCreationInfo().factory;
    return factory && !name.empty() ? factory->GetTexture(name) : nullptr;
}

// The piece onto dest: its slice's rectangle, else width x height texels from its corner.
void DrawPiece(DrawList& list, Texture& texture, const ResizePiece& piece, float width, float height,
               const UiRect& dest)
{
    if (dest.right <= dest.left || dest.bottom <= dest.top)
        return;
    const UiColor white;
    if (!piece.slice.empty())
    {
        if (const Texture::Slice* slice = texture.FindSlice(HashString(piece.slice.c_str())))
        {
            const auto left = static_cast<float>(slice->left);
            const auto top = static_cast<float>(slice->top);
            list.AddImage(texture, dest,
                          UiRect{left, top, left + static_cast<float>(slice->width),
                                 top + static_cast<float>(slice->height)},
                          white);
            return;
        }
    }
    if (!piece.hasCoords)
        return;
    list.AddImage(texture, dest, UiRect{piece.x, piece.y, piece.x + width, piece.y + height}, white);
}

// Pixel edges of the three bands along one axis: the two ends keep their size (shrunk together
// when the length is shorter than both), the middle takes the rest.
std::array<float, 4> Bands(float start, float end, float first, float last)
{
    const float length = std::max(0.0f, end - start);
    if (first + last > length && first + last > 0.0f)
    {
        const float shrink = length / (first + last);
        first *= shrink;
        last *= shrink;
    }
    return {start, start + first, end - last, end};
}
} // namespace

FullResizeImage::FullResizeImage(const FullResizeImageDef& def, const WindowCreationInfo& info)
    : Window(def, info)
{
    m_texture = def.texture;
    m_frameOnly = StrIEquals(def.frameonly.c_str(), "true");
    const AbsPointDef* topLeft = def.sizes[0].get();
    const AbsPointDef* bottomRight = def.sizes[1].get();
    const AbsPointDef* middle = def.sizes[2].get();
    auto x = [](const AbsPointDef* point) { return point ? static_cast<float>(point->x.value) : 0.0f; };
    auto y = [](const AbsPointDef* point) { return point ? static_cast<float>(point->y.value) : 0.0f; };
    m_columns = {x(topLeft), x(middle), x(bottomRight)};
    m_rows = {y(topLeft), y(middle), y(bottomRight)};
    for (size_t i = 0; i < m_pieces.size(); ++i)
        m_pieces[i] = PieceOf(def.texCoords[i].get(), def.texSlices[i].get());
}

void FullResizeImage::Draw(DrawList& list)
{
    Texture* texture = FindTexture(*this, m_texture);
    if (texture == nullptr)
        return;
    const UiRect rect = GetScreenRect();
    const float scale = GetScale();
    const auto xs = Bands(rect.left, rect.right, m_columns[0] * scale, m_columns[2] * scale);
    const auto ys = Bands(rect.top, rect.bottom, m_rows[0] * scale, m_rows[2] * scale);
    for (size_t row = 0; row < 3; ++row)
    {
        for (size_t column = 0; column < 3; ++column)
        {
            if (m_frameOnly && row == 1 && column == 1)
                continue;
            DrawPiece(list, *texture, m_pieces[row * 3 + column], m_columns[column], m_rows[row],
                      UiRect{xs[column], ys[row], xs[column + 1], ys[row + 1]});
        }
    }
}

template <class D>
ThreePieceImage::ThreePieceImage(const D& def, const WindowCreationInfo& info, bool vertical)
    : Window(def, info), m_vertical(vertical)
{
    m_texture = def.texture;
    m_textureScale = def.textureScale.value > 0.0f ? def.textureScale.value : 1.0f;
    m_reverseFill = def.reverseFill.value;
    for (size_t i = 0; i < 3; ++i)
    {
        m_sizes[i] = static_cast<float>(def.sizes[i].value);
        m_pieces[i] = PieceOf(def.texCoords[i].get(), def.texSlices[i].get());
    }
}

void ThreePieceImage::SetFillFraction(float fraction)
{
    m_fill = std::clamp(fraction == fraction ? fraction : 0.0f, 0.0f, 1.0f);
}

void ThreePieceImage::Draw(DrawList& list)
{
    Texture* texture = FindTexture(*this, m_texture);
    if (texture == nullptr || m_fill <= 0.0f)
        return;
    UiRect rect = GetScreenRect();
    // The filled part, from the first end or, reversed, from the last.
    if (m_vertical)
    {
        const float length = rect.Height() * m_fill;
        if (m_reverseFill)
            rect.top = rect.bottom - length;
        else
            rect.bottom = rect.top + length;
    }
    else
    {
        const float length = rect.Width() * m_fill;
        if (m_reverseFill)
            rect.left = rect.right - length;
        else
            rect.right = rect.left + length;
    }
    const float pixelsPerTexel = GetScale() * m_textureScale;
    if (pixelsPerTexel <= 0.0f)
        return;
    const float across = (m_vertical ? rect.Width() : rect.Height()) / pixelsPerTexel;
    const auto bands =
        m_vertical ? Bands(rect.top, rect.bottom, m_sizes[0] * pixelsPerTexel, m_sizes[2] * pixelsPerTexel)
                   : Bands(rect.left, rect.right, m_sizes[0] * pixelsPerTexel, m_sizes[2] * pixelsPerTexel);
    for (size_t i = 0; i < 3; ++i)
    {
        const UiRect dest = m_vertical ? UiRect{rect.left, bands[i], rect.right, bands[i + 1]}
                                       : UiRect{bands[i], rect.top, bands[i + 1], rect.bottom};
        const float along = m_sizes[i];
        DrawPiece(list, *texture, m_pieces[i], m_vertical ? across : along, m_vertical ? along : across,
                  dest);
    }
}

VerticalResizeImage::VerticalResizeImage(const VerticalResizeImageDef& def, const WindowCreationInfo& info)
    : ThreePieceImage(def, info, true)
{
}

HorizontalResizeImage::HorizontalResizeImage(const HorizontalResizeImageDef& def,
                                             const WindowCreationInfo& info)
    : ThreePieceImage(def, info, false)
{
}
} // namespace CorvUi
