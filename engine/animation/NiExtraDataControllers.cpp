// Extra-data controllers: binding the named extra data of the target, the four write rules, pose
// and blend makers, streaming (old key data wrapped into interpolators) and cloning.
#include "engine/animation/NiExtraDataControllers.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiColor.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"

#include <cstdio>
#include <cstring>
#include <vector>

NiImplementRTTI(NiExtraDataController, NiSingleInterpController);
NiImplementRTTI(NiFloatExtraDataController, NiExtraDataController);
NiImplementRTTI(NiColorExtraDataController, NiExtraDataController);
NiImplementRTTI(NiFloatsExtraDataController, NiExtraDataController);
NiImplementRTTI(NiFloatsExtraDataPoint3Controller, NiExtraDataController);

namespace
{
bool ExtraReadOldDataLink(NiStream& stream)
{
    if (stream.GetFileVersion() <= NiSingleInterpController::kLastDataLinkVersion)
    {
        stream.ReadLinkID();
        return true;
    }
    return false;
}

template <class Interp, class Data> NiInterpolatorPtr ExtraWrapOldData(NiStream& stream)
{
    Data* data = stream.GetLinkedObject<Data>();
    NiPointer<Interp> interpolator = new Interp(data);
    interpolator->CollapseConstantKeys();
    return NiInterpolatorPtr(static_cast<Interp*>(interpolator));
}

// Element of a float array; 0 for a negative index or one past the count.
float ExtraElement(const NiFloatsExtraData* data, int64_t index)
{
    if (data == nullptr || index < 0 || index >= data->GetSize())
    {
        return 0.0f;
    }
    return data->GetValue(static_cast<uint32_t>(index));
}

NiFixedString ExtraIndexedName(const NiFixedString& name, int32_t index)
{
    if (!name.Exists())
    {
        return NiFixedString();
    }
    std::vector<char> text(std::strlen(name) + 15);
    std::snprintf(text.data(), text.size(), "%s[%d]", static_cast<const char*>(name), index);
    return NiFixedString(text.data());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiExtraDataController

NiExtraDataController::~NiExtraDataController()
{
    m_spExtraData = nullptr;
}

void NiExtraDataController::BindExtraData()
{
    m_spExtraData = m_pkTarget != nullptr ? m_pkTarget->GetExtraData(m_kExtraDataName) : nullptr;
}

void NiExtraDataController::SetTarget(NiObjectNET* target)
{
    m_spExtraData = nullptr;
    NiSingleInterpController::SetTarget(target);
    if (m_pkTarget != nullptr)
    {
        BindExtraData();
    }
}

bool NiExtraDataController::AcceptsTarget(NiObjectNET* target) const
{
    if (target == nullptr || !m_kExtraDataName.Exists())
    {
        return false;
    }
    for (uint32_t i = 0; i < target->GetExtraDataSize(); ++i)
    {
        NiExtraData* extra = target->GetExtraDataAt(i);
        if (extra != nullptr && extra->GetName() == m_kExtraDataName)
        {
            return true;
        }
    }
    return false;
}

bool NiExtraDataController::PrepareExtraDataUpdate(float time)
{
    return PrepareUpdate(time, m_spInterpolator);
}

void NiExtraDataController::LoadBinary(NiStream& stream)
{
    NiSingleInterpController::LoadBinary(stream);
    stream.LoadName(m_kExtraDataName);
}

void NiExtraDataController::PostLinkObject(NiStream& stream)
{
    NiSingleInterpController::PostLinkObject(stream);
    if (m_pkTarget != nullptr)
    {
        BindExtraData();
    }
}

bool NiExtraDataController::RegisterStreamables(NiStream& stream)
{
    if (!NiSingleInterpController::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kExtraDataName);
    return true;
}

void NiExtraDataController::SaveBinary(NiStream& stream)
{
    NiSingleInterpController::SaveBinary(stream);
    stream.SaveFixedString(m_kExtraDataName);
}

bool NiExtraDataController::IsEqual(NiObject* object)
{
    if (!NiSingleInterpController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiExtraDataController*>(object);
    if ((m_spExtraData == nullptr) != (other->m_spExtraData == nullptr))
    {
        return false;
    }
    if (m_spExtraData != nullptr && !m_spExtraData->IsEqual(other->m_spExtraData))
    {
        return false;
    }
    return m_kExtraDataName == other->m_kExtraDataName;
}

void NiExtraDataController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSingleInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiExtraDataController"));
    NiAddViewerString(strings,
                      NiGetViewerString("Extra Data Name", static_cast<const char*>(m_kExtraDataName)));
}

void NiExtraDataController::CopyMembers(NiExtraDataController* dest, NiCloningProcess& cloning)
{
    NiSingleInterpController::CopyMembers(dest, cloning);
    dest->m_kExtraDataName = m_kExtraDataName;
}

void NiExtraDataController::ProcessClone(NiCloningProcess& cloning)
{
    NiSingleInterpController::ProcessClone(cloning);
    auto* clone = NiDynamicCast(NiExtraDataController, cloning.FindClone(this));
    if (clone != nullptr && clone->m_pkTarget != nullptr && m_pkTarget != nullptr)
    {
        clone->m_spExtraData =
            m_spExtraData != nullptr ? NiDynamicCast(NiExtraData, cloning.FindClone(m_spExtraData)) : nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// NiFloatExtraDataController

void NiFloatExtraDataController::Update(float time)
{
    if (!PrepareExtraDataUpdate(time))
    {
        return;
    }
    float value = 0.0f;
    if (!m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (auto* extra = NiDynamicCast(NiFloatExtraData, m_spExtraData))
    {
        extra->SetValue(value);
    }
}

NiInterpolatorPtr NiFloatExtraDataController::MakePoseInterpolator(uint16_t)
{
    auto* extra = NiDynamicCast(NiFloatExtraData, m_spExtraData);
    return new NiFloatInterpolator(extra != nullptr ? extra->GetValue() : 0.0f);
}

void NiFloatExtraDataController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    auto* typed = NiDynamicCast(NiFloatInterpolator, interpolator);
    auto* extra = NiDynamicCast(NiFloatExtraData, m_spExtraData);
    if (typed != nullptr && extra != nullptr)
    {
        typed->SetPoseValue(extra->GetValue());
    }
}

NiPointer<NiBlendInterpolator> NiFloatExtraDataController::MakeBlendInterpolator(uint16_t,
                                                                                 bool managerControlled, bool,
                                                                                 float weightThreshold,
                                                                                 uint8_t arraySize)
{
    return new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
}

bool NiFloatExtraDataController::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsFloatValue();
}

NiObject* NiFloatExtraDataController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFloatExtraDataController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiFloatExtraDataController::LoadBinary(NiStream& stream)
{
    NiExtraDataController::LoadBinary(stream);
    m_hasOldData = ExtraReadOldDataLink(stream);
}

void NiFloatExtraDataController::LinkObject(NiStream& stream)
{
    NiExtraDataController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = ExtraWrapOldData<NiFloatInterpolator, NiFloatData>(stream);
        m_hasOldData = false;
    }
}

void NiFloatExtraDataController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraDataController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatExtraDataController"));
}

// ---------------------------------------------------------------------------------------------
// NiColorExtraDataController

void NiColorExtraDataController::Update(float time)
{
    if (!PrepareExtraDataUpdate(time))
    {
        return;
    }
    NiColorA value(0.0f, 0.0f, 0.0f, 0.0f);
    if (!m_spInterpolator->EvaluateColor(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (auto* extra = NiDynamicCast(NiColorExtraData, m_spExtraData))
    {
        extra->SetValue(value);
    }
}

NiInterpolatorPtr NiColorExtraDataController::MakePoseInterpolator(uint16_t)
{
    auto* extra = NiDynamicCast(NiColorExtraData, m_spExtraData);
    return new NiColorInterpolator(extra != nullptr ? extra->GetValue() : NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
}

void NiColorExtraDataController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    auto* typed = NiDynamicCast(NiColorInterpolator, interpolator);
    auto* extra = NiDynamicCast(NiColorExtraData, m_spExtraData);
    if (typed != nullptr && extra != nullptr)
    {
        typed->SetPoseValue(extra->GetValue());
    }
}

NiPointer<NiBlendInterpolator> NiColorExtraDataController::MakeBlendInterpolator(uint16_t,
                                                                                 bool managerControlled, bool,
                                                                                 float weightThreshold,
                                                                                 uint8_t arraySize)
{
    return new NiBlendColorInterpolator(managerControlled, weightThreshold, arraySize);
}

bool NiColorExtraDataController::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsColorValue();
}

NiObject* NiColorExtraDataController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiColorExtraDataController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiColorExtraDataController::LoadBinary(NiStream& stream)
{
    NiExtraDataController::LoadBinary(stream);
    m_hasOldData = ExtraReadOldDataLink(stream);
}

void NiColorExtraDataController::LinkObject(NiStream& stream)
{
    NiExtraDataController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = ExtraWrapOldData<NiColorInterpolator, NiColorData>(stream);
        m_hasOldData = false;
    }
}

void NiColorExtraDataController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraDataController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiColorExtraDataController"));
}

