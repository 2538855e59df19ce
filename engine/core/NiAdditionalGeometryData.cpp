// Additional vertex streams: descriptors, data blocks, and the block layout of scene files, where
// each block is stored as groups of streams that lie together in it.
#include "engine/core/NiAdditionalGeometryData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <cstring>

NiImplementRTTI(NiAdditionalGeometryData, NiObject);

namespace
{
constexpr const char* kTypeNames[] = {
    "AGD_NITYPE_INVALID", "AGD_NITYPE_FLOAT1",  "AGD_NITYPE_FLOAT2",  "AGD_NITYPE_FLOAT3",
    "AGD_NITYPE_FLOAT4",  "AGD_NITYPE_LONG1",   "AGD_NITYPE_LONG2",   "AGD_NITYPE_LONG3",
    "AGD_NITYPE_LONG4",   "AGD_NITYPE_ULONG1",  "AGD_NITYPE_ULONG2",  "AGD_NITYPE_ULONG3",
    "AGD_NITYPE_ULONG4",  "AGD_NITYPE_SHORT1",  "AGD_NITYPE_SHORT2",  "AGD_NITYPE_SHORT3",
    "AGD_NITYPE_SHORT4",  "AGD_NITYPE_USHORT1", "AGD_NITYPE_USHORT2", "AGD_NITYPE_USHORT3",
    "AGD_NITYPE_USHORT4", "AGD_NITYPE_BYTE1",   "AGD_NITYPE_BYTE2",   "AGD_NITYPE_BYTE3",
    "AGD_NITYPE_BYTE4",   "AGD_NITYPE_UBYTE1",  "AGD_NITYPE_UBYTE2",  "AGD_NITYPE_UBYTE3",
    "AGD_NITYPE_UBYTE4",  "AGD_NITYPE_BLEND1",  "AGD_NITYPE_BLEND2",  "AGD_NITYPE_BLEND3",
    "AGD_NITYPE_BLEND4",  "AGD_NITYPE_COUNT",
};
} // namespace

NiAdditionalGeometryData::NiAdditionalGeometryData() = default;

NiAdditionalGeometryData::~NiAdditionalGeometryData()
{
    for (uint32_t i = 0; i < m_aDataBlocks.size(); ++i)
    {
        RemoveDataBlock(i);
    }
    delete[] m_pkDataStreams;
}

uint32_t NiAdditionalGeometryData::GetComponentSize(uint32_t type)
{
    if (type == AGD_NITYPE_INVALID || type >= AGD_NITYPE_COUNT)
    {
        return 0;
    }
    if (type < AGD_NITYPE_SHORT1)
    {
        return 4;
    }
    return type < AGD_NITYPE_BYTE1 ? 2 : 1;
}

uint32_t NiAdditionalGeometryData::GetComponentCount(uint32_t type)
{
    if (type == AGD_NITYPE_INVALID || type >= AGD_NITYPE_COUNT)
    {
        return 0;
    }
    return (type - 1) % 4 + 1;
}

const char* NiAdditionalGeometryData::GetTypeName(uint32_t type)
{
    return type <= AGD_NITYPE_COUNT ? kTypeNames[type] : "UNKNOWN!!!";
}

// ---------------------------------------------------------------------------------------------
// Streams

void NiAdditionalGeometryData::SetDataStreamCount(uint32_t count)
{
    DataStream* streams = count != 0 ? new DataStream[count] : nullptr;
    for (uint32_t i = 0; i < count && i < m_uiDataStreamCount; ++i)
    {
        streams[i] = m_pkDataStreams[i];
    }
    delete[] m_pkDataStreams;
    m_pkDataStreams = streams;
    m_uiDataStreamCount = count;
}

