// Emission of a batch, the volume emitters' sampling, and the emitters' streaming, cloning,
// comparison and viewer lines.
#include "engine/particles/NiPSysEmitter.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiMath.h"
#include "engine/particles/NiPSysRandom.h"
#include "engine/particles/NiParticleSystem.h"

NiImplementRTTI(NiPSysEmitter, NiPSysModifier);
NiImplementRTTI(NiPSysVolumeEmitter, NiPSysEmitter);
NiImplementRTTI(NiPSysBoxEmitter, NiPSysVolumeEmitter);
NiImplementRTTI(NiPSysCylinderEmitter, NiPSysVolumeEmitter);
NiImplementRTTI(NiPSysSphereEmitter, NiPSysVolumeEmitter);

NiPSysEmitter::NiPSysEmitter(const char* name, float speed, float speedVar, float declination,
                             float declinationVar, float planarAngle, float planarAngleVar,
                             const NiColorA& initialColor, float initialRadius, float lifeSpan,
                             float lifeSpanVar, float radiusVar)
    : NiPSysModifier(name, ORDER_EMITTER), m_fSpeed(speed), m_fSpeedVar(speedVar),
      m_fDeclination(declination), m_fDeclinationVar(declinationVar), m_fPlanarAngle(planarAngle),
      m_fPlanarAngleVar(planarAngleVar), m_kInitialColor(initialColor), m_fInitialRadius(initialRadius),
      m_fRadiusVar(radiusVar), m_fLifeSpan(lifeSpan), m_fLifeSpanVar(lifeSpanVar)
{
}

void NiPSysEmitter::EmitParticles(float time, uint16_t count, const float* ages)
{
    NiParticleSystem* system = m_pkTarget;
    NiPSysData* data = system != nullptr ? system->GetPSysData() : nullptr;
    if (data == nullptr || data->GetVertices() == nullptr || ages == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float lifeSpan = (NiPSysUnitRandom() - 0.5f) * m_fLifeSpanVar + m_fLifeSpan;
        if (ages[i] > lifeSpan)
        {
            continue;
        }
        const uint16_t slot = data->AddParticle();
        if (slot == NiPSysData::kNoSlot)
        {
            return;
        }
        const float speed = (NiPSysUnitRandom() - 0.5f) * m_fSpeedVar + m_fSpeed;
        const float declination = m_fDeclinationVar * NiPSysSignedRandom() + m_fDeclination;
        const float planar = m_fPlanarAngleVar * NiPSysSignedRandom() + m_fPlanarAngle;

        NiParticleInfo& info = data->GetParticleInfo()[slot];
        info.m_fAge = ages[i];
        info.m_fLifeSpan = lifeSpan;
        const float sinDeclination = SinF(declination);
        info.m_kVelocity =
            NiPoint3(NiCos(planar) * sinDeclination, SinF(planar) * sinDeclination, NiCos(declination)) *
            speed;
        info.m_usGeneration = 0;
        SetStartPositionAndVelocity(data->GetVertices()[slot], info);
        if (data->GetColors() != nullptr)
        {
            data->GetColors()[slot] = m_kInitialColor;
        }
        if (data->GetRadii() != nullptr)
        {
            data->GetRadii()[slot] = m_fRadiusVar * NiPSysSignedRandom() + m_fInitialRadius;
        }
        if (data->GetSizes() != nullptr)
        {
            data->GetSizes()[slot] = 1.0f;
        }
        info.m_fLastUpdate = time - ages[i];
        system->InitializeNewParticle(slot);
    }
}

void NiPSysEmitter::CopyMembers(NiPSysEmitter* dest, NiCloningProcess& cloning)
{
    NiPSysModifier::CopyMembers(dest, cloning);
    dest->m_fSpeed = m_fSpeed;
    dest->m_fSpeedVar = m_fSpeedVar;
    dest->m_fDeclination = m_fDeclination;
    dest->m_fDeclinationVar = m_fDeclinationVar;
    dest->m_fPlanarAngle = m_fPlanarAngle;
    dest->m_fPlanarAngleVar = m_fPlanarAngleVar;
    dest->m_kInitialColor = m_kInitialColor;
    dest->m_fInitialRadius = m_fInitialRadius;
    dest->m_fRadiusVar = m_fRadiusVar;
    dest->m_fLifeSpan = m_fLifeSpan;
    dest->m_fLifeSpanVar = m_fLifeSpanVar;
}

