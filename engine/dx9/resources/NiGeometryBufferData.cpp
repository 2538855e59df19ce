// Geometry buffer data: the format word, completeness, stream resizing and counted device objects.
#include "engine/dx9/resources/NiGeometryBufferData.h"

#include "engine/core/NiGeometryData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <iterator>
#include <vector>

NiGeometryBufferData::~NiGeometryBufferData()
{
    if (m_pkGroup != nullptr)
    {
        for (uint32_t s = 0; s < GetStreamCount(); ++s)
        {
            m_pkGroup->ReleaseStream(this, s);
        }
        m_pkGroup->DecRefCount();
        m_pkGroup = nullptr;
    }
    SetIndexBuffer(nullptr);
    SetVertexDeclaration(nullptr);
}

uint32_t NiGeometryBufferData::ComputeVertexFormat(const NiGeometryData* data, uint32_t textureSetLimit)
{
    if (data == nullptr)
    {
        return 0;
    }
    uint32_t format = 0;
    if (data->GetNormals() != nullptr)
    {
        format |= FORMAT_NORMALS;
        if ((data->GetDataFlags() & 0xF000) != 0)
        {
            format |= FORMAT_NBT;
        }
    }
    if (data->GetColors() != nullptr)
    {
        format |= FORMAT_COLORS;
    }
    const uint32_t sets =
        std::min<uint32_t>(data->GetTextureSets(), std::min<uint32_t>(textureSetLimit, 255));
    return format | (sets << 24);
}

bool NiGeometryBufferData::ContainsVertexData(uint32_t parameter) const
{
    switch (parameter)
    {
    case 3:
        return (m_uiVertexFormat & FORMAT_NORMALS) != 0;
    case 4:
        return (m_uiVertexFormat & FORMAT_COLORS) != 0;
    case 13:
    case 14:
        return (m_uiVertexFormat & FORMAT_NBT) != 0;
    default:
        if (parameter >= 5 && parameter <= 12)
        {
            return parameter - 5 < (m_uiVertexFormat >> 24);
        }
        return false;
    }
}

bool NiGeometryBufferData::IsComplete() const
{
    if (m_uiStreamCount == 0)
    {
        return false;
    }
    return std::all_of(Streams(), Streams() + m_uiStreamCount,
                       [](const Stream& stream)
                       { return stream.m_pkChip != nullptr && stream.m_pkChip->m_pkVB != nullptr; });
}

void NiGeometryBufferData::SetStreamCount(uint32_t count)
{
    const uint32_t old = GetStreamCount();
    if (count == old)
    {
        return;
    }
    if (count < old && m_pkGroup != nullptr)
    {
        for (uint32_t s = count; s < old; ++s)
        {
            m_pkGroup->ReleaseStream(this, s);
        }
    }
    std::vector<Stream> kept(Streams(), Streams() + std::min(old, count));
    kept.resize(count);
    if (count <= kInlineStreams)
    {
        std::fill(std::begin(m_akInlineStreams), std::end(m_akInlineStreams), Stream{});
        std::copy(kept.begin(), kept.end(), m_akInlineStreams);
        m_kMoreStreams.clear();
        m_kMoreStreams.shrink_to_fit();
    }
    else
    {
        m_kMoreStreams = std::move(kept);
    }
    m_uiStreamCount = count;
}

void NiGeometryBufferData::SetGroup(NiGeometryGroup* group)
{
    if (group == m_pkGroup)
    {
        return;
    }
    if (group != nullptr)
    {
        group->IncRefCount();
    }
    if (m_pkGroup != nullptr)
    {
        m_pkGroup->DecRefCount();
    }
    m_pkGroup = group;
}

void NiGeometryBufferData::SetVertexDeclaration(plat::d3d9::VertexDeclaration* declaration)
{
    if (declaration != nullptr)
    {
        declaration->AddRef();
        m_uiFVF = 0;
    }
    if (m_pkDeclaration != nullptr)
    {
        m_pkDeclaration->Release();
    }
    m_pkDeclaration = declaration;
}

void NiGeometryBufferData::SetVertexStride(uint32_t stream, uint32_t stride)
{
    if (stream < m_uiStreamCount)
    {
        Streams()[stream].m_uiStride = stride;
    }
}

void NiGeometryBufferData::SetVBChip(uint32_t stream, NiVBChip* chip)
{
    if (stream < m_uiStreamCount)
    {
        Streams()[stream].m_pkChip = chip;
    }
}

void NiGeometryBufferData::ClearVBChips()
{
    for (uint32_t s = 0; s < m_uiStreamCount; ++s)
    {
        Streams()[s].m_pkChip = nullptr;
    }
}

void NiGeometryBufferData::SetIndexBuffer(plat::d3d9::IndexBuffer* buffer)
{
    if (buffer != nullptr)
    {
        buffer->AddRef();
    }
    if (m_pkIndexBuffer != nullptr)
    {
        m_pkIndexBuffer->Release();
    }
    m_pkIndexBuffer = buffer;
}
