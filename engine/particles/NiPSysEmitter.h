// Emitters: the modifiers that create particles when asked, drawing each new particle's speed,
// direction, radius and life span from their parameters. Volume emitters place new particles in
// a box, cylinder or ball in the space of a scene object.
#pragma once

#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiTransform.h"
#include "engine/particles/NiPSysModifier.h"

class NiAVObject;
struct NiParticleInfo;

class NiPSysEmitter : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    // Files before this version carry no radius variation.
    static constexpr uint32_t kVersionRadiusVariation = 0x0A030002; // 10.3.0.2

    // Emission happens only through EmitParticles.
    void Update(float, NiPSysData*) override {}
    // Creates up to `count` particles at `time`, the i-th already `ages[i]` old.
    virtual void EmitParticles(float time, uint16_t count, const float* ages);
    // Writes the start position and turns the emitter-space velocity into the system's space.
    virtual void SetStartPositionAndVelocity(NiPoint3& position, NiParticleInfo& particle) = 0;

    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float value) { m_fSpeed = value; }
    float GetSpeedVar() const { return m_fSpeedVar; }
    float GetDeclination() const { return m_fDeclination; }
    void SetDeclination(float value) { m_fDeclination = value; }
    float GetDeclinationVar() const { return m_fDeclinationVar; }
    void SetDeclinationVar(float value) { m_fDeclinationVar = value; }
    float GetPlanarAngle() const { return m_fPlanarAngle; }
    void SetPlanarAngle(float value) { m_fPlanarAngle = value; }
    float GetPlanarAngleVar() const { return m_fPlanarAngleVar; }
    void SetPlanarAngleVar(float value) { m_fPlanarAngleVar = value; }
    const NiColorA& GetInitialColor() const { return m_kInitialColor; }
    float GetInitialRadius() const { return m_fInitialRadius; }
    void SetInitialRadius(float value) { m_fInitialRadius = value; }
    float GetRadiusVar() const { return m_fRadiusVar; }
    float GetLifeSpan() const { return m_fLifeSpan; }
    void SetLifeSpan(float value) { m_fLifeSpan = value; }
    float GetLifeSpanVar() const { return m_fLifeSpanVar; }

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiPSysEmitter() = default;
    NiPSysEmitter(const char* name, float speed, float speedVar, float declination, float declinationVar,
                  float planarAngle, float planarAngleVar, const NiColorA& initialColor, float initialRadius,
                  float lifeSpan, float lifeSpanVar, float radiusVar);
    void CopyMembers(NiPSysEmitter* dest, NiCloningProcess& cloning);

    float m_fSpeed = 0.0f;
    float m_fSpeedVar = 0.0f;
    float m_fDeclination = 0.0f;
    float m_fDeclinationVar = 0.0f;
    float m_fPlanarAngle = 0.0f;
    float m_fPlanarAngleVar = 0.0f;
    NiColorA m_kInitialColor = NiColorA(1.0f, 1.0f, 1.0f, 1.0f);
    float m_fInitialRadius = 1.0f;
    float m_fRadiusVar = 0.0f;
    float m_fLifeSpan = 0.0f;
    float m_fLifeSpanVar = 0.0f;
};

class NiPSysVolumeEmitter : public NiPSysEmitter
{
    NiDeclareRTTI;

public:
    void SetStartPositionAndVelocity(NiPoint3& position, NiParticleInfo& particle) override;
    // Draws a point of the volume in the emitter object's space, writes it through the transform
    // and turns the velocity by the transform's rotation.
    virtual void SampleVolume(const NiTransform& emitterToSystem, NiPoint3& position, NiPoint3& velocity) = 0;

    NiAVObject* GetEmitterObj() const { return m_pkEmitterObj; }
    void SetEmitterObj(NiAVObject* object) { m_pkEmitterObj = object; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    NiPSysVolumeEmitter() = default;
    NiPSysVolumeEmitter(const char* name, NiAVObject* emitterObj, float speed, float speedVar,
                        float declination, float declinationVar, float planarAngle, float planarAngleVar,
                        const NiColorA& initialColor, float initialRadius, float lifeSpan, float lifeSpanVar,
                        float radiusVar);

    // Not counted: the scene graph owns it.
    NiAVObject* m_pkEmitterObj = nullptr;
};

class NiPSysBoxEmitter : public NiPSysVolumeEmitter
{
    NiDeclareRTTI;

public:
    NiPSysBoxEmitter() = default;
    NiPSysBoxEmitter(const char* name, NiAVObject* emitterObj, float width, float height, float depth,
                     float speed, float speedVar, float declination, float declinationVar, float planarAngle,
                     float planarAngleVar, const NiColorA& initialColor, float initialRadius, float lifeSpan,
                     float lifeSpanVar, float radiusVar);

    void SampleVolume(const NiTransform& emitterToSystem, NiPoint3& position, NiPoint3& velocity) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fDepth = 0.0f;
};

class NiPSysCylinderEmitter : public NiPSysVolumeEmitter
{
    NiDeclareRTTI;

public:
    NiPSysCylinderEmitter() = default;
    NiPSysCylinderEmitter(const char* name, NiAVObject* emitterObj, float radius, float height, float speed,
                          float speedVar, float declination, float declinationVar, float planarAngle,
                          float planarAngleVar, const NiColorA& initialColor, float initialRadius,
                          float lifeSpan, float lifeSpanVar, float radiusVar);

    void SampleVolume(const NiTransform& emitterToSystem, NiPoint3& position, NiPoint3& velocity) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fRadius = 0.0f;
    float m_fHeight = 0.0f;
};

class NiPSysSphereEmitter : public NiPSysVolumeEmitter
{
    NiDeclareRTTI;

public:
    NiPSysSphereEmitter() = default;
    NiPSysSphereEmitter(const char* name, NiAVObject* emitterObj, float radius, float speed, float speedVar,
                        float declination, float declinationVar, float planarAngle, float planarAngleVar,
                        const NiColorA& initialColor, float initialRadius, float lifeSpan, float lifeSpanVar,
                        float radiusVar);

    void SampleVolume(const NiTransform& emitterToSystem, NiPoint3& position, NiPoint3& velocity) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fRadius = 0.0f;
};