void NiPSysEmitter::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.Read(m_fSpeed);
    stream.Read(m_fSpeedVar);
    stream.Read(m_fDeclination);
    stream.Read(m_fDeclinationVar);
    stream.Read(m_fPlanarAngle);
    stream.Read(m_fPlanarAngleVar);
    stream.ReadArray(&m_kInitialColor.r, 4);
    stream.Read(m_fInitialRadius);
    if (stream.GetFileVersion() >= kVersionRadiusVariation)
    {
        stream.Read(m_fRadiusVar);
    }
    stream.Read(m_fLifeSpan);
    stream.Read(m_fLifeSpanVar);
}

void NiPSysEmitter::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.Write(m_fSpeed);
    stream.Write(m_fSpeedVar);
    stream.Write(m_fDeclination);
    stream.Write(m_fDeclinationVar);
    stream.Write(m_fPlanarAngle);
    stream.Write(m_fPlanarAngleVar);
    stream.WriteArray(&m_kInitialColor.r, 4);
    stream.Write(m_fInitialRadius);
    stream.Write(m_fRadiusVar);
    stream.Write(m_fLifeSpan);
    stream.Write(m_fLifeSpanVar);
}

bool NiPSysEmitter::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysEmitter*>(object);
    return m_fSpeed == other->m_fSpeed && m_fSpeedVar == other->m_fSpeedVar &&
           m_fDeclination == other->m_fDeclination && m_fDeclinationVar == other->m_fDeclinationVar &&
           m_fPlanarAngle == other->m_fPlanarAngle && m_fPlanarAngleVar == other->m_fPlanarAngleVar &&
           m_kInitialColor == other->m_kInitialColor && m_fInitialRadius == other->m_fInitialRadius &&
           m_fRadiusVar == other->m_fRadiusVar && m_fLifeSpan == other->m_fLifeSpan &&
           m_fLifeSpanVar == other->m_fLifeSpanVar;
}

void NiPSysEmitter::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysEmitter"));
    NiAddViewerString(strings, NiGetViewerString("Speed", m_fSpeed));
    NiAddViewerString(strings, NiGetViewerString("Speed Variation", m_fSpeedVar));
    NiAddViewerString(strings, NiGetViewerString("Declination", m_fDeclination));
    NiAddViewerString(strings, NiGetViewerString("Declination Variation", m_fDeclinationVar));
    NiAddViewerString(strings, NiGetViewerString("Planar Angle", m_fPlanarAngle));
    NiAddViewerString(strings, NiGetViewerString("Planar Angle Variation", m_fPlanarAngleVar));
    NiAddViewerString(strings, NiGetViewerString("Initial Color", m_kInitialColor));
    NiAddViewerString(strings, NiGetViewerString("Initial Radius", m_fInitialRadius));
    NiAddViewerString(strings, NiGetViewerString("Radius Variation", m_fRadiusVar));
    NiAddViewerString(strings, NiGetViewerString("Life Span", m_fLifeSpan));
    NiAddViewerString(strings, NiGetViewerString("Life Span Variation", m_fLifeSpanVar));
}

// ---------------------------------------------------------------------------------------------
// Volume emitters

NiPSysVolumeEmitter::NiPSysVolumeEmitter(const char* name, NiAVObject* emitterObj, float speed,
                                         float speedVar, float declination, float declinationVar,
                                         float planarAngle, float planarAngleVar,
                                         const NiColorA& initialColor, float initialRadius, float lifeSpan,
                                         float lifeSpanVar, float radiusVar)
    : NiPSysEmitter(name, speed, speedVar, declination, declinationVar, planarAngle, planarAngleVar,
                    initialColor, initialRadius, lifeSpan, lifeSpanVar, radiusVar),
      m_pkEmitterObj(emitterObj)
{
}

void NiPSysVolumeEmitter::SetStartPositionAndVelocity(NiPoint3& position, NiParticleInfo& particle)
{
    const NiTransform transform =
        NiParticleSystem::ComputeObjectToSystemTransform(m_pkTarget, m_pkEmitterObj);
    SampleVolume(transform, position, particle.m_kVelocity);
}

