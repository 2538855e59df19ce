// The shared, private and dynamic geometry groups and the pooled block and chip records.
#include "engine/dx9/resources/NiGeometryGroup.h"

#include "engine/core/NiGeometryData.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStripsData.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/scene/NiScreenTexture.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <memory>

namespace d3d = plat::d3d9;

// ---------------------------------------------------------------------------------------------
// Record pools

namespace
{
template <class Record> class RecordPool
{
public:
    static constexpr uint32_t kBatch = 32;

    Record* New()
    {
        if (m_kFree.empty())
        {
            auto batch = std::make_unique<Record[]>(kBatch);
            for (uint32_t i = 0; i < kBatch; ++i)
            {
                m_kFree.push_back(&batch[i]);
            }
            m_kBatches.push_back(std::move(batch));
        }
        Record* record = m_kFree.back();
        m_kFree.pop_back();
        *record = Record();
        ++m_uiInUse;
        return record;
    }
    void Delete(Record* record)
    {
        if (record == nullptr)
        {
            return;
        }
        *record = Record();
        m_kFree.push_back(record);
        --m_uiInUse;
    }
    void Shutdown()
    {
        if (m_uiInUse == 0)
        {
            m_kFree.clear();
            m_kBatches.clear();
        }
    }
    uint32_t InUse() const { return m_uiInUse; }

private:
    std::vector<std::unique_ptr<Record[]>> m_kBatches;
    std::vector<Record*> m_kFree;
    uint32_t m_uiInUse = 0;
};

RecordPool<NiVBChip>& Chips()
{
    static RecordPool<NiVBChip> pool;
    return pool;
}

RecordPool<NiVBBlock>& Blocks()
{
    static RecordPool<NiVBBlock> pool;
    return pool;
}
} // namespace

NiVBChip* NiVBRecordPools::NewChip()
{
    return Chips().New();
}

void NiVBRecordPools::DeleteChip(NiVBChip* chip)
{
    Chips().Delete(chip);
}

NiVBBlock* NiVBRecordPools::NewBlock()
{
    return Blocks().New();
}

void NiVBRecordPools::DeleteBlock(NiVBBlock* block)
{
    Blocks().Delete(block);
}

void NiVBRecordPools::Shutdown()
{
    Chips().Shutdown();
    Blocks().Shutdown();
}

uint32_t NiVBRecordPools::GetChipsInUse()
{
    return Chips().InUse();
}

uint32_t NiVBRecordPools::GetBlocksInUse()
{
    return Blocks().InUse();
}

// ---------------------------------------------------------------------------------------------
// Base group

NiGeometryGroup::~NiGeometryGroup()
{
    SetDevice(nullptr);
}

void NiGeometryGroup::SetDevice(d3d::Device* device)
{
    if (device != nullptr)
    {
        device->AddRef();
    }
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->Release();
    }
    m_pkDevice = device;
}

void NiGeometryGroup::AddScreenTexture(NiScreenTexture* texture)
{
    if (texture == nullptr || texture->GetRendererData() != nullptr)
    {
        return;
    }
    auto* buffer = new NiGeometryBufferData;
    buffer->SetVertexFormat(NiGeometryBufferData::FORMAT_SCREEN);
    buffer->SetType(NiGeometryBufferData::PRIMITIVE_TRIANGLELIST);
    buffer->SetGroup(this);
    texture->SetRendererData(buffer);
}

