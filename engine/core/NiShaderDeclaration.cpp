// Shader declarations: entry changes with their bounds, the semantic-name table, the default
// semantics of a geometry and the declaration merged from what a geometry's materials ask for.
#include "engine/core/NiShaderDeclaration.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"

#include <algorithm>
#include <array>

NiImplementRTTI(NiShaderDeclaration, NiObject);

namespace
{
constexpr const char* kSemanticTexts[NiShaderDeclaration::USAGE_COUNT] = {
    "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
    "BINORMAL", "TESSFACTOR",  "POSITIONT",    "COLOR",  "FOG",   "DEPTH",    "SAMPLE",
};

std::array<NiFixedString, NiShaderDeclaration::USAGE_COUNT> s_semanticNames;
const NiFixedString s_noName;

using SemanticList = std::array<NiShaderDeclaration::SemanticDesc, NiShaderDeclaration::kMaxSemantics>;

// The usage code and index the short SetEntry gives each kind 0 to 14.
bool UsageOfKind(int32_t kind, uint32_t& usage, uint32_t& usageIndex)
{
    usageIndex = 0;
    switch (kind)
    {
    case NiShaderDeclaration::SHADERPARAM_POSITION:
        usage = NiShaderDeclaration::USAGE_POSITION;
        return true;
    case NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT:
        usage = NiShaderDeclaration::USAGE_BLENDWEIGHT;
        return true;
    case NiShaderDeclaration::SHADERPARAM_BLENDINDICES:
        usage = NiShaderDeclaration::USAGE_BLENDINDICES;
        return true;
    case NiShaderDeclaration::SHADERPARAM_NORMAL:
        usage = NiShaderDeclaration::USAGE_NORMAL;
        return true;
    case NiShaderDeclaration::SHADERPARAM_COLOR:
        usage = NiShaderDeclaration::USAGE_COLOR;
        return true;
    case NiShaderDeclaration::SHADERPARAM_TANGENT:
        usage = NiShaderDeclaration::USAGE_TANGENT;
        return true;
    case NiShaderDeclaration::SHADERPARAM_BINORMAL:
        usage = NiShaderDeclaration::USAGE_BINORMAL;
        return true;
    default:
        if (kind >= NiShaderDeclaration::SHADERPARAM_TEXCOORD0 &&
            kind <= NiShaderDeclaration::SHADERPARAM_TEXCOORD7)
        {
            usage = NiShaderDeclaration::USAGE_TEXCOORD;
            usageIndex = static_cast<uint32_t>(kind - NiShaderDeclaration::SHADERPARAM_TEXCOORD0);
            return true;
        }
        return false;
    }
}

void ResetList(SemanticList& list)
{
    list.fill(NiShaderDeclaration::SemanticDesc());
}

// Appends the records of `source` up to its terminator, skipping a semantic and usage index
// already collected; what does not fit in the collected list is dropped.
void Merge(const NiShaderDeclaration::SemanticDesc* source, SemanticList& collected, uint32_t& count)
{
    for (uint32_t i = 0; i < NiShaderDeclaration::kMaxSemantics; ++i)
    {
        const NiShaderDeclaration::SemanticDesc& record = source[i];
        if (record.m_uiUsageIndex == NiShaderDeclaration::kEndOfList)
        {
            return;
        }
        bool known = false;
        for (uint32_t j = 0; j < count && !known; ++j)
        {
            known = collected[j].m_kUsage == record.m_kUsage &&
                    collected[j].m_uiUsageIndex == record.m_uiUsageIndex;
        }
        if (known)
        {
            continue;
        }
        if (count == NiShaderDeclaration::kMaxSemantics)
        {
            return;
        }
        collected[count++] = record;
    }
}

void AddDefault(NiShaderDeclaration::SemanticDesc* list, uint32_t& count, int32_t kind, uint32_t type,
                uint32_t usage, uint32_t usageIndex)
{
    NiShaderDeclaration::SemanticDesc& record = list[count++];
    record.m_uiStreamIndex = 0;
    record.m_eInput = kind;
    record.m_eType = type;
    record.m_kUsage = NiShaderDeclaration::GetSemanticName(usage);
    record.m_uiUsageIndex = usageIndex;
    record.m_uiExtraData = 0;
}

// Asks one material instance; true merges what it states, false with kUseDefaults in the first
// record asks for the defaults.
struct Asker
{
    NiGeometry* m_geometry;
    SemanticList m_collected;
    SemanticList m_scratch;
    uint32_t m_count = 0;
    bool m_anyStated = false;

