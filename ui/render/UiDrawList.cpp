// The UI draw list.
#include "ui/render/UiDrawList.h"

#include "ui/render/Canvas.h"
#include "ui/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CorvUi
{
namespace
{
ClipRect ToClipRect(const UiRect& rect)
{
    return {static_cast<int32_t>(std::lround(rect.left)), static_cast<int32_t>(std::lround(rect.top)),
            static_cast<int32_t>(std::lround(rect.right)), static_cast<int32_t>(std::lround(rect.bottom))};
}

bool Overlaps(const UiRect& bounds, const ClipRect& clip)
{
    return bounds.right > static_cast<float>(clip.left) && bounds.left < static_cast<float>(clip.right) &&
           bounds.bottom > static_cast<float>(clip.top) && bounds.top < static_cast<float>(clip.bottom);
}

float Coordinate(float texel, uint32_t size)
{
    return size != 0 ? texel / static_cast<float>(size) : 0.0f;
}

// Room for `more` elements: a vector short of it at least doubles, so a list built a primitive at
// a time is copied a logarithmic number of times, not once per primitive.
template <typename Element> void MakeRoom(std::vector<Element>& list, size_t more)
{
    const size_t needed = list.size() + more;
    if (needed > list.capacity())
        list.reserve(std::max(needed, list.capacity() * 2));
}
} // namespace

void DrawList::Clear()
{
    m_state = DrawState();
    m_vertices.clear();
    m_indices.clear();
    m_batches.clear();
}

int32_t DrawList::ShaderIndex(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto found = std::find(m_shaderNames.begin(), m_shaderNames.end(), name);
    if (found != m_shaderNames.end())
        return static_cast<int32_t>(found - m_shaderNames.begin());
    m_shaderNames.emplace_back(name);
    return static_cast<int32_t>(m_shaderNames.size() - 1);
}

const std::string& DrawList::GetShaderName(int32_t index) const
{
    if (index <= 0 || static_cast<size_t>(index) >= m_shaderNames.size())
        return m_shaderNames.front();
    return m_shaderNames[static_cast<size_t>(index)];
}

DrawTexture DrawList::SourceOf(Texture& texture)
{
    DrawTexture source;
    source.width = texture.GetWidth();
    source.height = texture.GetHeight();
    source.texture = texture.GetEngineTexture();
    return source;
}

DrawTexture DrawList::SourceOf(Canvas& canvas)
{
    DrawTexture source;
    source.canvas = &canvas;
    source.width = canvas.GetWidth();
    source.height = canvas.GetHeight();
    return source;
}

UiColor DrawList::Final(const UiColor& color) const
{
    return {color.r * m_state.tint.r, color.g * m_state.tint.g, color.b * m_state.tint.b,
            color.a * m_state.tint.a * m_state.alpha};
}

bool DrawList::Begin(const DrawTexture& texture, uint32_t vertices, uint32_t indices, const UiRect& bounds)
{
    ClipRect clip;
    if (m_state.clipped)
    {
        clip = ToClipRect(m_state.clip);
        if (clip.right <= clip.left || clip.bottom <= clip.top || !Overlaps(bounds, clip))
            return false;
    }
    // Filtering means nothing without a texture: untextured primitives never split on it.
    const TextureFiltering filtering = texture.IsNone() ? TextureFiltering::kLinear : m_state.filtering;
    const bool extends = !m_batches.empty() && [&]
    {
        const DrawBatch& last = m_batches.back();
        return last.scene == nullptr && last.texture.SameSource(texture) && last.filtering == filtering &&
               last.shader == m_state.shader && last.constants == m_state.constants &&
               last.clipped == m_state.clipped && (!m_state.clipped || last.clip == clip) &&
               last.vertexCount + vertices <= kMaxBatchVertices;
    }();
    if (!extends)
    {
        DrawBatch batch;
        batch.texture = texture;
        batch.filtering = filtering;
        batch.shader = m_state.shader;
        batch.constants = m_state.constants;
        batch.clipped = m_state.clipped;
        batch.clip = clip;
        batch.firstVertex = static_cast<uint32_t>(m_vertices.size());
        batch.firstIndex = static_cast<uint32_t>(m_indices.size());
        m_batches.push_back(batch);
    }
    MakeRoom(m_vertices, vertices);
    MakeRoom(m_indices, indices);
    return true;
}

void DrawList::AddScene(NiCamera& camera, NiAVObject& scene, const UiRect& dest)
{
    if (!(dest.Width() > 0.0f && dest.Height() > 0.0f))
        return;
    ClipRect clip;
    if (m_state.clipped)
    {
        clip = ToClipRect(m_state.clip);
        if (clip.right <= clip.left || clip.bottom <= clip.top || !Overlaps(dest, clip))
            return;
    }
    DrawBatch batch;
    batch.clipped = m_state.clipped;
    batch.clip = clip;
    batch.camera = &camera;
    batch.scene = &scene;
    batch.sceneRect = dest;
    batch.firstVertex = static_cast<uint32_t>(m_vertices.size());
    batch.firstIndex = static_cast<uint32_t>(m_indices.size());
    m_batches.push_back(batch);
}

void DrawList::PushVertex(float x, float y, float u, float v, const UiColor& color)
{
    m_vertices.push_back({x, y, u, v, color});
    ++m_batches.back().vertexCount;
}

void DrawList::PushIndex(uint32_t vertexInBatch)
{
    m_indices.push_back(static_cast<uint16_t>(vertexInBatch));
    ++m_batches.back().indexCount;
}

void DrawList::PushQuad(const DrawTexture& texture, const UiRect& dest, float u0, float v0, float u1,
                        float v1, const UiColor& color)
{
    if (dest.right <= dest.left || dest.bottom <= dest.top)
        return;
    if (!Begin(texture, 4, 6, dest))
        return;
    if (m_state.mirrored)
        std::swap(u0, u1);
    const UiColor final = Final(color);
    const uint32_t base = m_batches.back().vertexCount;
    PushVertex(dest.left, dest.top, u0, v0, final);
    PushVertex(dest.right, dest.top, u1, v0, final);
    PushVertex(dest.left, dest.bottom, u0, v1, final);
    PushVertex(dest.right, dest.bottom, u1, v1, final);
    for (const uint32_t corner : {0u, 2u, 1u, 1u, 2u, 3u})
        PushIndex(base + corner);
}

void DrawList::AddColoredRect(const UiRect& dest, const UiColor& color)
{
    PushQuad(DrawTexture(), dest, 0.0f, 0.0f, 0.0f, 0.0f, color);
}

void DrawList::AddImage(const DrawTexture& texture, const UiRect& dest, const UiRect& source,
                        const UiColor& color)
{
    PushQuad(texture, dest, Coordinate(source.left, texture.width), Coordinate(source.top, texture.height),
             Coordinate(source.right, texture.width), Coordinate(source.bottom, texture.height), color);
}

void DrawList::AddImage(Texture& texture, const UiRect& dest, const UiColor& color)
{
    const DrawTexture source = SourceOf(texture);
    AddImage(source, dest,
             UiRect{0.0f, 0.0f, static_cast<float>(source.width), static_cast<float>(source.height)}, color);
}

void DrawList::AddImage(Texture& texture, const UiRect& dest, const UiRect& source, const UiColor& color)
{
    AddImage(SourceOf(texture), dest, source, color);
}

bool DrawList::AddSlice(Texture& texture, uint32_t sliceId, const UiRect& dest, const UiColor& color)
{
    const Texture::Slice* slice = texture.FindSlice(sliceId);
    if (slice == nullptr)
        return false;
    const auto left = static_cast<float>(slice->left);
    const auto top = static_cast<float>(slice->top);
    AddImage(
        SourceOf(texture), dest,
        UiRect{left, top, left + static_cast<float>(slice->width), top + static_cast<float>(slice->height)},
        color);
    return true;
}

void DrawList::AddNinePiece(const DrawTexture& texture, const UiRect& dest, const UiRect& source,
                            const PieceEdges& edges, float scale, const UiColor& color, bool frameOnly)
{
    // Corners shrink together when the destination is smaller than two of them.
    const auto fit = [](float first, float second, float room, float& a, float& b)
    {
        a = std::max(first, 0.0f);
        b = std::max(second, 0.0f);
        if (a + b > room && a + b > 0.0f)
        {
            const float share = std::max(room, 0.0f) / (a + b);
            a *= share;
            b *= share;
        }
    };
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    fit(edges.left * scale, edges.right * scale, dest.Width(), left, right);
    fit(edges.top * scale, edges.bottom * scale, dest.Height(), top, bottom);
    const float xs[4] = {dest.left, dest.left + left, dest.right - right, dest.right};
    const float ys[4] = {dest.top, dest.top + top, dest.bottom - bottom, dest.bottom};
    const float us[4] = {source.left, source.left + edges.left, source.right - edges.right, source.right};
    const float vs[4] = {source.top, source.top + edges.top, source.bottom - edges.bottom, source.bottom};
    // Mirroring is applied to the whole image: the columns swap places, not just their texels.
    const bool mirrored = m_state.mirrored;
    m_state.mirrored = false;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (frameOnly && row == 1 && column == 1)
                continue;
            const int from = mirrored ? 2 - column : column;
            float u0 = Coordinate(us[from], texture.width);
            float u1 = Coordinate(us[from + 1], texture.width);
            if (mirrored)
                std::swap(u0, u1);
            PushQuad(texture, UiRect{xs[column], ys[row], xs[column + 1], ys[row + 1]}, u0,
                     Coordinate(vs[row], texture.height), u1, Coordinate(vs[row + 1], texture.height), color);
        }
    }
    m_state.mirrored = mirrored;
}

