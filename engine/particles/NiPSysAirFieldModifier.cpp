// Moving air: particles are pulled toward the air's velocity until they move with it.
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysReferenceObject.h"

#include <algorithm>
#include <cmath>

NiImplementRTTI(NiPSysAirFieldModifier, NiPSysFieldModifier);

namespace
{
constexpr float kAirUnset = 3.4028235e38f;

float ClampAirUnit(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

bool ReadAirBool(NiStream& stream)
{
    uint8_t value = 0;
    stream.Read(value);
    return value != 0;
}

void WriteAirBool(NiStream& stream, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    stream.Write(byte);
}

// The still-air loop, with and without the distance limit.
template <bool UseMax>
void BlowStill(float time, NiPSysData* data, const NiPoint3& centre, const NiPoint3& air, float friction,
               float maxDistanceSqr)
{
    const uint32_t count = data->GetActiveVertexCount();
    const NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiParticleInfo& particle = info[i];
        const float dt = time - particle.m_fLastUpdate;
        if (dt == 0.0f)
        {
            continue;
        }
        if constexpr (UseMax)
        {
            if ((positions[i] - centre).SqrLength() > maxDistanceSqr)
            {
                continue;
            }
        }
        if ((particle.m_kVelocity - air) * air < 0.0f)
        {
            particle.m_kVelocity += air * (friction * dt);
        }
    }
}
} // namespace

NiPSysAirFieldModifier::NiPSysAirFieldModifier()
{
    SetDirection(NiPoint3(-1.0f, 0.0f, 0.0f));
}

NiPSysAirFieldModifier::NiPSysAirFieldModifier(const char* name, NiAVObject* fieldObj, float magnitude,
                                               float attenuation, bool useMaxDistance, float maxDistance,
                                               const NiPoint3& direction, float airFriction,
                                               float inheritVelocity, bool inheritRotation,
                                               bool componentOnly, bool enableSpread, float spread)
    : NiPSysFieldModifier(name, fieldObj, magnitude, attenuation, useMaxDistance, maxDistance),
      m_bInheritRotation(inheritRotation), m_bComponentOnly(componentOnly), m_bEnableSpread(enableSpread)
{
    SetDirection(direction);
    SetAirFriction(airFriction);
    SetInheritVelocity(inheritVelocity);
    SetSpread(spread);
}

void NiPSysAirFieldModifier::SetDirection(const NiPoint3& direction)
{
    m_kDirection = direction;
    m_kUnitDirection = direction;
    m_kUnitDirection.Unitize();
    if (m_kUnitDirection == NiPoint3(0.0f, 0.0f, 0.0f))
    {
        m_kUnitDirection = NiPoint3(1.0f, 0.0f, 0.0f);
    }
}

void NiPSysAirFieldModifier::SetAirFriction(float friction)
{
    m_fAirFriction = ClampAirUnit(friction);
}

void NiPSysAirFieldModifier::SetInheritVelocity(float share)
{
    m_fInheritVelocity = ClampAirUnit(share);
}

void NiPSysAirFieldModifier::SetSpread(float spread)
{
    m_fSpread = ClampAirUnit(spread);
}

void NiPSysAirFieldModifier::UpdateStill(float time, NiPSysData* data)
{
    if (m_fMagnitude == 0.0f)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    m_kLastFieldPos = transform.m_Translate;
    m_fLastFieldTime = time;
    const NiPoint3 direction = m_bInheritRotation ? transform.m_Rotate * m_kUnitDirection : m_kUnitDirection;
    const NiPoint3 air = direction * m_fMagnitude;
    if (m_bUseMaxDistance)
    {
        if (m_fMaxDistance >= 0.0f)
        {
            BlowStill<true>(time, data, transform.m_Translate, air, m_fAirFriction, m_fMaxDistanceSqr);
        }
    }
    else
    {
        BlowStill<false>(time, data, transform.m_Translate, air, m_fAirFriction, m_fMaxDistanceSqr);
    }
}

