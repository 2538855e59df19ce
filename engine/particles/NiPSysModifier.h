// Base of every step a particle system runs on its particles in each update: a name the
// controllers find it by, the order value that places it in the system's list, the owning system
// (not counted) and an active switch.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiObject.h"

#include <cstdint>

class NiParticleSystem;
class NiPSysData;

class NiPSysModifier : public NiObject
{
    NiDeclareRTTI;

public:
    // Order values of the library's modifiers when built with arguments.
    static constexpr uint32_t ORDER_KILLOLDPARTICLES = 0;
    static constexpr uint32_t ORDER_EMITTER = 1000;
    static constexpr uint32_t ORDER_SPAWN = 1000;
    static constexpr uint32_t ORDER_GENERAL = 3000;
    static constexpr uint32_t ORDER_FORCE = 4000;
    static constexpr uint32_t ORDER_COLLIDER = 5000;
    static constexpr uint32_t ORDER_POS_UPDATE = 6000;
    static constexpr uint32_t ORDER_MESH_UPDATE = 6500;
    static constexpr uint32_t ORDER_BOUND_UPDATE = 7000;

    NiPSysModifier() = default;
    NiPSysModifier(const char* name, uint32_t order);

    virtual void Update(float time, NiPSysData* data) = 0;
    virtual void InitializeNewParticle(NiPSysData* data, uint16_t slot);
    virtual void OnSystemReset();
    virtual void SetActive(bool active) { m_bActive = active; }
    virtual void SetSystemPointer(NiParticleSystem* system) { m_pkTarget = system; }

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }
    uint32_t GetOrder() const { return m_uiOrder; }
    void SetOrder(uint32_t order) { m_uiOrder = order; }
    NiParticleSystem* GetSystemPointer() const { return m_pkTarget; }
    bool GetActive() const { return m_bActive; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    void CopyMembers(NiPSysModifier* dest, NiCloningProcess& cloning);

    NiFixedString m_kName;
    uint32_t m_uiOrder = 0;
    NiParticleSystem* m_pkTarget = nullptr;
    bool m_bActive = true;
};

NiSmartPointer(NiPSysModifier);
