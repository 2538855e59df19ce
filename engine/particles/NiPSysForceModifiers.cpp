// Gravity, drag and bomb forces.
#include "engine/particles/NiPSysForceModifiers.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysRandom.h"
#include "engine/particles/NiPSysReferenceObject.h"

#include <cmath>

NiImplementRTTI(NiPSysGravityModifier, NiPSysModifier);
NiImplementRTTI(NiPSysDragModifier, NiPSysModifier);
NiImplementRTTI(NiPSysBombModifier, NiPSysModifier);

namespace
{
void ReadForcePoint(NiStream& stream, NiPoint3& point)
{
    stream.Read(point.x);
    stream.Read(point.y);
    stream.Read(point.z);
}

void WriteForcePoint(NiStream& stream, const NiPoint3& point)
{
    stream.Write(point.x);
    stream.Write(point.y);
    stream.Write(point.z);
}

uint32_t ReadForceEnum(NiStream& stream)
{
    uint32_t value = 0;
    stream.Read(value);
    return value;
}

// One loop per force type, decay and turbulence combination, so the per-particle work does not
// branch on them.
template <bool Spherical, bool Decay, bool Turbulence>
void ApplyGravity(float time, NiPSysData* data, const NiPoint3& centre, const NiPoint3& axis, float strength,
                  float decay, float turbulence)
{
    const uint32_t count = data->GetActiveVertexCount();
    const NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiPoint3& p = positions[i];
        NiParticleInfo& particle = info[i];
        const float dt = time - particle.m_fLastUpdate;
        NiPoint3 random(0.0f, 0.0f, 0.0f);
        if constexpr (Turbulence)
        {
            random.x = NiPSysSignedRandom() * turbulence;
            random.y = NiPSysSignedRandom() * turbulence;
            random.z = NiPSysSignedRandom() * turbulence;
        }
        NiPoint3 direction;
        float falloff = 1.0f;
        if constexpr (Spherical)
        {
            direction = centre - p;
            const float length = direction.Unitize();
            if constexpr (Decay)
            {
                falloff = std::exp(-decay * length);
            }
        }
        else
        {
            direction = axis;
            if constexpr (Decay)
            {
                falloff = std::exp(-decay * std::fabs((centre - p) * axis));
            }
        }
        particle.m_kVelocity += (direction * (strength * falloff) + random) * dt;
    }
}

template <bool Spherical>
void ApplyGravityOfType(float time, NiPSysData* data, const NiPoint3& centre, const NiPoint3& axis,
                        float strength, float decay, bool hasTurbulence, float turbulence)
{
    const bool hasDecay = decay != 0.0f;
    if (hasDecay)
    {
        if (hasTurbulence)
        {
            ApplyGravity<Spherical, true, true>(time, data, centre, axis, strength, decay, turbulence);
        }
        else
        {
            ApplyGravity<Spherical, true, false>(time, data, centre, axis, strength, decay, turbulence);
        }
    }
    else if (hasTurbulence)
    {
        ApplyGravity<Spherical, false, true>(time, data, centre, axis, strength, decay, turbulence);
    }
    else
    {
        ApplyGravity<Spherical, false, false>(time, data, centre, axis, strength, decay, turbulence);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Gravity

NiPSysGravityModifier::NiPSysGravityModifier(const char* name, NiAVObject* gravityObj, const NiPoint3& axis,
                                             float decay, float strength, ForceType forceType,
                                             float turbulence, float turbulenceScale)
    : NiPSysModifier(name, ORDER_FORCE), m_pkGravityObj(gravityObj), m_kGravityAxis(axis), m_fDecay(decay),
      m_fStrength(strength), m_eForceType(forceType), m_fTurbulence(turbulence),
      m_fTurbulenceScale(turbulenceScale)
{
}

void NiPSysGravityModifier::Update(float time, NiPSysData* data)
{
    if (data->GetActiveVertexCount() == 0 || m_pkGravityObj == nullptr)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkGravityObj);
    NiPoint3 axis = transform.m_Rotate * m_kGravityAxis;
    axis.Unitize();
    const float strength = m_fStrength * 1.6f;
    const float turbulence = m_fTurbulence * m_fTurbulenceScale * 500.0f;
    const bool hasTurbulence = m_fTurbulence != 0.0f;
    switch (m_eForceType)
    {
    case FORCE_PLANAR:
        ApplyGravityOfType<false>(time, data, transform.m_Translate, axis, strength, m_fDecay, hasTurbulence,
                                  turbulence);
        break;
    case FORCE_SPHERICAL:
        ApplyGravityOfType<true>(time, data, transform.m_Translate, axis, strength, m_fDecay, hasTurbulence,
                                 turbulence);
        break;
    default:
        break;
    }
}

NiObject* NiPSysGravityModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysGravityModifier;
    CopyMembers(clone, cloning);
    clone->m_kGravityAxis = m_kGravityAxis;
    clone->m_fDecay = m_fDecay;
    clone->m_fStrength = m_fStrength;
    clone->m_eForceType = m_eForceType;
    clone->m_fTurbulence = m_fTurbulence;
    clone->m_fTurbulenceScale = m_fTurbulenceScale;
    return clone;
}

void NiPSysGravityModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysGravityModifier*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkGravityObj = psysref::CloneOrSame(cloning, m_pkGravityObj);
    }
}

void NiPSysGravityModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadLinkID();
    ReadForcePoint(stream, m_kGravityAxis);
    stream.Read(m_fDecay);
    stream.Read(m_fStrength);
    m_eForceType = static_cast<ForceType>(ReadForceEnum(stream));
    stream.Read(m_fTurbulence);
    stream.Read(m_fTurbulenceScale);
}

void NiPSysGravityModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysGravityModifier::m_pkGravityObj>(this);
}

void NiPSysGravityModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.SaveLinkID(m_pkGravityObj);
    WriteForcePoint(stream, m_kGravityAxis);
    stream.Write(m_fDecay);
    stream.Write(m_fStrength);
    stream.Write(static_cast<uint32_t>(m_eForceType));
    stream.Write(m_fTurbulence);
    stream.Write(m_fTurbulenceScale);
}

bool NiPSysGravityModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysGravityModifier*>(object);
    return psysref::SameObject(m_pkGravityObj, other->m_pkGravityObj) &&
           m_kGravityAxis == other->m_kGravityAxis && m_fDecay == other->m_fDecay &&
           m_fStrength == other->m_fStrength && m_eForceType == other->m_eForceType &&
           m_fTurbulence == other->m_fTurbulence && m_fTurbulenceScale == other->m_fTurbulenceScale;
}

void NiPSysGravityModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysGravityModifier"));
    NiAddViewerString(strings, NiGetViewerString("Gravity Object", psysref::NameOrNone(m_pkGravityObj)));
    NiAddViewerString(strings, NiGetViewerString("Gravity Axis", m_kGravityAxis));
    NiAddViewerString(strings, NiGetViewerString("Decay", m_fDecay));
    NiAddViewerString(strings, NiGetViewerString("Strength", m_fStrength));
    NiAddViewerString(strings, NiGetViewerString("Turbulence", m_fTurbulence));
    NiAddViewerString(strings, NiGetViewerString("TurbulenceScale", m_fTurbulenceScale));
    const char* type = "Unknown";
    if (m_eForceType == FORCE_PLANAR)
    {
        type = "FORCE_PLANAR";
    }
    else if (m_eForceType == FORCE_SPHERICAL)
    {
        type = "FORCE_SPHERICAL";
    }
    NiAddViewerString(strings, NiGetViewerString("Force Type", type));
}

// ---------------------------------------------------------------------------------------------
// Drag

NiPSysDragModifier::NiPSysDragModifier(const char* name, NiAVObject* dragObj, const NiPoint3& axis,
                                       float percentage, float range, float rangeFalloff)
    : NiPSysModifier(name, ORDER_FORCE), m_pkDragObj(dragObj), m_kDragAxis(axis), m_fPercentage(percentage),
      m_fRange(range), m_fRangeFalloff(rangeFalloff)
{
}