// ---------------------------------------------------------------------------------------------
// NiFloatsExtraDataController

NiFixedString NiFloatsExtraDataController::GetControllerName() const
{
    if (!m_kCtlrID.Exists())
    {
        m_kCtlrID = ExtraIndexedName(m_kExtraDataName, m_iFloatsExtraDataIndex);
    }
    return m_kCtlrID;
}

void NiFloatsExtraDataController::Update(float time)
{
    if (!PrepareExtraDataUpdate(time))
    {
        return;
    }
    float value = 0.0f;
    if (!m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    auto* extra = NiDynamicCast(NiFloatsExtraData, m_spExtraData);
    // A negative index addresses no element.
    if (extra != nullptr && m_iFloatsExtraDataIndex >= 0)
    {
        extra->SetValue(static_cast<uint32_t>(m_iFloatsExtraDataIndex), value);
    }
}

NiInterpolatorPtr NiFloatsExtraDataController::MakePoseInterpolator(uint16_t)
{
    return new NiFloatInterpolator(
        ExtraElement(NiDynamicCast(NiFloatsExtraData, m_spExtraData), m_iFloatsExtraDataIndex));
}

void NiFloatsExtraDataController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* typed = NiDynamicCast(NiFloatInterpolator, interpolator))
    {
        typed->SetPoseValue(
            ExtraElement(NiDynamicCast(NiFloatsExtraData, m_spExtraData), m_iFloatsExtraDataIndex));
    }
}

