// The per-pass constant map: its entries, where each value comes from, and the computing and sending of every
// value before a draw.
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DShaderConstantNames.h"
#include "engine/dx9/shaders/NiD3DShaderConstantStaging.h"
#include "engine/dx9/shaders/NiD3DShaderInterface.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiBooleanExtraData.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiSCMExtraData.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <cstring>
#include <strings.h>
#include <typeinfo>

using Entry = NiShaderConstantMapEntry;
namespace staging = NiD3DShaderConstantStaging;

float staging::g_afVector[4] = {};
int32_t staging::g_aiInteger[4] = {};
int32_t staging::g_iBool = 0;
plat::d3d9::Matrix staging::g_kMatrix;
float* const staging::g_afMatrix = &staging::g_kMatrix.m[0][0];

NiD3DShaderConstantMap::SkinConstantSource NiD3DShaderConstantMap::ms_pfnSkinSource = nullptr;

namespace
{
constexpr float kTaylorSin[4] = {1.0f, -0.161616161f, 0.0083333002f, -0.00019840999f};
constexpr float kTaylorCos[4] = {-0.5f, -0.0416666642f, -0.00138888892f, 0.0000248015876f};

bool SameKey(const Entry* entry, const char* key)
{
    const char* text = entry->GetKey();
    return text != nullptr && key != nullptr && strcasecmp(text, key) == 0;
}

// Stages `values` 32-bit values of one element: 1-4 into the vector (or integer) block, 8, 9, 12
// and 16 into the matrix block. False for any other count.
bool StageValues(const void* data, uint32_t values, bool integer)
{
    const float* f = static_cast<const float*>(data);
    const int32_t* i = static_cast<const int32_t*>(data);
    switch (values)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    {
        static constexpr uint32_t kPick[5][4] = {
            {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}};
        for (uint32_t c = 0; c < 4; ++c)
        {
            if (values == 3 && c == 3)
            {
                staging::g_aiInteger[3] = 1;
                staging::g_afVector[3] = 1.0f;
                continue;
            }
            if (integer)
            {
                staging::g_aiInteger[c] = i[kPick[values][c]];
            }
            else
            {
                staging::g_afVector[c] = f[kPick[values][c]];
            }
        }
        return true;
    }
    case 8:
    case 12:
    case 16:
        std::memset(staging::g_afMatrix, 0, sizeof(float) * 16);
        std::memcpy(staging::g_afMatrix, f, sizeof(float) * values);
        return true;
    case 9:
        std::memset(staging::g_afMatrix, 0, sizeof(float) * 16);
        for (uint32_t row = 0; row < 3; ++row)
        {
            std::memcpy(&staging::g_afMatrix[row * 4], f + row * 3, sizeof(float) * 3);
        }
        return true;
    default:
        return false;
    }
}

// Components per register and registers per element of an array stride.
void ArrayLayout(uint32_t stride, uint32_t& components, uint32_t& registers)
{
    switch (stride)
    {
    case 8:
        components = 2;
        registers = 1;
        return;
    case 12:
        components = 3;
        registers = 1;
        return;
    case 16:
        components = 4;
        registers = 1;
        return;
    case 32:
        components = 4;
        registers = 2;
        return;
    case 36:
        components = 3;
        registers = 3;
        return;
    case 48:
        components = 4;
        registers = 3;
        return;
    case 64:
        components = 4;
        registers = 4;
        return;
    default:
        components = 1;
        registers = 1;
        return;
    }
}
} // namespace

const float* NiD3DShaderConstantMap::GetTaylorSin()
{
    return kTaylorSin;
}

const float* NiD3DShaderConstantMap::GetTaylorCos()
{
    return kTaylorCos;
}

NiD3DShaderConstantMap::NiD3DShaderConstantMap(uint32_t programType)
    : NiShaderConstantMap(programType), m_uiProgramType(programType)
{
    m_pkRenderer = NiD3DShaderProgram::GetRenderer();
    if (m_pkRenderer != nullptr)
    {
        m_pkD3DDevice = m_pkRenderer->GetD3DDevice();
        if (m_pkD3DDevice != nullptr)
        {
            m_pkD3DDevice->AddRef();
        }
        m_pkRenderState = m_pkRenderer->GetRenderState();
    }
}

