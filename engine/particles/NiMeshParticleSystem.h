// Mesh particle systems: every particle is drawn as a scene object. The data keeps a container
// node whose child i is the mesh of particle slot i, and per-generation pools of spare meshes;
// the mesh update modifier gives new particles their generation's mesh and places and animates
// every mesh by its particle each update.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysModifier.h"
#include "engine/particles/NiParticleSystem.h"

#include <memory>
#include <vector>

class NiMeshPSysData : public NiPSysData
{
    NiDeclareRTTI;

public:
    // A default pool size of all bits set means the particle capacity.
    static constexpr uint32_t kPoolSizeIsCapacity = 0xFFFFFFFF;
    static constexpr uint32_t kVersionPools = 0x0A010001; // 10.1.0.1

    NiMeshPSysData();
    NiMeshPSysData(bool hasColors, uint16_t capacity, bool hasRotations, uint32_t defaultPoolSize,
                   uint32_t generations, bool fillPoolsOnLoad);
    ~NiMeshPSysData() override;

    void RemoveParticle(uint16_t particle) override;
    void ResolveAddedParticles() override;
    void SetActiveVertexCount(uint16_t active) override;

    NiNode* GetContainer() const { return m_spParticleMeshes; }
    bool GetFillPoolsOnLoad() const { return m_bFillPoolsOnLoad; }
    uint32_t GetDefaultPoolSize() const { return m_uiDefaultPoolSize; }
    void SetNumGenerations(uint32_t generations);
    uint32_t GetNumGenerations() const { return static_cast<uint32_t>(m_kPools.size()); }
    // Capacity and used count of a generation's pool; 0 for a missing pool.
    uint32_t GetPoolCapacity(uint32_t generation) const;
    uint32_t GetPoolSize(uint32_t generation) const;
    void ReturnMeshToPool(uint32_t generation, NiAVObject* mesh);
    // The last spare mesh of the pool, removed from it; null when there is none.
    NiAVObjectPtr TakeMeshFromPool(uint32_t generation);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    struct Pool
    {
        uint32_t m_uiCapacity = 0;
        std::vector<NiAVObjectPtr> m_kMeshes;
    };

    NiNodePtr m_spParticleMeshes;
    bool m_bFillPoolsOnLoad = false;
    uint32_t m_uiDefaultPoolSize = 0;
    std::vector<std::unique_ptr<Pool>> m_kPools;
};
NiSmartPointer(NiMeshPSysData);

class NiPSysMeshUpdateModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysMeshUpdateModifier() = default;
    explicit NiPSysMeshUpdateModifier(const char* name);

    void Update(float time, NiPSysData* data) override;
    void InitializeNewParticle(NiPSysData* data, uint16_t slot) override;

    uint32_t GetMeshCount() const { return static_cast<uint32_t>(m_kMeshes.size()); }
    NiAVObject* GetMeshAt(uint32_t index) const;
    // Replacing past the end grows the list.
    void SetMeshAt(uint32_t index, NiAVObject* mesh);
    // Fills the generation's pool with clones of its mesh up to the pool's capacity.
    void FillPool(uint32_t generation, NiMeshPSysData* data);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    std::vector<NiAVObjectPtr> m_kMeshes;
};

class NiMeshParticleSystem : public NiParticleSystem
{
    NiDeclareRTTI;

public:
    NiMeshParticleSystem() = default;
    NiMeshParticleSystem(NiMeshPSysData* data, bool worldSpace);
    NiMeshParticleSystem(uint16_t capacity, bool hasColors, bool hasRotations, bool worldSpace,
                         uint32_t defaultPoolSize, uint32_t generations, bool fillPoolsOnLoad);

    NiMeshPSysData* GetMeshData() const;
    float GetLastDownwardTime() const { return m_fLastDownwardTime; }

    bool SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid) override;
    void UpdateDownwardPass(float time, bool updateControllers) override;
    void UpdateSelectedDownwardPass(float time) override;
    void UpdateRigidDownwardPass(float time) override;
    void UpdatePropertiesDownward(NiPropertyState* parentState) override;
    void UpdateEffectsDownward(NiDynamicEffectState* parentState) override;
    void UpdateWorldData() override;
    void UpdateWorldBound() override;
    void OnVisible(NiCullingProcess& culler) override;
    void PurgeRendererData(NiRenderer* renderer) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fLastDownwardTime = 0.0f;
    bool m_bLastUpdateControllers = true;
};
NiSmartPointer(NiMeshParticleSystem);
