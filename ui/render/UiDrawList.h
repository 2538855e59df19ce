// What one UI frame draws: screen-pixel triangles with texture coordinates and colours, grouped
// into batches. Widgets add plain, sliced, nine-piece and three-piece images, coloured rectangles
// and circle fans under the list's current state (the effective alpha, tint and clip of the tree
// walk, the widget's filtering, mirroring and named shader); consecutive primitives that share
// texture, filtering, shader, constants and clip extend one batch, so the renderer draws each
// batch at once.
#pragma once

#include "ui/core/UiRect.h"
#include "ui/core/Window.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NiAVObject;
class NiCamera;
class NiTexture;

namespace CorvUi
{
class Canvas;
class Texture;

enum class TextureFiltering : uint8_t
{
    kLinear,
    kNearest,
};

// An image source: an engine texture, or a canvas that the renderer shows through a texture of
// its own (glyph pages, icon grids). Both null draws untextured.
struct DrawTexture
{
    NiTexture* texture = nullptr;
    Canvas* canvas = nullptr;
    uint32_t width = 0; // texels, for texture coordinates
    uint32_t height = 0;

    bool IsNone() const { return texture == nullptr && canvas == nullptr; }
    bool SameSource(const DrawTexture& other) const
    {
        return texture == other.texture && canvas == other.canvas;
    }
};

// The state primitives are added under.
struct DrawState
{
    float alpha = 1.0f;
    UiColor tint;
    bool clipped = false;
    UiRect clip; // pixels, when clipped
    TextureFiltering filtering = TextureFiltering::kLinear;
    // Texture coordinates mirrored left to right.
    bool mirrored = false;
    // 0 is the interface's own shader; other values come from DrawList::ShaderIndex.
    int32_t shader = 0;
    std::array<float, 3> constants{};
};

struct DrawVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    UiColor color;
};

// Integer pixels (left and top inclusive, right and bottom exclusive).
struct ClipRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const ClipRect&) const = default;
};

struct DrawBatch
{
    DrawTexture texture;
    TextureFiltering filtering = TextureFiltering::kLinear;
    int32_t shader = 0;
    std::array<float, 3> constants{};
    bool clipped = false;
    ClipRect clip;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0; // indices count from the batch's first vertex
    // A scene batch has no vertices: its scene is drawn through its camera into sceneRect
    // (pixels), cut by the clip when clipped.
    NiCamera* camera = nullptr;
    NiAVObject* scene = nullptr;
    UiRect sceneRect;
};

// Texel edges of a nine-piece or three-piece image.
struct PieceEdges
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class DrawList
{
public:
    // A batch never grows past this many vertices (16-bit indices with room to spare).
    static constexpr uint32_t kMaxBatchVertices = 16384;

    // Empties the list; shader names stay registered.
    void Clear();

    void SetState(const DrawState& state) { m_state = state; }
    const DrawState& GetState() const { return m_state; }

    // The index of a named shader (0 for an empty name).
    int32_t ShaderIndex(std::string_view name);
    // "" for 0 and for an unknown index.
    const std::string& GetShaderName(int32_t index) const;

    // Primitives. Colours are the widget's own; the state's tint and alpha multiply them.
    void AddColoredRect(const UiRect& dest, const UiColor& color);
    // Texels of the source onto the destination.
    void AddImage(const DrawTexture& texture, const UiRect& dest, const UiRect& source, const UiColor& color);
    // The whole UI texture, or the texels of source.
    void AddImage(Texture& texture, const UiRect& dest, const UiColor& color);
    void AddImage(Texture& texture, const UiRect& dest, const UiRect& source, const UiColor& color);
    // A named slice of the texture; false (nothing added) when the texture has no such slice.
    bool AddSlice(Texture& texture, uint32_t sliceId, const UiRect& dest, const UiColor& color);
    // Corners keep their size (edges x scale, reduced when the destination is smaller than two
    // corners), edges stretch along one axis and the centre along both; frameOnly leaves the
    // centre out.
    void AddNinePiece(const DrawTexture& texture, const UiRect& dest, const UiRect& source,
                      const PieceEdges& edges, float scale, const UiColor& color, bool frameOnly = false);
    // Two ends that keep their size and a middle that stretches: along x (edges.left and
    // edges.right) or, vertical, along y (edges.top and edges.bottom).
    void AddThreePiece(const DrawTexture& texture, const UiRect& dest, const UiRect& source,
                       const PieceEdges& edges, float scale, bool vertical, const UiColor& color);
    // A filled circle sector: centre and radius in pixels, angles in degrees clockwise from the
    // top, the source rectangle mapped onto the circle's bounding square.
    void AddCircleFan(const DrawTexture& texture, float centerX, float centerY, float radius,
                      float startAngle, float fillAngle, int32_t segments, const UiRect& source,
                      const UiColor& color);

    // A 3-D scene drawn with its own camera into the destination, between the primitives added
    // before and after it, over a cleared depth; the state's clip cuts it, its alpha and tint do
    // not apply. The camera and scene must outlive the list's drawing.
    void AddScene(NiCamera& camera, NiAVObject& scene, const UiRect& dest);

    const std::vector<DrawVertex>& GetVertices() const { return m_vertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    const std::vector<DrawBatch>& GetBatches() const { return m_batches; }

    // The UI texture's engine texture and size (loaded first).
    static DrawTexture SourceOf(Texture& texture);
    static DrawTexture SourceOf(Canvas& canvas);

private:
    // Room for the vertices and indices of one primitive in the current batch (a new batch when
    // the state or texture differs or the batch is full); false when the clip hides everything.
    bool Begin(const DrawTexture& texture, uint32_t vertices, uint32_t indices, const UiRect& bounds);
    void PushVertex(float x, float y, float u, float v, const UiColor& color);
    void PushQuad(const DrawTexture& texture, const UiRect& dest, float u0, float v0, float u1, float v1,
                  const UiColor& color);
    void PushIndex(uint32_t vertexInBatch);
    UiColor Final(const UiColor& color) const;

    DrawState m_state;
    std::vector<DrawVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<DrawBatch> m_batches;
    std::vector<std::string> m_shaderNames{std::string()};
};
} // namespace CorvUi
