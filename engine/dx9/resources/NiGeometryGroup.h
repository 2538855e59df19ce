// Geometry groups: where the stream space of geometry buffer data comes from. The shared group
// cuts chips from large managed blocks, the private group gives every stream its own buffer and
// the dynamic group streams volatile geometry through write-only default-pool buffers.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiSkinPartition.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class NiGeometryBufferData;
class NiGeometryData;
class NiScreenTexture;
class NiSkinInstance;
struct NiVBChip;

namespace plat::d3d9
{
class Device;
class VertexBuffer;
} // namespace plat::d3d9

// The groups' maps: 37 buckets, a key's bucket is the key modulo 37; iteration in bucket order.
template <class Value> class NiVBKeyMap
{
public:
    static constexpr uint32_t kBuckets = 37;

    Value* Find(uint32_t key)
    {
        for (auto& entry : m_kBuckets[key % kBuckets])
        {
            if (entry.first == key)
            {
                return &entry.second;
            }
        }
        return nullptr;
    }
    Value& Insert(uint32_t key, Value value)
    {
        auto& bucket = m_kBuckets[key % kBuckets];
        bucket.emplace_back(key, value);
        return bucket.back().second;
    }
    template <class Function> void ForEach(Function function)
    {
        for (auto& bucket : m_kBuckets)
        {
            for (auto& entry : bucket)
            {
                function(entry.first, entry.second);
            }
        }
    }
    void Clear()
    {
        for (auto& bucket : m_kBuckets)
        {
            bucket.clear();
        }
    }

private:
    std::array<std::vector<std::pair<uint32_t, Value>>, kBuckets> m_kBuckets;
};

class NiGeometryGroup : public NiMemObject
{
public:
    enum Kind : uint32_t
    {
        SHARED = 0,
        PRIVATE = 1,
        DYNAMIC = 2
    };

    NiGeometryGroup() = default;
    virtual ~NiGeometryGroup();
    NiGeometryGroup(const NiGeometryGroup&) = delete;
    NiGeometryGroup& operator=(const NiGeometryGroup&) = delete;

    virtual void ReleaseAllBuffers() = 0;
    virtual void AddScreenTexture(NiScreenTexture* texture);
    virtual void AddGeometryData(NiGeometryData* data, NiSkinInstance* skin,
                                 NiSkinPartition::Partition* partition);
    virtual void RemoveScreenTexture(NiScreenTexture* texture);
    virtual void RemovePartition(NiSkinPartition::Partition* partition);
    virtual void RemoveGeometryData(NiGeometryData* data);
    // The chip of the stream (also stored in the buffer data), or null.
    virtual NiVBChip* AllocateStream(NiGeometryBufferData* buffer, uint32_t stream) = 0;
    virtual void ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream) = 0;
    virtual bool IsDynamic() const { return false; }
    virtual Kind GetKind() const = 0;

    // Counts the buffer data that name this group.
    uint32_t GetRefCount() const { return m_uiRefCount; }
    void IncRefCount() { ++m_uiRefCount; }
    void DecRefCount()
    {
        if (m_uiRefCount > 0)
        {
            --m_uiRefCount;
        }
    }

    // Holds one reference on the device.
    void SetDevice(plat::d3d9::Device* device);
    plat::d3d9::Device* GetDevice() const { return m_pkDevice; }
    void SetTextureSetLimit(uint32_t limit) { m_uiTextureSetLimit = limit; }

protected:
    // Drops the group from the buffer data, gives back its streams and deletes it.
    void ReleaseBufferData(NiGeometryBufferData* buffer);

    plat::d3d9::Device* m_pkDevice = nullptr;
    uint32_t m_uiRefCount = 0;
    uint32_t m_uiTextureSetLimit = 8;
};

// A run of chips cut from one managed vertex buffer.
struct NiVBBlock;

// Blocks of one vertex key.
struct NiVBSet
{
    static constexpr uint32_t kMinBlockSize = 65536;
    static constexpr uint32_t kMinKeptFreeSpace = 128;
    static constexpr uint32_t FLAG_SOFTWARE = 0x80000000u;

    uint32_t m_uiKey = 0;
    uint32_t m_uiFlags = 0;
    uint32_t m_uiMinBlockSize = kMinBlockSize;
    plat::d3d9::Device* m_pkDevice = nullptr;
    uint32_t m_uiUsage = 0;
    uint32_t m_uiPool = 1;
    std::vector<NiVBBlock*> m_kBlocks;
    // Blocks with room after their high-water mark, by increasing room.
    std::vector<NiVBBlock*> m_kFreeList;
};