NiD3DShaderConstantMap::~NiD3DShaderConstantMap()
{
    for (const NiShaderConstantMapEntryPtr& entry : m_kEntries)
    {
        if (entry != nullptr && entry->IsGlobal())
        {
            NiShaderFactory::ReleaseGlobalShaderConstant(entry->GetKey());
        }
    }
    m_kEntries.clear();
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
    }
}

uint32_t NiD3DShaderConstantMap::AddEntry(const char* key, uint32_t flags, uint32_t extra,
                                          uint32_t shaderRegister, uint32_t registerCount,
                                          const char* variableName, uint32_t dataSize, uint32_t dataStride,
                                          const void* data, bool copyData)
{
    m_uiLastResult = SCM_OK;
    for (const NiShaderConstantMapEntryPtr& existing : m_kEntries)
    {
        if (existing != nullptr && SameKey(existing, key) && existing->GetFlags() == flags &&
            existing->GetExtra() == extra)
        {
            m_uiLastResult = SCM_EXISTS;
            return m_uiLastResult;
        }
    }
    switch (flags & Entry::SCME_MAP_MASK)
    {
    case Entry::SCME_MAP_CONSTANT:
        return AddConstantEntry(key, flags, extra, shaderRegister, registerCount, variableName, dataSize,
                                dataStride, data, copyData);
    case Entry::SCME_MAP_DEFINED:
        return AddPredefinedEntry(key, extra, shaderRegister, variableName);
    case Entry::SCME_MAP_ATTRIBUTE:
        return AddAttributeEntry(key, flags, extra, shaderRegister, registerCount, variableName, dataSize,
                                 dataStride, data, copyData);
    case Entry::SCME_MAP_GLOBAL:
        return AddGlobalEntry(key, flags, extra, shaderRegister, registerCount, variableName, dataSize,
                              dataStride, data, copyData);
    case Entry::SCME_MAP_OPERATOR:
        return AddOperatorEntry(key, flags, extra, shaderRegister, registerCount, variableName);
    case Entry::SCME_MAP_OBJECT:
        return AddObjectEntry(key, shaderRegister, variableName, extra,
                              (flags & Entry::kObjectTypeMask) >> Entry::kObjectTypeShift);
    default:
        m_uiLastResult = SCM_UNKNOWN;
        return m_uiLastResult;
    }
}

uint32_t NiD3DShaderConstantMap::Add(Entry* entry)
{
    // A new entry nobody else holds goes with its counted pointer when it is refused.
    const NiShaderConstantMapEntryPtr held = entry;
    m_uiLastResult = InsertEntry(entry);
    return m_uiLastResult;
}

uint32_t NiD3DShaderConstantMap::AddPredefinedEntry(const char* key, uint32_t extra, uint32_t shaderRegister,
                                                    const char* variableName)
{
    const NiShaderConstantMapEntryPtr entry = new Entry(key);
    entry->SetFlags(Entry::SCME_MAP_DEFINED);
    entry->SetExtra(extra);
    entry->SetShaderRegister(shaderRegister);
    entry->SetVariableName(variableName);
    m_uiLastResult = SetupPredefinedEntry(entry);
    if (m_uiLastResult != SCM_OK)
    {
        return m_uiLastResult;
    }
    return Add(entry);
}

uint32_t NiD3DShaderConstantMap::AddAttributeEntry(const char* key, uint32_t flags, uint32_t extra,
                                                   uint32_t shaderRegister, uint32_t registerCount,
                                                   const char* variableName, uint32_t dataSize,
                                                   uint32_t dataStride, const void* data, bool copyData)
{
    const NiShaderConstantMapEntryPtr entry = new Entry(key);
    entry->SetFlags((flags & ~Entry::SCME_MAP_MASK) | Entry::SCME_MAP_ATTRIBUTE);
    entry->SetExtra(extra);
    entry->SetShaderRegister(shaderRegister);
    entry->SetRegisterCount(registerCount);
    entry->SetVariableName(variableName);
    if (data != nullptr)
    {
        entry->SetData(dataSize, dataStride, data, copyData);
    }
    return Add(entry);
}