void NiGeometryGroup::AddGeometryData(NiGeometryData* data, NiSkinInstance* /*skin*/,
                                      NiSkinPartition::Partition* partition)
{
    if (partition != nullptr)
    {
        if (partition->m_pvRendererData != nullptr)
        {
            return;
        }
        auto* buffer = new NiGeometryBufferData;
        buffer->SetType(partition->m_usStrips != 0 ? NiGeometryBufferData::PRIMITIVE_TRIANGLESTRIP
                                                   : NiGeometryBufferData::PRIMITIVE_TRIANGLELIST);
        buffer->SetVertexFormat(NiGeometryBufferData::ComputeVertexFormat(data, m_uiTextureSetLimit));
        buffer->SetGroup(this);
        partition->m_pvRendererData = buffer;
        return;
    }
    if (data == nullptr || data->GetRendererData() != nullptr)
    {
        return;
    }
    auto* buffer = new NiGeometryBufferData;
    buffer->SetType(NiIsKindOfClass(NiTriStripsData, data) ? NiGeometryBufferData::PRIMITIVE_TRIANGLESTRIP
                                                           : NiGeometryBufferData::PRIMITIVE_TRIANGLELIST);
    buffer->SetVertexFormat(NiGeometryBufferData::ComputeVertexFormat(data, m_uiTextureSetLimit));
    buffer->SetGroup(this);
    data->SetRendererData(buffer);
}

void NiGeometryGroup::ReleaseBufferData(NiGeometryBufferData* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    // The group is cleared first so that the buffer data's destructor gives nothing back twice.
    buffer->SetGroup(nullptr);
    for (uint32_t s = 0; s < buffer->GetStreamCount(); ++s)
    {
        ReleaseStream(buffer, s);
    }
    buffer->SetIndexBuffer(nullptr);
    delete buffer;
}

void NiGeometryGroup::RemoveScreenTexture(NiScreenTexture* texture)
{
    if (texture != nullptr)
    {
        ReleaseBufferData(static_cast<NiGeometryBufferData*>(texture->GetRendererData()));
        texture->SetRendererData(nullptr);
    }
}

void NiGeometryGroup::RemovePartition(NiSkinPartition::Partition* partition)
{
    if (partition != nullptr)
    {
        ReleaseBufferData(static_cast<NiGeometryBufferData*>(partition->m_pvRendererData));
        partition->m_pvRendererData = nullptr;
    }
}

