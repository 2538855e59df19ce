// Fields: forces anchored on a scene object that act on the particles within an optional
// maximum distance, with a magnitude that may fall off with distance. Gravity, drag, radial,
// turbulence and vortex fields, and moving air.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "engine/particles/NiPSysModifier.h"

class NiAVObject;

class NiPSysFieldModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiAVObject* GetFieldObj() const { return m_pkFieldObj; }
    void SetFieldObj(NiAVObject* object) { m_pkFieldObj = object; }
    float GetMagnitude() const { return m_fMagnitude; }
    void SetMagnitude(float magnitude) { m_fMagnitude = magnitude; }
    float GetAttenuation() const { return m_fAttenuation; }
    void SetAttenuation(float attenuation) { m_fAttenuation = attenuation; }
    bool GetUseMaxDistance() const { return m_bUseMaxDistance; }
    void SetUseMaxDistance(bool use) { m_bUseMaxDistance = use; }
    float GetMaxDistance() const { return m_fMaxDistance; }
    float GetMaxDistanceSqr() const { return m_fMaxDistanceSqr; }
    // Keeps the square in step.
    void SetMaxDistance(float distance)
    {
        m_fMaxDistance = distance;
        m_fMaxDistanceSqr = distance * distance;
    }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    NiPSysFieldModifier() = default;
    NiPSysFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                        bool useMaxDistance, float maxDistance);
    void CopyMembers(NiPSysFieldModifier* dest, NiCloningProcess& cloning);

    NiAVObject* m_pkFieldObj = nullptr;
    float m_fMagnitude = 0.0f;
    float m_fAttenuation = 0.0f;
    bool m_bUseMaxDistance = false;
    float m_fMaxDistance = 0.0f;
    float m_fMaxDistanceSqr = 0.0f;
};

class NiPSysGravityFieldModifier : public NiPSysFieldModifier
{
    NiDeclareRTTI;

public:
    NiPSysGravityFieldModifier();
    NiPSysGravityFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                               bool useMaxDistance, float maxDistance, const NiPoint3& direction);

    void Update(float time, NiPSysData* data) override;

    const NiPoint3& GetDirection() const { return m_kDirection; }
    const NiPoint3& GetUnitDirection() const { return m_kUnitDirection; }
    void SetDirection(const NiPoint3& direction);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiPoint3 m_kDirection = NiPoint3(0.0f, -1.0f, 0.0f);
    NiPoint3 m_kUnitDirection = NiPoint3(0.0f, -1.0f, 0.0f);
};

class NiPSysDragFieldModifier : public NiPSysFieldModifier
{
    NiDeclareRTTI;

public:
    NiPSysDragFieldModifier() = default;
    NiPSysDragFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                            bool useMaxDistance, float maxDistance, bool useDirection,
                            const NiPoint3& direction);

    void Update(float time, NiPSysData* data) override;

    bool GetUseDirection() const { return m_bUseDirection; }
    void SetUseDirection(bool use) { m_bUseDirection = use; }
    const NiPoint3& GetDirection() const { return m_kDirection; }
    void SetDirection(const NiPoint3& direction) { m_kDirection = direction; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool m_bUseDirection = false;
    NiPoint3 m_kDirection = NiPoint3(0.0f, 0.0f, 0.0f);
};

class NiPSysRadialFieldModifier : public NiPSysFieldModifier
{
    NiDeclareRTTI;

public:
    NiPSysRadialFieldModifier() = default;
    NiPSysRadialFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                              bool useMaxDistance, float maxDistance, float radialType);

    void Update(float time, NiPSysData* data) override;

    float GetRadialType() const { return m_fRadialType; }
    // Clamped to [0, 1].
    void SetRadialType(float type);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fRadialType = 0.0f;
};

class NiPSysTurbulenceFieldModifier : public NiPSysFieldModifier
{
    NiDeclareRTTI;

public:
    NiPSysTurbulenceFieldModifier() = default;
    NiPSysTurbulenceFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                                  bool useMaxDistance, float maxDistance, float frequency);

    void Update(float time, NiPSysData* data) override;

    float GetFrequency() const { return m_fFrequency; }
    float GetPeriod() const { return m_fPeriod; }
    float GetLastKickTime() const { return m_fLastKickTime; }
    // Also sets the period between kicks.
    void SetFrequency(float frequency);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fFrequency = 0.0f;
    float m_fPeriod = 10000.0f;
    float m_fLastKickTime = -3.4028235e38f;
};

class NiPSysVortexFieldModifier : public NiPSysFieldModifier
{
    NiDeclareRTTI;

public:
    NiPSysVortexFieldModifier() = default;
    NiPSysVortexFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                              bool useMaxDistance, float maxDistance, const NiPoint3& direction);

    void Update(float time, NiPSysData* data) override;

    const NiPoint3& GetDirection() const { return m_kDirection; }
    void SetDirection(const NiPoint3& direction) { m_kDirection = direction; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiPoint3 m_kDirection = NiPoint3(0.0f, 0.0f, 0.0f);
};

class NiPSysAirFieldModifier : public NiPSysFieldModifier
{
    NiDeclareRTTI;

public:
    NiPSysAirFieldModifier();
    NiPSysAirFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude, float attenuation,
                           bool useMaxDistance, float maxDistance, const NiPoint3& direction,
                           float airFriction, float inheritVelocity, bool inheritRotation, bool componentOnly,
                           bool enableSpread, float spread);

    void Update(float time, NiPSysData* data) override;

    const NiPoint3& GetDirection() const { return m_kDirection; }
    const NiPoint3& GetUnitDirection() const { return m_kUnitDirection; }
    // A direction of no length blows along +x.
    void SetDirection(const NiPoint3& direction);
    float GetAirFriction() const { return m_fAirFriction; }
    void SetAirFriction(float friction);
    float GetInheritVelocity() const { return m_fInheritVelocity; }
    void SetInheritVelocity(float share);
    bool GetInheritRotation() const { return m_bInheritRotation; }
    void SetInheritRotation(bool inherit) { m_bInheritRotation = inherit; }
    bool GetComponentOnly() const { return m_bComponentOnly; }
    void SetComponentOnly(bool componentOnly) { m_bComponentOnly = componentOnly; }
    bool GetEnableSpread() const { return m_bEnableSpread; }
    void SetEnableSpread(bool enable) { m_bEnableSpread = enable; }
    float GetSpread() const { return m_fSpread; }
    void SetSpread(float spread);
    const NiPoint3& GetLastFieldPosition() const { return m_kLastFieldPos; }
    float GetLastFieldTime() const { return m_fLastFieldTime; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    void UpdateStill(float time, NiPSysData* data);

    NiPoint3 m_kDirection = NiPoint3(-1.0f, 0.0f, 0.0f);
    NiPoint3 m_kUnitDirection = NiPoint3(-1.0f, 0.0f, 0.0f);
    float m_fAirFriction = 0.0f;
    float m_fInheritVelocity = 0.0f;
    bool m_bInheritRotation = false;
    bool m_bComponentOnly = false;
    bool m_bEnableSpread = false;
    float m_fSpread = 0.0f;
    NiPoint3 m_kLastFieldPos = NiPoint3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    float m_fLastFieldTime = 3.4028235e38f;
};