uint32_t NiD3DShaderConstantMap::AddConstantEntry(const char* key, uint32_t flags, uint32_t extra,
                                                  uint32_t shaderRegister, uint32_t registerCount,
                                                  const char* variableName, uint32_t dataSize,
                                                  uint32_t dataStride, const void* data, bool copyData)
{
    const NiShaderConstantMapEntryPtr entry = new Entry(key);
    entry->SetFlags((flags & ~Entry::SCME_MAP_MASK) | Entry::SCME_MAP_CONSTANT);
    switch (dataSize)
    {
    case 8:
        entry->SetAttributeType(Entry::ATTRIB_TYPE_POINT2);
        break;
    case 12:
        entry->SetAttributeType(Entry::ATTRIB_TYPE_POINT3);
        break;
    case 16:
        entry->SetAttributeType(Entry::ATTRIB_TYPE_POINT4);
        break;
    case 36:
        entry->SetAttributeType(Entry::ATTRIB_TYPE_MATRIX3);
        break;
    case 32:
    case 48:
    case 64:
        entry->SetAttributeType(Entry::ATTRIB_TYPE_MATRIX4);
        break;
    default:
        break;
    }
    entry->SetExtra(extra);
    entry->SetShaderRegister(shaderRegister);
    entry->SetRegisterCount(registerCount);
    entry->SetVariableName(variableName);
    entry->SetData(dataSize, dataStride, data, copyData);
    return Add(entry);
}

uint32_t NiD3DShaderConstantMap::AddGlobalEntry(const char* key, uint32_t flags, uint32_t extra,
                                                uint32_t shaderRegister, uint32_t registerCount,
                                                const char* variableName, uint32_t dataSize,
                                                uint32_t dataStride, const void* data, bool copyData)
{
    const NiShaderConstantMapEntryPtr entry = new Entry(key);
    entry->SetFlags((flags & ~Entry::SCME_MAP_MASK) | Entry::SCME_MAP_GLOBAL);
    entry->SetExtra(extra);
    entry->SetShaderRegister(shaderRegister);
    entry->SetRegisterCount(registerCount);
    entry->SetVariableName(variableName);
    if (data != nullptr)
    {
        entry->SetData(dataSize, dataStride, data, copyData);
    }
    if (Add(entry) == SCM_OK)
    {
        NiShaderFactory::RegisterGlobalShaderConstant(entry->GetKey(), entry->GetAttributeType(), dataSize,
                                                      data);
    }
    return m_uiLastResult;
}

uint32_t NiD3DShaderConstantMap::AddOperatorEntry(const char* key, uint32_t flags, uint32_t extra,
                                                  uint32_t shaderRegister, uint32_t registerCount,
                                                  const char* variableName)
{
    const NiShaderConstantMapEntryPtr entry = new Entry(key);
    entry->SetFlags((flags & ~Entry::SCME_MAP_MASK) | Entry::SCME_MAP_OPERATOR);
    entry->SetExtra(extra);
    entry->SetShaderRegister(shaderRegister);
    entry->SetRegisterCount(registerCount);
    entry->SetVariableName(variableName);
    return Add(entry);
}

uint32_t NiD3DShaderConstantMap::AddObjectEntry(const char* key, uint32_t shaderRegister,
                                                const char* variableName, uint32_t effectIndex,
                                                uint32_t effectType)
{
    const NiShaderConstantMapEntryPtr entry = new Entry(key);
    entry->SetFlags(Entry::SCME_MAP_OBJECT |
                    ((effectType << Entry::kObjectTypeShift) & Entry::kObjectTypeMask));
    entry->SetExtra(effectIndex);
    entry->SetShaderRegister(shaderRegister);
    entry->SetVariableName(variableName);
    m_uiLastResult = SetupObjectEntry(entry);
    if (m_uiLastResult != SCM_OK)
    {
        return m_uiLastResult;
    }
    return Add(entry);
}

