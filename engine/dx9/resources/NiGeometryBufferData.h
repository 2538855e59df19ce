// Where a geometry data, a skin partition or a screen texture keeps its vertices on the device:
// per stream a stride and a chip of some vertex buffer, the layout (FVF or declaration), the
// optional index buffer and the values a draw call needs. The geometry group that cut the chips
// owns the space; the buffer data only names it.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>
#include <vector>

class NiGeometryData;
class NiGeometryGroup;

namespace plat::d3d9
{
class IndexBuffer;
class VertexBuffer;
class VertexDeclaration;
} // namespace plat::d3d9

// One stream's range of a vertex buffer. Records are pooled (see NiVBRecordPools).
struct NiVBChip
{
    uint32_t m_uiIndex = 0;
    void* m_pvOwner = nullptr;
    plat::d3d9::VertexBuffer* m_pkVB = nullptr;
    uint32_t m_uiOffset = 0;
    uint32_t m_uiLockFlags = 0;
    uint32_t m_uiSize = 0;
    NiVBChip* m_pkNext = nullptr;
    NiVBChip* m_pkPrev = nullptr;
};

// Answers which vertex data the packed layout carries, by shader parameter.
class NiGeometryBufferDataBase : public NiMemObject
{
public:
    virtual ~NiGeometryBufferDataBase() = default;
    virtual bool ContainsVertexData(uint32_t parameter) const = 0;
};

class NiGeometryBufferData : public NiGeometryBufferDataBase
{
public:
    static constexpr uint32_t FORMAT_NORMALS = 0x800000;
    static constexpr uint32_t FORMAT_COLORS = 0x400000;
    static constexpr uint32_t FORMAT_NBT = 0x200000;
    static constexpr uint32_t FORMAT_SCREEN = 0x1400000;
    static constexpr uint32_t PRIMITIVE_TRIANGLELIST = 4;
    static constexpr uint32_t PRIMITIVE_TRIANGLESTRIP = 5;

    NiGeometryBufferData() = default;
    ~NiGeometryBufferData() override;
    NiGeometryBufferData(const NiGeometryBufferData&) = delete;
    NiGeometryBufferData& operator=(const NiGeometryBufferData&) = delete;

    // The format word of a geometry data: normals, colours, binormals and tangents, and the
    // texture-set count (capped at the limit) in bits 24-31.
    static uint32_t ComputeVertexFormat(const NiGeometryData* data, uint32_t textureSetLimit);

    bool ContainsVertexData(uint32_t parameter) const override;
    // Every stream has space in a present vertex buffer (never with no streams).
    bool IsComplete() const;
    // Shrinking gives the dropped streams' space back to the group.
    void SetStreamCount(uint32_t count);
    uint32_t GetStreamCount() const { return m_uiStreamCount; }

    uint32_t GetVertexFormat() const { return m_uiVertexFormat; }
    void SetVertexFormat(uint32_t format) { m_uiVertexFormat = format; }
    NiGeometryGroup* GetGroup() const { return m_pkGroup; }
    // Holds one reference on the new group and drops the old one's.
    void SetGroup(NiGeometryGroup* group);
    uint32_t GetFVF() const { return m_uiFVF; }
    void SetFVF(uint32_t fvf) { m_uiFVF = fvf; }
    plat::d3d9::VertexDeclaration* GetVertexDeclaration() const { return m_pkDeclaration; }
    // Counted replacement; a declaration makes the FVF 0.
    void SetVertexDeclaration(plat::d3d9::VertexDeclaration* declaration);
    bool GetSoftwareVP() const { return m_bSoftwareVP; }
    void SetSoftwareVP(bool software) { m_bSoftwareVP = software; }
    uint32_t GetVertexCount() const { return m_uiVertexCount; }
    void SetVertexCount(uint32_t count) { m_uiVertexCount = count; }
    uint32_t GetVertexStride(uint32_t stream) const
    {
        return stream < m_uiStreamCount ? Streams()[stream].m_uiStride : 0;
    }
    void SetVertexStride(uint32_t stream, uint32_t stride);
    NiVBChip* GetVBChip(uint32_t stream) const
    {
        return stream < m_uiStreamCount ? Streams()[stream].m_pkChip : nullptr;
    }
    void SetVBChip(uint32_t stream, NiVBChip* chip);
    // Forgets every chip without giving it back (the dynamic group keeps its chips).
    void ClearVBChips();
    plat::d3d9::IndexBuffer* GetIndexBuffer() const { return m_pkIndexBuffer; }
    // Counted replacement.
    void SetIndexBuffer(plat::d3d9::IndexBuffer* buffer);
    uint32_t GetBaseVertexIndex() const { return m_uiBaseVertex; }
    void SetBaseVertexIndex(uint32_t base) { m_uiBaseVertex = base; }
    uint32_t GetType() const { return m_uiPrimitiveType; }
    void SetType(uint32_t type) { m_uiPrimitiveType = type; }
    // Filled by the drawing code.
    uint32_t GetTriCount() const { return m_uiTriCount; }
    void SetTriCount(uint32_t count) { m_uiTriCount = count; }
    uint32_t GetIndexCount() const { return m_uiIndexCount; }
    void SetIndexCount(uint32_t count) { m_uiIndexCount = count; }
    uint32_t GetMaxIndexCount() const { return m_uiMaxIndexCount; }
    void SetMaxIndexCount(uint32_t count) { m_uiMaxIndexCount = count; }
    // Strips of the indices (the lengths belong to the geometry data or partition); a list has
    // one strip and no lengths.
    uint32_t GetNumArrays() const { return m_uiNumArrays; }
    const uint16_t* GetArrayLengths() const { return m_pusArrayLengths; }
    void SetArrays(uint32_t count, const uint16_t* lengths)
    {
        m_uiNumArrays = count;
        m_pusArrayLengths = lengths;
    }

private:
    struct Stream
    {
        NiVBChip* m_pkChip = nullptr;
        uint32_t m_uiStride = 0;
    };
    // Nearly every geometry has one or two streams: those live in the object itself, which the
    // draw reads anyway, rather than in arrays of their own that each draw would fetch apart.
    static constexpr uint32_t kInlineStreams = 2;

    const Stream* Streams() const
    {
        return m_uiStreamCount <= kInlineStreams ? m_akInlineStreams : m_kMoreStreams.data();
    }
    Stream* Streams()
    {
        return m_uiStreamCount <= kInlineStreams ? m_akInlineStreams : m_kMoreStreams.data();
    }

    uint32_t m_uiVertexFormat = 0;
    NiGeometryGroup* m_pkGroup = nullptr;
    uint32_t m_uiFVF = 0;
    plat::d3d9::VertexDeclaration* m_pkDeclaration = nullptr;
    bool m_bSoftwareVP = false;
    uint32_t m_uiVertexCount = 0;
    uint32_t m_uiStreamCount = 0;
    Stream m_akInlineStreams[kInlineStreams];
    // Every stream when there are more than the inline ones.
    std::vector<Stream> m_kMoreStreams;
    plat::d3d9::IndexBuffer* m_pkIndexBuffer = nullptr;
    uint32_t m_uiBaseVertex = 0;
    uint32_t m_uiPrimitiveType = PRIMITIVE_TRIANGLELIST;
    uint32_t m_uiTriCount = 0;
    uint32_t m_uiIndexCount = 0;
    uint32_t m_uiMaxIndexCount = 0;
    uint32_t m_uiNumArrays = 1;
    const uint16_t* m_pusArrayLengths = nullptr;
};
