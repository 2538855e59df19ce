// The interpolator-controller bases: the update contract, the single interpolator's streaming,
// cloning and comparison, the float and bool pose and blend makers, and the key range step over
// a whole subtree.
#include "engine/animation/NiInterpController.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstdio>
#include <cstring>

NiImplementRTTI(NiInterpController, NiTimeController);
NiImplementRTTI(NiSingleInterpController, NiInterpController);
NiImplementRTTI(NiFloatInterpController, NiSingleInterpController);
NiImplementRTTI(NiBoolInterpController, NiSingleInterpController);

namespace
{
// Files that carry the manager flag in a byte of its own.
constexpr uint32_t kManagerByteFirst = 0x0A010068; // 10.1.0.104
constexpr uint32_t kManagerByteLast = 0x0A01006C;  // 10.1.0.108

void EnsureKeysOfControllers(NiObjectNET* object, float start, float end, const char* excluded)
{
    for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        auto* interp = NiDynamicCast(NiInterpController, controller);
        if (interp == nullptr)
        {
            continue;
        }
        char name[260];
        std::snprintf(name, sizeof(name), "%s;", interp->GetRTTI()->GetName());
        if (excluded == nullptr || std::strstr(excluded, name) == nullptr)
        {
            interp->EnsureKeysAtTimeRange(start, end);
        }
    }
}
} // namespace

NiInterpController::NiInterpController()
{
    SetBit(MANAGER_CONTROLLED, false);
}

void NiInterpController::RecomputeKeyTimeRange()
{
    if (!IsManagerControlled())
    {
        m_fLoKeyTime = 0.0f;
        m_fHiKeyTime = 0.0f;
    }
}

bool NiInterpController::PrepareUpdate(float time, NiInterpolator* interpolator)
{
    if (IsManagerControlled())
    {
        SetScaledTime(-FLT_MAX);
    }
    else if (ShouldSkipUpdate(time) && (interpolator == nullptr || !interpolator->NeedsEveryFrame()))
    {
        return false;
    }
    return interpolator != nullptr;
}

void NiInterpController::EnsureKeysInTree(NiAVObject* object, float start, float end, const char* excluded)
{
    if (object == nullptr)
    {
        return;
    }
    EnsureKeysOfControllers(object, start, end, excluded);
    const NiAVObject::PropertyList& properties = object->GetPropertyList();
    for (NiTListIterator pos = properties.GetHeadPos(); pos != nullptr;)
    {
        NiProperty* property = properties.GetNext(pos);
        if (property != nullptr)
        {
            EnsureKeysOfControllers(property, start, end, excluded);
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            EnsureKeysInTree(node->GetAt(i), start, end, excluded);
        }
    }
}

void NiInterpController::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    const uint32_t version = stream.GetFileVersion();
    if (version >= kManagerByteFirst && version <= kManagerByteLast)
    {
        uint8_t managed = 0;
        stream.Read(managed);
        SetManagerControlled(managed != 0);
    }
}

void NiInterpController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiInterpController"));
    NiAddViewerString(strings, NiGetViewerString("IsManagerControlled", IsManagerControlled()));
}

NiSingleInterpController::~NiSingleInterpController()
{
    m_spInterpolator = nullptr;
}

void NiSingleInterpController::RecomputeKeyTimeRange()
{
    if (IsManagerControlled())
    {
        return;
    }
    m_fLoKeyTime = 0.0f;
    m_fHiKeyTime = 0.0f;
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->GetKeyTimeRange(m_fLoKeyTime, m_fHiKeyTime);
    }
}

void NiSingleInterpController::EnsureKeysAtTimeRange(float start, float end)
{
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->EnsureKeysAtTimeRange(start, end);
    }
}

void NiSingleInterpController::LoadBinary(NiStream& stream)
{
    NiInterpController::LoadBinary(stream);
    if (stream.GetFileVersion() > kLastDataLinkVersion)
    {
        m_spInterpolator = stream.ResolveLinkedObject<NiInterpolator>();
    }
}

bool NiSingleInterpController::RegisterStreamables(NiStream& stream)
{
    if (!NiInterpController::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->RegisterStreamables(stream);
    }
    return true;
}

void NiSingleInterpController::SaveBinary(NiStream& stream)
{
    NiInterpController::SaveBinary(stream);
    stream.SaveLinkID(m_spInterpolator);
}

bool NiSingleInterpController::IsEqual(NiObject* object)
{
    if (!NiInterpController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSingleInterpController*>(object);
    if (m_spInterpolator == nullptr || other->m_spInterpolator == nullptr)
    {
        return m_spInterpolator == nullptr && other->m_spInterpolator == nullptr;
    }
    return m_spInterpolator->IsEqual(other->m_spInterpolator);
}

void NiSingleInterpController::CopyMembers(NiSingleInterpController* dest, NiCloningProcess& cloning)
{
    NiInterpController::CopyMembers(dest, cloning);
    if (m_spInterpolator != nullptr)
    {
        dest->m_spInterpolator = NiDynamicCast(NiInterpolator, cloning.CloneObject(m_spInterpolator));
    }
}

void NiSingleInterpController::ProcessClone(NiCloningProcess& cloning)
{
    NiInterpController::ProcessClone(cloning);
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->ProcessClone(cloning);
    }
}

void NiSingleInterpController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSingleInterpController"));
}

NiInterpolatorPtr NiFloatInterpController::MakePoseInterpolator(uint16_t)
{
    float value = NiInterpolator::kInvalidFloat;
    ReadTargetValue(value);
    return new NiFloatInterpolator(value);
}

void NiFloatInterpController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* typed = NiDynamicCast(NiFloatInterpolator, interpolator))
    {
        float value = NiInterpolator::kInvalidFloat;
        ReadTargetValue(value);
        typed->SetPoseValue(value);
    }
}

NiPointer<NiBlendInterpolator> NiFloatInterpController::MakeBlendInterpolator(uint16_t,
                                                                              bool managerControlled, bool,
                                                                              float weightThreshold,
                                                                              uint8_t arraySize)
{
    return new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
}

void NiFloatInterpController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSingleInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatInterpController"));
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->GetViewerStrings(strings);
    }
}

NiInterpolatorPtr NiBoolInterpController::MakePoseInterpolator(uint16_t)
{
    bool value = false;
    ReadTargetValue(value);
    return new NiBoolInterpolator(value);
}

void NiBoolInterpController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* typed = NiDynamicCast(NiBoolInterpolator, interpolator))
    {
        bool value = false;
        ReadTargetValue(value);
        typed->SetPoseValue(static_cast<uint8_t>(value ? 1 : 0));
    }
}

NiPointer<NiBlendInterpolator> NiBoolInterpController::MakeBlendInterpolator(uint16_t, bool managerControlled,
                                                                             bool, float weightThreshold,
                                                                             uint8_t arraySize)
{
    return new NiBlendBoolInterpolator(managerControlled, weightThreshold, arraySize);
}

void NiBoolInterpController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSingleInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBoolInterpController"));
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->GetViewerStrings(strings);
    }
}