NiPointer<NiBlendInterpolator> NiFloatsExtraDataController::MakeBlendInterpolator(uint16_t,
                                                                                  bool managerControlled,
                                                                                  bool, float weightThreshold,
                                                                                  uint8_t arraySize)
{
    return new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
}

bool NiFloatsExtraDataController::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsFloatValue();
}

NiObject* NiFloatsExtraDataController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFloatsExtraDataController;
    CopyMembers(clone, cloning);
    clone->m_iFloatsExtraDataIndex = m_iFloatsExtraDataIndex;
    return clone;
}

void NiFloatsExtraDataController::LoadBinary(NiStream& stream)
{
    NiExtraDataController::LoadBinary(stream);
    stream.Read(m_iFloatsExtraDataIndex);
    m_hasOldData = ExtraReadOldDataLink(stream);
}

void NiFloatsExtraDataController::LinkObject(NiStream& stream)
{
    NiExtraDataController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = ExtraWrapOldData<NiFloatInterpolator, NiFloatData>(stream);
        m_hasOldData = false;
    }
}

void NiFloatsExtraDataController::SaveBinary(NiStream& stream)
{
    NiExtraDataController::SaveBinary(stream);
    stream.Write(m_iFloatsExtraDataIndex);
}

bool NiFloatsExtraDataController::IsEqual(NiObject* object)
{
    return NiExtraDataController::IsEqual(object) &&
           m_iFloatsExtraDataIndex ==
               static_cast<NiFloatsExtraDataController*>(object)->m_iFloatsExtraDataIndex;
}