void NiPSysAirFieldModifier::Update(float time, NiPSysData* data)
{
    const uint32_t count = data->GetActiveVertexCount();
    if (count == 0 || m_pkFieldObj == nullptr)
    {
        return;
    }
    if (m_fAttenuation == 0.0f && m_fInheritVelocity == 0.0f && !m_bEnableSpread)
    {
        UpdateStill(time, data);
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkFieldObj);
    const NiPoint3 centre = transform.m_Translate;
    const NiPoint3 direction = m_bInheritRotation ? transform.m_Rotate * m_kUnitDirection : m_kUnitDirection;
    NiPoint3 objectVelocity(0.0f, 0.0f, 0.0f);
    const bool positionSet =
        m_kLastFieldPos.x != kAirUnset || m_kLastFieldPos.y != kAirUnset || m_kLastFieldPos.z != kAirUnset;
    if (positionSet && m_fLastFieldTime != kAirUnset && m_fLastFieldTime != time)
    {
        objectVelocity = (centre - m_kLastFieldPos) * m_fInheritVelocity / (time - m_fLastFieldTime);
    }
    const NiPoint3 air = direction * m_fMagnitude + objectVelocity;
    m_kLastFieldPos = centre;
    m_fLastFieldTime = time;
    if (air == NiPoint3(0.0f, 0.0f, 0.0f))
    {
        return;
    }
    if (m_bUseMaxDistance && m_fMaxDistance < 0.0f)
    {
        return;
    }
    const float speed = air.Length();
    const NiPoint3 unitAir = air / speed;
    const float spreadCosine = m_bEnableSpread ? std::cos(m_fSpread * 1.5707963705062866f) : 0.0f;
    const bool attenuated = m_bUseMaxDistance && m_fAttenuation != 0.0f;
    const NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiParticleInfo& particle = info[i];
        const float dt = time - particle.m_fLastUpdate;
        if (dt == 0.0f)
        {
            continue;
        }
        const NiPoint3 offset = positions[i] - centre;
        const float distanceSqr = offset.SqrLength();
        if (m_bUseMaxDistance && distanceSqr > m_fMaxDistanceSqr)
        {
            continue;
        }
        NiPoint3 target = air;
        if (m_bEnableSpread)
        {
            NiPoint3 outward = offset;
            outward.Unitize();
            if (outward * unitAir < spreadCosine)
            {
                continue;
            }
            target = outward * speed;
        }
        if ((particle.m_kVelocity - target) * target < 0.0f)
        {
            float k = dt;
            // At a max distance of 0 only a particle on the object is in reach: it gets the whole.
            if (attenuated && m_fMaxDistance > 0.0f)
            {
                k = std::pow(1.0f - std::sqrt(distanceSqr) / m_fMaxDistance, m_fAttenuation) * dt;
            }
            particle.m_kVelocity += target * (m_fAirFriction * k);
        }
    }
}

NiObject* NiPSysAirFieldModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysAirFieldModifier;
    CopyMembers(clone, cloning);
    clone->SetDirection(m_kDirection);
    clone->m_fAirFriction = m_fAirFriction;
    clone->m_fInheritVelocity = m_fInheritVelocity;
    clone->m_bInheritRotation = m_bInheritRotation;
    clone->m_bComponentOnly = m_bComponentOnly;
    clone->m_bEnableSpread = m_bEnableSpread;
    clone->m_fSpread = m_fSpread;
    return clone;
}

void NiPSysAirFieldModifier::LoadBinary(NiStream& stream)
{
    NiPSysFieldModifier::LoadBinary(stream);
    NiPoint3 direction;
    stream.Read(direction.x);
    stream.Read(direction.y);
    stream.Read(direction.z);
    SetDirection(direction);
    stream.Read(m_fAirFriction);
    stream.Read(m_fInheritVelocity);
    m_bInheritRotation = ReadAirBool(stream);
    m_bComponentOnly = ReadAirBool(stream);
    m_bEnableSpread = ReadAirBool(stream);
    stream.Read(m_fSpread);
}

void NiPSysAirFieldModifier::SaveBinary(NiStream& stream)
{
    NiPSysFieldModifier::SaveBinary(stream);
    stream.Write(m_kDirection.x);
    stream.Write(m_kDirection.y);
    stream.Write(m_kDirection.z);
    stream.Write(m_fAirFriction);
    stream.Write(m_fInheritVelocity);
    WriteAirBool(stream, m_bInheritRotation);
    WriteAirBool(stream, m_bComponentOnly);
    WriteAirBool(stream, m_bEnableSpread);
    stream.Write(m_fSpread);
}

bool NiPSysAirFieldModifier::IsEqual(NiObject* object)
{
    if (!NiPSysFieldModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysAirFieldModifier*>(object);
    return m_kDirection == other->m_kDirection && m_fAirFriction == other->m_fAirFriction &&
           m_fInheritVelocity == other->m_fInheritVelocity &&
           m_bInheritRotation == other->m_bInheritRotation && m_bComponentOnly == other->m_bComponentOnly &&
           m_bEnableSpread == other->m_bEnableSpread && m_fSpread == other->m_fSpread;
}

void NiPSysAirFieldModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysFieldModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysAirFieldModifier"));
    NiAddViewerString(strings, NiGetViewerString("Direction", m_kDirection));
    NiAddViewerString(strings, NiGetViewerString("Unit Direction", m_kUnitDirection));
    NiAddViewerString(strings, NiGetViewerString("AirFriction", m_fAirFriction));
    NiAddViewerString(strings, NiGetViewerString("Inherit Velocity", m_fInheritVelocity));
    NiAddViewerString(strings, NiGetViewerString("Inherit Rotation", m_bInheritRotation));
    NiAddViewerString(strings, NiGetViewerString("Component Only", m_bComponentOnly));
    NiAddViewerString(strings, NiGetViewerString("Enable Spread", m_bEnableSpread));
    NiAddViewerString(strings, NiGetViewerString("Spread", m_fSpread));
}