bool NiAdditionalGeometryData::SetDataStream(uint32_t stream, uint32_t blockIndex, uint32_t blockOffset,
                                             uint32_t type, uint16_t vertexCount, uint32_t unitSize,
                                             uint32_t stride)
{
    if (vertexCount != m_usVertexCount || stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr ||
        blockIndex > m_aDataBlocks.size())
    {
        return false;
    }
    DataStream& descriptor = m_pkDataStreams[stream];
    descriptor.m_uiType = type;
    descriptor.m_uiUnitSize = unitSize;
    descriptor.m_uiTotalSize = unitSize * vertexCount;
    descriptor.m_uiStride = stride;
    descriptor.m_uiBlockIndex = blockIndex;
    descriptor.m_uiBlockOffset = blockOffset;
    return true;
}

bool NiAdditionalGeometryData::GetDataStream(uint32_t stream, unsigned char*& data, uint32_t& type,
                                             uint16_t& vertexCount, uint32_t& totalSize, uint32_t& unitSize,
                                             uint32_t& stride) const
{
    if (stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr)
    {
        return false;
    }
    const DataStream& descriptor = m_pkDataStreams[stream];
    if (descriptor.m_uiType == AGD_NITYPE_INVALID || descriptor.m_uiBlockIndex >= m_aDataBlocks.size())
    {
        return false;
    }
    const DataBlock* block = m_aDataBlocks[descriptor.m_uiBlockIndex];
    if (block == nullptr || block->m_pucDataBlock == nullptr ||
        block->m_uiDataBlockSize < descriptor.m_uiBlockOffset)
    {
        return false;
    }
    // Every unit the stream describes must lie inside the block, whatever a file claimed.
    if (m_usVertexCount != 0)
    {
        const uint64_t end = static_cast<uint64_t>(descriptor.m_uiBlockOffset) +
                             static_cast<uint64_t>(m_usVertexCount - 1) * descriptor.m_uiStride +
                             descriptor.m_uiUnitSize;
        if (end > block->m_uiDataBlockSize)
        {
            return false;
        }
    }
    data = block->m_pucDataBlock + descriptor.m_uiBlockOffset;
    type = descriptor.m_uiType;
    vertexCount = m_usVertexCount;
    totalSize = descriptor.m_uiTotalSize;
    unitSize = descriptor.m_uiUnitSize;
    stride = descriptor.m_uiStride;
    return true;
}

const NiAdditionalGeometryData::DataStream*
NiAdditionalGeometryData::GetDataStreamDescriptor(uint32_t stream) const
{
    return stream < m_uiDataStreamCount && m_pkDataStreams != nullptr ? &m_pkDataStreams[stream] : nullptr;
}

void NiAdditionalGeometryData::ClearDataStream(uint32_t stream)
{
    if (stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr)
    {
        return;
    }
    const uint8_t flags = m_pkDataStreams[stream].m_ucFlags;
    m_pkDataStreams[stream] = DataStream();
    m_pkDataStreams[stream].m_ucFlags = flags;
}

uint32_t NiAdditionalGeometryData::GetUsedStreamCount() const
{
    uint32_t used = 0;
    for (uint32_t i = 0; i < m_uiDataStreamCount; ++i)
    {
        used += m_pkDataStreams[i].m_uiType != AGD_NITYPE_INVALID ? 1 : 0;
    }
    return used;
}

bool NiAdditionalGeometryData::SetDataStreamConsistency(uint32_t stream, uint16_t consistency)
{
    if (stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr)
    {
        return false;
    }
    uint8_t code = AGD_STATIC;
    if (consistency == 0x0000)
    {
        code = AGD_MUTABLE;
    }
    else if (consistency == 0x8000)
    {
        code = AGD_VOLATILE;
    }
    uint8_t& flags = m_pkDataStreams[stream].m_ucFlags;
    flags = static_cast<uint8_t>((flags & ~AGD_CONSISTENCY_MASK) | code);
    return true;
}

