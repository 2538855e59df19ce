// A scene-graph particle system: its particle data, the modifiers it runs on every update in
// ascending order value, the update time, resets, world-space simulation and bounds.
#pragma once

#include "engine/core/math/NiTransform.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysModifier.h"
#include "engine/scene/NiParticles.h"

#include <atomic>
#include <cfloat>
#include <vector>

class NiAVObject;

// Allows UpdateSystem to hand updates to the parallel update task manager. The client leaves it
// off; a caller that turns it on brackets each frame with the manager's batch calls and touches
// no particle system before the batch ends.
extern std::atomic<bool> g_bParallelUpdateEnabled;

// The cosine computed in double precision and rounded once to float.
float NiCos(float angle);

class NiParticleSystem : public NiParticles
{
    NiDeclareRTTI;

public:
    NiParticleSystem();
    NiParticleSystem(NiPSysData* data, bool worldSpace);
    NiParticleSystem(uint16_t capacity, bool hasColors, bool hasRotations, bool worldSpace);
    ~NiParticleSystem() override;

    // Runs the update here, or on the task manager's worker when parallel updates are allowed.
    virtual void UpdateSystem(float time);
    virtual void DoUpdate(float time);

    // Inserts after every modifier of a lower or equal order and attaches it to this system.
    void AddModifier(NiPSysModifier* modifier);
    uint32_t GetModifierCount() const { return static_cast<uint32_t>(m_kModifierList.size()); }
    NiPSysModifier* GetModifierAt(uint32_t index) const;
    // The first modifier of that name, or null.
    NiPSysModifier* GetModifierByName(const NiFixedString& name) const;
    bool HasModifier(const NiPSysModifier* modifier) const;

    void ResetParticleSystem();
    void RequestReset() { m_bResetSystem = true; }
    bool GetResetRequested() const { return m_bResetSystem; }
    // Every modifier finishes a particle that an emitter or spawn has just added.
    void InitializeNewParticle(uint16_t slot);

    NiPSysData* GetPSysData() const
    {
        return static_cast<NiPSysData*>(static_cast<NiGeometryData*>(m_spModelData));
    }
    bool GetWorldSpace() const { return m_bWorldSpace; }
    void SetWorldSpace(bool worldSpace) { m_bWorldSpace = worldSpace; }
    float GetLastTime() const { return m_fLastTime; }
    bool GetDynamicBounds() const { return m_bDynamicBounds; }
    void SetDynamicBounds(bool dynamic) { m_bDynamicBounds = dynamic; }
    const NiTransform& GetUnmodifiedWorldTransform() const { return m_kUnmodifiedWorld; }

    // The transform from an object's space into a system's space; identity when either is
    // missing or they are the same. A collapsed system scale is raised before inverting.
    static NiTransform ComputeObjectToSystemTransform(NiAVObject* system, NiAVObject* object);
    // Lowers `time` to the earliest begin key time of a modifier controller below the object.
    static void GetMinModifierCtlrBeginTime(NiAVObject* object, float& time);

    void SetModelData(NiGeometryData* data) override;
    bool SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid) override;
    void UpdateDownwardPass(float time, bool updateControllers) override;
    void UpdateSelectedDownwardPass(float time) override;
    void UpdateRigidDownwardPass(float time) override;
    void UpdateWorldData() override;
    void UpdateWorldBound() override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

    // Modifier lists longer than this fail the load.
    static constexpr uint32_t kMaxModifiers = 65535;

protected:
    void CopyMembers(NiParticleSystem* dest, NiCloningProcess& cloning);

    bool m_bWorldSpace = true;
    std::vector<NiPSysModifierPtr> m_kModifierList;
    float m_fLastTime = -FLT_MAX;
    bool m_bResetSystem = false;
    bool m_bDynamicBounds = false;
    NiTransform m_kUnmodifiedWorld;
};

NiSmartPointer(NiParticleSystem);
