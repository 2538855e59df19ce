// Sprite batches: a list of sprite records sharing one texture key turned into one scene node
// holding triangle-list geometry, four vertices and two triangles per quad, with its shader,
// texturing, alpha, stencil, depth and vertex-colour state. Per-sprite differences (colour,
// alpha, hue) live in the vertex data, so one batch is one draw call.
#pragma once

#include "engine/core/NiTriShape.h"
#include "world/definitions/QMShaderFilename.h"

#include <atomic>
#include <cstdint>
#include <memory>

class NiColorA;
class NiNode;
class NiPoint2;
class NiPoint3;
class NiSourceTexture;
class QMObjectComponentFoliage;
class TextureFileLocation;
struct SpriteArtInfo;

namespace QMSceneGraph
{
struct tObjectDrawList;
}

// Texture-coordinate sets of a batch vertex: the sprite's art, the world-aligned second set and
// the hue texture's coordinates.
constexpr uint16_t kSpriteBatchTextureSets = 3;
// The most quads one batch geometry holds: its vertex count and indices are 16-bit. Longer lists
// are split into several geometries under the list's node.
constexpr uint32_t kMaxQuadsPerBatchGeometry = 16383;
constexpr const char* kSpriteShadowShaderName = "QMSpriteShaderShadow";
constexpr const char* kWaterShaderName = "QMWaterShader";
constexpr const char* kSpriteHueTexturePath = "Build\\Hues\\Hues.dds";

class SpriteTriShape : public NiTriShape
{
    NiDeclareRTTI;

public:
    using NiTriShape::NiTriShape;
    ~SpriteTriShape() override;
    void RenderImmediate(NiRenderer* renderer) override;
};

// Foliage: faded by its component before each draw, and not drawn without one.
class FoliageTriShape : public NiTriShape
{
    NiDeclareRTTI;

public:
    using NiTriShape::NiTriShape;
    ~FoliageTriShape() override;
    void RenderImmediate(NiRenderer* renderer) override;

    // The foliage component that fades it; not counted. Set by a build job, cleared by the
    // component's removal, read by the draw. A new owner starts unsettled.
    QMObjectComponentFoliage* GetOwner() const { return m_pkOwner.load(std::memory_order_acquire); }
    void SetOwner(QMObjectComponentFoliage* owner)
    {
        Unsettle();
        m_pkOwner.store(owner, std::memory_order_release);
    }

    // The steady stamp of the foliage pass whose fade step found it at rest, with nothing since
    // that could change whether or how it is drawn: draws in foliage passes of that stamp skip
    // the step. Any other value (a fresh shape's 0, a mark of Unsettle) matches no pass.
    uint64_t GetSteadyStamp() const { return m_steadyStamp.load(std::memory_order_acquire); }
    // Something that decides whether or how it is drawn changed: the next draw takes the step.
    // Any thread; each call leaves a mark of its own, so a draw that read the value before the
    // change cannot settle the shape after it.
    void Unsettle();
    // Settles it under the pass's stamp unless it was unsettled since the draw read `seen`.
    void Settle(uint64_t seen, uint64_t stamp);

    // The alpha last written into its vertex colours.
    float m_fLastAlpha = 1.0f;

private:
    std::atomic<QMObjectComponentFoliage*> m_pkOwner{nullptr};
    std::atomic<uint64_t> m_steadyStamp{0};
};

// Kind 0 a SpriteTriShape, 1 a FoliageTriShape, any other a plain NiTriShape; the geometry adopts
// the arrays (NiMalloc blocks; three texture-coordinate sets of vertexCount each).
NiTriShape* CreateSpriteBatchGeometry(int32_t kind, uint16_t vertexCount, uint16_t triangleCount,
                                      NiPoint3* positions, NiColorA* colours, NiPoint2* textureCoordinates,
                                      uint16_t* triangles);

// The textures a run of batch builds has loaded, by location and texture manager, so that the
// batches of one rebuild ask the manager once for each texture they share (the hue texture, the
// missing texture, a shader's maps); a location that did not load is not asked for again in the
// run. Made for one run and dropped after it; one thread.
class SpriteBatchTextures
{
public:
    SpriteBatchTextures();
    ~SpriteBatchTextures();
    SpriteBatchTextures(const SpriteBatchTextures&) = delete;
    SpriteBatchTextures& operator=(const SpriteBatchTextures&) = delete;

    // The texture through the current texture manager; null when it does not load.
    NiSourceTexture* Load(const TextureFileLocation& location);
    // How many loads went to the texture manager.
    uint32_t GetManagerLoadCount() const { return m_managerLoads; }

private:
    struct Entries;
    std::unique_ptr<Entries> m_entries;
    uint32_t m_managerLoads = 0;
};

// A new node holding the batch geometry (several for a list longer than one geometry holds);
// null for an empty batch. The last geometry made is stored in the batch. Any thread; the caller
// holds the draw-list lock for a shared batch. Textures come through the run's textures when
// given, else straight from the texture manager.
NiNode* BuildSpriteBatchNode(QMSceneGraph::tObjectDrawList& batch);
NiNode* BuildSpriteBatchNode(QMSceneGraph::tObjectDrawList& batch, SpriteBatchTextures* textures);

// The quads a record contributes: its main quad and its extra quads.
uint32_t GetSpriteQuadCount(const SpriteArtInfo& record);
// The record's vertex positions, four per quad in corner order.
void WriteSpriteBatchPositions(const SpriteArtInfo& record, NiPoint3* out);
// The record's three texture-coordinate sets, four vertices per quad each; each pointer is at
// the record's first vertex in its set.
void WriteSpriteBatchTextureCoordinates(const SpriteArtInfo& record, NiPoint2* set0, NiPoint2* set1,
                                        NiPoint2* set2);
// The hue coordinates alone (the third set).
void WriteSpriteBatchHueCoordinates(const SpriteArtInfo& record, NiPoint2* set2);
// The alpha a record's vertices get: its own, or 0 when the roof hides it and it is not always
// shown.
float GetSpriteBatchAlpha(const SpriteArtInfo& record);