void DrawList::AddThreePiece(const DrawTexture& texture, const UiRect& dest, const UiRect& source,
                             const PieceEdges& edges, float scale, bool vertical, const UiColor& color)
{
    PieceEdges ends;
    if (vertical)
    {
        ends.top = edges.top;
        ends.bottom = edges.bottom;
    }
    else
    {
        ends.left = edges.left;
        ends.right = edges.right;
    }
    AddNinePiece(texture, dest, source, ends, scale, color, false);
}

void DrawList::AddCircleFan(const DrawTexture& texture, float centerX, float centerY, float radius,
                            float startAngle, float fillAngle, int32_t segments, const UiRect& source,
                            const UiColor& color)
{
    if (radius <= 0.0f || fillAngle == 0.0f)
        return;
    const uint32_t count =
        static_cast<uint32_t>(std::clamp<int32_t>(segments, 1, static_cast<int32_t>(kMaxBatchVertices) - 2));
    const UiRect bounds{centerX - radius, centerY - radius, centerX + radius, centerY + radius};
    if (!Begin(texture, count + 2, count * 3, bounds))
        return;
    const UiColor final = Final(color);
    const auto at = [&](float degrees, float& x, float& y, float& u, float& v)
    {
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        const float s = std::sin(radians);
        const float c = std::cos(radians);
        x = centerX + radius * s;
        y = centerY - radius * c;
        float tu = source.left + (0.5f + 0.5f * s) * source.Width();
        if (m_state.mirrored)
            tu = source.left + source.right - tu;
        u = Coordinate(tu, texture.width);
        v = Coordinate(source.top + (0.5f - 0.5f * c) * source.Height(), texture.height);
    };
    const uint32_t base = m_batches.back().vertexCount;
    PushVertex(centerX, centerY, Coordinate((source.left + source.right) * 0.5f, texture.width),
               Coordinate((source.top + source.bottom) * 0.5f, texture.height), final);
    const float step = fillAngle / static_cast<float>(count);
    for (uint32_t i = 0; i <= count; ++i)
    {
        float x = 0.0f;
        float y = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        at(startAngle + step * static_cast<float>(i), x, y, u, v);
        PushVertex(x, y, u, v, final);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        PushIndex(base);
        PushIndex(base + 1 + i);
        PushIndex(base + 2 + i);
    }
}
} // namespace CorvUi
