// Controller base: targets and controller lists, starting and stopping whole graphs, and the
// scaled time with its process-wide remembered result.
#include "engine/core/NiTimeController.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiViewerStrings.h"

#include <cmath>
#include <unordered_set>

NiImplementRTTI(NiTimeController, NiObject);

namespace
{
// The last cycle computation and its result, shared by all controllers. The direction is part
// of the key: two controllers that differ only in it must not get each other's result.
struct ScaledTimeCache
{
    bool m_valid = false;
    float m_hiKeyTime = 0.0f;
    float m_loKeyTime = 0.0f;
    float m_time = 0.0f;
    uint16_t m_cycleType = 0;
    bool m_backwards = false;
    float m_result = 0.0f;
};

NiCriticalSection& CacheLock()
{
    static NiCriticalSection lock;
    return lock;
}

ScaledTimeCache s_cache;

float CycleTime(float t, float low, float high, uint16_t cycleType, bool backwards)
{
    if (high != -FLT_MAX && low != FLT_MAX)
    {
        const float span = high - low;
        switch (cycleType)
        {
        case NiTimeController::LOOP:
            if (span == 0.0f)
            {
                t = low;
            }
            else
            {
                t = low + std::fmod(t - low, span);
                if (t < low)
                {
                    t += span;
                }
            }
            break;
        case NiTimeController::REVERSE:
            if (span == 0.0f)
            {
                t = low;
            }
            else
            {
                const float doubleSpan = 2.0f * span;
                float m = std::fmod(t, doubleSpan);
                if (m < 0.0f)
                {
                    m += doubleSpan;
                }
                t = m > span ? doubleSpan - m + low : low + m;
            }
            break;
        default:
            break;
        }
    }
    if (t > high)
    {
        t = high;
    }
    else if (t < low)
    {
        t = low;
    }
    if (backwards)
    {
        t = high - (t - low);
    }
    return t;
}

void ForEachController(NiObjectNET* object, void (*action)(NiTimeController*, float), float time)
{
    if (object == nullptr)
    {
        return;
    }
    for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        action(controller, time);
    }
    if (auto* avObject = NiDynamicCast(NiAVObject, object))
    {
        const NiAVObject::PropertyList& properties = avObject->GetPropertyList();
        for (NiTListIterator pos = properties.GetHeadPos(); pos != nullptr;)
        {
            NiProperty* property = properties.GetNext(pos);
            if (property != nullptr && property->GetControllers() != nullptr)
            {
                ForEachController(property, action, time);
            }
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            NiAVObject* child = node->GetAt(i);
            if (child != nullptr)
            {
                ForEachController(child, action, time);
            }
        }
    }
}
} // namespace

NiTimeController::NiTimeController() = default;

NiTimeController::~NiTimeController() = default;

void NiTimeController::Start(float time)
{
    SetActive(true);
    m_fLastTime = -FLT_MAX;
    if (GetAnimType() == APP_INIT)
    {
        m_fStartTime = time;
    }
}

void NiTimeController::Stop()
{
    SetActive(false);
    m_fLastTime = -FLT_MAX;
    if (GetAnimType() == APP_INIT)
    {
        m_fStartTime = -FLT_MAX;
    }
}

void NiTimeController::SetTarget(NiObjectNET* target)
{
    if (m_pkTarget == target)
    {
        return;
    }
    NiTimeControllerPtr keep = this;
    if (m_pkTarget != nullptr)
    {
        m_pkTarget->RemoveController(this);
    }
    m_pkTarget = target;
    if (target != nullptr)
    {
        bool listed = false;
        for (NiTimeController* c = target->GetControllers(); c != nullptr && !listed; c = c->GetNext())
        {
            listed = c == this;
        }
        if (!listed)
        {
            target->PrependController(this);
        }
    }
}

float NiTimeController::ComputeScaledTime(float time)
{
    if (m_fStartTime == -FLT_MAX)
    {
        m_fStartTime = time;
    }
    float delta;
    if (m_fLastTime == -FLT_MAX)
    {
        m_fScaledTime = 0.0f;
        delta = GetAnimType() == APP_INIT ? 0.0f : time;
    }
    else
    {
        delta = time - m_fLastTime;
    }
    m_fScaledTime += m_fFrequency * delta;
    m_fLastTime = time;
    const float t = m_fPhase + m_fScaledTime;

    const uint16_t cycleType = GetCycleType();
    const bool backwards = GetPlayBackwards();
    NiCriticalSectionGuard guard(CacheLock());
    if (s_cache.m_valid && s_cache.m_hiKeyTime == m_fHiKeyTime && s_cache.m_loKeyTime == m_fLoKeyTime &&
        s_cache.m_time == t && s_cache.m_cycleType == cycleType && s_cache.m_backwards == backwards)
    {
        return s_cache.m_result;
    }
    const float result = CycleTime(t, m_fLoKeyTime, m_fHiKeyTime, cycleType, backwards);
    s_cache = ScaledTimeCache{true, m_fHiKeyTime, m_fLoKeyTime, t, cycleType, backwards, result};
    return result;
}

bool NiTimeController::ShouldSkipUpdate(float time)
{
    if (!GetActive())
    {
        return true;
    }
    const bool forced = (m_uFlags & kForceUpdateMask) != 0;
    if (time == m_fLastTime && !forced)
    {
        return true;
    }
    if ((m_uFlags & kScaledTimeMask) != 0)
    {
        const float scaled = ComputeScaledTime(time);
        if (scaled == m_fSpareTime && !forced)
        {
            return true;
        }
        m_fSpareTime = scaled;
    }
    SetBit(kForceUpdateMask, false);
    return false;
}

void NiTimeController::StartAnimations(NiObjectNET* object)
{
    StartAnimations(object, -FLT_MAX);
}

