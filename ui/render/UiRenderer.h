// The UI draw-call renderer: draws a draw list into the engine renderer's current render target
// (the back buffer after the world, a screenshot tile, a rendered texture). Batches of one state
// share one draw of a volatile engine geometry when no batch drawn between them covers any of
// their pixels (repeated widgets alternate textures, each change a draw of its own otherwise, and
// each draw costs the driver a copy of its whole state); every pixel still receives its
// primitives in the list's order. All of a frame's UI vertices stream through the renderer's
// dynamic vertex buffer; a clipped batch is cut by the device's scissor rectangle.
// Batches draw with the interface's shader ("UiShader"), or with the named window shader the
// batch carries, whose three constants reach it as the geometry's "CustomShaderData". Vertices
// are screen pixels; a pixel camera over the target lets shaders that transform (the sprite
// shaders, the fixed-function default shader used when "UiShader" cannot be made) agree.
#pragma once

#include "engine/core/NiPointer.h"
#include "ui/core/UiRect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NiDX9Renderer;
class NiMaterial;
class NiPixelData;
class NiSourceTexture;

namespace CorvUi
{
class DrawList;
struct DrawBatch;

class Renderer
{
public:
    static constexpr const char* kShaderName = "UiShader";
    static constexpr const char* kCustomShaderData = "CustomShaderData";
    // Canvas textures not drawn for this many frames are let go.
    static constexpr uint32_t kCanvasTextureFrames = 120;
    static constexpr uint32_t kSceneVisibleSize = 64;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the list; the renderer must be inside a frame with a render-target group in use
    // (false, nothing drawn, otherwise). The camera and the scissor test are put back after.
    bool Render(NiDX9Renderer& renderer, const DrawList& list);

    // Draws issued by the last Render (one per group of batches drawn together, and a scene's own).
    uint32_t GetLastDrawCount() const { return m_lastDraws; }
    // Size of the target of the last Render, in pixels.
    uint32_t GetLastTargetWidth() const { return m_targetWidth; }
    uint32_t GetLastTargetHeight() const { return m_targetHeight; }

    // Forgets the shaders looked up by name and the canvas textures (after a shader reload).
    void Reset();

private:
    struct Slot;
    struct CanvasTexture
    {
        NiPointer<NiPixelData> pixels;
        NiPointer<NiSourceTexture> texture;
        uint32_t lastFrame = 0;
    };

    // Batches drawn by one draw, in the list's order; a scene batch is a group of its own.
    struct BatchGroup
    {
        size_t firstBatch = 0;
        size_t lastBatch = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        // The union of the members' bounds.
        UiRect bounds;
    };
    static constexpr size_t kNoBatch = static_cast<size_t>(-1);

    // Sorts the list's batches into draw groups: a batch joins the latest group of its state when
    // it overlaps no batch of the groups drawn after that one, and never across a scene.
    void PlanGroups(const DrawList& list);
    bool OverlapsGroup(const BatchGroup& group, const UiRect& bounds) const;
    Slot& SlotFor(size_t index, uint32_t vertices, uint32_t triangles);
    NiMaterial* MaterialFor(const std::string& shaderName);
    NiSourceTexture* CanvasTextureFor(NiPixelData* pixels);
    void DrawGroup(NiDX9Renderer& renderer, const DrawList& list, const BatchGroup& group, Slot& slot);
    void DrawScene(NiDX9Renderer& renderer, const struct DrawBatch& batch);
    // The scissor of a clipped batch; false when the clip lies outside the target.
    bool ApplyClip(NiDX9Renderer& renderer, const struct DrawBatch& batch) const;
    // A camera whose view maps pixel (x, y) at depth 0 onto the target, y downward.
    void SetPixelCamera(NiDX9Renderer& renderer) const;
    void PruneCanvasTextures();

    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<BatchGroup> m_groups;
    // Per batch: the pixels its primitives may cover, and the next member of its group.
    std::vector<UiRect> m_batchBounds;
    std::vector<size_t> m_nextInGroup;
    // Null entries: no shader of that name could be made (looked up once).
    std::map<std::string, NiPointer<NiMaterial>> m_materials;
    std::map<const NiPixelData*, CanvasTexture> m_canvasTextures;
    uint32_t m_frame = 0;
    uint32_t m_lastDraws = 0;
    uint32_t m_targetWidth = 0;
    uint32_t m_targetHeight = 0;
};
} // namespace CorvUi