void NiPSysDragModifier::Update(float time, NiPSysData* data)
{
    const uint32_t count = data->GetActiveVertexCount();
    if (!(m_fPercentage > 0.0f) || count == 0 || m_pkDragObj == nullptr)
    {
        return;
    }
    const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkDragObj);
    NiPoint3 axis = transform.m_Rotate * m_kDragAxis;
    axis.Unitize();
    const float axisSquared = axis * axis;
    if (axisSquared == 0.0f)
    {
        return;
    }
    const float span = m_fRangeFalloff - m_fRange;
    const NiPoint3 centre = transform.m_Translate;
    const NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiParticleInfo& particle = info[i];
        const float dist = std::sqrt((positions[i] - centre).SqrLength());
        float weight = m_fPercentage;
        if (dist > m_fRange)
        {
            if (dist >= m_fRangeFalloff)
            {
                continue;
            }
            weight = (1.0f - (dist - m_fRange) / span) * m_fPercentage;
        }
        const float u = (time - particle.m_fLastUpdate) * 30.000028610229492f;
        const float along = (particle.m_kVelocity * axis) / axisSquared;
        const float removed = u * weight > 1.0f ? along : along * u * weight;
        particle.m_kVelocity -= axis * removed;
    }
}

NiObject* NiPSysDragModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysDragModifier;
    CopyMembers(clone, cloning);
    clone->m_kDragAxis = m_kDragAxis;
    clone->m_fPercentage = m_fPercentage;
    clone->m_fRange = m_fRange;
    clone->m_fRangeFalloff = m_fRangeFalloff;
    return clone;
}

void NiPSysDragModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysDragModifier*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkDragObj = psysref::CloneOrSame(cloning, m_pkDragObj);
    }
}

void NiPSysDragModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadLinkID();
    ReadForcePoint(stream, m_kDragAxis);
    stream.Read(m_fPercentage);
    stream.Read(m_fRange);
    stream.Read(m_fRangeFalloff);
}

void NiPSysDragModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysDragModifier::m_pkDragObj>(this);
}

void NiPSysDragModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.SaveLinkID(m_pkDragObj);
    WriteForcePoint(stream, m_kDragAxis);
    stream.Write(m_fPercentage);
    stream.Write(m_fRange);
    stream.Write(m_fRangeFalloff);
}

bool NiPSysDragModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysDragModifier*>(object);
    return psysref::SameObject(m_pkDragObj, other->m_pkDragObj) && m_kDragAxis == other->m_kDragAxis &&
           m_fPercentage == other->m_fPercentage && m_fRange == other->m_fRange &&
           m_fRangeFalloff == other->m_fRangeFalloff;
}

void NiPSysDragModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysDragModifier"));
    NiAddViewerString(strings, NiGetViewerString("Drag Object", psysref::NameOrNone(m_pkDragObj)));
    NiAddViewerString(strings, NiGetViewerString("Drag Axis", m_kDragAxis));
    NiAddViewerString(strings, NiGetViewerString("Percentage", m_fPercentage));
    NiAddViewerString(strings, NiGetViewerString("Range", m_fRange));
    NiAddViewerString(strings, NiGetViewerString("RangeFalloff", m_fRangeFalloff));
}

// ---------------------------------------------------------------------------------------------
// Bomb

NiPSysBombModifier::NiPSysBombModifier(const char* name, NiAVObject* bombObj, const NiPoint3& axis,
                                       float decay, float deltaV, DecayType decayType, SymmType symmType)
    : NiPSysModifier(name, ORDER_FORCE), m_pkBombObj(bombObj), m_kBombAxis(axis), m_fDecay(decay),
      m_fDeltaV(deltaV), m_eDecayType(decayType), m_eSymmType(symmType)
{
}