void NiTimeController::StartAnimations(NiObjectNET* object, float time)
{
    ForEachController(
        object, [](NiTimeController* controller, float t) { controller->Start(t); }, time);
}

void NiTimeController::StopAnimations(NiObjectNET* object)
{
    ForEachController(
        object, [](NiTimeController* controller, float) { controller->Stop(); }, 0.0f);
}

void NiTimeController::CopyMembers(NiTimeController* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
    dest->m_uFlags = m_uFlags;
    dest->m_fFrequency = m_fFrequency;
    dest->m_fPhase = m_fPhase;
    dest->m_fLoKeyTime = m_fLoKeyTime;
    dest->m_fHiKeyTime = m_fHiKeyTime;
    dest->m_fStartTime = m_fStartTime;
    dest->m_fLastTime = m_fLastTime;
    dest->m_fScaledTime = m_fScaledTime;

    dest->m_pkTarget = nullptr;
    if (m_pkTarget != nullptr)
    {
        NiObject* targetClone = cloning.FindClone(m_pkTarget);
        if (targetClone != nullptr && NiIsKindOf(m_pkTarget->GetRTTI(), targetClone))
        {
            dest->m_pkTarget = static_cast<NiObjectNET*>(targetClone);
        }
    }
    if (m_spNext != nullptr)
    {
        dest->m_spNext = static_cast<NiTimeController*>(cloning.CloneObject(m_spNext));
    }
}

void NiTimeController::ProcessClone(NiCloningProcess& cloning)
{
    NiObject::ProcessClone(cloning);
    if (m_spNext != nullptr)
    {
        m_spNext->ProcessClone(cloning);
    }
}

bool NiTimeController::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    NiTimeController* next = GetFirstStreamableNext();
    if (next != nullptr)
    {
        next->RegisterStreamables(stream);
    }
    return true;
}

NiTimeController* NiTimeController::GetFirstStreamableNext() const
{
    NiTimeController* next = m_spNext;
    while (next != nullptr && !next->IsStreamable())
    {
        next = next->m_spNext;
    }
    return next;
}

void NiTimeController::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.ReadLinkID();
    stream.Read(m_uFlags);
    stream.Read(m_fFrequency);
    stream.Read(m_fPhase);
    stream.Read(m_fLoKeyTime);
    stream.Read(m_fHiKeyTime);
    stream.ReadLinkID();
    if (stream.GetFileVersion() < 0x0A01006D) // 10.1.0.109
    {
        m_uFlags = static_cast<uint16_t>(m_uFlags & ~0x0020u);
    }
    m_uFlags = static_cast<uint16_t>((m_uFlags | 0x0040u) & ~0x0080u);
}

void NiTimeController::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spNext = stream.GetLinkedObject<NiTimeController>();
    m_pkTarget = stream.GetLinkedObject<NiObjectNET>();
    // The target holds its controllers, not the other way round.
    stream.KeepUncountedLink(this, m_pkTarget,
                             [](NiObject* linking, NiObject*, uint32_t)
                             {
                                 auto* controller = static_cast<NiTimeController*>(linking);
                                 controller->SetTarget(nullptr);
                                 controller->m_pkTarget = nullptr;
                             });
}

void NiTimeController::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    std::unordered_set<const NiTimeController*> seen{this};
    for (NiTimeController* controller = this; controller->m_spNext != nullptr;
         controller = controller->m_spNext)
    {
        if (!seen.insert(controller->m_spNext).second)
        {
            controller->m_spNext = nullptr;
            break;
        }
    }
}

void NiTimeController::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveLinkID(GetFirstStreamableNext());
    stream.Write(m_uFlags);
    stream.Write(m_fFrequency);
    stream.Write(m_fPhase);
    stream.Write(m_fLoKeyTime);
    stream.Write(m_fHiKeyTime);
    stream.SaveLinkID(m_pkTarget);
}

bool NiTimeController::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTimeController*>(object);
    return m_uFlags == other->m_uFlags && m_fFrequency == other->m_fFrequency &&
           m_fPhase == other->m_fPhase && m_fLoKeyTime == other->m_fLoKeyTime &&
           m_fHiKeyTime == other->m_fHiKeyTime && (m_pkTarget == nullptr) == (other->m_pkTarget == nullptr);
}

void NiTimeController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTimeController"));
    NiAddViewerString(strings, NiGetViewerString("m_fFrequency", m_fFrequency));
    NiAddViewerString(strings, NiGetViewerString("m_fPhase", m_fPhase));
    NiAddViewerString(strings, NiGetViewerString("m_fLoKeyTime", m_fLoKeyTime));
    NiAddViewerString(strings, NiGetViewerString("m_fHiKeyTime", m_fHiKeyTime));
    NiAddViewerString(strings, NiGetViewerString("m_fStartTime", m_fStartTime));
    NiAddViewerString(strings, NiGetViewerString("m_fLastTime", m_fLastTime));
    NiAddViewerString(strings, NiGetViewerString("m_pkTarget", static_cast<const void*>(m_pkTarget)));
    NiAddViewerString(strings,
                      NiGetViewerString("anim type", GetAnimType() == APP_TIME ? "APP_TIME" : "APP_INIT"));
    static constexpr const char* kCycleNames[] = {"LOOP", "REVERSE", "CLAMP"};
    const uint16_t cycle = GetCycleType();
    NiAddViewerString(strings,
                      NiGetViewerString("cycle type", cycle < 3 ? kCycleNames[cycle] : "UNKNOWN!!!"));
    NiAddViewerString(strings, NiGetViewerString("Active", GetActive()));
    NiAddViewerString(strings, NiGetViewerString("Play Backwards", GetPlayBackwards()));
}
