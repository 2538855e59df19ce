// Locks vertex-buffer ranges through a system-memory shadow buffer and packs geometry into the
// fixed-function vertex layouts; also carries the renderer's frame counter.
#pragma once

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiSkinPartition.h"
#include "platform/d3d9/D3D9Types.h"

#include <array>
#include <cstdint>
#include <map>

class NiColorA;
class NiGeometryBufferData;
class NiGeometryData;
class NiPoint2;
class NiSkinInstance;
struct NiVBChip;

namespace plat::d3d9
{
class Device;
class VertexBuffer;
} // namespace plat::d3d9

class NiDX9VertexBufferManager : public NiRefObject
{
public:
    // A fixed-function layout: the FVF, the stride and the byte offsets of its elements.
    struct VertexFormat
    {
        uint32_t m_uiFVF = 0;
        uint32_t m_uiStride = 0;
        uint32_t m_uiPositionOffset = 0;
        uint32_t m_uiWeightOffset = 0;
        uint32_t m_uiNormalOffset = 0;
        uint32_t m_uiColorOffset = 0;
        uint32_t m_uiTextureOffset = 0;
        uint32_t m_uiTextureSets = 0;
    };

    // Holds one reference on the device; texture sets beyond the stage count are not packed.
    NiDX9VertexBufferManager(plat::d3d9::Device* device, uint32_t textureStages);
    ~NiDX9VertexBufferManager() override;

    // The shadow buffer to write the range into, or null. The manager's lock is held until
    // UnlockBuffer; a second lock on the same thread before that is refused.
    void* LockBuffer(plat::d3d9::VertexBuffer* buffer, uint32_t offset, uint32_t length, uint32_t flags);
    // Copies the shadow buffer into the locked range and unlocks; false when Unlock fails.
    bool UnlockBuffer(plat::d3d9::VertexBuffer* buffer);

    VertexFormat GetVertexFormat(const NiGeometryData* data,
                                 const NiSkinPartition::Partition* partition) const;
    // Writes the masked arrays of the geometry (deformed by the skin instance when given) into
    // its stream 0, or into the destination when given. The chip packed, or null.
    NiVBChip* PackVertices(NiGeometryData* data, NiSkinInstance* skin, uint16_t mask, NiVBChip* chip,
                           uint8_t* destination);
    // One partition for hardware skinning: positions with blend weights; inconsistent
    // partitions give null.
    NiVBChip* PackSkinnedVertices(NiGeometryData* data, NiSkinPartition::Partition* partition, uint16_t mask,
                                  NiVBChip* chip, uint8_t* destination);
    // Pre-transformed screen vertices (z 0, rhw 1).
    NiVBChip* PackScreenVertices(NiGeometryBufferData* buffer, uint16_t vertices, const NiPoint2* positions,
                                 const NiColorA* colors, const NiPoint2* textures, uint16_t mask,
                                 NiVBChip* chip);

    // From the pool's ring of five buffers per usage and FVF; null for other pools.
    plat::d3d9::VertexBuffer* CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                 plat::d3d9::Pool pool);
    // Before a device reset: the default-pool rings.
    void ReleaseBuffers();

    uint32_t GetFrameCounter() const { return m_uiFrameCounter; }
    void IncrementFrameCounter() { ++m_uiFrameCounter; }
    uint32_t GetTextureStages() const { return m_uiTextureStages; }
    plat::d3d9::Device* GetDevice() const { return m_pkDevice; }

    // Packing through a lock works in pieces of this many vertices of `stride` bytes, each
    // copied to the locked range as soon as it is written.
    static uint32_t GetPackingPiece(uint32_t stride);

    // D3DCOLOR of a colour: each channel times 255 to the nearest integer, ties to even.
    static uint32_t PackColor(const NiColorA& color);

private:
    struct Ring
    {
        uint8_t m_ucNext = 0;
        std::array<plat::d3d9::VertexBuffer*, 5> m_apkBuffers{};
    };
    void ReleaseRings(uint32_t pool);
    // LockBuffer, reading back only the bytes from `keepFrom` on: the caller rewrites the rest.
    void* LockRange(plat::d3d9::VertexBuffer* buffer, uint32_t offset, uint32_t length, uint32_t flags,
                    uint32_t keepFrom);
    // Copies `length` bytes of the shadow buffer from `source` to the locked range, just after
    // what is already copied there; UnlockBuffer copies the rest from the shadow buffer's own
    // places.
    void CopyToLocked(const uint8_t* source, uint32_t length);
    // Reuses the chip when it holds the layout and size and the data is not volatile, else asks
    // the data's group for a new one (and widens the mask).
    NiVBChip* PrepareChip(NiGeometryBufferData* buffer, NiVBChip* chip, uint32_t fvf, uint32_t bytes,
                          bool isVolatile, uint16_t& mask, bool widenMask);

    plat::d3d9::Device* m_pkDevice = nullptr;
    uint32_t m_uiTextureStages = 8;
    uint32_t m_uiFrameCounter = 0;
    uint8_t* m_pucShadow = nullptr;
    uint32_t m_uiShadowCapacity = 0;
    void* m_pvLocked = nullptr;
    uint32_t m_uiLockedLength = 0;
    // The bytes at the start of the locked range that already hold their final contents.
    uint32_t m_uiCopied = 0;
    NiCriticalSection m_kLock;
    std::array<std::map<uint32_t, Ring>, 3> m_akRings;
};

NiSmartPointer(NiDX9VertexBufferManager);
