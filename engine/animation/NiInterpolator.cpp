// The interpolator bases: default answers of every evaluation, time ranges over key channels and
// copies cut to a time range.
#include "engine/animation/NiInterpolator.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiInterpolator, NiObject);
NiImplementRTTI(NiKeyBasedInterpolator, NiInterpolator);

bool NiInterpolator::EvaluateTransform(float, NiObjectNET*, NiQuatTransform&)
{
    return false;
}
bool NiInterpolator::EvaluateColor(float, NiObjectNET*, NiColorA&)
{
    return false;
}
bool NiInterpolator::EvaluatePoint3(float, NiObjectNET*, NiPoint3&)
{
    return false;
}
bool NiInterpolator::EvaluateQuaternion(float, NiObjectNET*, NiQuaternion&)
{
    return false;
}
bool NiInterpolator::EvaluateFloat(float, NiObjectNET*, float&)
{
    return false;
}
bool NiInterpolator::EvaluateBool(float, NiObjectNET*, bool&)
{
    return false;
}

void NiInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    begin = 0.0f;
    end = 0.0f;
}

void NiInterpolator::EnsureKeysAtTimeRange(float, float) {}

NiInterpolatorPtr NiInterpolator::CopyForTimeRange(float, float)
{
    NiInterpolatorPtr copy = static_cast<NiInterpolator*>(Clone());
    if (copy != nullptr)
    {
        copy->UnbindDependencies();
    }
    return copy;
}

bool NiInterpolator::BindDependencies(NiObject*)
{
    return true;
}

bool NiInterpolator::UnbindDependencies()
{
    return true;
}

void NiInterpolator::CopyMembers(NiInterpolator* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
}

void NiInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiInterpolator"));
}

void NiKeyBasedInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    begin = FLT_MAX;
    end = -FLT_MAX;
    for (uint16_t channel = 0; channel < GetChannelCount(); ++channel)
    {
        const uint32_t count = GetChannelKeyCount(channel);
        NiAnimationKey* keys = GetChannelKeys(channel);
        const uint8_t size = GetChannelKeySize(channel);
        if (keys == nullptr || count == 0 || size == 0)
        {
            continue;
        }
        const float first = keys->m_fTime;
        const float last = KeyAt(keys, count - 1, size)->m_fTime;
        begin = first < begin ? first : begin;
        end = last > end ? last : end;
    }
    if (begin == FLT_MAX && end == -FLT_MAX)
    {
        begin = 0.0f;
        end = 0.0f;
    }
}

NiAnimationKey* NiKeyBasedInterpolator::GetKeyAt(uint32_t index, uint16_t channel) const
{
    NiAnimationKey* keys = GetChannelKeys(channel);
    if (keys == nullptr || index >= GetChannelKeyCount(channel))
    {
        return nullptr;
    }
    return KeyAt(keys, index, GetChannelKeySize(channel));
}

uint32_t NiKeyBasedInterpolator::GetChannelKeyBytes(uint16_t channel) const
{
    return KeyArrayBytes(GetChannelValueKind(channel), GetChannelInterpolation(channel),
                         GetChannelKeys(channel), GetChannelKeyCount(channel));
}

void NiKeyBasedInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiKeyBasedInterpolator"));
}