void NiPSysVolumeEmitter::LoadBinary(NiStream& stream)
{
    NiPSysEmitter::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiPSysVolumeEmitter::LinkObject(NiStream& stream)
{
    NiPSysEmitter::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysVolumeEmitter::m_pkEmitterObj>(this);
}

void NiPSysVolumeEmitter::SaveBinary(NiStream& stream)
{
    NiPSysEmitter::SaveBinary(stream);
    stream.SaveLinkID(m_pkEmitterObj);
}

bool NiPSysVolumeEmitter::IsEqual(NiObject* object)
{
    return NiPSysEmitter::IsEqual(object) &&
           (m_pkEmitterObj == nullptr) ==
               (static_cast<NiPSysVolumeEmitter*>(object)->m_pkEmitterObj == nullptr);
}

void NiPSysVolumeEmitter::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysEmitter::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysVolumeEmitter*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    NiObject* object = cloning.FindClone(m_pkEmitterObj);
    clone->m_pkEmitterObj = object != nullptr ? static_cast<NiAVObject*>(object) : m_pkEmitterObj;
}

void NiPSysVolumeEmitter::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysEmitter::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysVolumeEmitter"));
    if (m_pkEmitterObj != nullptr)
    {
        NiAddViewerString(strings, NiGetViewerString("Emitter Object",
                                                     static_cast<const char*>(m_pkEmitterObj->GetName())));
    }
}

namespace
{
void PlaceSample(const NiTransform& transform, const NiPoint3& local, NiPoint3& position, NiPoint3& velocity)
{
    position = transform.m_Translate + transform.m_Rotate * local * transform.m_fScale;
    velocity = transform.m_Rotate * velocity;
}
} // namespace

NiPSysBoxEmitter::NiPSysBoxEmitter(const char* name, NiAVObject* emitterObj, float width, float height,
                                   float depth, float speed, float speedVar, float declination,
                                   float declinationVar, float planarAngle, float planarAngleVar,
                                   const NiColorA& initialColor, float initialRadius, float lifeSpan,
                                   float lifeSpanVar, float radiusVar)
    : NiPSysVolumeEmitter(name, emitterObj, speed, speedVar, declination, declinationVar, planarAngle,
                          planarAngleVar, initialColor, initialRadius, lifeSpan, lifeSpanVar, radiusVar),
      m_fWidth(width), m_fHeight(height), m_fDepth(depth)
{
}

void NiPSysBoxEmitter::SampleVolume(const NiTransform& transform, NiPoint3& position, NiPoint3& velocity)
{
    const float u1 = NiPSysUnitRandom();
    const float u2 = NiPSysUnitRandom();
    const float u3 = NiPSysUnitRandom();
    const NiPoint3 local((u3 - 0.5f) * m_fWidth, (u2 - 0.5f) * m_fHeight, (u1 - 0.5f) * m_fDepth);
    PlaceSample(transform, local, position, velocity);
}

NiObject* NiPSysBoxEmitter::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysBoxEmitter;
    CopyMembers(clone, cloning);
    clone->m_fWidth = m_fWidth;
    clone->m_fHeight = m_fHeight;
    clone->m_fDepth = m_fDepth;
    return clone;
}

void NiPSysBoxEmitter::LoadBinary(NiStream& stream)
{
    NiPSysVolumeEmitter::LoadBinary(stream);
    stream.Read(m_fWidth);
    stream.Read(m_fHeight);
    stream.Read(m_fDepth);
}

void NiPSysBoxEmitter::SaveBinary(NiStream& stream)
{
    NiPSysVolumeEmitter::SaveBinary(stream);
    stream.Write(m_fWidth);
    stream.Write(m_fHeight);
    stream.Write(m_fDepth);
}

bool NiPSysBoxEmitter::IsEqual(NiObject* object)
{
    if (!NiPSysVolumeEmitter::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysBoxEmitter*>(object);
    return m_fWidth == other->m_fWidth && m_fHeight == other->m_fHeight && m_fDepth == other->m_fDepth;
}

void NiPSysBoxEmitter::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysVolumeEmitter::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysBoxEmitter"));
    NiAddViewerString(strings, NiGetViewerString("Width", m_fWidth));
    NiAddViewerString(strings, NiGetViewerString("Height", m_fHeight));
    NiAddViewerString(strings, NiGetViewerString("Depth", m_fDepth));
}

