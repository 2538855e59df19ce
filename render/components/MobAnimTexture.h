// Composed mobile frames: the draw records that describe one composed picture (each layer's frame,
// palette, mirroring and place), the texture made from them on the CPU, and the process-wide
// cache that shares one texture among every mobile showing the same records, bounded by a byte
// budget and evicting the least recently used first. The cache also owns the render properties
// every mobile shape shares; they are made with it, before any build job can ask for them.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiSourceTexture.h"
#include "render/components/MobFrameImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class NiAlphaProperty;
class NiStencilProperty;
class NiTexturingProperty;
class NiVertexColorProperty;
class NiZBufferProperty;
class QMMobFrameSet;

// One visible layer frame of a composed picture.
struct MobDrawRecord
{
    std::shared_ptr<QMMobFrameSet> frameTable;
    MobFrameEntry frame;
    int32_t key = 0;
    bool mirrored = false;
    std::shared_ptr<PaletteData> palette;
    // Where the frame's anchor lies in the picture (y measured upward).
    int32_t x = 0;
    int32_t y = 0;

    // Same table, same frame record, same palette object, same key, mirroring and place.
    bool operator==(const MobDrawRecord& other) const;
};
using MobDrawRecords = std::vector<MobDrawRecord>;

struct MobDrawBounds
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The records' box widened by one texel on every side; an empty list gives the standing-figure
// box (-12, -46, 12, 1).
MobDrawBounds GetDrawRecordBounds(const MobDrawRecords& records);
// Width and height raised to at least 4, to powers of two, then the shorter side doubled until
// it is at least an eighth of the longer; each side at most kMaxMobTextureSide.
constexpr uint32_t kMaxMobTextureSide = 4096;
void GetMobTextureSize(int64_t width, int64_t height, uint32_t& textureWidth, uint32_t& textureHeight);

class MobAnimTexture final : public NiSourceTexture
{
    NiDeclareRTTI;

public:
    MobAnimTexture(NiPixelData* pixels, MobDrawRecords key);
    ~MobAnimTexture() override;

    const MobDrawRecords& GetKey() const { return m_key; }
    // ((bits per texel x width + 7) / 8) x height.
    uint32_t GetByteSize() const { return m_byteSize; }

    // The cache's ring.
    MobAnimTexture* m_pkPrevious = nullptr;
    MobAnimTexture* m_pkNext = nullptr;

private:
    MobDrawRecords m_key;
    uint32_t m_byteSize = 0;
};
NiSmartPointer(MobAnimTexture);

class MobAnimTextureCache
{
public:
    // Created when the login state begins, destroyed at shutdown; main thread. The budget
    // given to SetBudgetBytes before or after creation applies.
    static void Create();
    static void Destroy();
    static MobAnimTextureCache* GetInstance();
    // The budget from the user's cache size in MiB: floor(cacheSize x 0.1) MiB.
    static uint32_t BudgetForCacheSize(uint32_t cacheSizeMiB);
    static void SetBudgetBytes(uint32_t bytes);

    // The texture of the records, composed on a miss; null when the picture cannot be made. Main
    // thread only (drawing).
    NiPointer<MobAnimTexture> GetTexture(const MobDrawRecords& records);
    // Composes the records' picture into 32-bit texels (alpha, red, green, blue from the high
    // byte down); false when the memory cannot be had. Empty records give a blank 64 x 64.
    static bool ComposePixels(const MobDrawRecords& records, uint32_t& width, uint32_t& height,
                              std::vector<uint32_t>& pixels);

    void SetBudget(uint32_t bytes) { m_budget = bytes; }
    uint32_t GetBudget() const { return m_budget; }
    uint64_t GetBytesUsed() const { return m_bytesUsed; }
    size_t GetTextureCount() const { return m_textures.size(); }
    // Most recently used first.
    std::vector<MobAnimTexture*> GetRing() const;

    // The shared properties of the mobile shapes.
    NiTexturingProperty* GetTexturingProperty() const { return m_texturing; }
    NiAlphaProperty* GetAlphaProperty(bool translucent) const
    {
        return translucent ? m_translucentAlpha : m_opaqueAlpha;
    }
    NiVertexColorProperty* GetVertexColourProperty() const { return m_vertexColour; }
    NiZBufferProperty* GetZBufferProperty() const { return m_zBuffer; }
    NiStencilProperty* GetStencilProperty() const { return m_stencil; }

    MobAnimTextureCache();
    ~MobAnimTextureCache();
    MobAnimTextureCache(const MobAnimTextureCache&) = delete;
    MobAnimTextureCache& operator=(const MobAnimTextureCache&) = delete;

private:
    struct KeyHash
    {
        size_t operator()(const MobDrawRecords& records) const;
    };

    void Unlink(MobAnimTexture* texture);
    void LinkAtHead(MobAnimTexture* texture);

    NiPointer<NiTexturingProperty> m_texturing;
    NiPointer<NiAlphaProperty> m_opaqueAlpha;
    NiPointer<NiAlphaProperty> m_translucentAlpha;
    NiPointer<NiVertexColorProperty> m_vertexColour;
    NiPointer<NiZBufferProperty> m_zBuffer;
    NiPointer<NiStencilProperty> m_stencil;
    uint64_t m_bytesUsed = 0;
    uint32_t m_budget = 0;
    MobAnimTexture* m_pkHead = nullptr;
    MobAnimTexture* m_pkTail = nullptr;
    std::unordered_map<MobDrawRecords, NiPointer<MobAnimTexture>, KeyHash> m_textures;
};
