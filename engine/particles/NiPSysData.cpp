// Particle records, the additions batch, streaming with the older record and rotation forms,
// cloning, comparison and viewer lines.
#include "engine/particles/NiPSysData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiPSysData, NiParticlesData);

namespace
{
template <class T> T* NewArray(uint32_t count)
{
    if (count == 0)
    {
        return nullptr;
    }
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&array[i]) T();
    }
    return array;
}

template <class T> T* CopyArray(const T* source, uint32_t count)
{
    if (source == nullptr || count == 0)
    {
        return nullptr;
    }
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    std::memcpy(static_cast<void*>(array), source, sizeof(T) * count);
    return array;
}
} // namespace

bool NiParticleInfo::operator==(const NiParticleInfo& other) const
{
    return m_kVelocity == other.m_kVelocity && m_fAge == other.m_fAge && m_fLifeSpan == other.m_fLifeSpan &&
           m_fLastUpdate == other.m_fLastUpdate && m_usGeneration == other.m_usGeneration &&
           m_usTag == other.m_usTag;
}

NiPSysData::NiPSysData() = default;

NiPSysData::NiPSysData(uint16_t capacity, bool hasColors, bool hasRotations)
    : NiParticlesData(capacity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
{
    m_pkVertex = NewArray<NiPoint3>(capacity);
    if (hasColors && capacity != 0)
    {
        m_pkColor = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * capacity));
        for (uint32_t i = 0; i < capacity; ++i)
        {
            m_pkColor[i] = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    if (hasRotations)
    {
        SetRotationAngles(NewArray<float>(capacity));
        m_pfRotationSpeeds = NewArray<float>(capacity);
    }
    m_pkParticleInfo = NewArray<NiParticleInfo>(capacity);
    m_usActiveVertices = 0;
}

NiPSysData::~NiPSysData()
{
    NiFree(m_pkParticleInfo);
    NiFree(m_pfRotationSpeeds);
}

uint16_t NiPSysData::AddParticle()
{
    if (m_usNumAddedParticles == 0)
    {
        m_usAddedParticlesBase = m_usActiveVertices;
    }
    const uint32_t next = uint32_t{m_usAddedParticlesBase} + m_usNumAddedParticles;
    if (next >= m_usVertices)
    {
        return kNoSlot;
    }
    ++m_usNumAddedParticles;
    return static_cast<uint16_t>(next);
}

void NiPSysData::RemoveParticle(uint16_t particle)
{
    if (particle >= m_usActiveVertices)
    {
        return;
    }
    const uint16_t last = static_cast<uint16_t>(m_usActiveVertices - 1);
    if (particle != last)
    {
        m_pkParticleInfo[particle] = m_pkParticleInfo[last];
        if (m_pfRotationSpeeds != nullptr)
        {
            m_pfRotationSpeeds[particle] = m_pfRotationSpeeds[last];
        }
    }
    NiParticlesData::RemoveParticle(particle);
}

void NiPSysData::ResolveAddedParticles()
{
    const uint16_t live = m_usActiveVertices;
    const uint16_t base = m_usAddedParticlesBase;
    const uint16_t added = m_usNumAddedParticles;
    if (live >= base)
    {
        // A live count raised past the batch's base must not carry the batch beyond the slots.
        const uint32_t total = uint32_t{live} + added;
        m_usActiveVertices = static_cast<uint16_t>(total < m_usVertices ? total : m_usVertices);
    }
    else
    {
        m_usActiveVertices = static_cast<uint16_t>(base + added);
        uint16_t i = live;
        while (i < base && m_usActiveVertices > base)
        {
            RemoveParticle(i);
            ++i;
        }
        if (i < base)
        {
            // The pending particles ran out before the gap closed: the stale slots go.
            m_usActiveVertices = i;
        }
    }
    m_usNumAddedParticles = 0;
    m_usAddedParticlesBase = m_usActiveVertices;
}

// ---------------------------------------------------------------------------------------------
// Cloning and comparison

NiObject* NiPSysData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysData;
    CopyMembers(clone, cloning);
    return clone;
}

void NiPSysData::CopyMembers(NiPSysData* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
    const uint32_t count = m_usVertices;
    dest->Replace(m_usVertices, CopyArray(m_pkVertex, count), CopyArray(m_pkNormal, GetNormalVectorCount()),
                  CopyArray(m_pkColor, count), nullptr, 0, GetNormalBinormalTangentMethod());
    dest->SetRotations(CopyArray(GetRotations(), count));
    dest->SetSizes(CopyArray(GetSizes(), count));
    dest->SetRadii(CopyArray(GetRadii(), count));
    dest->m_usActiveVertices = m_usActiveVertices;
    dest->SetRotationAngles(CopyArray(GetRotationAngles(), count));
    dest->SetRotationAxes(CopyArray(GetRotationAxes(), count));
    dest->m_pkParticleInfo = CopyArray(m_pkParticleInfo, count);
    dest->m_pfRotationSpeeds = CopyArray(m_pfRotationSpeeds, count);
    dest->m_usNumAddedParticles = m_usNumAddedParticles;
    dest->m_usAddedParticlesBase = m_usAddedParticlesBase;
    dest->m_kBound = m_kBound;
    dest->SetConsistency(VOLATILE);
}