NiPSysCylinderEmitter::NiPSysCylinderEmitter(const char* name, NiAVObject* emitterObj, float radius,
                                             float height, float speed, float speedVar, float declination,
                                             float declinationVar, float planarAngle, float planarAngleVar,
                                             const NiColorA& initialColor, float initialRadius,
                                             float lifeSpan, float lifeSpanVar, float radiusVar)
    : NiPSysVolumeEmitter(name, emitterObj, speed, speedVar, declination, declinationVar, planarAngle,
                          planarAngleVar, initialColor, initialRadius, lifeSpan, lifeSpanVar, radiusVar),
      m_fRadius(radius), m_fHeight(height)
{
}

void NiPSysCylinderEmitter::SampleVolume(const NiTransform& transform, NiPoint3& position, NiPoint3& velocity)
{
    const float rho = m_fRadius * NiPSysUnitRandom();
    const float phi = NI_TWO_PI * NiPSysUnitRandom();
    const float z = (NiPSysUnitRandom() - 0.5f) * m_fHeight;
    const NiPoint3 local(NiCos(phi) * rho, SinF(phi) * rho, z);
    PlaceSample(transform, local, position, velocity);
}

NiObject* NiPSysCylinderEmitter::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysCylinderEmitter;
    CopyMembers(clone, cloning);
    clone->m_fRadius = m_fRadius;
    clone->m_fHeight = m_fHeight;
    return clone;
}

void NiPSysCylinderEmitter::LoadBinary(NiStream& stream)
{
    NiPSysVolumeEmitter::LoadBinary(stream);
    stream.Read(m_fRadius);
    stream.Read(m_fHeight);
}

void NiPSysCylinderEmitter::SaveBinary(NiStream& stream)
{
    NiPSysVolumeEmitter::SaveBinary(stream);
    stream.Write(m_fRadius);
    stream.Write(m_fHeight);
}

bool NiPSysCylinderEmitter::IsEqual(NiObject* object)
{
    if (!NiPSysVolumeEmitter::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysCylinderEmitter*>(object);
    return m_fRadius == other->m_fRadius && m_fHeight == other->m_fHeight;
}

void NiPSysCylinderEmitter::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysVolumeEmitter::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysCylinderEmitter"));
    NiAddViewerString(strings, NiGetViewerString("Radius", m_fRadius));
    NiAddViewerString(strings, NiGetViewerString("Height", m_fHeight));
}

NiPSysSphereEmitter::NiPSysSphereEmitter(const char* name, NiAVObject* emitterObj, float radius, float speed,
                                         float speedVar, float declination, float declinationVar,
                                         float planarAngle, float planarAngleVar,
                                         const NiColorA& initialColor, float initialRadius, float lifeSpan,
                                         float lifeSpanVar, float radiusVar)
    : NiPSysVolumeEmitter(name, emitterObj, speed, speedVar, declination, declinationVar, planarAngle,
                          planarAngleVar, initialColor, initialRadius, lifeSpan, lifeSpanVar, radiusVar),
      m_fRadius(radius)
{
}

void NiPSysSphereEmitter::SampleVolume(const NiTransform& transform, NiPoint3& position, NiPoint3& velocity)
{
    const float rho = m_fRadius * NiPSysUnitRandom();
    const float phi = NI_TWO_PI * NiPSysUnitRandom();
    const float theta = NI_TWO_PI * NiPSysUnitRandom();
    const float sinTheta = SinF(theta);
    const NiPoint3 local(sinTheta * NiCos(phi) * rho, sinTheta * SinF(phi) * rho, NiCos(theta) * rho);
    PlaceSample(transform, local, position, velocity);
}

NiObject* NiPSysSphereEmitter::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysSphereEmitter;
    CopyMembers(clone, cloning);
    clone->m_fRadius = m_fRadius;
    return clone;
}

void NiPSysSphereEmitter::LoadBinary(NiStream& stream)
{
    NiPSysVolumeEmitter::LoadBinary(stream);
    stream.Read(m_fRadius);
}

void NiPSysSphereEmitter::SaveBinary(NiStream& stream)
{
    NiPSysVolumeEmitter::SaveBinary(stream);
    stream.Write(m_fRadius);
}

bool NiPSysSphereEmitter::IsEqual(NiObject* object)
{
    return NiPSysVolumeEmitter::IsEqual(object) &&
           m_fRadius == static_cast<NiPSysSphereEmitter*>(object)->m_fRadius;
}

void NiPSysSphereEmitter::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysVolumeEmitter::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysSphereEmitter"));
    NiAddViewerString(strings, NiGetViewerString("Radius", m_fRadius));
}