uint32_t NiD3DShaderConstantMap::SetupPredefinedEntry(Entry* entry)
{
    uint32_t mapping = 0;
    uint32_t rows = 4;
    if (!NiD3DShaderConstantNames::LookupPredefined(entry->GetKey(), mapping, rows) || mapping == 0)
    {
        return SCM_UNKNOWN;
    }
    entry->SetAttributeType(NiD3DShaderConstantNames::GetPredefinedType(mapping, rows));
    entry->SetInternal(mapping);
    const uint32_t bones = entry->GetExtra() >> 16;
    if ((mapping >= 1 && mapping <= 24) || (mapping >= 37 && mapping <= 68) ||
        (mapping >= 88 && mapping <= 95))
    {
        entry->SetRegisterCount(rows);
    }
    else if (mapping >= 25 && mapping <= 32)
    {
        entry->SetRegisterCount(4);
    }
    else if (mapping == 33 || mapping == 35)
    {
        entry->SetRegisterCount(bones * 3);
    }
    else if (mapping == 34 || mapping == 36)
    {
        entry->SetRegisterCount(bones * 4);
    }
    if (mapping == 80)
    {
        entry->SetData(16, 16, kTaylorSin, false);
    }
    else if (mapping == 81)
    {
        entry->SetData(16, 16, kTaylorCos, false);
    }
    return SCM_OK;
}

uint32_t NiD3DShaderConstantMap::SetupObjectEntry(Entry* entry)
{
    uint32_t mapping = 0;
    if (!NiD3DShaderConstantNames::LookupObject(entry->GetKey(), mapping) || mapping == 0)
    {
        return SCM_UNKNOWN;
    }
    const NiD3DShaderConstantNames::ObjectRow row = NiD3DShaderConstantNames::GetObjectRow(mapping);
    entry->SetInternal(mapping);
    entry->SetRegisterCount(row.registers);
    entry->SetAttributeType(row.type);
    return SCM_OK;
}

uint32_t NiD3DShaderConstantMap::InsertEntry(Entry* entry)
{
    if (entry == nullptr)
    {
        return SCM_NOT_INSERTED;
    }
    for (NiShaderConstantMapEntryPtr& slot : m_kEntries)
    {
        if (slot == nullptr)
        {
            slot = entry;
            return SCM_OK;
        }
    }
    m_kEntries.emplace_back(entry);
    return SCM_OK;
}

uint32_t NiD3DShaderConstantMap::RemoveEntry(const char* key)
{
    const int32_t index = GetEntryIndex(key);
    if (index < 0)
    {
        m_uiLastResult = SCM_NOT_FOUND;
        return m_uiLastResult;
    }
    NiShaderConstantMapEntryPtr& slot = m_kEntries[static_cast<size_t>(index)];
    if (slot->IsGlobal())
    {
        NiShaderFactory::ReleaseGlobalShaderConstant(slot->GetKey());
    }
    slot = nullptr;
    m_uiLastResult = SCM_OK;
    return m_uiLastResult;
}

NiShaderConstantMapEntry* NiD3DShaderConstantMap::GetEntry(const char* key) const
{
    const int32_t index = GetEntryIndex(key);
    return index < 0 ? nullptr : m_kEntries[static_cast<size_t>(index)];
}

NiShaderConstantMapEntry* NiD3DShaderConstantMap::GetEntryAtIndex(uint32_t index) const
{
    return index < m_kEntries.size() ? m_kEntries[index] : nullptr;
}

