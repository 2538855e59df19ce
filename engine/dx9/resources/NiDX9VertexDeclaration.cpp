// Building the device declaration from the entries, and packing streams through the table of
// packing functions.
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"

#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace d3d = plat::d3d9;

namespace
{
constexpr uint32_t kTypeSizes[NiDX9VertexDeclaration::kTypeCount] = {4, 8, 12, 16, 4, 4, 4, 8, 4,
                                                                     4, 8, 4,  8,  4, 4, 4, 8, 0};
constexpr uint32_t kTypeFloat1 = 0;
constexpr uint32_t kTypeFloat4 = 3;
constexpr uint32_t kTypeColor = 4;
constexpr uint32_t kTypeUByte4 = 5;
constexpr uint32_t kTypeShort2 = 6;
constexpr uint32_t kTypeShort4 = 7;
constexpr uint32_t kTypeNone = 17;

enum class Family
{
    None,
    Float,
    Int32,
    UInt32,
    Int16,
    UInt16,
    Int8,
    UInt8
};

Family FamilyOf(uint32_t kind)
{
    if (kind == 0 || kind > 32)
    {
        return Family::None;
    }
    if (kind >= 29)
    {
        return Family::Float;
    }
    static constexpr Family kFamilies[7] = {Family::Float,  Family::Int32, Family::UInt32, Family::Int16,
                                            Family::UInt16, Family::Int8,  Family::UInt8};
    return kFamilies[(kind - 1) / 4];
}

uint32_t ComponentsOf(uint32_t kind)
{
    return kind == 0 ? 0 : (kind - 1) % 4 + 1;
}

uint32_t ComponentSize(Family family)
{
    switch (family)
    {
    case Family::Float:
    case Family::Int32:
    case Family::UInt32:
        return 4;
    case Family::Int16:
    case Family::UInt16:
        return 2;
    case Family::Int8:
    case Family::UInt8:
        return 1;
    default:
        return 0;
    }
}

// The source element of vertex i, or null when there is none (no source, or a vertex-map entry
// outside the source).
const uint8_t* SourceElement(const NiDX9VertexDeclaration::PackContext& c, uint32_t i)
{
    if (c.m_pucSource == nullptr)
    {
        return nullptr;
    }
    const uint32_t index = c.m_pusVertexMap != nullptr ? c.m_pusVertexMap[i] : i;
    if (index >= c.m_uiSourceCount)
    {
        return nullptr;
    }
    return c.m_pucSource + static_cast<size_t>(index) * c.m_uiSourceStride;
}

// Component k of an element as its integer value (floats truncated toward zero).
int64_t ReadInteger(const uint8_t* element, Family family, uint32_t k)
{
    switch (family)
    {
    case Family::Float:
    {
        float value;
        std::memcpy(&value, element + 4 * k, 4);
        if (!(value == value))
        {
            return 0;
        }
        value = std::clamp(value, -2147483648.0f, 2147483520.0f);
        return static_cast<int64_t>(value);
    }
    case Family::Int32:
    {
        int32_t value;
        std::memcpy(&value, element + 4 * k, 4);
        return value;
    }
    case Family::UInt32:
    {
        uint32_t value;
        std::memcpy(&value, element + 4 * k, 4);
        return value;
    }
    case Family::Int16:
    {
        int16_t value;
        std::memcpy(&value, element + 2 * k, 2);
        return value;
    }
    case Family::UInt16:
    {
        uint16_t value;
        std::memcpy(&value, element + 2 * k, 2);
        return value;
    }
    case Family::Int8:
        return static_cast<int8_t>(element[k]);
    case Family::UInt8:
        return element[k];
    default:
        return 0;
    }
}

// Component k as a float: floats copied, integers normalised.
float ReadFloat(const uint8_t* element, Family family, uint32_t k)
{
    switch (family)
    {
    case Family::Float:
    {
        float value;
        std::memcpy(&value, element + 4 * k, 4);
        return value;
    }
    case Family::Int32:
        return std::max(
            static_cast<float>(static_cast<double>(ReadInteger(element, family, k)) / 2147483648.0), -1.0f);
    case Family::UInt32:
        return static_cast<float>(static_cast<double>(ReadInteger(element, family, k)) / 4294967296.0);
    case Family::Int16:
        return std::max(static_cast<float>(ReadInteger(element, family, k)) / 32767.0f, -1.0f);
    case Family::UInt16:
        return static_cast<float>(ReadInteger(element, family, k)) / 65535.0f;
    case Family::Int8:
        return std::max(static_cast<float>(ReadInteger(element, family, k)) / 127.0f, -1.0f);
    case Family::UInt8:
        return static_cast<float>(ReadInteger(element, family, k)) / 255.0f;
    default:
        return 0.0f;
    }
}

uint32_t PackFloat(const NiDX9VertexDeclaration::PackContext& c)
{
    const uint32_t destComponents = c.m_uiDestType - kTypeFloat1 + 1;
    const Family family = FamilyOf(c.m_uiSourceKind);
    const uint32_t sourceComponents = ComponentsOf(c.m_uiSourceKind);
    for (uint32_t i = 0; i < c.m_uiCount; ++i)
    {
        float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (const uint8_t* element = SourceElement(c, i))
        {
            for (uint32_t k = 0; k < destComponents && k < sourceComponents; ++k)
            {
                out[k] = ReadFloat(element, family, k);
            }
        }
        std::memcpy(c.m_pucDest + static_cast<size_t>(i) * c.m_uiDestStride, out, 4 * destComponents);
    }
    return c.m_uiCount * 4 * destComponents;
}

uint32_t ColorChannel(float value)
{
    const float scaled = std::nearbyint(value * 255.0f);
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

uint32_t PackD3DColor(const NiDX9VertexDeclaration::PackContext& c)
{
    const Family family = FamilyOf(c.m_uiSourceKind);
    const uint32_t components = ComponentsOf(c.m_uiSourceKind);
    for (uint32_t i = 0; i < c.m_uiCount; ++i)
    {
        const uint8_t* element = SourceElement(c, i);
        uint32_t packed = 0xFFFFFFFFu;
        if (family == Family::Int8 || family == Family::UInt8)
        {
            packed = 0;
            if (element != nullptr)
            {
                uint32_t bytes[4] = {0, 0, 0, 0xFF};
                for (uint32_t k = 0; k < components; ++k)
                {
                    bytes[k] = element[k];
                }
                packed = bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
            }
        }
        else if (element != nullptr && family == Family::Float)
        {
            float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (uint32_t k = 0; k < components; ++k)
            {
                std::memcpy(&rgba[k], element + 4 * k, 4);
            }
            packed = ColorChannel(rgba[3]) << 24 | ColorChannel(rgba[0]) << 16 | ColorChannel(rgba[1]) << 8 |
                     ColorChannel(rgba[2]);
        }
        else if (element != nullptr && (family == Family::Int32 || family == Family::UInt32))
        {
            std::memcpy(&packed, element, 4);
        }
        else if (element != nullptr)
        {
            uint32_t bytes[4];
            for (uint32_t k = 0; k < 4; ++k)
            {
                uint16_t value;
                std::memcpy(&value, element + 2 * k, 2);
                bytes[k] = value >> 8;
            }
            packed = bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
        }
        std::memcpy(c.m_pucDest + static_cast<size_t>(i) * c.m_uiDestStride, &packed, 4);
    }
    return c.m_uiCount * 4;
}

uint32_t PackUByte4(const NiDX9VertexDeclaration::PackContext& c)
{
    const Family family = FamilyOf(c.m_uiSourceKind);
    const uint32_t components = std::min<uint32_t>(ComponentsOf(c.m_uiSourceKind), 4);
    for (uint32_t i = 0; i < c.m_uiCount; ++i)
    {
        uint8_t out[4] = {0, 0, 0, 0};
        if (const uint8_t* element = SourceElement(c, i))
        {
            for (uint32_t k = 0; k < components; ++k)
            {
                out[k] = static_cast<uint8_t>(ReadInteger(element, family, k) & 0xFF);
            }
        }
        std::memcpy(c.m_pucDest + static_cast<size_t>(i) * c.m_uiDestStride, out, 4);
    }
    return c.m_uiCount * 4;
}

uint32_t PackShort(const NiDX9VertexDeclaration::PackContext& c)
{
    const uint32_t destComponents = c.m_uiDestType == kTypeShort2 ? 2 : 4;
    const Family family = FamilyOf(c.m_uiSourceKind);
    const uint32_t components = ComponentsOf(c.m_uiSourceKind);
    for (uint32_t i = 0; i < c.m_uiCount; ++i)
    {
        uint16_t out[4] = {0, 0, 0, 0};
        if (const uint8_t* element = SourceElement(c, i))
        {
            for (uint32_t k = 0; k < destComponents && k < components; ++k)
            {
                out[k] = static_cast<uint16_t>(ReadInteger(element, family, k) & 0xFFFF);
            }
        }
        std::memcpy(c.m_pucDest + static_cast<size_t>(i) * c.m_uiDestStride, out, 2 * destComponents);
    }
    return c.m_uiCount * 2 * destComponents;
}

using Table =
    std::array<std::vector<NiDX9VertexDeclaration::PackFunction>, NiDX9VertexDeclaration::kTypeCount>;

Table& Packers()
{
    static Table table;
    return table;
}

// Writes zeros over the element of every vertex.
void ZeroElement(uint8_t* destination, uint32_t count, uint32_t size, uint32_t stride)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memset(destination + static_cast<size_t>(i) * stride, 0, size);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Packing table

void NiDX9VertexDeclaration::InitPackers()
{
    Table& table = Packers();
    for (auto& row : table)
    {
        row.clear();
        row.reserve(38);
        row.resize(kSourceKinds, nullptr);
    }
    for (uint32_t type = kTypeFloat1; type <= kTypeFloat4; ++type)
    {
        for (uint32_t kind = 1; kind < kSourceKinds; ++kind)
        {
            table[type][kind] = &PackFloat;
        }
    }
    for (uint32_t kind : {3u, 4u, 29u, 30u, 31u, 32u, 5u, 9u, 16u, 20u})
    {
        table[kTypeColor][kind] = &PackD3DColor;
    }
    for (uint32_t kind = 21; kind <= 28; ++kind)
    {
        table[kTypeColor][kind] = &PackD3DColor;
    }
    for (uint32_t kind = 1; kind <= 28; ++kind)
    {
        table[kTypeUByte4][kind] = &PackUByte4;
        table[kTypeShort2][kind] = &PackShort;
        table[kTypeShort4][kind] = &PackShort;
    }
}

void NiDX9VertexDeclaration::ShutdownPackers()
{
    for (auto& row : Packers())
    {
        row.clear();
        row.shrink_to_fit();
    }
}

NiDX9VertexDeclaration::PackFunction NiDX9VertexDeclaration::GetPackFunction(uint32_t destType,
                                                                             uint32_t sourceKind)
{
    if (destType >= kTypeCount)
    {
        return nullptr;
    }
    const auto& row = Packers()[destType];
    return sourceKind < row.size() ? row[sourceKind] : nullptr;
}

uint32_t NiDX9VertexDeclaration::GetTypeSize(uint32_t type)
{
    return type < kTypeCount ? kTypeSizes[type] : 0;
}

// ---------------------------------------------------------------------------------------------
// Declaration

NiDX9VertexDeclaration* NiDX9VertexDeclaration::Create(uint32_t streamCount, NiDX9Renderer* renderer,
                                                       uint32_t entriesPerStream)
{
    if (renderer == nullptr || streamCount > renderer->GetMaxStreams())
    {
        return nullptr;
    }
    auto* declaration = new NiDX9VertexDeclaration;
    declaration->SetRenderer(renderer);
    declaration->AllocateStreams(entriesPerStream, streamCount);
    return declaration;
}

NiDX9VertexDeclaration::~NiDX9VertexDeclaration()
{
    if (m_pkDeclaration != nullptr)
    {
        m_pkDeclaration->Release();
        m_pkDeclaration = nullptr;
    }
}

void NiDX9VertexDeclaration::MarkAsModified()
{
    NiShaderDeclaration::MarkAsModified();
    if (m_pkDeclaration != nullptr)
    {
        m_pkDeclaration->Release();
        m_pkDeclaration = nullptr;
    }
}

d3d::VertexDeclaration* NiDX9VertexDeclaration::GetD3DDeclaration()
{
    if (!IsModified())
    {
        return m_pkDeclaration;
    }
    if (m_pkDeclaration != nullptr)
    {
        m_pkDeclaration->Release();
        m_pkDeclaration = nullptr;
    }
    const auto valid = [](const Entry& entry)
    { return entry.m_eInput != SHADERPARAM_INVALID && entry.m_eType != kTypeNone; };

    uint32_t elements = 0;
    for (uint32_t s = 0; s < GetStreamCount(); ++s)
    {
        Stream* stream = GetStream(s);
        stream->m_aucFlags[0] = 0;
        for (uint32_t e = 0; e < stream->m_uiEntriesInUse && e < stream->m_kEntries.size(); ++e)
        {
            if (valid(stream->m_kEntries[e]))
            {
                stream->m_aucFlags[0] = 1;
                ++elements;
            }
        }
    }
    m_kElements.clear();
    if (elements == 0)
    {
        return nullptr;
    }
    m_kElements.reserve(elements + 1);
    for (uint32_t s = 0; s < GetStreamCount(); ++s)
    {
        Stream* stream = GetStream(s);
        stream->m_uiStride = 0;
        if (stream->m_aucFlags[0] == 0)
        {
            continue;
        }
        uint32_t offset = 0;
        for (uint32_t e = 0; e < stream->m_uiEntriesInUse && e < stream->m_kEntries.size(); ++e)
        {
            Entry& entry = stream->m_kEntries[e];
            if (!valid(entry))
            {
                continue;
            }
            entry.m_uiPackedOffset = offset;
            uint8_t usage = 0;
            for (uint32_t u = 0; u < USAGE_COUNT; ++u)
            {
                if (entry.m_kUsage.Exists() && entry.m_kUsage == GetSemanticName(u))
                {
                    usage = static_cast<uint8_t>(u);
                    break;
                }
            }
            d3d::VertexElement element;
            element.stream = static_cast<uint16_t>(s);
            element.offset = static_cast<uint16_t>(offset);
            element.type = static_cast<uint8_t>(entry.m_eType);
            element.method = 0;
            element.usage = usage;
            element.usageIndex = static_cast<uint8_t>(entry.m_uiUsageIndex);
            m_kElements.push_back(element);
            offset += GetTypeSize(entry.m_eType);
        }
        stream->m_uiStride = offset;
    }
    m_kElements.push_back(d3d::kDeclarationEnd);
    if (m_pkDevice == nullptr ||
        !d3d::Succeeded(m_pkDevice->CreateVertexDeclaration(m_kElements.data(), &m_pkDeclaration)))
    {
        m_pkDeclaration = nullptr;
        return nullptr;
    }
    ClearModified();
    return m_pkDeclaration;
}

bool NiDX9VertexDeclaration::GetDeclaration(d3d::VertexDeclaration*& declaration, uint32_t& streamCount)
{
    declaration = GetD3DDeclaration();
    streamCount = GetStreamCount();
    return declaration != nullptr;
}

uint32_t NiDX9VertexDeclaration::GetVertexStride(uint32_t stream)
{
    if (stream >= GetStreamCount())
    {
        return 0;
    }
    GetD3DDeclaration();
    return GetStream(stream)->m_uiStride;
}

uint32_t NiDX9VertexDeclaration::PackEntry(const Entry& entry, NiGeometryData* data,
                                           NiSkinPartition::Partition* partition, uint32_t count,
                                           uint8_t* destination, uint32_t stride)
{
    if (entry.m_eInput == SHADERPARAM_INVALID || data == nullptr || destination == nullptr)
    {
        return 0;
    }
    PackContext context;
    context.m_uiDestType = entry.m_eType;
    context.m_uiCount = count;
    context.m_uiDestSize = GetTypeSize(entry.m_eType);
    context.m_uiDestStride = stride;
    context.m_pucDest = destination;
    context.m_uiSourceCount = data->GetVertexCount();
    // Geometry arrays are reached through the partition's vertex map; its own arrays are per
    // partition vertex already.
    context.m_pusVertexMap = partition != nullptr ? partition->m_pusVertexMap : nullptr;
    const uint32_t vertices = data->GetVertexCount();

    const auto input = static_cast<uint32_t>(entry.m_eInput);
    if ((input & kExtraDataStreamBit) != 0)
    {
        NiAdditionalGeometryData* extra = data->GetAdditionalGeometryData();
        unsigned char* block = nullptr;
        uint32_t type = 0;
        uint16_t extraVertices = 0;
        uint32_t total = 0;
        uint32_t unit = 0;
        uint32_t extraStride = 0;
        if (extra != nullptr &&
            extra->GetDataStream(input & ~kExtraDataStreamBit, block, type, extraVertices, total, unit,
                                 extraStride) &&
            block != nullptr && type < kSourceKinds && extraStride != 0 && unit != 0)
        {
            // At most the elements the stream holds (its units are checked against its block).
            const uint32_t held = extraVertices;
            const uint32_t need = ComponentsOf(type) * ComponentSize(FamilyOf(type));
            if (unit >= need)
            {
                context.m_uiSourceKind = type;
                context.m_pucSource = block;
                context.m_uiSourceSize = unit;
                context.m_uiSourceStride = extraStride;
                context.m_uiSourceCount = held;
            }
        }
    }
    else
    {
        switch (entry.m_eInput)
        {
        case SHADERPARAM_POSITION:
            context.m_uiSourceKind = 3;
            context.m_pucSource = reinterpret_cast<const uint8_t*>(data->GetVertices());
            context.m_uiSourceSize = context.m_uiSourceStride = 12;
            break;
        case SHADERPARAM_NORMAL:
            context.m_uiSourceKind = 3;
            context.m_pucSource = reinterpret_cast<const uint8_t*>(data->GetNormals());
            context.m_uiSourceSize = context.m_uiSourceStride = 12;
            break;
        case SHADERPARAM_COLOR:
            context.m_uiSourceKind = 4;
            context.m_pucSource = reinterpret_cast<const uint8_t*>(data->GetColors());
            context.m_uiSourceSize = context.m_uiSourceStride = 16;
            break;
        case SHADERPARAM_TANGENT:
        case SHADERPARAM_BINORMAL:
            if (data->GetNormals() != nullptr && data->GetNormalBinormalTangentMethod() != 0)
            {
                const size_t block = entry.m_eInput == SHADERPARAM_TANGENT ? 2 : 1;
                context.m_uiSourceKind = 3;
                context.m_pucSource = reinterpret_cast<const uint8_t*>(data->GetNormals() + block * vertices);
                context.m_uiSourceSize = context.m_uiSourceStride = 12;
            }
            break;
        case SHADERPARAM_BLENDWEIGHT:
            if (partition != nullptr && partition->m_pfWeights != nullptr &&
                partition->m_usBonesPerVertex != 0)
            {
                const uint32_t bones = partition->m_usBonesPerVertex;
                context.m_uiSourceKind = std::min<uint32_t>(bones, 3);
                context.m_pucSource = reinterpret_cast<const uint8_t*>(partition->m_pfWeights);
                context.m_uiSourceSize = 4 * context.m_uiSourceKind;
                context.m_uiSourceStride = 4 * bones;
                context.m_uiSourceCount = partition->m_usVertices;
                context.m_pusVertexMap = nullptr;
            }
            break;
        case SHADERPARAM_BLENDINDICES:
            if (partition != nullptr && partition->m_pucBonePalette != nullptr &&
                partition->m_usBonesPerVertex != 0)
            {
                const uint32_t bones = partition->m_usBonesPerVertex;
                context.m_uiSourceKind = 24 + std::min<uint32_t>(bones, 4);
                context.m_pucSource = partition->m_pucBonePalette;
                context.m_uiSourceSize = std::min<uint32_t>(bones, 4);
                context.m_uiSourceStride = bones;
                context.m_uiSourceCount = partition->m_usVertices;
                context.m_pusVertexMap = nullptr;
                if (context.m_uiDestType == kTypeColor)
                {
                    context.m_uiDestType = kTypeUByte4;
                }
            }
            break;
        default:
            if (entry.m_eInput >= SHADERPARAM_TEXCOORD0 && entry.m_eInput <= SHADERPARAM_TEXCOORD7)
            {
                const auto set = static_cast<uint16_t>(entry.m_eInput - SHADERPARAM_TEXCOORD0);
                const NiPoint2* coordinates = data->GetTextureSet(set);
                if (coordinates != nullptr)
                {
                    context.m_uiSourceKind = 2;
                    context.m_pucSource = reinterpret_cast<const uint8_t*>(coordinates);
                    context.m_uiSourceSize = context.m_uiSourceStride = 8;
                }
            }
            break;
        }
    }
    if (context.m_pucSource == nullptr)
    {
        context.m_uiSourceKind = 0;
    }
    const PackFunction function = GetPackFunction(context.m_uiDestType, context.m_uiSourceKind);
    if (context.m_uiSourceKind == 0 || function == nullptr)
    {
        // No data, or no conversion: zeros rather than whatever the buffer held before.
        ZeroElement(destination, count, GetTypeSize(entry.m_eType), stride);
        return 0;
    }
    return function(context);
}

NiVBChip* NiDX9VertexDeclaration::PackStream(NiGeometryData* data, NiSkinInstance* skin,
                                             NiSkinPartition::Partition* partition, uint16_t mask,
                                             NiVBChip* chip, uint32_t stream, uint8_t* destination)
{
    if (data == nullptr || stream >= GetStreamCount())
    {
        return nullptr;
    }
    if (partition != nullptr)
    {
        // Partitions come from scene files: one whose tables point outside the skin's bones or
        // the mesh's vertices is skipped before anything is read through it.
        const uint32_t bones = skin != nullptr ? skin->GetBoneCount() : std::numeric_limits<uint32_t>::max();
        if (!partition->IsConsistent(bones, data->GetVertexCount()) ||
            (partition->m_usVertices != 0 && partition->m_pusVertexMap == nullptr))
        {
            return nullptr;
        }
    }
    const uint32_t count = partition != nullptr ? partition->m_usVertices : data->GetVertexCount();
    if (count == 0)
    {
        return chip;
    }
    d3d::VertexDeclaration* declaration = nullptr;
    uint32_t streams = 0;
    if (!GetDeclaration(declaration, streams))
    {
        return nullptr;
    }
    auto* buffer = static_cast<NiGeometryBufferData*>(partition != nullptr ? partition->m_pvRendererData
                                                                           : data->GetRendererData());
    const uint32_t stride = GetStream(stream)->m_uiStride;
    if (buffer != nullptr)
    {
        buffer->SetVertexDeclaration(declaration);
        buffer->SetFVF(0);
        if (buffer->GetStreamCount() < streams)
        {
            buffer->SetStreamCount(streams);
        }
        buffer->SetVertexStride(stream, stride);
        buffer->SetVertexCount(count);
        if (m_pkRenderer != nullptr &&
            (m_pkRenderer->GetBehaviorFlags() & d3d::CREATE_HARDWARE_VERTEXPROCESSING) == 0)
        {
            buffer->SetSoftwareVP(m_bSoftwareVP);
        }
    }
    if (stride == 0)
    {
        return chip;
    }

    uint8_t* out = destination;
    bool locked = false;
    if (out == nullptr)
    {
        bool reuse = false;
        if (chip != nullptr && chip->m_pkVB != nullptr &&
            data->GetConsistency() != NiGeometryData::VOLATILE && chip->m_uiSize >= stride * count)
        {
            d3d::BufferDesc desc;
            reuse = d3d::Succeeded(chip->m_pkVB->GetDesc(desc)) && desc.format == d3d::FMT_VERTEXDATA &&
                    desc.size >= stride * count;
        }
        if (!reuse)
        {
            NiGeometryGroup* group = buffer != nullptr ? buffer->GetGroup() : nullptr;
            if (group == nullptr)
            {
                return nullptr;
            }
            group->ReleaseStream(buffer, stream);
            chip = group->AllocateStream(buffer, stream);
            if (chip == nullptr)
            {
                return nullptr;
            }
            mask = 0xFFFF;
        }
        if (m_pkVBManager == nullptr)
        {
            return nullptr;
        }
        out = static_cast<uint8_t*>(
            m_pkVBManager->LockBuffer(chip->m_pkVB, chip->m_uiOffset, chip->m_uiSize, chip->m_uiLockFlags));
        if (out == nullptr)
        {
            return nullptr;
        }
        locked = true;
    }

    const bool softwareSkinning = skin != nullptr && partition == nullptr;
    NiPoint3* skinnedPositions = nullptr;
    NiPoint3* skinnedNormals = nullptr;
    NiPoint3* skinnedBinormals = nullptr;
    NiPoint3* skinnedTangents = nullptr;
    Stream* entries = GetStream(stream);
    for (uint32_t e = 0; e < entries->m_uiEntriesInUse && e < entries->m_kEntries.size(); ++e)
    {
        const Entry& entry = entries->m_kEntries[e];
        if (entry.m_eInput == SHADERPARAM_INVALID || entry.m_eType == kTypeNone)
        {
            continue;
        }
        uint8_t* at = out + entry.m_uiPackedOffset;
        switch (entry.m_eInput)
        {
        case SHADERPARAM_POSITION:
            if ((mask & NiGeometryData::VERTEX_MASK) == 0)
            {
                continue;
            }
            if (softwareSkinning && entry.m_eType == 2)
            {
                // Deformed below; packed now so that nothing stale stays when the skin cannot.
                PackEntry(entry, data, partition, count, at, stride);
                skinnedPositions = reinterpret_cast<NiPoint3*>(at);
                continue;
            }
            break;
        case SHADERPARAM_NORMAL:
        case SHADERPARAM_TANGENT:
        case SHADERPARAM_BINORMAL:
            if ((mask & NiGeometryData::NORMAL_MASK) == 0)
            {
                continue;
            }
            if (softwareSkinning && entry.m_eType == 2)
            {
                auto* target = reinterpret_cast<NiPoint3*>(at);
                // Deformed below; packed now so that a part the skin does not write is not stale.
                PackEntry(entry, data, partition, count, at, stride);
                (entry.m_eInput == SHADERPARAM_NORMAL    ? skinnedNormals
                 : entry.m_eInput == SHADERPARAM_TANGENT ? skinnedTangents
                                                         : skinnedBinormals) = target;
                continue;
            }
            break;
        case SHADERPARAM_COLOR:
            if ((mask & NiGeometryData::COLOR_MASK) == 0)
            {
                continue;
            }
            break;
        default:
            if (entry.m_eInput >= SHADERPARAM_TEXCOORD0 && entry.m_eInput <= SHADERPARAM_TEXCOORD7 &&
                (mask & NiGeometryData::TEXTURE_MASK) == 0)
            {
                continue;
            }
            break;
        }
        PackEntry(entry, data, partition, count, at, stride);
    }
    if (softwareSkinning && skinnedPositions != nullptr)
    {
        const bool nbt = data->GetNormalBinormalTangentMethod() != 0 && skinnedBinormals != nullptr &&
                         skinnedTangents != nullptr;
        NiSkinInstance::DeformVertices(skinnedPositions, data->GetNormals(), skin, data->GetVertices(), count,
                                       skinnedNormals, nbt ? skinnedBinormals : nullptr,
                                       nbt ? skinnedTangents : nullptr, stride);
    }
    if (locked && !m_pkVBManager->UnlockBuffer(chip->m_pkVB))
    {
        return nullptr;
    }
    return chip;
}
