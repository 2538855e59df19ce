// The modifiers that give particles their life cycle: ageing and death (with spawning from the
// dying), spawning of derived particles, movement by velocity, and the bound kept up to date over
// interleaved subsets of the particles.
#pragma once

#include "engine/core/math/NiBound.h"
#include "engine/particles/NiPSysModifier.h"

class NiMeshPSysData;
class NiPSysSpawnModifier;

class NiPSysAgeDeathModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysAgeDeathModifier() = default;
    NiPSysAgeDeathModifier(const char* name, bool spawnOnDeath, NiPSysSpawnModifier* spawnModifier);

    void Update(float time, NiPSysData* data) override;

    bool GetSpawnOnDeath() const { return m_bSpawnOnDeath; }
    void SetSpawnOnDeath(bool spawn) { m_bSpawnOnDeath = spawn; }
    NiPSysSpawnModifier* GetSpawnModifier() const { return m_pkSpawnModifier; }
    void SetSpawnModifier(NiPSysSpawnModifier* modifier) { m_pkSpawnModifier = modifier; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    bool m_bSpawnOnDeath = false;
    // Not counted: the system's modifier list keeps it alive.
    NiPSysSpawnModifier* m_pkSpawnModifier = nullptr;
};

class NiPSysSpawnModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysSpawnModifier() = default;
    NiPSysSpawnModifier(const char* name, uint16_t generations, float percentage, uint16_t minimum,
                        uint16_t maximum, float speedChaos, float directionChaos, float lifeSpan,
                        float lifeSpanVariation);

    // Spawning happens only when the age/death modifier or a collider asks.
    void Update(float, NiPSysData*) override {}
    virtual void SpawnParticles(float currentTime, float spawnTime, uint16_t source,
                                NiParticleSystem* sourceSystem);
    virtual void SpawnParticle(float currentTime, float spawnTime, uint16_t source,
                               NiParticleSystem* sourceSystem);

    uint16_t GetNumSpawnGenerations() const { return m_usNumSpawnGenerations; }
    float GetPercentageSpawned() const { return m_fPercentageSpawned; }
    uint16_t GetMinNumToSpawn() const { return m_usMinNumToSpawn; }
    uint16_t GetMaxNumToSpawn() const { return m_usMaxNumToSpawn; }
    float GetSpawnSpeedChaos() const { return m_fSpawnSpeedChaos; }
    float GetSpawnDirChaos() const { return m_fSpawnDirChaos; }
    float GetLifeSpan() const { return m_fLifeSpan; }
    float GetLifeSpanVar() const { return m_fLifeSpanVar; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_usNumSpawnGenerations = 1;
    float m_fPercentageSpawned = 1.0f;
    uint16_t m_usMinNumToSpawn = 1;
    uint16_t m_usMaxNumToSpawn = 1;
    float m_fSpawnSpeedChaos = 0.0f;
    float m_fSpawnDirChaos = 0.0f;
    float m_fLifeSpan = 0.0f;
    float m_fLifeSpanVar = 0.0f;
};

class NiPSysPositionModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysPositionModifier() = default;
    explicit NiPSysPositionModifier(const char* name);

    void Update(float time, NiPSysData* data) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiPSysBoundUpdateModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysBoundUpdateModifier() = default;
    NiPSysBoundUpdateModifier(const char* name, int16_t updateSkip);
    ~NiPSysBoundUpdateModifier() override;

    void Update(float time, NiPSysData* data) override;
    // Moves the dynamic-bounds flag from the system it leaves to the one it joins.
    void SetSystemPointer(NiParticleSystem* system) override;

    // Stores the subset count and starts over with max(skip, 1) empty spheres.
    void SetUpdateSkip(int16_t skip);
    int16_t GetUpdateSkip() const { return m_sUpdateSkip; }
    uint16_t GetUpdateCount() const { return m_usUpdateCount; }
    const NiBound& GetSubsetBound(uint16_t index) const { return m_pkBounds[index]; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    // The variant for mesh particles: the meshes' world bounds, written into the container.
    void UpdateMeshBound(NiMeshPSysData* data);

    int16_t m_sUpdateSkip = 0;
    uint16_t m_usUpdateCount = 0;
    NiBound* m_pkBounds = nullptr;
};
