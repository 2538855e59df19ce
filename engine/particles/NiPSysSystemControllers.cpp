// The update and reset-on-loop controllers.
#include "engine/particles/NiPSysSystemControllers.h"

#include "engine/core/NiObjectNET.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiParticleSystem.h"

NiImplementRTTI(NiPSysUpdateCtlr, NiTimeController);
NiImplementRTTI(NiPSysResetOnLoopCtlr, NiTimeController);

namespace
{
NiParticleSystem* AsParticleSystem(NiObjectNET* target)
{
    return NiIsKindOf(&NiParticleSystem::ms_RTTI, target) ? static_cast<NiParticleSystem*>(target) : nullptr;
}
} // namespace

NiPSysUpdateCtlr::NiPSysUpdateCtlr()
{
    m_fLoKeyTime = 0.0f;
    m_fHiKeyTime = 0.0f;
}

void NiPSysUpdateCtlr::Update(float time)
{
    // The system's time runs unbounded: no key range wraps or clamps it.
    m_fLoKeyTime = -FLT_MAX;
    m_fHiKeyTime = FLT_MAX;
    SetCycleType(CLAMP);
    const bool skip = ShouldSkipUpdate(time);
    m_fLoKeyTime = 0.0f;
    m_fHiKeyTime = 0.0f;
    NiParticleSystem* system = AsParticleSystem(m_pkTarget);
    if (!skip && system != nullptr)
    {
        system->UpdateSystem(GetScaledTime());
    }
}

void NiPSysUpdateCtlr::SetTarget(NiObjectNET* target)
{
    NiTimeController::SetTarget(target);
    if (target == nullptr || m_spNext == nullptr)
    {
        return;
    }
    // Last in the list, so every other controller has applied its values before the update.
    NiTimeControllerPtr keep = this;
    target->RemoveController(this);
    NiTimeController* last = target->GetControllers();
    if (last == nullptr)
    {
        target->SetControllers(this);
        return;
    }
    while (last->GetNext() != nullptr)
    {
        last = last->GetNext();
    }
    last->SetNext(this);
    SetNext(nullptr);
}

bool NiPSysUpdateCtlr::IsTargetValid(NiObjectNET* target) const
{
    return AsParticleSystem(target) != nullptr;
}

NiObject* NiPSysUpdateCtlr::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysUpdateCtlr;
    CopyMembers(clone, cloning);
    return clone;
}

void NiPSysUpdateCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysUpdateCtlr"));
}

void NiPSysResetOnLoopCtlr::Update(float time)
{
    SetCycleType(LOOP);
    if (m_pkTarget == nullptr || ShouldSkipUpdate(time))
    {
        return;
    }
    const float scaled = GetScaledTime();
    if (m_fLastScaledTime == -FLT_MAX)
    {
        m_fLastScaledTime = scaled;
    }
    if (m_fLastScaledTime > scaled)
    {
        NiParticleSystem* system = AsParticleSystem(m_pkTarget);
        if (system != nullptr)
        {
            system->RequestReset();
        }
    }
    m_fLastScaledTime = scaled;
}

bool NiPSysResetOnLoopCtlr::IsTargetValid(NiObjectNET* target) const
{
    return AsParticleSystem(target) != nullptr;
}

NiObject* NiPSysResetOnLoopCtlr::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysResetOnLoopCtlr;
    CopyMembers(clone, cloning);
    return clone;
}

void NiPSysResetOnLoopCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysResetOnLoopCtlr"));
}
