// Shared helpers of the particle suite: a modifier that records what the system asks of it, and
// particles placed directly into a data object.
#pragma once

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiParticleSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace psystest
{
// Records each call in a log shared by the modifiers of one test.
class RecordingModifier : public NiPSysModifier
{
public:
    RecordingModifier(const char* name, uint32_t order, std::vector<std::string>* log)
        : NiPSysModifier(name, order), m_log(log)
    {
    }

    void Update(float time, NiPSysData*) override
    {
        m_log->push_back(std::string(static_cast<const char*>(GetName())));
        m_times.push_back(time);
        m_systemLastTimes.push_back(m_pkTarget != nullptr ? m_pkTarget->GetLastTime() : 0.0f);
    }
    void InitializeNewParticle(NiPSysData*, uint16_t slot) override { m_initialized.push_back(slot); }
    void OnSystemReset() override { ++m_resets; }

    std::vector<std::string>* m_log;
    std::vector<float> m_times;
    std::vector<float> m_systemLastTimes;
    std::vector<uint16_t> m_initialized;
    int m_resets = 0;
};

// Exposes the members a test sets up directly.
class TestData : public NiPSysData
{
public:
    using NiPSysData::NiPSysData;
    void SetCounters(uint16_t added, uint16_t base)
    {
        m_usNumAddedParticles = added;
        m_usAddedParticlesBase = base;
    }
};

// Adds a particle and writes a marker into its record's tag and x position.
inline uint16_t AddMarked(NiPSysData* data, uint16_t tag)
{
    const uint16_t slot = data->AddParticle();
    if (slot != NiPSysData::kNoSlot)
    {
        data->GetParticleInfo()[slot].m_usTag = tag;
        data->GetVertices()[slot].x = static_cast<float>(tag);
    }
    return slot;
}

// `count` live particles tagged 0, 1, 2 ...
inline void FillLive(NiPSysData* data, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i)
    {
        AddMarked(data, i);
    }
    data->ResolveAddedParticles();
}

inline std::vector<uint8_t> SaveToBytes(const std::vector<NiObject*>& objects)
{
    NiStream stream;
    for (NiObject* object : objects)
    {
        stream.InsertObject(object);
    }
    char* buffer = nullptr;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
    if (stream.Save(buffer, size))
    {
        bytes.assign(buffer, buffer + size);
    }
    NiFree(buffer);
    return bytes;
}
} // namespace psystest