bool NiAdditionalGeometryData::GetDataStreamConsistency(uint32_t stream, uint16_t& consistency) const
{
    if (stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr)
    {
        return false;
    }
    switch (m_pkDataStreams[stream].m_ucFlags & AGD_CONSISTENCY_MASK)
    {
    case AGD_MUTABLE:
        consistency = 0x0000;
        break;
    case AGD_VOLATILE:
        consistency = 0x8000;
        break;
    default:
        consistency = 0x4000;
        break;
    }
    return true;
}

bool NiAdditionalGeometryData::SetDataStreamKeep(uint32_t stream, bool keep)
{
    if (stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr)
    {
        return false;
    }
    uint8_t& flags = m_pkDataStreams[stream].m_ucFlags;
    flags = static_cast<uint8_t>(keep ? (flags | AGD_KEEP) : (flags & ~AGD_KEEP));
    return true;
}

bool NiAdditionalGeometryData::GetDataStreamKeep(uint32_t stream, bool& keep) const
{
    if (stream >= m_uiDataStreamCount || m_pkDataStreams == nullptr)
    {
        return false;
    }
    keep = (m_pkDataStreams[stream].m_ucFlags & AGD_KEEP) != 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Blocks

void NiAdditionalGeometryData::SetDataBlockCount(uint32_t count)
{
    for (uint32_t i = count; i < m_aDataBlocks.size(); ++i)
    {
        RemoveDataBlock(i);
    }
    m_aDataBlocks.resize(count, nullptr);
}

bool NiAdditionalGeometryData::SetDataBlock(uint32_t index, unsigned char* data, uint32_t size, bool copy)
{
    if (index >= m_aDataBlocks.size())
    {
        m_aDataBlocks.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    DataBlock* block = m_aDataBlocks[index];
    if (block == nullptr)
    {
        block = new DataBlock;
        m_aDataBlocks[index] = block;
    }
    if (block->m_uiDataBlockSize != size)
    {
        NiFree(block->m_pucDataBlock);
        block->m_pucDataBlock = nullptr;
    }
    if (block->m_pucDataBlock == nullptr)
    {
        if (copy)
        {
            block->m_pucDataBlock = static_cast<unsigned char*>(NiMalloc(size != 0 ? size : 1));
            if (block->m_pucDataBlock != nullptr && data != nullptr && size != 0)
            {
                std::memcpy(block->m_pucDataBlock, data, size);
            }
        }
        else
        {
            block->m_pucDataBlock = data;
        }
        block->m_uiDataBlockSize = size;
    }
    return true;
}

void NiAdditionalGeometryData::GetDataBlock(uint32_t index, unsigned char*& data, uint32_t& size) const
{
    const DataBlock* block = index < m_aDataBlocks.size() ? m_aDataBlocks[index] : nullptr;
    data = block != nullptr ? block->m_pucDataBlock : nullptr;
    size = block != nullptr ? block->m_uiDataBlockSize : 0;
}

bool NiAdditionalGeometryData::RemoveDataBlock(uint32_t index)
{
    if (index >= m_aDataBlocks.size() || m_aDataBlocks[index] == nullptr)
    {
        return false;
    }
    NiFree(m_aDataBlocks[index]->m_pucDataBlock);
    delete m_aDataBlocks[index];
    m_aDataBlocks[index] = nullptr;
    for (uint32_t i = 0; i < m_uiDataStreamCount; ++i)
    {
        DataStream& descriptor = m_pkDataStreams[i];
        if (descriptor.m_uiBlockIndex == index)
        {
            descriptor.m_uiType = AGD_NITYPE_INVALID;
            descriptor.m_uiUnitSize = 0;
            descriptor.m_uiTotalSize = 0;
            descriptor.m_uiStride = 0;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiAdditionalGeometryData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.Read(m_usVertexCount);
    uint32_t count = 0;
    stream.Read(count);
    // Each descriptor takes 25 bytes of the file.
    if (count > stream.GetRemainingInput() / 25u)
    {
        stream.MarkCorrupt();
        return;
    }
    SetDataStreamCount(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        DataStream& descriptor = m_pkDataStreams[i];
        stream.Read(descriptor.m_uiType);
        stream.Read(descriptor.m_uiUnitSize);
        stream.Read(descriptor.m_uiTotalSize);
        stream.Read(descriptor.m_uiStride);
        stream.Read(descriptor.m_uiBlockIndex);
        stream.Read(descriptor.m_uiBlockOffset);
        stream.Read(descriptor.m_ucFlags);
    }
    uint32_t blocks = 0;
    stream.Read(blocks);
    if (blocks > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return;
    }
    m_aDataBlocks.assign(blocks, nullptr);
    for (uint32_t i = 0; i < blocks && !stream.IsCorrupt(); ++i)
    {
        uint8_t present = 0;
        stream.Read(present);
        if (present == 0)
        {
            continue;
        }
        DataBlock* block = new DataBlock;
        m_aDataBlocks[i] = block;
        if (!LoadBlock(stream, *block))
        {
            stream.MarkCorrupt();
            return;
        }
    }
}

bool NiAdditionalGeometryData::LoadBlock(NiStream& stream, DataBlock& block)
{
    uint32_t size = 0;
    stream.Read(size);
    // Every stored byte of a block comes from the file.
    if (size > stream.GetRemainingInput())
    {
        return false;
    }
    block.m_uiDataBlockSize = size;
    block.m_pucDataBlock = static_cast<unsigned char*>(NiMalloc(size != 0 ? size : 1));
    if (block.m_pucDataBlock == nullptr)
    {
        return false;
    }
    std::memset(block.m_pucDataBlock, 0, size != 0 ? size : 1);
    uint32_t groups = 0;
    stream.Read(groups);
    if (groups > kMaxGroupEntries)
    {
        return false;
    }
    uint32_t offsets[kMaxGroupEntries] = {};
    stream.ReadArray(offsets, groups);
    for (uint32_t g = 0; g < groups; ++g)
    {
        uint32_t components = 0;
        stream.Read(components);
        if (components > kMaxGroupEntries)
        {
            return false;
        }
        uint32_t sizes[kMaxGroupEntries] = {};
        stream.ReadArray(sizes, components);
        uint64_t recordSize = 0;
        bool sameSize = true;
        for (uint32_t c = 0; c < components; ++c)
        {
            recordSize += sizes[c];
            sameSize = sameSize && sizes[c] == sizes[0];
        }
        const uint64_t bytes = recordSize * m_usVertexCount;
        // A group's data must lie inside its block and inside the file.
        if (stream.IsCorrupt() || offsets[g] > size || bytes > size - offsets[g] ||
            bytes > stream.GetRemainingInput())
        {
            return false;
        }
        unsigned char* target = block.m_pucDataBlock + offsets[g];
        if (sameSize && components != 0)
        {
            if (sizes[0] == 0 || !stream.ReadRaw(target, static_cast<uint32_t>(bytes), sizes[0]))
            {
                return bytes == 0;
            }
            continue;
        }
        for (uint32_t v = 0; v < m_usVertexCount; ++v)
        {
            for (uint32_t c = 0; c < components; ++c)
            {
                if (sizes[c] != 0 && !stream.ReadRaw(target, sizes[c], sizes[c]))
                {
                    return false;
                }
                target += sizes[c];
            }
        }
    }
    return !stream.IsCorrupt();
}

void NiAdditionalGeometryData::LinkObject(NiStream&) {}

bool NiAdditionalGeometryData::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiAdditionalGeometryData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_usVertexCount);
    stream.Write(m_uiDataStreamCount);
    for (uint32_t i = 0; i < m_uiDataStreamCount; ++i)
    {
        const DataStream& descriptor = m_pkDataStreams[i];
        stream.Write(descriptor.m_uiType);
        stream.Write(descriptor.m_uiUnitSize);
        stream.Write(descriptor.m_uiTotalSize);
        stream.Write(descriptor.m_uiStride);
        stream.Write(descriptor.m_uiBlockIndex);
        stream.Write(descriptor.m_uiBlockOffset);
        stream.Write(descriptor.m_ucFlags);
    }
    stream.Write(static_cast<uint32_t>(m_aDataBlocks.size()));
    for (uint32_t i = 0; i < m_aDataBlocks.size(); ++i)
    {
        const DataBlock* block = m_aDataBlocks[i];
        const uint8_t present = block != nullptr ? 1 : 0;
        stream.Write(present);
        if (block != nullptr)
        {
            SaveBlock(stream, i, *block);
        }
    }
}

void NiAdditionalGeometryData::SaveBlock(NiStream& stream, uint32_t index, const DataBlock& block)
{
    stream.Write(block.m_uiDataBlockSize);
    std::vector<const DataStream*> streams;
    for (uint32_t i = 0; i < m_uiDataStreamCount; ++i)
    {
        if (m_pkDataStreams[i].m_uiBlockIndex == index && m_pkDataStreams[i].m_uiType != AGD_NITYPE_INVALID)
        {
            streams.push_back(&m_pkDataStreams[i]);
        }
    }
    std::stable_sort(streams.begin(), streams.end(),
                     [](const DataStream* a, const DataStream* b)
                     { return a->m_uiBlockOffset < b->m_uiBlockOffset; });
    // Streams that overlap or touch the first stream of the current group join it.
    std::vector<std::vector<const DataStream*>> groups;
    for (const DataStream* descriptor : streams)
    {
        if (!groups.empty())
        {
            const DataStream* first = groups.back().front();
            const uint64_t end = static_cast<uint64_t>(first->m_uiBlockOffset) + first->m_uiTotalSize;
            if (descriptor->m_uiBlockOffset <= end)
            {
                groups.back().push_back(descriptor);
                continue;
            }
        }
        groups.push_back({descriptor});
    }
    stream.Write(static_cast<uint32_t>(groups.size()));
    for (const auto& group : groups)
    {
        stream.Write(group.front()->m_uiBlockOffset);
    }
    for (const auto& group : groups)
    {
        std::vector<uint32_t> sizes;
        for (const DataStream* descriptor : group)
        {
            for (uint32_t c = 0; c < GetComponentCount(descriptor->m_uiType); ++c)
            {
                sizes.push_back(GetComponentSize(descriptor->m_uiType));
            }
        }
        stream.Write(static_cast<uint32_t>(sizes.size()));
        stream.WriteArray(sizes.data(), static_cast<uint32_t>(sizes.size()));
        uint64_t recordSize = 0;
        for (uint32_t size : sizes)
        {
            recordSize += size;
        }
        const uint64_t offset = group.front()->m_uiBlockOffset;
        const uint64_t bytes = recordSize * m_usVertexCount;
        const unsigned char* source =
            block.m_pucDataBlock + std::min<uint64_t>(offset, block.m_uiDataBlockSize);
        // Components are written one by one so that the output byte order applies to each.
        uint64_t written = 0;
        for (uint32_t v = 0; v < m_usVertexCount; ++v)
        {
            for (uint32_t size : sizes)
            {
                if (offset + written + size <= block.m_uiDataBlockSize && block.m_pucDataBlock != nullptr)
                {
                    stream.WriteRaw(source + written, size, size);
                }
                else
                {
                    // A descriptor reaching past its block writes zeros, so the file stays whole.
                    const uint32_t zero[2] = {0, 0};
                    stream.WriteRaw(zero, size, size);
                }
                written += size;
            }
        }
        (void)bytes;
    }
}

bool NiAdditionalGeometryData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiAdditionalGeometryData*>(object);
    if (m_usVertexCount != other->m_usVertexCount || m_uiDataStreamCount != other->m_uiDataStreamCount)
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiDataStreamCount; ++i)
    {
        const DataStream& a = m_pkDataStreams[i];
        const DataStream& b = other->m_pkDataStreams[i];
        if (a.m_ucFlags != b.m_ucFlags || a.m_uiType != b.m_uiType || a.m_uiUnitSize != b.m_uiUnitSize ||
            a.m_uiTotalSize != b.m_uiTotalSize || a.m_uiStride != b.m_uiStride ||
            a.m_uiBlockIndex != b.m_uiBlockIndex || a.m_uiBlockOffset != b.m_uiBlockOffset)
        {
            return false;
        }
    }
    if (m_aDataBlocks.size() != other->m_aDataBlocks.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_aDataBlocks.size(); ++i)
    {
        const DataBlock* a = m_aDataBlocks[i];
        const DataBlock* b = other->m_aDataBlocks[i];
        if ((a == nullptr) != (b == nullptr))
        {
            return false;
        }
        if (a == nullptr)
        {
            continue;
        }
        if (a->m_uiDataBlockSize != b->m_uiDataBlockSize ||
            (a->m_uiDataBlockSize != 0 &&
             (a->m_pucDataBlock == nullptr || b->m_pucDataBlock == nullptr ||
              std::memcmp(a->m_pucDataBlock, b->m_pucDataBlock, a->m_uiDataBlockSize) != 0)))
        {
            return false;
        }
    }
    return true;
}

