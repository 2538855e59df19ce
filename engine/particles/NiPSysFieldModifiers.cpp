// The field base and the gravity, drag, radial, turbulence and vortex fields.
#include "engine/particles/NiPSysFieldModifiers.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysRandom.h"
#include "engine/particles/NiPSysReferenceObject.h"

#include <algorithm>
#include <cmath>

NiImplementRTTI(NiPSysFieldModifier, NiPSysModifier);
NiImplementRTTI(NiPSysGravityFieldModifier, NiPSysFieldModifier);
NiImplementRTTI(NiPSysDragFieldModifier, NiPSysFieldModifier);
NiImplementRTTI(NiPSysRadialFieldModifier, NiPSysFieldModifier);
NiImplementRTTI(NiPSysTurbulenceFieldModifier, NiPSysFieldModifier);
NiImplementRTTI(NiPSysVortexFieldModifier, NiPSysFieldModifier);

namespace
{
void ReadFieldPoint(NiStream& stream, NiPoint3& point)
{
    stream.Read(point.x);
    stream.Read(point.y);
    stream.Read(point.z);
}

void WriteFieldPoint(NiStream& stream, const NiPoint3& point)
{
    stream.Write(point.x);
    stream.Write(point.y);
    stream.Write(point.z);
}

bool ReadFieldBool(NiStream& stream)
{
    uint8_t value = 0;
    stream.Read(value);
    return value != 0;
}

void WriteFieldBool(NiStream& stream, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    stream.Write(byte);
}

// What a field's kernel sees of one particle.
struct FieldSample
{
    NiParticleInfo* particle;
    NiPoint3 offset; // from the field object to the particle
    float distanceSqr;
    float dt;
};

// Runs `kernel` on every particle in reach; one instance per attenuation and max-distance case,
// so the per-particle work does not branch on them.
template <bool SkipStill, bool UseMax, class Kernel>
void ForEachInField(float time, NiPSysData* data, const NiPoint3& centre, float maxDistanceSqr,
                    bool noneInReach, Kernel kernel)
{
    if constexpr (UseMax)
    {
        if (noneInReach)
        {
            return;
        }
    }
    const uint32_t count = data->GetActiveVertexCount();
    const NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        FieldSample sample;
        sample.particle = &info[i];
        sample.dt = time - info[i].m_fLastUpdate;
        if constexpr (SkipStill)
        {
            if (sample.dt == 0.0f)
            {
                continue;
            }
        }
        sample.offset = positions[i] - centre;
        sample.distanceSqr = sample.offset.SqrLength();
        if constexpr (UseMax)
        {
            if (sample.distanceSqr > maxDistanceSqr)
            {
                continue;
            }
        }
        kernel(sample);
    }
}

template <bool SkipStill, class KernelWith, class KernelWithout>
void RunFieldLoops(float time, NiPSysData* data, const NiPoint3& centre, bool useMax, float maxDistance,
                   float maxDistanceSqr, bool attenuated, KernelWith withAttenuation, KernelWithout without)
{
    const bool noneInReach = maxDistance < 0.0f;
    if (attenuated)
    {
        if (useMax)
        {
            ForEachInField<SkipStill, true>(time, data, centre, maxDistanceSqr, noneInReach, withAttenuation);
        }
        else
        {
            ForEachInField<SkipStill, false>(time, data, centre, maxDistanceSqr, noneInReach,
                                             withAttenuation);
        }
    }
    else if (useMax)
    {
        ForEachInField<SkipStill, true>(time, data, centre, maxDistanceSqr, noneInReach, without);
    }
    else
    {
        ForEachInField<SkipStill, false>(time, data, centre, maxDistanceSqr, noneInReach, without);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Field base

NiPSysFieldModifier::NiPSysFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude,
                                         float attenuation, bool useMaxDistance, float maxDistance)
    : NiPSysModifier(name, ORDER_FORCE), m_pkFieldObj(fieldObj), m_fMagnitude(magnitude),
      m_fAttenuation(attenuation), m_bUseMaxDistance(useMaxDistance)
{
    SetMaxDistance(maxDistance);
}

void NiPSysFieldModifier::CopyMembers(NiPSysFieldModifier* dest, NiCloningProcess& cloning)
{
    NiPSysModifier::CopyMembers(dest, cloning);
    dest->m_pkFieldObj = m_pkFieldObj;
    dest->m_fMagnitude = m_fMagnitude;
    dest->m_fAttenuation = m_fAttenuation;
    dest->m_bUseMaxDistance = m_bUseMaxDistance;
    dest->m_fMaxDistance = m_fMaxDistance;
    dest->m_fMaxDistanceSqr = m_fMaxDistanceSqr;
}

void NiPSysFieldModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysFieldModifier*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkFieldObj = psysref::CloneOrSame(cloning, m_pkFieldObj);
    }
}

void NiPSysFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadLinkID();
    stream.Read(m_fMagnitude);
    stream.Read(m_fAttenuation);
    m_bUseMaxDistance = ReadFieldBool(stream);
    float maxDistance = 0.0f;
    stream.Read(maxDistance);
    SetMaxDistance(maxDistance);
}

void NiPSysFieldModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysFieldModifier::m_pkFieldObj>(this);
}

void NiPSysFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.SaveLinkID(m_pkFieldObj);
    stream.Write(m_fMagnitude);
    stream.Write(m_fAttenuation);
    WriteFieldBool(stream, m_bUseMaxDistance);
    stream.Write(m_fMaxDistance);
}

bool NiPSysFieldModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysFieldModifier*>(object);
    return psysref::SameObject(m_pkFieldObj, other->m_pkFieldObj) && m_fMagnitude == other->m_fMagnitude &&
           m_fAttenuation == other->m_fAttenuation && m_bUseMaxDistance == other->m_bUseMaxDistance &&
           m_fMaxDistance == other->m_fMaxDistance;
}

void NiPSysFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("Field Object", psysref::NameOrNone(m_pkFieldObj)));
    NiAddViewerString(strings, NiGetViewerString("Magnitude", m_fMagnitude));
    NiAddViewerString(strings, NiGetViewerString("Attenuation", m_fAttenuation));
    NiAddViewerString(strings, NiGetViewerString("Use Max Distance", m_bUseMaxDistance));
    NiAddViewerString(strings, NiGetViewerString("Max Distance", m_fMaxDistance));
}

// ---------------------------------------------------------------------------------------------
// Gravity field

NiPSysGravityFieldModifier::NiPSysGravityFieldModifier() = default;

NiPSysGravityFieldModifier::NiPSysGravityFieldModifier(const char* name, NiAVObject* fieldObj,
                                                       float magnitude, float attenuation,
                                                       bool useMaxDistance, float maxDistance,
                                                       const NiPoint3& direction)
    : NiPSysFieldModifier(name, fieldObj, magnitude, attenuation, useMaxDistance, maxDistance)
{
    SetDirection(direction);
}

void NiPSysGravityFieldModifier::SetDirection(const NiPoint3& direction)
{
    m_kDirection = direction;
    m_kUnitDirection = direction;
    m_kUnitDirection.Unitize();
}

void NiPSysGravityFieldModifier::Update(float time, NiPSysData* data)
{
    if (m_fMagnitude == 0.0f || data->GetActiveVertexCount() == 0 || m_pkFieldObj == nullptr)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    const NiPoint3 pull = transform.m_Rotate * m_kUnitDirection;
    const float magnitude = m_fMagnitude;
    const float attenuation = m_fAttenuation;
    auto withAttenuation = [&](const FieldSample& s)
    {
        float divisor = 1.0f;
        if (s.distanceSqr != 0.0f)
        {
            divisor = std::max(1.0f, std::pow(s.distanceSqr, attenuation * 0.5f));
        }
        s.particle->m_kVelocity += pull * (s.dt / divisor * magnitude);
    };
    auto without = [&](const FieldSample& s) { s.particle->m_kVelocity += pull * (s.dt * magnitude); };
    RunFieldLoops<true>(time, data, transform.m_Translate, m_bUseMaxDistance, m_fMaxDistance,
                        m_fMaxDistanceSqr, attenuation != 0.0f, withAttenuation, without);
}

NiObject* NiPSysGravityFieldModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysGravityFieldModifier;
    CopyMembers(clone, cloning);
    clone->m_kDirection = m_kDirection;
    clone->m_kUnitDirection = m_kUnitDirection;
    return clone;
}

void NiPSysGravityFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysFieldModifier::LoadBinary(stream);
    NiPoint3 direction;
    ReadFieldPoint(stream, direction);
    SetDirection(direction);
}

void NiPSysGravityFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysFieldModifier::SaveBinary(stream);
    WriteFieldPoint(stream, m_kDirection);
}

bool NiPSysGravityFieldModifier::IsEqual(NiObject* object)
{
    return NiPSysFieldModifier::IsEqual(object) &&
           m_kDirection == static_cast<NiPSysGravityFieldModifier*>(object)->m_kDirection;
}

void NiPSysGravityFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysFieldModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysGravityFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("Direction", m_kDirection));
}

// ---------------------------------------------------------------------------------------------
// Drag field

NiPSysDragFieldModifier::NiPSysDragFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude,
                                                 float attenuation, bool useMaxDistance, float maxDistance,
                                                 bool useDirection, const NiPoint3& direction)
    : NiPSysFieldModifier(name, fieldObj, magnitude, attenuation, useMaxDistance, maxDistance),
      m_bUseDirection(useDirection), m_kDirection(direction)
{
}

void NiPSysDragFieldModifier::Update(float time, NiPSysData* data)
{
    if (m_fMagnitude == 0.0f || data->GetActiveVertexCount() == 0 || m_pkFieldObj == nullptr)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    // Without a direction to align with, the whole drag applies.
    const bool aligned = m_bUseDirection && m_kDirection != NiPoint3(0.0f, 0.0f, 0.0f);
    NiPoint3 axis = transform.m_Rotate * m_kDirection;
    axis.Unitize();
    const float magnitude = m_fMagnitude;
    const float attenuation = m_fAttenuation;
    auto drag = [&](const FieldSample& s, float divisor)
    {
        NiPoint3& v = s.particle->m_kVelocity;
        float alignment = 1.0f;
        if (aligned)
        {
            NiPoint3 unit = v;
            unit.Unitize();
            alignment = unit * axis;
        }
        const float k = alignment * s.dt * magnitude / divisor;
        if (k < 1.0f)
        {
            v -= v * k;
        }
        else
        {
            v = NiPoint3(0.0f, 0.0f, 0.0f);
        }
    };
    auto withAttenuation = [&](const FieldSample& s)
    { drag(s, attenuation * std::sqrt(s.distanceSqr) + 1.0f); };
    auto without = [&](const FieldSample& s) { drag(s, 1.0f); };
    RunFieldLoops<true>(time, data, transform.m_Translate, m_bUseMaxDistance, m_fMaxDistance,
                        m_fMaxDistanceSqr, attenuation != 0.0f, withAttenuation, without);
}

NiObject* NiPSysDragFieldModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysDragFieldModifier;
    CopyMembers(clone, cloning);
    clone->m_bUseDirection = m_bUseDirection;
    clone->m_kDirection = m_kDirection;
    return clone;
}

void NiPSysDragFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysFieldModifier::LoadBinary(stream);
    m_bUseDirection = ReadFieldBool(stream);
    ReadFieldPoint(stream, m_kDirection);
}

void NiPSysDragFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysFieldModifier::SaveBinary(stream);
    WriteFieldBool(stream, m_bUseDirection);
    WriteFieldPoint(stream, m_kDirection);
}

bool NiPSysDragFieldModifier::IsEqual(NiObject* object)
{
    if (!NiPSysFieldModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysDragFieldModifier*>(object);
    return m_bUseDirection == other->m_bUseDirection && m_kDirection == other->m_kDirection;
}

void NiPSysDragFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysFieldModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysDragFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("Use Direction", m_bUseDirection));
    NiAddViewerString(strings, NiGetViewerString("Direction", m_kDirection));
}

// ---------------------------------------------------------------------------------------------
// Radial field