void NiFloatsExtraDataController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraDataController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatsExtraDataController"));
    NiAddViewerString(strings, NiGetViewerString("m_iFloatsExtraDataIndex", m_iFloatsExtraDataIndex));
}

// ---------------------------------------------------------------------------------------------
// NiFloatsExtraDataPoint3Controller

NiFixedString NiFloatsExtraDataPoint3Controller::GetControllerName() const
{
    if (!m_kCtlrID.Exists())
    {
        m_kCtlrID = ExtraIndexedName(m_kExtraDataName, m_iFloatsExtraDataIndex);
    }
    return m_kCtlrID;
}

void NiFloatsExtraDataPoint3Controller::Update(float time)
{
    if (!PrepareExtraDataUpdate(time))
    {
        return;
    }
    NiPoint3 value(0.0f, 0.0f, 0.0f);
    if (!m_spInterpolator->EvaluatePoint3(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    auto* extra = NiDynamicCast(NiFloatsExtraData, m_spExtraData);
    // A negative index addresses no element (it must not wrap onto the first ones).
    if (extra == nullptr || m_iFloatsExtraDataIndex < 0)
    {
        return;
    }
    const float components[3] = {value.x, value.y, value.z};
    for (uint32_t j = 0; j < 3; ++j)
    {
        const int64_t index = int64_t(m_iFloatsExtraDataIndex) + j;
        if (index < extra->GetSize())
        {
            extra->SetValue(static_cast<uint32_t>(index), components[j]);
        }
    }
}

NiInterpolatorPtr NiFloatsExtraDataPoint3Controller::MakePoseInterpolator(uint16_t)
{
    auto* extra = NiDynamicCast(NiFloatsExtraData, m_spExtraData);
    const int64_t i = m_iFloatsExtraDataIndex;
    return new NiPoint3Interpolator(NiPoint3(ExtraElement(extra, i), ExtraElement(extra, i < 0 ? -1 : i + 1),
                                             ExtraElement(extra, i < 0 ? -1 : i + 2)));
}

void NiFloatsExtraDataPoint3Controller::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* typed = NiDynamicCast(NiPoint3Interpolator, interpolator))
    {
        auto* extra = NiDynamicCast(NiFloatsExtraData, m_spExtraData);
        const int64_t i = m_iFloatsExtraDataIndex;
        typed->SetPoseValue(NiPoint3(ExtraElement(extra, i), ExtraElement(extra, i < 0 ? -1 : i + 1),
                                     ExtraElement(extra, i < 0 ? -1 : i + 2)));
    }
}

NiPointer<NiBlendInterpolator>
NiFloatsExtraDataPoint3Controller::MakeBlendInterpolator(uint16_t, bool managerControlled, bool,
                                                         float weightThreshold, uint8_t arraySize)
{
    return new NiBlendPoint3Interpolator(managerControlled, weightThreshold, arraySize);
}

bool NiFloatsExtraDataPoint3Controller::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsPoint3Value();
}

NiObject* NiFloatsExtraDataPoint3Controller::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFloatsExtraDataPoint3Controller;
    CopyMembers(clone, cloning);
    clone->m_iFloatsExtraDataIndex = m_iFloatsExtraDataIndex;
    return clone;
}

void NiFloatsExtraDataPoint3Controller::LoadBinary(NiStream& stream)
{
    NiExtraDataController::LoadBinary(stream);
    stream.Read(m_iFloatsExtraDataIndex);
}

void NiFloatsExtraDataPoint3Controller::SaveBinary(NiStream& stream)
{
    NiExtraDataController::SaveBinary(stream);
    stream.Write(m_iFloatsExtraDataIndex);
}

bool NiFloatsExtraDataPoint3Controller::IsEqual(NiObject* object)
{
    return NiExtraDataController::IsEqual(object) &&
           m_iFloatsExtraDataIndex ==
               static_cast<NiFloatsExtraDataPoint3Controller*>(object)->m_iFloatsExtraDataIndex;
}

void NiFloatsExtraDataPoint3Controller::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraDataController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatsExtraDataPoint3Controller"));
    NiAddViewerString(strings, NiGetViewerString("m_iFloatsExtraDataIndex", m_iFloatsExtraDataIndex));
}
