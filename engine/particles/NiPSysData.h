// Per-particle storage of a particle system: the particle-data arrays, one simulation record per
// slot, optional rotation speeds, and the batch of additions that waits behind the live range
// until the next resolve makes it live.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "engine/scene/NiParticlesData.h"

#include <cstdint>

struct NiParticleInfo
{
    NiPoint3 m_kVelocity = NiPoint3(0.0f, 0.0f, 0.0f);
    float m_fAge = 0.0f;
    float m_fLifeSpan = 0.0f;
    float m_fLastUpdate = 0.0f;
    uint16_t m_usGeneration = 0;
    uint16_t m_usTag = 0;

    bool operator==(const NiParticleInfo& other) const;
};

class NiPSysData : public NiParticlesData
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t kNoSlot = 0xFFFF;
    // Files before this version carry a dropped vector in every particle record.
    static constexpr uint32_t kVersionShortRecords = 0x0A030005;   // 10.3.0.5
    static constexpr uint32_t kVersionRotationSpeeds = 0x14000002; // 20.0.0.2

    NiPSysData();
    NiPSysData(uint16_t capacity, bool hasColors, bool hasRotations);
    ~NiPSysData() override;

    // Moves the last live particle into the slot (order not kept) with its record and speed.
    void RemoveParticle(uint16_t particle) override;
    // The next free slot behind the live range and the pending batch, or kNoSlot when full.
    virtual uint16_t AddParticle();
    // Makes the pending batch live, closing any gap that deaths left before it.
    virtual void ResolveAddedParticles();

    NiParticleInfo* GetParticleInfo() const { return m_pkParticleInfo; }
    float* GetRotationSpeeds() const { return m_pfRotationSpeeds; }
    uint16_t GetNumAddedParticles() const { return m_usNumAddedParticles; }
    uint16_t GetAddedParticlesBase() const { return m_usAddedParticlesBase; }
    void ClearAddedParticles()
    {
        m_usNumAddedParticles = 0;
        m_usAddedParticlesBase = 0;
    }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiPSysData* dest, NiCloningProcess& cloning);

    NiParticleInfo* m_pkParticleInfo = nullptr;
    float* m_pfRotationSpeeds = nullptr;
    uint16_t m_usNumAddedParticles = 0;
    uint16_t m_usAddedParticlesBase = 0;
};

NiSmartPointer(NiPSysData);