void NiAdditionalGeometryData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiAdditionalGeometryData"));
    NiAddViewerString(strings, NiGetViewerString("m_usVertexCount", m_usVertexCount));
    NiAddViewerString(strings, NiGetViewerString("m_uiDataStreamCount", m_uiDataStreamCount));
    for (uint32_t i = 0; i < m_uiDataStreamCount; ++i)
    {
        const DataStream& descriptor = m_pkDataStreams[i];
        uint16_t consistency = 0;
        GetDataStreamConsistency(i, consistency);
        NiAddViewerString(strings, NiGetViewerString("    DataStream Index", i));
        NiAddViewerString(strings, NiGetViewerString("        m_uiType", GetTypeName(descriptor.m_uiType)));
        NiAddViewerString(strings, NiGetViewerString("        m_uiUnitSize", descriptor.m_uiUnitSize));
        NiAddViewerString(strings, NiGetViewerString("        m_uiTotalSize", descriptor.m_uiTotalSize));
        NiAddViewerString(strings, NiGetViewerString("        m_uiStride", descriptor.m_uiStride));
        NiAddViewerString(strings, NiGetViewerString("        m_uiBlockIndex", descriptor.m_uiBlockIndex));
        NiAddViewerString(strings, NiGetViewerString("        m_uiBlockOffset", descriptor.m_uiBlockOffset));
        NiAddViewerString(strings, NiGetViewerString("        Keep", (descriptor.m_ucFlags & AGD_KEEP) != 0));
        NiAddViewerString(strings,
                          NiGetViewerString("        Consistency", consistency == 0x0000   ? "MUTABLE"
                                                                   : consistency == 0x8000 ? "VOLATILE"
                                                                                           : "STATIC"));
    }
    NiAddViewerString(
        strings, NiGetViewerString("m_aDataBlocks.GetSize()", static_cast<uint32_t>(m_aDataBlocks.size())));
    for (uint32_t i = 0; i < m_aDataBlocks.size(); ++i)
    {
        const DataBlock* block = m_aDataBlocks[i];
        NiAddViewerString(strings, NiGetViewerString("    DataBlock Index", i));
        if (block == nullptr)
        {
            NiAddViewerString(strings, NiGetViewerString("        m_pucDataBlock", "NULL"));
            continue;
        }
        NiAddViewerString(strings, NiGetViewerString("        m_uiDataBlockSize", block->m_uiDataBlockSize));
        NiAddViewerString(strings, NiGetViewerString("        m_pucDataBlock",
                                                     static_cast<const void*>(block->m_pucDataBlock)));
    }
}
