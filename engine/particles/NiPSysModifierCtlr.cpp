// The modifier controllers: binding by name, the float and bool update paths, the pose and blend
// hooks of controller sequences, old files' key data wrapped into interpolators, and the eighteen
// parameter controllers with their clamps.
#include "engine/particles/NiPSysModifierCtlr.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysForceModifiers.h"
#include "engine/particles/NiParticleSystem.h"

NiImplementRTTI(NiPSysModifierCtlr, NiSingleInterpController);
NiImplementRTTI(NiPSysModifierFloatCtlr, NiPSysModifierCtlr);
NiImplementRTTI(NiPSysModifierBoolCtlr, NiPSysModifierCtlr);
NiImplementRTTI(NiPSysModifierActiveCtlr, NiPSysModifierBoolCtlr);

// ---------------------------------------------------------------------------------------------
// NiPSysModifierCtlr

NiParticleSystem* NiPSysModifierCtlr::GetSystem() const
{
    return NiIsKindOf(&NiParticleSystem::ms_RTTI, m_pkTarget) ? static_cast<NiParticleSystem*>(m_pkTarget)
                                                              : nullptr;
}

void NiPSysModifierCtlr::BindModifier()
{
    NiParticleSystem* system = GetSystem();
    m_pkModifier = system != nullptr ? system->GetModifierByName(m_kModifierName) : nullptr;
}

void NiPSysModifierCtlr::SetTarget(NiObjectNET* target)
{
    m_pkModifier = nullptr;
    NiSingleInterpController::SetTarget(target);
    if (m_pkTarget != nullptr)
    {
        BindModifier();
    }
}

bool NiPSysModifierCtlr::AcceptsTarget(NiObjectNET* target) const
{
    if (target == nullptr || m_pkTarget == nullptr || !m_kModifierName.Exists() ||
        !NiIsKindOf(&NiParticleSystem::ms_RTTI, target))
    {
        return false;
    }
    return static_cast<NiParticleSystem*>(target)->GetModifierByName(m_kModifierName) != nullptr;
}

void NiPSysModifierCtlr::LoadBinary(NiStream& stream)
{
    NiSingleInterpController::LoadBinary(stream);
    stream.LoadName(m_kModifierName);
}

void NiPSysModifierCtlr::PostLinkObject(NiStream& stream)
{
    NiSingleInterpController::PostLinkObject(stream);
    if (m_pkTarget != nullptr)
    {
        BindModifier();
    }
}

bool NiPSysModifierCtlr::RegisterStreamables(NiStream& stream)
{
    if (!NiSingleInterpController::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kModifierName);
    return true;
}

void NiPSysModifierCtlr::SaveBinary(NiStream& stream)
{
    NiSingleInterpController::SaveBinary(stream);
    stream.SaveFixedString(m_kModifierName);
}

bool NiPSysModifierCtlr::IsEqual(NiObject* object)
{
    if (!NiSingleInterpController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysModifierCtlr*>(object);
    if (m_pkModifier == nullptr || other->m_pkModifier == nullptr)
    {
        if (m_pkModifier != other->m_pkModifier)
        {
            return false;
        }
    }
    else if (!m_pkModifier->IsEqual(other->m_pkModifier))
    {
        return false;
    }
    return m_kModifierName == other->m_kModifierName;
}

void NiPSysModifierCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSingleInterpController::GetViewerStrings(strings);
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->GetViewerStrings(strings);
    }
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysModifierCtlr"));
    NiAddViewerString(strings, NiGetViewerString("Modifier Name", static_cast<const char*>(m_kModifierName)));
}

void NiPSysModifierCtlr::CopyMembers(NiPSysModifierCtlr* dest, NiCloningProcess& cloning)
{
    NiSingleInterpController::CopyMembers(dest, cloning);
    dest->m_kModifierName = m_kModifierName;
}

void NiPSysModifierCtlr::ProcessClone(NiCloningProcess& cloning)
{
    NiSingleInterpController::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysModifierCtlr*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this || m_pkTarget == nullptr || clone->m_pkTarget == nullptr)
    {
        return;
    }
    // The cloned system's modifiers are the clones of ours: no name search is needed.
    NiObject* modifier = m_pkModifier != nullptr ? cloning.FindClone(m_pkModifier) : nullptr;
    clone->m_pkModifier = NiDynamicCast(NiPSysModifier, modifier);
}

// ---------------------------------------------------------------------------------------------
// NiPSysModifierFloatCtlr

NiPSysModifierFloatCtlr::NiPSysModifierFloatCtlr(const char* modifierName)
    : NiPSysModifierCtlr(NiFixedString(modifierName))
{
}

void NiPSysModifierFloatCtlr::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    float value = 0.0f;
    if (m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        SetModifierValue(value);
    }
}