void NiPSysBombModifier::Update(float time, NiPSysData* data)
{
    const uint32_t count = data->GetActiveVertexCount();
    // A symmetry outside the three has no direction to push along.
    if (count == 0 || m_eSymmType > PLANAR)
    {
        return;
    }
    const bool decays = m_eDecayType != NONE;
    // A falloff with no positive reach would divide by zero or less: nothing is pushed.
    if ((m_eDecayType == LINEAR || m_eDecayType == EXPONENTIAL) && !(m_fDecay > 0.0f))
    {
        return;
    }
    NiPoint3 centre(0.0f, 0.0f, 0.0f);
    NiPoint3 axis = m_kBombAxis;
    if (m_pkBombObj != nullptr)
    {
        const NiTransform transform = psysref::ObjectToSystem(m_pkTarget, m_pkBombObj);
        centre = transform.m_Translate;
        axis = transform.m_Rotate * m_kBombAxis;
        axis.Unitize();
    }
    const NiPoint3* positions = data->GetVertices();
    NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiParticleInfo& particle = info[i];
        if (!(particle.m_fLastUpdate < time))
        {
            continue;
        }
        const float dt = time - particle.m_fLastUpdate;
        const NiPoint3 offset = positions[i] - centre;
        const float distance = std::sqrt(offset.SqrLength());
        if (decays && distance > m_fDecay)
        {
            continue;
        }
        NiPoint3 direction(0.0f, 0.0f, 0.0f);
        float reach = 0.0f;
        if (m_eSymmType == SPHERICAL)
        {
            reach = distance;
            if (distance > 0.0f)
            {
                direction = offset / distance;
            }
        }
        else if (m_eSymmType == CYLINDRICAL)
        {
            const NiPoint3 across = offset - axis * (offset * axis);
            reach = std::sqrt(across.SqrLength());
            if (reach > 0.0f)
            {
                direction = across / reach;
            }
        }
        else
        {
            const float height = offset * axis;
            if (height < 0.0f)
            {
                direction = -axis;
                reach = -height;
            }
            else
            {
                direction = axis;
                reach = height;
            }
        }
        float falloff = 1.0f;
        if (m_eDecayType == LINEAR)
        {
            falloff = (m_fDecay - reach) / m_fDecay;
        }
        else if (m_eDecayType == EXPONENTIAL)
        {
            falloff = std::exp(-reach / m_fDecay);
        }
        particle.m_kVelocity += direction * (m_fDeltaV * falloff * dt);
    }
}

NiObject* NiPSysBombModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysBombModifier;
    CopyMembers(clone, cloning);
    clone->m_kBombAxis = m_kBombAxis;
    clone->m_fDecay = m_fDecay;
    clone->m_fDeltaV = m_fDeltaV;
    clone->m_eDecayType = m_eDecayType;
    clone->m_eSymmType = m_eSymmType;
    return clone;
}

void NiPSysBombModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysBombModifier*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkBombObj = psysref::CloneOrSame(cloning, m_pkBombObj);
    }
}

void NiPSysBombModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadLinkID();
    ReadForcePoint(stream, m_kBombAxis);
    stream.Read(m_fDecay);
    stream.Read(m_fDeltaV);
    m_eDecayType = static_cast<DecayType>(ReadForceEnum(stream));
    m_eSymmType = static_cast<SymmType>(ReadForceEnum(stream));
}

void NiPSysBombModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysBombModifier::m_pkBombObj>(this);
}

void NiPSysBombModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.SaveLinkID(m_pkBombObj);
    WriteForcePoint(stream, m_kBombAxis);
    stream.Write(m_fDecay);
    stream.Write(m_fDeltaV);
    stream.Write(static_cast<uint32_t>(m_eDecayType));
    stream.Write(static_cast<uint32_t>(m_eSymmType));
}

bool NiPSysBombModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysBombModifier*>(object);
    return psysref::SameObject(m_pkBombObj, other->m_pkBombObj) && m_kBombAxis == other->m_kBombAxis &&
           m_fDecay == other->m_fDecay && m_fDeltaV == other->m_fDeltaV &&
           m_eDecayType == other->m_eDecayType && m_eSymmType == other->m_eSymmType;
}

void NiPSysBombModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysBombModifier"));
    NiAddViewerString(strings, NiGetViewerString("Bomb Object", psysref::NameOrNone(m_pkBombObj)));
    NiAddViewerString(strings, NiGetViewerString("Bomb Axis", m_kBombAxis));
    NiAddViewerString(strings, NiGetViewerString("Decay", m_fDecay));
    NiAddViewerString(strings, NiGetViewerString("DeltaV", m_fDeltaV));
    static const char* const kDecayNames[] = {"NONE", "LINEAR", "EXPONENTIAL"};
    static const char* const kSymmNames[] = {"SPHERICAL", "CYLINDRICAL", "PLANAR"};
    NiAddViewerString(
        strings,
        NiGetViewerString("Decay Type", m_eDecayType <= EXPONENTIAL ? kDecayNames[m_eDecayType] : "Unknown"));
    NiAddViewerString(
        strings,
        NiGetViewerString("Symmetry Type", m_eSymmType <= PLANAR ? kSymmNames[m_eSymmType] : "Unknown"));
}
