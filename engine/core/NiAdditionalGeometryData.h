// Extra per-vertex streams that geometry data links to: typed attributes for custom shaders,
// held in raw data blocks and described by stream descriptors (type, unit size, stride, block and
// offset), so that streams may share a block interleaved or one after another.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>
#include <vector>

class NiAdditionalGeometryData : public NiObject
{
    NiDeclareRTTI;

public:
    enum Type : uint32_t
    {
        AGD_NITYPE_INVALID = 0,
        AGD_NITYPE_FLOAT1 = 1,
        AGD_NITYPE_FLOAT2 = 2,
        AGD_NITYPE_FLOAT3 = 3,
        AGD_NITYPE_FLOAT4 = 4,
        AGD_NITYPE_LONG1 = 5,
        AGD_NITYPE_ULONG1 = 9,
        AGD_NITYPE_SHORT1 = 13,
        AGD_NITYPE_USHORT1 = 17,
        AGD_NITYPE_USHORT2 = 18,
        AGD_NITYPE_BYTE1 = 21,
        AGD_NITYPE_UBYTE1 = 25,
        AGD_NITYPE_BLEND1 = 29,
        AGD_NITYPE_BLEND4 = 32,
        AGD_NITYPE_COUNT = 33,
    };

    // Flags bit 0 keeps the stream after the renderer's buffer build; bits 1-2 hold the
    // consistency code (1 mutable, 2 volatile, 3 or 0 static).
    static constexpr uint8_t AGD_KEEP = 0x01;
    static constexpr uint8_t AGD_CONSISTENCY_MASK = 0x06;
    static constexpr uint8_t AGD_MUTABLE = 0x02;
    static constexpr uint8_t AGD_VOLATILE = 0x04;
    static constexpr uint8_t AGD_STATIC = 0x06;
    // Writing handles at most this many streams per block and components per group.
    static constexpr uint32_t kMaxGroupEntries = 25;

    struct DataStream
    {
        uint8_t m_ucFlags = AGD_MUTABLE;
        uint32_t m_uiType = AGD_NITYPE_INVALID;
        uint32_t m_uiUnitSize = 0;
        uint32_t m_uiTotalSize = 0;
        uint32_t m_uiStride = 0;
        uint32_t m_uiBlockIndex = 0;
        uint32_t m_uiBlockOffset = 0;
    };

    struct DataBlock
    {
        uint32_t m_uiDataBlockSize = 0;
        unsigned char* m_pucDataBlock = nullptr;
    };

    NiAdditionalGeometryData();
    ~NiAdditionalGeometryData() override;

    // A word the renderer may keep here; this class does not use it.
    void* GetRendererData() const { return m_pvRendererData; }
    void SetRendererData(void* data) { m_pvRendererData = data; }

    uint16_t GetVertexCount() const { return m_usVertexCount; }
    void SetVertexCount(uint16_t count) { m_usVertexCount = count; }

    uint32_t GetDataStreamCount() const { return m_uiDataStreamCount; }
    void SetDataStreamCount(uint32_t count);
    bool SetDataStream(uint32_t stream, uint32_t blockIndex, uint32_t blockOffset, uint32_t type,
                       uint16_t vertexCount, uint32_t unitSize, uint32_t stride);
    bool GetDataStream(uint32_t stream, unsigned char*& data, uint32_t& type, uint16_t& vertexCount,
                       uint32_t& totalSize, uint32_t& unitSize, uint32_t& stride) const;
    const DataStream* GetDataStreamDescriptor(uint32_t stream) const;
    void ClearDataStream(uint32_t stream);
    uint32_t GetUsedStreamCount() const;
    // Consistency as the geometry-data values 0x0000, 0x4000 and 0x8000.
    bool SetDataStreamConsistency(uint32_t stream, uint16_t consistency);
    bool GetDataStreamConsistency(uint32_t stream, uint16_t& consistency) const;
    bool SetDataStreamKeep(uint32_t stream, bool keep);
    bool GetDataStreamKeep(uint32_t stream, bool& keep) const;

    uint32_t GetDataBlockCount() const { return static_cast<uint32_t>(m_aDataBlocks.size()); }
    void SetDataBlockCount(uint32_t count);
    bool SetDataBlock(uint32_t index, unsigned char* data, uint32_t size, bool copy);
    void GetDataBlock(uint32_t index, unsigned char*& data, uint32_t& size) const;
    bool RemoveDataBlock(uint32_t index);

    // Bytes per component and component count of a stream type (0 for unknown types).
    static uint32_t GetComponentSize(uint32_t type);
    static uint32_t GetComponentCount(uint32_t type);
    // The viewer name of a type, "UNKNOWN!!!" beyond the table.
    static const char* GetTypeName(uint32_t type);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool LoadBlock(NiStream& stream, DataBlock& block);
    void SaveBlock(NiStream& stream, uint32_t index, const DataBlock& block);

    void* m_pvRendererData = nullptr;
    uint16_t m_usVertexCount = 0;
    uint32_t m_uiDataStreamCount = 0;
    DataStream* m_pkDataStreams = nullptr;
    std::vector<DataBlock*> m_aDataBlocks;
};

NiSmartPointer(NiAdditionalGeometryData);