NiPSysRadialFieldModifier::NiPSysRadialFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude,
                                                     float attenuation, bool useMaxDistance,
                                                     float maxDistance, float radialType)
    : NiPSysFieldModifier(name, fieldObj, magnitude, attenuation, useMaxDistance, maxDistance)
{
    SetRadialType(radialType);
}

void NiPSysRadialFieldModifier::SetRadialType(float type)
{
    m_fRadialType = std::min(1.0f, std::max(0.0f, type));
}

void NiPSysRadialFieldModifier::Update(float time, NiPSysData* data)
{
    if (m_fMagnitude == 0.0f || data->GetActiveVertexCount() == 0 || m_pkFieldObj == nullptr)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    const float magnitude = m_fMagnitude;
    const float attenuation = m_fAttenuation;
    const float radialType = m_fRadialType;
    auto withAttenuation = [&](const FieldSample& s)
    {
        float divisor = 1.0f;
        if (s.distanceSqr != 0.0f)
        {
            divisor = std::max(1.0f, std::pow(s.distanceSqr, attenuation * 0.5f) * radialType);
        }
        s.particle->m_kVelocity += s.offset * (s.dt / divisor * magnitude);
    };
    auto without = [&](const FieldSample& s) { s.particle->m_kVelocity += s.offset * (s.dt * magnitude); };
    RunFieldLoops<true>(time, data, transform.m_Translate, m_bUseMaxDistance, m_fMaxDistance,
                        m_fMaxDistanceSqr, attenuation != 0.0f && radialType != 0.0f, withAttenuation,
                        without);
}

NiObject* NiPSysRadialFieldModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysRadialFieldModifier;
    CopyMembers(clone, cloning);
    clone->m_fRadialType = m_fRadialType;
    return clone;
}

void NiPSysRadialFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysFieldModifier::LoadBinary(stream);
    stream.Read(m_fRadialType);
}

void NiPSysRadialFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysFieldModifier::SaveBinary(stream);
    stream.Write(m_fRadialType);
}

bool NiPSysRadialFieldModifier::IsEqual(NiObject* object)
{
    return NiPSysFieldModifier::IsEqual(object) &&
           m_fRadialType == static_cast<NiPSysRadialFieldModifier*>(object)->m_fRadialType;
}

void NiPSysRadialFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysFieldModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysRadialFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("RadialType", m_fRadialType));
}

// ---------------------------------------------------------------------------------------------
// Turbulence field

NiPSysTurbulenceFieldModifier::NiPSysTurbulenceFieldModifier(const char* name, NiAVObject* fieldObj,
                                                             float magnitude, float attenuation,
                                                             bool useMaxDistance, float maxDistance,
                                                             float frequency)
    : NiPSysFieldModifier(name, fieldObj, magnitude, attenuation, useMaxDistance, maxDistance)
{
    SetFrequency(frequency);
}

void NiPSysTurbulenceFieldModifier::SetFrequency(float frequency)
{
    m_fFrequency = frequency;
    m_fPeriod = frequency < 0.0001f ? 10000.0f : 1.0f / frequency;
}

void NiPSysTurbulenceFieldModifier::Update(float time, NiPSysData* data)
{
    if (time >= m_fLastKickTime && time < m_fLastKickTime + m_fPeriod)
    {
        return;
    }
    m_fLastKickTime = time;
    if (m_fMagnitude == 0.0f || data->GetActiveVertexCount() == 0 || m_pkFieldObj == nullptr)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    const float magnitude = m_fMagnitude;
    const float attenuation = m_fAttenuation;
    auto kick = [](const FieldSample& s, float scale)
    {
        NiPoint3 random;
        random.x = NiPSysSignedRandom();
        random.y = NiPSysSignedRandom();
        random.z = NiPSysSignedRandom();
        s.particle->m_kVelocity += random * scale;
    };
    auto withAttenuation = [&](const FieldSample& s)
    { kick(s, magnitude / (attenuation * std::sqrt(s.distanceSqr) + 1.0f)); };
    auto without = [&](const FieldSample& s) { kick(s, magnitude); };
    RunFieldLoops<false>(time, data, transform.m_Translate, m_bUseMaxDistance, m_fMaxDistance,
                         m_fMaxDistanceSqr, attenuation != 0.0f, withAttenuation, without);
}

NiObject* NiPSysTurbulenceFieldModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysTurbulenceFieldModifier;
    CopyMembers(clone, cloning);
    clone->m_fFrequency = m_fFrequency;
    clone->m_fPeriod = m_fPeriod;
    return clone;
}

void NiPSysTurbulenceFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysFieldModifier::LoadBinary(stream);
    float frequency = 0.0f;
    stream.Read(frequency);
    SetFrequency(frequency);
}

void NiPSysTurbulenceFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysFieldModifier::SaveBinary(stream);
    stream.Write(m_fFrequency);
}

bool NiPSysTurbulenceFieldModifier::IsEqual(NiObject* object)
{
    return NiPSysFieldModifier::IsEqual(object) &&
           m_fFrequency == static_cast<NiPSysTurbulenceFieldModifier*>(object)->m_fFrequency;
}

void NiPSysTurbulenceFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysFieldModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysTurbulenceFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("Frequency", m_fFrequency));
}

// ---------------------------------------------------------------------------------------------
// Vortex field

NiPSysVortexFieldModifier::NiPSysVortexFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude,
                                                     float attenuation, bool useMaxDistance,
                                                     float maxDistance, const NiPoint3& direction)
    : NiPSysFieldModifier(name, fieldObj, magnitude, attenuation, useMaxDistance, maxDistance),
      m_kDirection(direction)
{
}

void NiPSysVortexFieldModifier::Update(float time, NiPSysData* data)
{
    if (m_fMagnitude == 0.0f || data->GetActiveVertexCount() == 0 || m_pkFieldObj == nullptr ||
        m_kDirection == NiPoint3(0.0f, 0.0f, 0.0f))
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    NiPoint3 axis = transform.m_Rotate * m_kDirection;
    axis.Unitize();
    const float magnitude = m_fMagnitude;
    const float attenuation = m_fAttenuation;
    const bool needsDistance = attenuation != 0.0f || m_bUseMaxDistance;
    auto swirl = [&](const FieldSample& s)
    {
        const NiPoint3 across = s.offset - axis * (axis * s.offset);
        if (across == NiPoint3(0.0f, 0.0f, 0.0f))
        {
            return NiPoint3(0.0f, 0.0f, 0.0f);
        }
        return NiPoint3::UnitCross(axis, across);
    };
    auto withAttenuation = [&](const FieldSample& s)
    {
        const float dist = std::sqrt(s.distanceSqr);
        if (dist == 0.0f)
        {
            return;
        }
        s.particle->m_kVelocity += swirl(s) * (s.dt / std::pow(dist, attenuation) * magnitude);
    };
    auto without = [&](const FieldSample& s)
    {
        if (needsDistance && s.distanceSqr == 0.0f)
        {
            return;
        }
        s.particle->m_kVelocity += swirl(s) * (s.dt * magnitude);
    };
    RunFieldLoops<true>(time, data, transform.m_Translate, m_bUseMaxDistance, m_fMaxDistance,
                        m_fMaxDistanceSqr, attenuation != 0.0f, withAttenuation, without);
}

NiObject* NiPSysVortexFieldModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysVortexFieldModifier;
    CopyMembers(clone, cloning);
    clone->m_kDirection = m_kDirection;
    return clone;
}

void NiPSysVortexFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysFieldModifier::LoadBinary(stream);
    ReadFieldPoint(stream, m_kDirection);
}

void NiPSysVortexFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysFieldModifier::SaveBinary(stream);
    WriteFieldPoint(stream, m_kDirection);
}

bool NiPSysVortexFieldModifier::IsEqual(NiObject* object)
{
    return NiPSysFieldModifier::IsEqual(object) &&
           m_kDirection == static_cast<NiPSysVortexFieldModifier*>(object)->m_kDirection;
}

void NiPSysVortexFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysFieldModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysVortexFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("Direction", m_kDirection));
}
