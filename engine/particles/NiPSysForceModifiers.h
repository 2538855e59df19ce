// Forces tied to a scene object that change particle velocities each update: a pull along an
// axis or toward a point, a drag along an axis within a range, and a push away from a point, a
// line or a plane.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "engine/particles/NiPSysModifier.h"

class NiAVObject;

class NiPSysGravityModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    enum ForceType : uint32_t
    {
        FORCE_PLANAR = 0,
        FORCE_SPHERICAL = 1
    };

    NiPSysGravityModifier() = default;
    NiPSysGravityModifier(const char* name, NiAVObject* gravityObj, const NiPoint3& axis, float decay,
                          float strength, ForceType forceType, float turbulence, float turbulenceScale);

    void Update(float time, NiPSysData* data) override;

    NiAVObject* GetGravityObj() const { return m_pkGravityObj; }
    void SetGravityObj(NiAVObject* object) { m_pkGravityObj = object; }
    const NiPoint3& GetGravityAxis() const { return m_kGravityAxis; }
    void SetGravityAxis(const NiPoint3& axis) { m_kGravityAxis = axis; }
    float GetDecay() const { return m_fDecay; }
    void SetDecay(float decay) { m_fDecay = decay; }
    float GetStrength() const { return m_fStrength; }
    void SetStrength(float strength) { m_fStrength = strength; }
    ForceType GetForceType() const { return m_eForceType; }
    void SetForceType(ForceType type) { m_eForceType = type; }
    float GetTurbulence() const { return m_fTurbulence; }
    void SetTurbulence(float turbulence) { m_fTurbulence = turbulence; }
    float GetTurbulenceScale() const { return m_fTurbulenceScale; }
    void SetTurbulenceScale(float scale) { m_fTurbulenceScale = scale; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    NiAVObject* m_pkGravityObj = nullptr;
    NiPoint3 m_kGravityAxis = NiPoint3(1.0f, 0.0f, 0.0f);
    float m_fDecay = 0.0f;
    float m_fStrength = 1.0f;
    ForceType m_eForceType = FORCE_PLANAR;
    float m_fTurbulence = 0.0f;
    float m_fTurbulenceScale = 1.0f;
};

class NiPSysDragModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysDragModifier() = default;
    NiPSysDragModifier(const char* name, NiAVObject* dragObj, const NiPoint3& axis, float percentage,
                       float range, float rangeFalloff);

    void Update(float time, NiPSysData* data) override;

    NiAVObject* GetDragObj() const { return m_pkDragObj; }
    void SetDragObj(NiAVObject* object) { m_pkDragObj = object; }
    const NiPoint3& GetDragAxis() const { return m_kDragAxis; }
    void SetDragAxis(const NiPoint3& axis) { m_kDragAxis = axis; }
    float GetPercentage() const { return m_fPercentage; }
    void SetPercentage(float percentage) { m_fPercentage = percentage; }
    float GetRange() const { return m_fRange; }
    void SetRange(float range) { m_fRange = range; }
    float GetRangeFalloff() const { return m_fRangeFalloff; }
    void SetRangeFalloff(float falloff) { m_fRangeFalloff = falloff; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    NiAVObject* m_pkDragObj = nullptr;
    NiPoint3 m_kDragAxis = NiPoint3(1.0f, 0.0f, 0.0f);
    float m_fPercentage = 0.05f;
    float m_fRange = 3.4028235e38f;
    float m_fRangeFalloff = 3.4028235e38f;
};

class NiPSysBombModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    enum DecayType : uint32_t
    {
        NONE = 0,
        LINEAR = 1,
        EXPONENTIAL = 2
    };
    enum SymmType : uint32_t
    {
        SPHERICAL = 0,
        CYLINDRICAL = 1,
        PLANAR = 2
    };

    NiPSysBombModifier() = default;
    NiPSysBombModifier(const char* name, NiAVObject* bombObj, const NiPoint3& axis, float decay, float deltaV,
                       DecayType decayType, SymmType symmType);

    void Update(float time, NiPSysData* data) override;

    NiAVObject* GetBombObj() const { return m_pkBombObj; }
    void SetBombObj(NiAVObject* object) { m_pkBombObj = object; }
    const NiPoint3& GetBombAxis() const { return m_kBombAxis; }
    void SetBombAxis(const NiPoint3& axis) { m_kBombAxis = axis; }
    float GetDecay() const { return m_fDecay; }
    void SetDecay(float decay) { m_fDecay = decay; }
    float GetDeltaV() const { return m_fDeltaV; }
    void SetDeltaV(float deltaV) { m_fDeltaV = deltaV; }
    DecayType GetDecayType() const { return m_eDecayType; }
    void SetDecayType(DecayType type) { m_eDecayType = type; }
    SymmType GetSymmType() const { return m_eSymmType; }
    void SetSymmType(SymmType type) { m_eSymmType = type; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    NiAVObject* m_pkBombObj = nullptr;
    NiPoint3 m_kBombAxis = NiPoint3(1.0f, 0.0f, 0.0f);
    float m_fDecay = 0.0f;
    float m_fDeltaV = 0.0f;
    DecayType m_eDecayType = NONE;
    SymmType m_eSymmType = SPHERICAL;
};