void NiGeometryGroup::RemoveGeometryData(NiGeometryData* data)
{
    if (data != nullptr)
    {
        ReleaseBufferData(static_cast<NiGeometryBufferData*>(data->GetRendererData()));
        data->SetRendererData(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Shared group

NiSharedGeometryGroup::~NiSharedGeometryGroup()
{
    ReleaseAllBuffers();
}

uint32_t NiSharedGeometryGroup::GetVertexKey(const NiGeometryBufferData* buffer)
{
    uint32_t key = buffer->GetFVF() != 0 ? buffer->GetFVF() : (buffer->GetVertexStride(0) | 0x80000000u);
    if (buffer->GetSoftwareVP())
    {
        key |= 0x40000000u;
    }
    return key;
}

NiVBSet* NiSharedGeometryGroup::FindSet(uint32_t key) const
{
    NiVBSet* const* set = const_cast<NiVBKeyMap<NiVBSet*>&>(m_kSets).Find(key);
    return set != nullptr ? *set : nullptr;
}

void NiSharedGeometryGroup::DestroySet(NiVBSet* set)
{
    for (NiVBBlock* block : set->m_kBlocks)
    {
        for (NiVBChip* chip : block->m_kChips)
        {
            // Buffer data that still names the chip keeps a record that no longer has space.
            chip->m_pkVB = nullptr;
            chip->m_pvOwner = nullptr;
        }
        if (block->m_pkVB != nullptr)
        {
            block->m_pkVB->Release();
        }
        NiVBRecordPools::DeleteBlock(block);
    }
    if (set->m_pkDevice != nullptr)
    {
        set->m_pkDevice->Release();
    }
    delete set;
}

void NiSharedGeometryGroup::ReleaseAllBuffers()
{
    m_kSets.ForEach([this](uint32_t, NiVBSet*& set) { DestroySet(set); });
    m_kSets.Clear();
}

void NiSharedGeometryGroup::RemoveFromFreeList(NiVBBlock* block)
{
    auto& list = block->m_pkSet->m_kFreeList;
    list.erase(std::remove(list.begin(), list.end(), block), list.end());
}

void NiSharedGeometryGroup::InsertIntoFreeList(NiVBBlock* block)
{
    auto& list = block->m_pkSet->m_kFreeList;
    // After the blocks of equal room.
    const auto at = std::upper_bound(list.begin(), list.end(), block,
                                     [](const NiVBBlock* a, const NiVBBlock* b) {
                                         return a->m_uiFreeAfterHighWaterMark < b->m_uiFreeAfterHighWaterMark;
                                     });
    list.insert(at, block);
}

NiVBChip* NiSharedGeometryGroup::AllocateStream(NiGeometryBufferData* buffer, uint32_t stream)
{
    if (buffer == nullptr || stream >= buffer->GetStreamCount() || m_pkDevice == nullptr)
    {
        return nullptr;
    }
    const uint64_t wanted = static_cast<uint64_t>(buffer->GetVertexCount()) * buffer->GetVertexStride(stream);
    if (wanted == 0 || wanted > 0xFFFFFFFFu)
    {
        return nullptr;
    }
    const auto size = static_cast<uint32_t>(wanted);
    const uint32_t key = GetVertexKey(buffer);
    NiVBSet* set = FindSet(key);
    if (set == nullptr)
    {
        set = new NiVBSet;
        set->m_uiKey = key;
        set->m_uiFlags = buffer->GetSoftwareVP() ? NiVBSet::FLAG_SOFTWARE : 0;
        set->m_uiUsage = (set->m_uiFlags & NiVBSet::FLAG_SOFTWARE) != 0
                             ? d3d::USAGE_WRITEONLY | d3d::USAGE_SOFTWAREPROCESSING
                             : d3d::USAGE_WRITEONLY;
        set->m_pkDevice = m_pkDevice;
        m_pkDevice->AddRef();
        m_kSets.Insert(key, set);
    }

    NiVBBlock* block = nullptr;
    if (buffer->GetStreamCount() == 1)
    {
        for (NiVBBlock* candidate : set->m_kFreeList)
        {
            if (candidate->m_uiFreeAfterHighWaterMark >= size)
            {
                block = candidate;
                break;
            }
        }
        if (block != nullptr)
        {
            RemoveFromFreeList(block);
        }
    }
    if (block == nullptr)
    {
        const uint32_t blockSize = std::max(size, set->m_uiMinBlockSize);
        d3d::VertexBuffer* vb = nullptr;
        if (!d3d::Succeeded(m_pkDevice->CreateVertexBuffer(blockSize, set->m_uiUsage, buffer->GetFVF(),
                                                           static_cast<d3d::Pool>(set->m_uiPool), &vb)) ||
            vb == nullptr)
        {
            return nullptr;
        }
        block = NiVBRecordPools::NewBlock();
        block->m_pkSet = set;
        block->m_uiIndex = static_cast<uint32_t>(set->m_kBlocks.size());
        block->m_pkVB = vb;
        block->m_uiSize = blockSize;
        block->m_uiFVF = buffer->GetFVF();
        block->m_uiFlags = set->m_uiFlags;
        block->m_uiUsage = set->m_uiUsage;
        block->m_uiPool = set->m_uiPool;
        block->m_uiFreeAfterHighWaterMark = blockSize;
        block->m_uiTotalFree = blockSize;
        set->m_kBlocks.push_back(block);
    }

    NiVBChip* chip = NiVBRecordPools::NewChip();
    chip->m_uiIndex = static_cast<uint32_t>(block->m_kChips.size());
    chip->m_pvOwner = block;
    chip->m_pkVB = block->m_pkVB;
    chip->m_uiOffset = block->m_uiHighWaterMark;
    chip->m_uiSize = size;
    block->m_kChips.push_back(chip);
    block->m_uiHighWaterMark += size;
    block->m_uiFreeAfterHighWaterMark -= size;
    block->m_uiTotalFree -= size;
    if (block->m_uiFreeAfterHighWaterMark > NiVBSet::kMinKeptFreeSpace)
    {
        InsertIntoFreeList(block);
    }

    buffer->SetVBChip(stream, chip);
    if (buffer->GetVertexStride(stream) != 0)
    {
        buffer->SetBaseVertexIndex(chip->m_uiOffset / buffer->GetVertexStride(stream));
    }
    return chip;
}

void NiSharedGeometryGroup::ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream)
{
    NiVBChip* chip = buffer != nullptr ? buffer->GetVBChip(stream) : nullptr;
    if (chip == nullptr)
    {
        return;
    }
    buffer->SetVBChip(stream, nullptr);
    auto* block = static_cast<NiVBBlock*>(chip->m_pvOwner);
    if (block == nullptr)
    {
        // Its block went with ReleaseAllBuffers.
        NiVBRecordPools::DeleteChip(chip);
        return;
    }
    auto& chips = block->m_kChips;
    const auto at = std::find(chips.begin(), chips.end(), chip);
    if (at != chips.end())
    {
        chips.erase(at);
        for (uint32_t i = 0; i < chips.size(); ++i)
        {
            chips[i]->m_uiIndex = i;
        }
        if (chip->m_uiOffset + chip->m_uiSize == block->m_uiHighWaterMark)
        {
            uint32_t mark = 0;
            for (const NiVBChip* other : chips)
            {
                mark = std::max(mark, other->m_uiOffset + other->m_uiSize);
            }
            block->m_uiHighWaterMark = mark;
        }
        block->m_uiTotalFree += chip->m_uiSize;
        block->m_uiFreeAfterHighWaterMark = block->m_uiSize - block->m_uiHighWaterMark;
    }
    NiVBRecordPools::DeleteChip(chip);

    NiVBSet* set = block->m_pkSet;
    RemoveFromFreeList(block);
    if (chips.empty())
    {
        auto& blocks = set->m_kBlocks;
        blocks.erase(std::remove(blocks.begin(), blocks.end(), block), blocks.end());
        for (uint32_t i = 0; i < blocks.size(); ++i)
        {
            blocks[i]->m_uiIndex = i;
        }
        if (block->m_pkVB != nullptr)
        {
            block->m_pkVB->Release();
        }
        NiVBRecordPools::DeleteBlock(block);
    }
    else
    {
        InsertIntoFreeList(block);
    }
}

// ---------------------------------------------------------------------------------------------
// Private group

NiVBChip* NiPrivateGeometryGroup::AllocateStream(NiGeometryBufferData* buffer, uint32_t stream)
{
    if (buffer == nullptr || stream >= buffer->GetStreamCount() || m_pkDevice == nullptr)
    {
        return nullptr;
    }
    const uint64_t wanted = static_cast<uint64_t>(buffer->GetVertexCount()) * buffer->GetVertexStride(stream);
    if (wanted == 0 || wanted > 0xFFFFFFFFu)
    {
        return nullptr;
    }
    const uint32_t usage =
        buffer->GetSoftwareVP() ? d3d::USAGE_WRITEONLY | d3d::USAGE_SOFTWAREPROCESSING : d3d::USAGE_WRITEONLY;
    d3d::VertexBuffer* vb = nullptr;
    if (!d3d::Succeeded(m_pkDevice->CreateVertexBuffer(static_cast<uint32_t>(wanted), usage, buffer->GetFVF(),
                                                       d3d::POOL_MANAGED, &vb)) ||
        vb == nullptr)
    {
        return nullptr;
    }
    NiVBChip* chip = NiVBRecordPools::NewChip();
    chip->m_pkVB = vb;
    chip->m_uiSize = static_cast<uint32_t>(wanted);
    buffer->SetVBChip(stream, chip);
    buffer->SetBaseVertexIndex(0);
    return chip;
}

void NiPrivateGeometryGroup::ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream)
{
    NiVBChip* chip = buffer != nullptr ? buffer->GetVBChip(stream) : nullptr;
    if (chip == nullptr)
    {
        return;
    }
    buffer->SetVBChip(stream, nullptr);
    if (chip->m_pkVB != nullptr)
    {
        chip->m_pkVB->Release();
    }
    NiVBRecordPools::DeleteChip(chip);
}

// ---------------------------------------------------------------------------------------------
// Dynamic group

NiDynamicGeometryGroup::~NiDynamicGeometryGroup()
{
    ReleaseAllBuffers();
    m_kBuffers.ForEach([](uint32_t, DynamicBuffer*& buffer) { delete buffer; });
    m_kBuffers.Clear();
    m_kChips.ForEach([](uint32_t, NiVBChip*& chip) { NiVBRecordPools::DeleteChip(chip); });
    m_kChips.Clear();
    for (auto& [buffer, chip] : m_kRing)
    {
        delete buffer;
        NiVBRecordPools::DeleteChip(chip);
    }
    m_kRing.clear();
}

void NiDynamicGeometryGroup::ReleaseAllBuffers()
{
    const auto release = [](DynamicBuffer* buffer)
    {
        if (buffer != nullptr && buffer->m_pkVB != nullptr)
        {
            buffer->m_pkVB->Release();
            buffer->m_pkVB = nullptr;
            buffer->m_uiWriteOffset = 0;
        }
    };
    m_kBuffers.ForEach([&](uint32_t, DynamicBuffer*& buffer) { release(buffer); });
    m_kChips.ForEach([](uint32_t, NiVBChip*& chip) { chip->m_pkVB = nullptr; });
    for (auto& [buffer, chip] : m_kRing)
    {
        release(buffer);
        if (chip != nullptr)
        {
            chip->m_pkVB = nullptr;
        }
    }
}

void NiDynamicGeometryGroup::AddScreenTexture(NiScreenTexture* texture)
{
    NiGeometryGroup::AddScreenTexture(texture);
}

void NiDynamicGeometryGroup::AddGeometryData(NiGeometryData* data, NiSkinInstance* skin,
                                             NiSkinPartition::Partition* partition)
{
    NiGeometryGroup::AddGeometryData(data, skin, partition);
    if (data != nullptr)
    {
        data->SetConsistency(NiGeometryData::VOLATILE);
        data->MarkAsChanged(NiGeometryData::DIRTY_MASK);
    }
}

void NiDynamicGeometryGroup::RemoveScreenTexture(NiScreenTexture* texture)
{
    if (texture != nullptr && texture->GetRendererData() != nullptr)
    {
        static_cast<NiGeometryBufferData*>(texture->GetRendererData())->ClearVBChips();
    }
    NiGeometryGroup::RemoveScreenTexture(texture);
}

void NiDynamicGeometryGroup::RemovePartition(NiSkinPartition::Partition* partition)
{
    if (partition != nullptr && partition->m_pvRendererData != nullptr)
    {
        static_cast<NiGeometryBufferData*>(partition->m_pvRendererData)->ClearVBChips();
    }
    NiGeometryGroup::RemovePartition(partition);
}

void NiDynamicGeometryGroup::RemoveGeometryData(NiGeometryData* data)
{
    if (data != nullptr && data->GetRendererData() != nullptr)
    {
        static_cast<NiGeometryBufferData*>(data->GetRendererData())->ClearVBChips();
    }
    NiGeometryGroup::RemoveGeometryData(data);
}

uint32_t NiDynamicGeometryGroup::RoundBufferSize(uint32_t size)
{
    if (size % 16 == 0)
    {
        return size;
    }
    return size / 16 * 16 + 32;
}

const NiDynamicGeometryGroup::DynamicBuffer* NiDynamicGeometryGroup::FindBuffer(uint32_t key) const
{
    DynamicBuffer* const* buffer = const_cast<NiVBKeyMap<DynamicBuffer*>&>(m_kBuffers).Find(key);
    return buffer != nullptr ? *buffer : nullptr;
}

bool NiDynamicGeometryGroup::Allocate(DynamicBuffer& buffer, uint32_t size, bool software, bool restart,
                                      NiVBChip& chip)
{
    if (size > buffer.m_uiSize)
    {
        if (buffer.m_pkVB != nullptr)
        {
            buffer.m_pkVB->Release();
            buffer.m_pkVB = nullptr;
        }
        buffer.m_uiSize = RoundBufferSize(size);
    }
    if (buffer.m_pkVB == nullptr)
    {
        const uint32_t usage =
            d3d::USAGE_DYNAMIC | d3d::USAGE_WRITEONLY | (software ? d3d::USAGE_SOFTWAREPROCESSING : 0);
        if (m_pkDevice == nullptr ||
            !d3d::Succeeded(m_pkDevice->CreateVertexBuffer(buffer.m_uiSize, usage, buffer.m_uiFVF,
                                                           d3d::POOL_DEFAULT, &buffer.m_pkVB)))
        {
            buffer.m_pkVB = nullptr;
            return false;
        }
        buffer.m_uiWriteOffset = 0;
    }
    chip.m_pkVB = buffer.m_pkVB;
    chip.m_pvOwner = &buffer;
    chip.m_uiSize = size;
    if (!restart && buffer.m_uiSize - buffer.m_uiWriteOffset >= size)
    {
        chip.m_uiOffset = buffer.m_uiWriteOffset;
        chip.m_uiLockFlags = buffer.m_uiWriteOffset == 0 ? d3d::LOCK_DISCARD : d3d::LOCK_NOOVERWRITE;
        buffer.m_uiWriteOffset += size;
    }
    else
    {
        chip.m_uiOffset = 0;
        chip.m_uiLockFlags = d3d::LOCK_DISCARD;
        buffer.m_uiWriteOffset = size;
    }
    return true;
}

NiVBChip* NiDynamicGeometryGroup::AllocateStream(NiGeometryBufferData* buffer, uint32_t stream)
{
    if (buffer == nullptr || stream >= buffer->GetStreamCount() || m_pkDevice == nullptr)
    {
        return nullptr;
    }
    const uint64_t wanted = static_cast<uint64_t>(buffer->GetVertexCount()) * buffer->GetVertexStride(stream);
    if (wanted == 0 || wanted > 0x7FFFFFFFu)
    {
        return nullptr;
    }
    const auto size = static_cast<uint32_t>(wanted);
    const uint32_t streams = buffer->GetStreamCount();
    if (streams > 1)
    {
        if (m_kRing.size() < streams)
        {
            m_kRing.resize(streams, {nullptr, nullptr});
        }
        if (m_uiRingIndex >= m_kRing.size())
        {
            m_uiRingIndex = 0;
        }
        auto& [dynamic, chip] = m_kRing[m_uiRingIndex];
        if (dynamic == nullptr)
        {
            dynamic = new DynamicBuffer;
            dynamic->m_uiFVF = buffer->GetFVF();
        }
        if (chip == nullptr)
        {
            chip = NiVBRecordPools::NewChip();
        }
        if (!Allocate(*dynamic, size, buffer->GetSoftwareVP(), true, *chip))
        {
            return nullptr;
        }
        ++m_uiRingIndex;
        buffer->SetVBChip(stream, chip);
        buffer->SetBaseVertexIndex(0);
        return chip;
    }

    const uint32_t key =
        buffer->GetFVF() != 0 ? buffer->GetFVF() : (buffer->GetVertexStride(0) | 0x80000000u);
    DynamicBuffer** found = m_kBuffers.Find(key);
    DynamicBuffer* dynamic = found != nullptr ? *found : nullptr;
    if (dynamic == nullptr)
    {
        dynamic = new DynamicBuffer;
        dynamic->m_uiFVF = buffer->GetFVF();
        m_kBuffers.Insert(key, dynamic);
    }
    NiVBChip** remembered = m_kChips.Find(key);
    NiVBChip* chip = remembered != nullptr ? *remembered : nullptr;
    if (chip == nullptr)
    {
        chip = NiVBRecordPools::NewChip();
        m_kChips.Insert(key, chip);
    }
    if (!Allocate(*dynamic, size, buffer->GetSoftwareVP(), false, *chip))
    {
        return nullptr;
    }
    buffer->SetVBChip(stream, chip);
    buffer->SetBaseVertexIndex(
        buffer->GetVertexStride(stream) != 0 ? chip->m_uiOffset / buffer->GetVertexStride(stream) : 0);
    return chip;
}

void NiDynamicGeometryGroup::ReleaseStream(NiGeometryBufferData* buffer, uint32_t stream)
{
    if (buffer != nullptr)
    {
        buffer->SetVBChip(stream, nullptr);
    }
}