bool NiPSysData::IsEqual(NiObject* object)
{
    if (!NiParticlesData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysData*>(object);
    if ((m_pfRotationSpeeds == nullptr) != (other->m_pfRotationSpeeds == nullptr))
    {
        return false;
    }
    if (m_usActiveVertices != other->m_usActiveVertices)
    {
        return false;
    }
    for (uint32_t i = 0; i < m_usActiveVertices; ++i)
    {
        if (!(m_pkParticleInfo[i] == other->m_pkParticleInfo[i]))
        {
            return false;
        }
        if (m_pfRotationSpeeds != nullptr && m_pfRotationSpeeds[i] != other->m_pfRotationSpeeds[i])
        {
            return false;
        }
    }
    return m_usNumAddedParticles == other->m_usNumAddedParticles &&
           m_usAddedParticlesBase == other->m_usAddedParticlesBase;
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiPSysData::LoadBinary(NiStream& stream)
{
    NiParticlesData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    const uint32_t count = m_usVertices;
    const bool longRecords = stream.GetFileVersion() < kVersionShortRecords;
    const uint32_t recordBytes = longRecords ? 38u : 26u;
    if (uint64_t{count} * recordBytes > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return;
    }
    m_pkParticleInfo = NewArray<NiParticleInfo>(count);
    if (m_pkVertex == nullptr)
    {
        // Emitters and modifiers write a position for every particle they add.
        m_pkVertex = NewArray<NiPoint3>(count);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiParticleInfo& info = m_pkParticleInfo[i];
        stream.ReadArray(&info.m_kVelocity.x, 3);
        if (longRecords)
        {
            float dropped[3];
            stream.ReadArray(dropped, 3);
        }
        stream.Read(info.m_fAge);
        stream.Read(info.m_fLifeSpan);
        stream.Read(info.m_fLastUpdate);
        stream.Read(info.m_usGeneration);
        stream.Read(info.m_usTag);
    }

    if (stream.GetFileVersion() >= kVersionRotationSpeeds)
    {
        uint8_t present = 0;
        stream.Read(present);
        if (present != 0 && count != 0)
        {
            if (uint64_t{count} * 4u > stream.GetRemainingInput())
            {
                stream.MarkCorrupt();
                return;
            }
            m_pfRotationSpeeds = NewArray<float>(count);
            stream.ReadArray(m_pfRotationSpeeds, count);
        }
    }
    else if (GetRotationAngles() != nullptr)
    {
        m_pfRotationSpeeds = NewArray<float>(count);
    }

    stream.Read(m_usNumAddedParticles);
    stream.Read(m_usAddedParticlesBase);
    // A batch that does not fit the slots would make the next resolve run past the arrays.
    const uint32_t start =
        m_usActiveVertices > m_usAddedParticlesBase ? m_usActiveVertices : m_usAddedParticlesBase;
    const bool batchFits = m_usNumAddedParticles == 0 || start + m_usNumAddedParticles <= count;
    if (m_usActiveVertices > count || !batchFits)
    {
        m_usNumAddedParticles = 0;
        m_usAddedParticlesBase = 0;
        SetActiveVertexCount(m_usActiveVertices);
    }
}

void NiPSysData::SaveBinary(NiStream& stream)
{
    NiParticlesData::SaveBinary(stream);
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        const NiParticleInfo& info = m_pkParticleInfo[i];
        stream.WriteArray(&info.m_kVelocity.x, 3);
        stream.Write(info.m_fAge);
        stream.Write(info.m_fLifeSpan);
        stream.Write(info.m_fLastUpdate);
        stream.Write(info.m_usGeneration);
        stream.Write(info.m_usTag);
    }
    const uint8_t present = m_pfRotationSpeeds != nullptr ? 1 : 0;
    stream.Write(present);
    if (present != 0)
    {
        stream.WriteArray(m_pfRotationSpeeds, m_usVertices);
    }
    stream.Write(m_usNumAddedParticles);
    stream.Write(m_usAddedParticlesBase);
}

void NiPSysData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiParticlesData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysData"));
    NiAddViewerString(strings,
                      NiGetViewerString("m_pkParticleInfo", static_cast<const void*>(m_pkParticleInfo)));
    NiAddViewerString(strings,
                      NiGetViewerString("m_pfRotationSpeeds", static_cast<const void*>(m_pfRotationSpeeds)));
    NiAddViewerString(strings, NiGetViewerString("NumAddedParticles", m_usNumAddedParticles));
    NiAddViewerString(strings, NiGetViewerString("AddedParticlesBase", m_usAddedParticlesBase));
}