    enum Answer
    {
        STATED,
        WANTS_DEFAULTS,
        NOTHING
    };

    Answer Ask(const NiMaterialInstance& instance)
    {
        NiMaterial* material = instance.GetMaterial();
        if (material == nullptr)
        {
            return NOTHING;
        }
        ResetList(m_scratch);
        if (material->GetVertexInputSemantics(m_geometry, instance.GetMaterialExtraData(), m_scratch.data()))
        {
            Merge(m_scratch.data(), m_collected, m_count);
            m_anyStated = true;
            return STATED;
        }
        return m_scratch[0].m_uiUsageIndex == NiShaderDeclaration::kUseDefaults ? WANTS_DEFAULTS : NOTHING;
    }

    void MergeDefaults()
    {
        ResetList(m_scratch);
        NiShaderDeclaration::GetDefaultSemantics(m_geometry, m_scratch.data());
        Merge(m_scratch.data(), m_collected, m_count);
    }
};

int32_t FindInstance(const NiGeometry* geometry, const NiMaterial* material)
{
    for (uint32_t i = 0; i < geometry->GetMaterialCount(); ++i)
    {
        if (geometry->GetMaterialInstanceAt(i)->GetMaterial() == material)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}
} // namespace

NiShaderDeclaration::Entry::Entry() : m_kUsage(GetSemanticName(USAGE_POSITION)) {}

NiShaderDeclaration::SemanticDesc::SemanticDesc() : m_kUsage(GetSemanticName(USAGE_POSITION)) {}

// ---------------------------------------------------------------------------------------------
// Semantic names

const NiFixedString& NiShaderDeclaration::GetSemanticName(uint32_t usage)
{
    return usage < USAGE_COUNT ? s_semanticNames[usage] : s_noName;
}

void NiShaderDeclaration::CreateSemanticNames()
{
    for (uint32_t i = 0; i < USAGE_COUNT; ++i)
    {
        s_semanticNames[i] = kSemanticTexts[i];
    }
}

void NiShaderDeclaration::ReleaseSemanticNames()
{
    for (NiFixedString& name : s_semanticNames)
    {
        name = NiFixedString();
    }
}

// ---------------------------------------------------------------------------------------------
// Entries

void NiShaderDeclaration::AllocateStreams(uint32_t maxEntriesPerStream, uint32_t streamCount)
{
    m_uiMaxEntriesPerStream = maxEntriesPerStream;
    m_uiStreamCount = streamCount;
    m_kStreams.assign(streamCount, Stream());
    for (Stream& stream : m_kStreams)
    {
        stream.m_kEntries.resize(maxEntriesPerStream);
    }
}

bool NiShaderDeclaration::SetEntry(uint32_t entryIndex, int32_t kind, uint32_t type, uint32_t stream)
{
    uint32_t usage = 0;
    uint32_t usageIndex = 0;
    if (!UsageOfKind(kind, usage, usageIndex))
    {
        return false;
    }
    return SetEntry(stream, entryIndex, kind, type, GetSemanticName(usage), usageIndex, 0);
}

bool NiShaderDeclaration::SetEntry(uint32_t stream, uint32_t entryIndex, int32_t kind, uint32_t type,
                                   const NiFixedString& semantic, uint32_t usageIndex, uint32_t extraData)
{
    if (entryIndex >= m_uiMaxEntriesPerStream || stream >= m_uiStreamCount)
    {
        return false;
    }
    Stream& target = m_kStreams[stream];
    Entry& entry = target.m_kEntries[entryIndex];
    if (entry.m_eInput == kind && entry.m_eType == type && entry.m_kUsage == semantic &&
        entry.m_uiUsageIndex == usageIndex && entry.m_uiExtraData == extraData)
    {
        return true;
    }
    entry.m_eInput = kind;
    entry.m_eType = kind == SHADERPARAM_BLENDWEIGHT ? static_cast<uint32_t>(PARAMTYPE_FLOAT3) : type;
    entry.m_kUsage = semantic;
    entry.m_uiUsageIndex = usageIndex;
    entry.m_uiExtraData = extraData;
    if (target.m_uiEntriesInUse < entryIndex + 1)
    {
        target.m_uiEntriesInUse = entryIndex + 1;
    }
    MarkAsModified();
    return true;
}

bool NiShaderDeclaration::RemoveEntry(uint32_t entryIndex, uint32_t stream)
{
    if (entryIndex >= m_uiMaxEntriesPerStream || stream >= m_uiStreamCount)
    {
        return false;
    }
    Entry& entry = m_kStreams[stream].m_kEntries[entryIndex];
    entry.m_eInput = SHADERPARAM_INVALID;
    entry.m_eType = PARAMTYPE_NONE;
    MarkAsModified();
    return true;
}

void NiShaderDeclaration::MarkAsModified()
{
    m_bModified = true;
}

bool NiShaderDeclaration::ClearAllEntries(uint32_t stream)
{
    if (stream >= m_uiStreamCount)
    {
        return false;
    }
    for (Entry& entry : m_kStreams[stream].m_kEntries)
    {
        entry.m_eInput = SHADERPARAM_INVALID;
        entry.m_eType = PARAMTYPE_NONE;
    }
    MarkAsModified();
    return true;
}

const NiShaderDeclaration::Entry* NiShaderDeclaration::GetEntry(uint32_t entryIndex, uint32_t stream) const
{
    if (entryIndex >= m_uiMaxEntriesPerStream || stream >= m_uiStreamCount)
    {
        return nullptr;
    }
    return &m_kStreams[stream].m_kEntries[entryIndex];
}

uint32_t NiShaderDeclaration::GetEntriesInUse(uint32_t stream) const
{
    return stream < m_uiStreamCount ? m_kStreams[stream].m_uiEntriesInUse : 0;
}

NiShaderDeclaration::Stream* NiShaderDeclaration::GetStream(uint32_t stream)
{
    return stream < m_uiStreamCount ? &m_kStreams[stream] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Declarations for geometry

void NiShaderDeclaration::GetDefaultSemantics(NiGeometry* geometry, SemanticDesc* semantics)
{
    uint32_t count = 0;
    AddDefault(semantics, count, SHADERPARAM_POSITION, PARAMTYPE_FLOAT3, USAGE_POSITION, 0);
    if (geometry != nullptr)
    {
        NiSkinInstance* skin = geometry->GetSkinInstance();
        NiSkinPartition* partition = skin != nullptr ? skin->GetSkinPartition() : nullptr;
        if (partition != nullptr)
        {
            AddDefault(semantics, count, SHADERPARAM_BLENDWEIGHT, PARAMTYPE_FLOAT3, USAGE_BLENDWEIGHT, 0);
            if (partition->GetPartitionCount() > 0 && partition->GetPartitions() != nullptr &&
                partition->GetPartitions()[0].m_pucBonePalette != nullptr)
            {
                AddDefault(semantics, count, SHADERPARAM_BLENDINDICES, PARAMTYPE_UBYTE4, USAGE_BLENDINDICES,
                           0);
            }
        }
        if (geometry->ContainsVertexData(SHADERPARAM_NORMAL))
        {
            AddDefault(semantics, count, SHADERPARAM_NORMAL, PARAMTYPE_FLOAT3, USAGE_NORMAL, 0);
        }
        if (geometry->ContainsVertexData(SHADERPARAM_COLOR))
        {
            AddDefault(semantics, count, SHADERPARAM_COLOR, PARAMTYPE_COLOR, USAGE_COLOR, 0);
        }
        for (int32_t kind = SHADERPARAM_TEXCOORD0; kind <= SHADERPARAM_TEXCOORD7; ++kind)
        {
            if (geometry->ContainsVertexData(static_cast<uint32_t>(kind)))
            {
                AddDefault(semantics, count, kind, PARAMTYPE_FLOAT2, USAGE_TEXCOORD,
                           static_cast<uint32_t>(kind - SHADERPARAM_TEXCOORD0));
            }
        }
        if (geometry->GetNormalBinormalTangentMethod() != 0 &&
            geometry->ContainsVertexData(SHADERPARAM_BINORMAL) &&
            geometry->ContainsVertexData(SHADERPARAM_TANGENT))
        {
            AddDefault(semantics, count, SHADERPARAM_BINORMAL, PARAMTYPE_FLOAT3, USAGE_BINORMAL, 0);
            AddDefault(semantics, count, SHADERPARAM_TANGENT, PARAMTYPE_FLOAT3, USAGE_TANGENT, 0);
        }
    }
    // At most fifteen records come before the terminator, so it always fits.
    semantics[count].m_uiUsageIndex = kEndOfList;
}

bool NiShaderDeclaration::CreateDeclarationForGeometry(NiGeometry* geometry)
{
    if (geometry == nullptr)
    {
        return false;
    }
    Asker asker{geometry, {}, {}};
    bool useDefaults = false;

    const int32_t activeIndex = geometry->GetActiveMaterialIndex();
    if (const NiMaterialInstance* active = geometry->GetActiveMaterialInstance())
    {
        useDefaults = asker.Ask(*active) == Asker::WANTS_DEFAULTS;
    }

    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return false;
    }
    NiMaterial* defaultMaterial = renderer->GetDefaultMaterial();
    int32_t defaultIndex = -1;
    for (uint32_t i = 0; i < geometry->GetMaterialCount(); ++i)
    {
        if (static_cast<int32_t>(i) == activeIndex)
        {
            continue;
        }
        const NiMaterialInstance& instance = *geometry->GetMaterialInstanceAt(i);
        if (defaultMaterial != nullptr && instance.GetMaterial() == defaultMaterial)
        {
            // The default material is asked last, after every other material.
            defaultIndex = static_cast<int32_t>(i);
            continue;
        }
        if (asker.Ask(instance) == Asker::WANTS_DEFAULTS)
        {
            useDefaults = true;
        }
    }

    if (asker.m_count == 0 && defaultMaterial != nullptr)
    {
        geometry->ApplyMaterial(defaultMaterial, NiMaterialInstance::kDefaultExtraData);
        defaultIndex = FindInstance(geometry, defaultMaterial);
    }
    bool defaultsMerged = false;
    if (defaultIndex >= 0)
    {
        // Looked up again: applying the default material may have moved the list.
        if (asker.Ask(*geometry->GetMaterialInstanceAt(static_cast<uint32_t>(defaultIndex))) ==
            Asker::WANTS_DEFAULTS)
        {
            asker.MergeDefaults();
            defaultsMerged = true;
        }
    }
    if (!defaultsMerged)
    {
        if (useDefaults)
        {
            asker.MergeDefaults();
        }
        else if (!asker.m_anyStated)
        {
            return false;
        }
    }
    // A material that answered with an empty list states nothing either.
    if (asker.m_count == 0)
    {
        return false;
    }

    // The streams that hold records, ascending, and the most records any of them holds.
    uint32_t streams[kMaxSemantics];
    uint32_t streamsUsed = 0;
    uint32_t maxEntries = 0;
    for (uint32_t i = 0; i < asker.m_count; ++i)
    {
        const uint32_t stream = asker.m_collected[i].m_uiStreamIndex;
        uint32_t records = 0;
        for (uint32_t j = 0; j < asker.m_count; ++j)
        {
            records += asker.m_collected[j].m_uiStreamIndex == stream ? 1 : 0;
        }
        maxEntries = std::max(maxEntries, records);
        if (std::find(streams, streams + streamsUsed, stream) == streams + streamsUsed)
        {
            streams[streamsUsed++] = stream;
        }
    }
    std::sort(streams, streams + streamsUsed);
    const uint64_t streamCount = static_cast<uint64_t>(streams[streamsUsed - 1]) + 1;
    if (streamCount > UINT32_MAX)
    {
        return false;
    }

    NiShaderDeclarationPtr declaration =
        renderer->CreateShaderDeclaration(maxEntries, static_cast<uint32_t>(streamCount));
    if (declaration == nullptr)
    {
        return false;
    }
    for (uint32_t s = 0; s < streamsUsed; ++s)
    {
        uint32_t entry = 0;
        for (uint32_t i = 0; i < asker.m_count; ++i)
        {
            const SemanticDesc& record = asker.m_collected[i];
            if (record.m_uiStreamIndex == streams[s])
            {
                declaration->SetEntry(streams[s], entry++, record.m_eInput, record.m_eType, record.m_kUsage,
                                      record.m_uiUsageIndex, record.m_uiExtraData);
            }
        }
    }
    geometry->SetShaderDeclaration(declaration);
    return true;
}