int32_t NiD3DShaderConstantMap::GetEntryIndex(const char* key) const
{
    for (size_t i = 0; i < m_kEntries.size(); ++i)
    {
        if (m_kEntries[i] != nullptr && SameKey(m_kEntries[i], key))
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

uint32_t NiD3DShaderConstantMap::SetShaderConstants(NiD3DShaderProgram* program, NiGeometry* geometry,
                                                    NiSkinInstance* skin, const void* partition,
                                                    NiGeometryBufferData*, const NiPropertyState* properties,
                                                    const NiDynamicEffectState* effects,
                                                    const NiTransform& world, const NiBound& worldBound,
                                                    uint32_t pass, bool shaderWide)
{
    m_pkCurrentProgram = program;
    if (program == nullptr)
    {
        return 1;
    }
    Draw draw;
    draw.m_pkGeometry = geometry;
    draw.m_pkSkin = skin;
    draw.m_pvPartition = partition;
    draw.m_pkProperties = properties;
    draw.m_pkEffects = effects;
    draw.m_pkWorld = &world;
    draw.m_pkWorldBound = &worldBound;
    draw.m_uiPass = pass;
    draw.m_uiCacheKeyHigh = shaderWide ? 0xFFu : (pass & 0xFFu);
    // The plain program classes write staged values to their registers unchanged (no constant
    // table, no transposition), so the map writes them itself rather than through a call each.
    // Only the exact classes: a derived program may have rules of its own.
    const std::type_info& programClass = typeid(*program);
    if ((programClass == typeid(NiD3DVertexShader) || programClass == typeid(NiD3DPixelShader)) &&
        program->GetBoundRenderState() != nullptr)
    {
        draw.m_pkDirectCache = program->GetBoundRenderState()->GetShaderConstantCache();
        draw.m_uiDirectBank = program->GetProgramType() == NiD3DShaderProgram::PROGRAM_PIXEL
                                  ? NiDX9ShaderConstantCache::PIXEL_FLOAT
                                  : NiDX9ShaderConstantCache::VERTEX_FLOAT;
    }

    bool failed = false;
    for (const NiShaderConstantMapEntryPtr& held : m_kEntries)
    {
        Entry* entry = held;
        if (entry == nullptr ||
            (entry->GetShaderRegister() == Entry::kNoRegister && !entry->GetVariableName().Exists()))
        {
            continue;
        }
        uint32_t result = SCM_UNKNOWN;
        switch (entry->GetKind())
        {
        case Entry::SCME_MAP_CONSTANT:
            result = SetConstantConstant(program, entry);
            break;
        case Entry::SCME_MAP_DEFINED:
            result = SetPredefinedConstant(program, entry, draw);
            break;
        case Entry::SCME_MAP_ATTRIBUTE:
            result = SetAttributeConstant(program, entry, draw);
            break;
        case Entry::SCME_MAP_GLOBAL:
            result = SetGlobalConstant(program, entry);
            break;
        case Entry::SCME_MAP_OPERATOR:
            result = SetOperatorConstant(program, entry, draw);
            break;
        case Entry::SCME_MAP_OBJECT:
            result = SetObjectConstant(program, entry, draw);
            break;
        default:
            break;
        }
        failed = failed || result != SCM_OK;
    }
    return failed ? 1 : 0;
}

NiD3DShaderConstantMap::Staged NiD3DShaderConstantMap::StageOwnData(const Entry* entry)
{
    const void* data = entry->GetDataSource();
    // Without data or a stride there is no element to read.
    if (data == nullptr || entry->GetDataStride() == 0 || entry->GetDataSize() == 0)
    {
        return STAGED_NONE;
    }
    const uint32_t type = entry->GetAttributeType();
    if (type == Entry::ATTRIB_TYPE_BOOL)
    {
        staging::g_iBool = *static_cast<const uint8_t*>(data);
        return STAGED_BOOL;
    }
    const uint32_t values = entry->GetDataSize() / 4;
    const bool integer = type == Entry::ATTRIB_TYPE_UNSIGNEDINT;
    if (!StageValues(data, values, integer && values <= 4))
    {
        return STAGED_NONE;
    }
    if (values > 4)
    {
        return STAGED_MATRIX;
    }
    return integer ? STAGED_INTEGER : STAGED_VECTOR;
}

uint32_t NiD3DShaderConstantMap::WriteStaged(NiD3DShaderProgram* program, Entry* entry, Staged staged,
                                             uint32_t count)
{
    const void* data = nullptr;
    uint32_t registers = 1;
    switch (staged)
    {
    case STAGED_VECTOR:
        data = staging::g_afVector;
        break;
    case STAGED_INTEGER:
        data = staging::g_aiInteger;
        break;
    case STAGED_BOOL:
        data = &staging::g_iBool;
        break;
    case STAGED_MATRIX:
        data = staging::g_afMatrix;
        registers = 4;
        break;
    default:
        return SCM_NO_DATA;
    }
    return program->SetShaderConstant(entry, data, count, registers) ? SCM_OK : SCM_REFUSED;
}

uint32_t NiD3DShaderConstantMap::WriteArray(NiD3DShaderProgram* program, Entry* entry, const void* data,
                                            uint32_t available)
{
    const uint32_t stride = entry->GetDataStride();
    if (data == nullptr || stride == 0)
    {
        return SCM_NO_DATA;
    }
    const uint32_t size = std::min(entry->GetDataSize(), available);
    const uint32_t elements = size / stride;
    uint32_t components = 1;
    uint32_t registers = 1;
    ArrayLayout(stride, components, registers);
    const float* values = static_cast<const float*>(data);
    if (components != 4 || stride != registers * 16)
    {
        m_kScratch.assign(size_t{elements} * registers * 4, 0.0f);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (uint32_t element = 0; element < elements; ++element)
        {
            for (uint32_t reg = 0; reg < registers; ++reg)
            {
                std::memcpy(&m_kScratch[(size_t{element} * registers + reg) * 4],
                            bytes + size_t{element} * stride + size_t{reg} * components * 4,
                            sizeof(float) * components);
            }
        }
        values = m_kScratch.data();
    }
    return program->SetShaderConstantArray(entry, values, elements, registers, nullptr) ? SCM_OK
                                                                                        : SCM_REFUSED;
}

uint32_t NiD3DShaderConstantMap::SetConstantConstant(NiD3DShaderProgram* program, Entry* entry)
{
    if (entry->GetAttributeType() == Entry::ATTRIB_TYPE_ARRAY)
    {
        return WriteArray(program, entry, entry->GetDataSource(), entry->GetDataSize());
    }
    const Staged staged = StageOwnData(entry);
    if (staged == STAGED_NONE)
    {
        return SCM_NO_DATA;
    }
    return WriteStaged(program, entry, staged);
}

NiExtraData* NiD3DShaderConstantMap::FindAttributeData(const NiShaderConstantMapEntry* entry,
                                                       const Draw& draw) const
{
    NiGeometry* const geometry = draw.m_pkGeometry;
    if (!draw.m_bAttributeCacheFound)
    {
        const NiFixedString& cacheName = NiD3DShaderInterface::GetSCMDataName();
        if (geometry != nullptr && cacheName.Exists())
        {
            draw.m_pkAttributeCache = NiDynamicCast(NiSCMExtraData, geometry->GetExtraData(cacheName));
        }
        draw.m_bAttributeCacheFound = true;
    }
    NiSCMExtraData* const cache = draw.m_pkAttributeCache;
    if (cache == nullptr)
    {
        return geometry->GetExtraData(entry->GetKey());
    }
    // Pixel entries use the first list, vertex entries the second, each with its own cursor.
    const uint32_t list = m_uiProgramType == NiD3DShaderProgram::PROGRAM_PIXEL ? 0 : 1;
    NiSCMExtraData::Entry* const elements = cache->GetTable(list);
    const uint32_t capacity = list == 0 ? cache->GetFirstCount() : cache->GetSecondCount();
    const uint32_t cursor = cache->GetCounter(list);
    const uint32_t key = (draw.m_uiCacheKeyHigh << 16) | (entry->GetShaderRegister() & 0xFFFFu);
    if (elements == nullptr || cursor >= capacity)
    {
        return geometry->GetExtraData(entry->GetKey());
    }
    NiSCMExtraData::Entry& element = elements[cursor];
    if (element.m_uiFirst == key && element.m_pkExtraData != nullptr)
    {
        // The element is trusted only while the geometry still holds it: extra data removed or
        // replaced since the cache was built must be neither read freed nor read stale.
        for (uint32_t i = 0; i < geometry->GetExtraDataSize(); ++i)
        {
            if (geometry->GetExtraDataAt(i) == element.m_pkExtraData)
            {
                if (element.m_pkExtraData->GetName() == entry->GetKey())
                {
                    cache->SetCounter(list, cursor + 1);
                    return element.m_pkExtraData;
                }
                break;
            }
        }
    }
    NiExtraData* const extra = geometry->GetExtraData(entry->GetKey());
    if (extra != nullptr)
    {
        element.m_uiFirst = key;
        element.m_pkExtraData = extra;
        cache->SetCounter(list, cursor + 1);
    }
    return extra;
}

uint32_t NiD3DShaderConstantMap::SetAttributeConstant(NiD3DShaderProgram* program, Entry* entry,
                                                      const Draw& draw)
{
    if (draw.m_pkGeometry == nullptr)
    {
        return SCM_NO_DATA;
    }
    NiExtraData* extra = FindAttributeData(entry, draw);
    const uint32_t type = entry->GetAttributeType();
    if (type == Entry::ATTRIB_TYPE_ARRAY)
    {
        if (extra == nullptr)
        {
            return WriteArray(program, entry, entry->GetDataSource(), entry->GetDataSize());
        }
        uint32_t count = 0;
        const void* values = nullptr;
        if (auto* floats = NiDynamicCast(NiFloatsExtraData, extra))
        {
            float* array = nullptr;
            floats->GetArray(count, array);
            values = array;
        }
        else if (auto* integers = NiDynamicCast(NiIntegersExtraData, extra))
        {
            int32_t* array = nullptr;
            integers->GetArray(count, array);
            values = array;
        }
        if (values == nullptr)
        {
            return SCM_NO_DATA;
        }
        // A list shorter than the entry's elements counts as missing rather than being read past.
        if (uint64_t{count} * 4 < entry->GetDataSize())
        {
            return SCM_UNKNOWN;
        }
        return WriteArray(program, entry, values, count * 4);
    }

    Staged staged = STAGED_NONE;
    if (extra != nullptr)
    {
        auto* floats = NiDynamicCast(NiFloatsExtraData, extra);
        const uint32_t floatCount = floats != nullptr ? floats->GetSize() : 0;
        float list[16] = {};
        if (floats != nullptr)
        {
            for (uint32_t i = 0; i < std::min<uint32_t>(floatCount, 16); ++i)
            {
                list[i] = floats->GetValue(i);
            }
        }
        switch (type)
        {
        case Entry::ATTRIB_TYPE_BOOL:
            if (auto* boolean = NiDynamicCast(NiBooleanExtraData, extra))
            {
                staging::g_iBool = boolean->GetValue() ? 1 : 0;
                staged = STAGED_BOOL;
            }
            break;
        case Entry::ATTRIB_TYPE_UNSIGNEDINT:
            if (auto* integer = NiDynamicCast(NiIntegerExtraData, extra))
            {
                const int32_t value = integer->GetValue();
                StageValues(&value, 1, true);
                staged = STAGED_INTEGER;
            }
            break;
        case Entry::ATTRIB_TYPE_FLOAT:
            if (auto* single = NiDynamicCast(NiFloatExtraData, extra))
            {
                const float value = single->GetValue();
                StageValues(&value, 1, false);
                staged = STAGED_VECTOR;
            }
            else if (floatCount >= 1)
            {
                StageValues(list, 1, false);
                staged = STAGED_VECTOR;
            }
            break;
        case Entry::ATTRIB_TYPE_POINT2:
        case Entry::ATTRIB_TYPE_POINT3:
        {
            const uint32_t needed = type == Entry::ATTRIB_TYPE_POINT2 ? 2 : 3;
            if (floatCount >= needed)
            {
                StageValues(list, needed, false);
                staged = STAGED_VECTOR;
            }
            break;
        }
        case Entry::ATTRIB_TYPE_POINT4:
        case Entry::ATTRIB_TYPE_COLOR:
            if (auto* color = NiDynamicCast(NiColorExtraData, extra))
            {
                const NiColorA& value = color->GetValue();
                const float rgba[4] = {value.r, value.g, value.b, value.a};
                StageValues(rgba, 4, false);
                staged = STAGED_VECTOR;
            }
            else if (type == Entry::ATTRIB_TYPE_POINT4 && floatCount >= 4)
            {
                StageValues(list, 4, false);
                staged = STAGED_VECTOR;
            }
            break;
        case Entry::ATTRIB_TYPE_MATRIX3:
            if (floatCount >= 9)
            {
                StageValues(list, 9, false);
                staged = STAGED_MATRIX;
            }
            break;
        case Entry::ATTRIB_TYPE_MATRIX4:
            if (floatCount >= 16)
            {
                StageValues(list, 16, false);
                staged = STAGED_MATRIX;
            }
            break;
        default:
            break;
        }
        if (staged == STAGED_NONE)
        {
            return SCM_UNKNOWN;
        }
    }
    else
    {
        staged = StageOwnData(entry);
        if (staged == STAGED_NONE)
        {
            return SCM_NOT_FOUND;
        }
    }
    switch (type)
    {
    case Entry::ATTRIB_TYPE_BOOL:
    case Entry::ATTRIB_TYPE_UNSIGNEDINT:
    case Entry::ATTRIB_TYPE_FLOAT:
    case Entry::ATTRIB_TYPE_POINT2:
    case Entry::ATTRIB_TYPE_POINT3:
    case Entry::ATTRIB_TYPE_POINT4:
    case Entry::ATTRIB_TYPE_COLOR:
        return WriteStaged(program, entry, staged, 0);
    case Entry::ATTRIB_TYPE_MATRIX3:
        return WriteStaged(program, entry, staged, 3);
    case Entry::ATTRIB_TYPE_MATRIX4:
        return WriteStaged(program, entry, staged, 4);
    default:
        return SCM_OK;
    }
}

uint32_t NiD3DShaderConstantMap::SetGlobalConstant(NiD3DShaderProgram* program, Entry* entry)
{
    const void* data = entry->GetDataSource();
    const uint32_t size = entry->GetDataSize();
    const uint32_t type = entry->GetAttributeType();
    if (type == Entry::ATTRIB_TYPE_ARRAY)
    {
        return WriteArray(program, entry, data, size);
    }
    // Each type reads a fixed number of values: data shorter than that is not read.
    uint32_t needed = 0;
    switch (type)
    {
    case Entry::ATTRIB_TYPE_BOOL:
        needed = 1;
        break;
    case Entry::ATTRIB_TYPE_UNSIGNEDINT:
    case Entry::ATTRIB_TYPE_FLOAT:
        needed = 4;
        break;
    case Entry::ATTRIB_TYPE_POINT2:
        needed = 8;
        break;
    case Entry::ATTRIB_TYPE_POINT3:
        needed = 12;
        break;
    case Entry::ATTRIB_TYPE_POINT4:
    case Entry::ATTRIB_TYPE_COLOR:
        needed = 16;
        break;
    case Entry::ATTRIB_TYPE_MATRIX3:
        needed = 36;
        break;
    case Entry::ATTRIB_TYPE_MATRIX4:
        needed = 64;
        break;
    default:
        return SCM_OK;
    }
    if (data == nullptr || size < needed)
    {
        return SCM_NO_DATA;
    }
    Staged staged = STAGED_VECTOR;
    switch (type)
    {
    case Entry::ATTRIB_TYPE_BOOL:
        staging::g_iBool = *static_cast<const uint8_t*>(data);
        staged = STAGED_BOOL;
        break;
    case Entry::ATTRIB_TYPE_UNSIGNEDINT:
        StageValues(data, 1, true);
        staged = STAGED_INTEGER;
        break;
    case Entry::ATTRIB_TYPE_MATRIX3:
        StageValues(data, 9, false);
        staged = STAGED_MATRIX;
        break;
    case Entry::ATTRIB_TYPE_MATRIX4:
        StageValues(data, 16, false);
        staged = STAGED_MATRIX;
        break;
    default:
        StageValues(data, needed / 4, false);
        break;
    }
    return WriteStaged(program, entry, staged, 0);
}