struct NiVBBlock
{
    NiVBSet* m_pkSet = nullptr;
    uint32_t m_uiIndex = 0;
    plat::d3d9::VertexBuffer* m_pkVB = nullptr;
    uint32_t m_uiSize = 0;
    uint32_t m_uiFVF = 0;
    uint32_t m_uiFlags = 0;
    uint32_t m_uiUsage = 0;
    uint32_t m_uiPool = 1;
    uint32_t m_uiHighWaterMark = 0;
    uint32_t m_uiFreeAfterHighWaterMark = 0;
    uint32_t m_uiTotalFree = 0;
    std::vector<NiVBChip*> m_kChips;
};

class NiSharedGeometryGroup : public NiGeometryGroup
{
public:
    NiSharedGeometryGroup() = default;
    ~NiSharedGeometryGroup() override;

    void ReleaseAllBuffers() override;
    NiVBChip* AllocateStream(NiGeometryBufferData* buffer, uint32_t stream) override;
    void ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream) override;
    Kind GetKind() const override { return SHARED; }

    // The vertex key of a stream's layout.
    static uint32_t GetVertexKey(const NiGeometryBufferData* buffer);
    NiVBSet* FindSet(uint32_t key) const;

private:
    void DestroySet(NiVBSet* set);
    static void RemoveFromFreeList(NiVBBlock* block);
    static void InsertIntoFreeList(NiVBBlock* block);

    NiVBKeyMap<NiVBSet*> m_kSets;
};

class NiPrivateGeometryGroup : public NiGeometryGroup
{
public:
    void ReleaseAllBuffers() override {}
    NiVBChip* AllocateStream(NiGeometryBufferData* buffer, uint32_t stream) override;
    void ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream) override;
    Kind GetKind() const override { return PRIVATE; }
};

class NiDynamicGeometryGroup : public NiGeometryGroup
{
public:
    static constexpr uint32_t kInitialBufferSize = 2048;

    struct DynamicBuffer
    {
        uint32_t m_uiFVF = 0;
        uint32_t m_uiSize = kInitialBufferSize;
        plat::d3d9::VertexBuffer* m_pkVB = nullptr;
        uint32_t m_uiWriteOffset = 0;
    };

    NiDynamicGeometryGroup() = default;
    ~NiDynamicGeometryGroup() override;

    void ReleaseAllBuffers() override;
    void AddScreenTexture(NiScreenTexture* texture) override;
    void AddGeometryData(NiGeometryData* data, NiSkinInstance* skin,
                         NiSkinPartition::Partition* partition) override;
    void RemoveScreenTexture(NiScreenTexture* texture) override;
    void RemovePartition(NiSkinPartition::Partition* partition) override;
    void RemoveGeometryData(NiGeometryData* data) override;
    NiVBChip* AllocateStream(NiGeometryBufferData* buffer, uint32_t stream) override;
    void ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream) override;
    bool IsDynamic() const override { return true; }
    Kind GetKind() const override { return DYNAMIC; }

    // The size a buffer grows to for a request above its size: a multiple of 16 is kept,
    // anything else becomes the multiple of 16 below it plus 32.
    static uint32_t RoundBufferSize(uint32_t size);
    const DynamicBuffer* FindBuffer(uint32_t key) const;

private:
    // Cuts the chip from the buffer (made or grown as needed); false when no buffer exists.
    bool Allocate(DynamicBuffer& buffer, uint32_t size, bool software, bool restart, NiVBChip& chip);

    NiVBKeyMap<DynamicBuffer*> m_kBuffers;
    NiVBKeyMap<NiVBChip*> m_kChips;
    std::vector<std::pair<DynamicBuffer*, NiVBChip*>> m_kRing;
    uint32_t m_uiRingIndex = 0;
};

// The process-wide free lists of block and chip records, refilled 32 at a time.
namespace NiVBRecordPools
{
NiVBChip* NewChip();
void DeleteChip(NiVBChip* chip);
NiVBBlock* NewBlock();
void DeleteBlock(NiVBBlock* block);
// Frees the batches once no record is out.
void Shutdown();
uint32_t GetChipsInUse();
uint32_t GetBlocksInUse();
} // namespace NiVBRecordPools