bool NiPSysModifierFloatCtlr::GetModifierValue(float& value) const
{
    if (m_pkModifier == nullptr || !NiIsKindOf(GetModifierType(), m_pkModifier))
    {
        return false;
    }
    value = ReadParameter(m_pkModifier);
    return true;
}

void NiPSysModifierFloatCtlr::SetModifierValue(float value)
{
    if (m_pkModifier != nullptr && NiIsKindOf(GetModifierType(), m_pkModifier))
    {
        WriteParameter(m_pkModifier, value);
    }
}

bool NiPSysModifierFloatCtlr::AcceptsTarget(NiObjectNET* target) const
{
    return NiPSysModifierCtlr::AcceptsTarget(target) &&
           NiIsKindOf(GetModifierType(),
                      static_cast<NiParticleSystem*>(target)->GetModifierByName(m_kModifierName));
}

NiInterpolatorPtr NiPSysModifierFloatCtlr::MakePoseInterpolator(uint16_t)
{
    // Without a modifier to read, the pose holds no value and so never overrides anything.
    float value = NiInterpolator::kInvalidFloat;
    GetModifierValue(value);
    return new NiFloatInterpolator(value);
}

void NiPSysModifierFloatCtlr::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* pose = NiDynamicCast(NiFloatInterpolator, interpolator))
    {
        float value = NiInterpolator::kInvalidFloat;
        GetModifierValue(value);
        pose->SetPoseValue(value);
    }
}

NiPointer<NiBlendInterpolator> NiPSysModifierFloatCtlr::MakeBlendInterpolator(uint16_t,
                                                                              bool managerControlled, bool,
                                                                              float weightThreshold,
                                                                              uint8_t arraySize)
{
    return new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
}

bool NiPSysModifierFloatCtlr::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsFloatValue();
}

void NiPSysModifierFloatCtlr::LoadBinary(NiStream& stream)
{
    NiPSysModifierCtlr::LoadBinary(stream);
    if (stream.GetFileVersion() <= kLastDataLinkVersion)
    {
        stream.ReadLinkID();
    }
}

void NiPSysModifierFloatCtlr::LinkObject(NiStream& stream)
{
    NiPSysModifierCtlr::LinkObject(stream);
    if (stream.GetFileVersion() <= kLastDataLinkVersion)
    {
        // Wrapped even without data: the controller then simply yields no value.
        auto* data = stream.GetLinkedObject<NiFloatData>();
        m_spInterpolator = new NiFloatInterpolator(data);
    }
}

void NiPSysModifierFloatCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifierCtlr::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysModifierFloatCtlr"));
}

// ---------------------------------------------------------------------------------------------
// NiPSysModifierBoolCtlr

NiPSysModifierBoolCtlr::NiPSysModifierBoolCtlr(const char* modifierName)
    : NiPSysModifierCtlr(NiFixedString(modifierName))
{
}

void NiPSysModifierBoolCtlr::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    bool value = false;
    if (m_spInterpolator->EvaluateBool(GetScaledTime(), m_pkTarget, value))
    {
        SetModifierValue(value);
    }
}

NiInterpolatorPtr NiPSysModifierBoolCtlr::MakePoseInterpolator(uint16_t)
{
    bool value = false;
    if (GetModifierValue(value))
    {
        return new NiBoolInterpolator(value);
    }
    return new NiBoolInterpolator(NiInterpolator::kInvalidBool);
}

void NiPSysModifierBoolCtlr::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* pose = NiDynamicCast(NiBoolInterpolator, interpolator))
    {
        bool value = false;
        pose->SetPoseValue(GetModifierValue(value) ? static_cast<uint8_t>(value ? 1 : 0)
                                                   : NiInterpolator::kInvalidBool);
    }
}

NiPointer<NiBlendInterpolator> NiPSysModifierBoolCtlr::MakeBlendInterpolator(uint16_t, bool managerControlled,
                                                                             bool, float weightThreshold,
                                                                             uint8_t arraySize)
{
    return new NiBlendBoolInterpolator(managerControlled, weightThreshold, arraySize);
}

bool NiPSysModifierBoolCtlr::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsBoolValue();
}

void NiPSysModifierBoolCtlr::LoadBinary(NiStream& stream)
{
    NiPSysModifierCtlr::LoadBinary(stream);
    if (stream.GetFileVersion() <= kLastDataLinkVersion)
    {
        stream.ReadLinkID();
    }
}

void NiPSysModifierBoolCtlr::LinkObject(NiStream& stream)
{
    NiPSysModifierCtlr::LinkObject(stream);
    if (stream.GetFileVersion() <= kLastDataLinkVersion)
    {
        auto* data = stream.GetLinkedObject<NiBoolData>();
        m_spInterpolator = new NiBoolTimelineInterpolator(data);
    }
}

void NiPSysModifierBoolCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifierCtlr::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysModifierBoolCtlr"));
}

// ---------------------------------------------------------------------------------------------
// NiPSysModifierActiveCtlr

bool NiPSysModifierActiveCtlr::GetModifierValue(bool& value) const
{
    if (m_pkModifier == nullptr)
    {
        return false;
    }
    value = m_pkModifier->GetActive();
    return true;
}

void NiPSysModifierActiveCtlr::SetModifierValue(bool value)
{
    if (m_pkModifier != nullptr && m_pkModifier->GetActive() != value)
    {
        m_pkModifier->SetActive(value);
    }
}

NiObject* NiPSysModifierActiveCtlr::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysModifierActiveCtlr;
    CopyMembers(clone, cloning);
    return clone;
}

void NiPSysModifierActiveCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifierBoolCtlr::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysModifierActiveCtlr"));
}

// ---------------------------------------------------------------------------------------------
// The parameter controllers

#define NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(ClassName, ModifierClass, Getter, Setter)                          \
    NiImplementRTTI(ClassName, NiPSysModifierFloatCtlr);                                                     \
    NiObject* ClassName::CreateClone(NiCloningProcess& cloning)                                              \
    {                                                                                                        \
        auto* clone = new ClassName;                                                                         \
        CopyMembers(clone, cloning);                                                                         \
        return clone;                                                                                        \
    }                                                                                                        \
    void ClassName::GetViewerStrings(NiViewerStringsArray* strings)                                          \
    {                                                                                                        \
        NiPSysModifierFloatCtlr::GetViewerStrings(strings);                                                  \
        NiAddViewerString(strings, NiGetViewerHeaderString(#ClassName));                                     \
    }                                                                                                        \
    const NiRTTI* ClassName::GetModifierType() const                                                         \
    {                                                                                                        \
        return &ModifierClass::ms_RTTI;                                                                      \
    }                                                                                                        \
    float ClassName::ReadParameter(const NiPSysModifier* modifier) const                                     \
    {                                                                                                        \
        return static_cast<const ModifierClass*>(modifier)->Getter();                                        \
    }                                                                                                        \
    void ClassName::WriteParameter(NiPSysModifier* modifier, float value) const                              \
    {                                                                                                        \
        static_cast<ModifierClass*>(modifier)->Setter(value);                                                \
    }

NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterSpeedCtlr, NiPSysEmitter, GetSpeed, SetSpeed)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterDeclinationCtlr, NiPSysEmitter, GetDeclination, SetDeclination)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterDeclinationVarCtlr, NiPSysEmitter, GetDeclinationVar,
                                  SetDeclinationVar)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterPlanarAngleCtlr, NiPSysEmitter, GetPlanarAngle, SetPlanarAngle)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterPlanarAngleVarCtlr, NiPSysEmitter, GetPlanarAngleVar,
                                  SetPlanarAngleVar)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterInitialRadiusCtlr, NiPSysEmitter, GetInitialRadius,
                                  SetInitialRadius)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysEmitterLifeSpanCtlr, NiPSysEmitter, GetLifeSpan, SetLifeSpan)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysGravityStrengthCtlr, NiPSysGravityModifier, GetStrength, SetStrength)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysInitialRotSpeedCtlr, NiPSysRotationModifier, GetInitialRotSpeed,
                                  SetInitialRotSpeed)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysInitialRotSpeedVarCtlr, NiPSysRotationModifier, GetInitialRotSpeedVar,
                                  SetInitialRotSpeedVar)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysInitialRotAngleCtlr, NiPSysRotationModifier, GetInitialRotAngle,
                                  SetInitialRotAngle)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysInitialRotAngleVarCtlr, NiPSysRotationModifier, GetInitialRotAngleVar,
                                  SetInitialRotAngleVar)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysFieldMagnitudeCtlr, NiPSysFieldModifier, GetMagnitude, SetMagnitude)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysFieldAttenuationCtlr, NiPSysFieldModifier, GetAttenuation,
                                  SetAttenuation)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysFieldMaxDistanceCtlr, NiPSysFieldModifier, GetMaxDistance,
                                  SetMaxDistance)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysAirFieldAirFrictionCtlr, NiPSysAirFieldModifier, GetAirFriction,
                                  SetAirFriction)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysAirFieldInheritVelocityCtlr, NiPSysAirFieldModifier,
                                  GetInheritVelocity, SetInheritVelocity)
NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL(NiPSysAirFieldSpreadCtlr, NiPSysAirFieldModifier, GetSpread, SetSpread)

#undef NI_PSYS_FLOAT_PARAMETER_CTLR_IMPL
