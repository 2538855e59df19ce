// Float controllers holding their own keys, and the roll about the target's local z axis.
#include "engine/animation/NiRollController.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiMatrix3.h"

#include <cmath>

NiImplementRTTI(NiFloatController, NiTimeController);
NiImplementRTTI(NiRollController, NiFloatController);

NiFloatController::~NiFloatController()
{
    m_spFloatData = nullptr;
}

void NiFloatController::ReplaceFloatKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    if (m_spFloatData == nullptr)
    {
        m_spFloatData = new NiFloatData;
    }
    m_spFloatData->ReplaceKeys(keys, count, interp);
    m_uiFloatCache = 0;
    if (count > 0 && keys != nullptr)
    {
        const uint8_t size = KeyOperationTable::FloatKeySize(interp);
        m_fLoKeyTime = keys->m_fTime;
        m_fHiKeyTime = KeyAt(keys, count - 1, size)->m_fTime;
    }
}

NiAnimationKey* NiFloatController::GetFloatKeys(uint32_t& count, KeyInterpolation& interp,
                                                uint8_t& keySize) const
{
    if (m_spFloatData == nullptr)
    {
        count = 0;
        interp = INTERP_NONE;
        keySize = 0;
        return nullptr;
    }
    return m_spFloatData->GetKeys(count, interp, keySize);
}

float NiFloatController::ValueAtScaledTime()
{
    if (m_spFloatData == nullptr || m_spFloatData->GetNumKeys() == 0)
    {
        return 0.0f;
    }
    return InterpolateFloatKeys(m_spFloatData->GetNumKeys(), m_uiFloatCache, GetScaledTime(),
                                m_spFloatData->GetKeyArray(), m_spFloatData->GetKeyType(),
                                m_spFloatData->GetKeyStride());
}

void NiFloatController::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiFloatController::LinkObject(NiStream& stream)
{
    NiTimeController::LinkObject(stream);
    m_spFloatData = stream.GetLinkedObject<NiFloatData>();
}

bool NiFloatController::RegisterStreamables(NiStream& stream)
{
    if (!NiTimeController::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spFloatData != nullptr)
    {
        m_spFloatData->RegisterStreamables(stream);
    }
    return true;
}

void NiFloatController::SaveBinary(NiStream& stream)
{
    NiTimeController::SaveBinary(stream);
    stream.SaveLinkID(m_spFloatData);
}

bool NiFloatController::IsEqual(NiObject* object)
{
    if (!NiTimeController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiFloatController*>(object);
    if (m_spFloatData == nullptr || other->m_spFloatData == nullptr)
    {
        return m_spFloatData == nullptr && other->m_spFloatData == nullptr;
    }
    return m_spFloatData->IsEqual(other->m_spFloatData);
}

void NiFloatController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFloatController"));
}

void NiFloatController::ProcessClone(NiCloningProcess& cloning)
{
    NiTimeController::ProcessClone(cloning);
    if (m_spFloatData != nullptr)
    {
        m_spFloatData->ProcessClone(cloning);
    }
}

void NiFloatController::CopyMembers(NiFloatController* dest, NiCloningProcess& cloning)
{
    NiTimeController::CopyMembers(dest, cloning);
    if (m_spFloatData != nullptr)
    {
        dest->m_spFloatData = NiDynamicCast(NiFloatData, cloning.CloneObject(m_spFloatData));
    }
}

void NiRollController::Update(float time)
{
    auto* target = NiDynamicCast(NiAVObject, m_pkTarget);
    if (target == nullptr || ShouldSkipUpdate(time))
    {
        return;
    }
    const float angle = ValueAtScaledTime();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    NiMatrix3 roll;
    roll.SetCols(NiPoint3(c, s, 0.0f), NiPoint3(-s, c, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f));
    target->SetRotate(target->GetRotate() * roll);
}

bool NiRollController::IsTargetValid(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiAVObject, target);
}

NiObject* NiRollController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiRollController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiRollController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiRollController"));
}
