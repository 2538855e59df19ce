// Multi-target transform controller: target slots, the per-frame write of every blended node
// transform, and the file block, clone and equality.
#include "engine/animation/NiMultiTargetTransformController.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

NiImplementRTTI(NiMultiTargetTransformController, NiInterpController);

NiMultiTargetTransformController::NiMultiTargetTransformController() = default;

NiMultiTargetTransformController::NiMultiTargetTransformController(uint16_t count)
{
    SetManagerControlled(false);
    AllocateTargets(count);
}

NiMultiTargetTransformController::~NiMultiTargetTransformController() = default;

void NiMultiTargetTransformController::AllocateTargets(uint16_t count)
{
    m_usNumInterps = count;
    m_pkTargetBlends.reset();
    m_pkTargetNodes.reset();
    if (count == 0)
    {
        return;
    }
    m_pkTargetBlends = std::make_unique<NiPointer<NiBlendTransformInterpolator>[]>(count);
    m_pkTargetNodes = std::make_unique<NiAVObject*[]>(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        m_pkTargetBlends[i] = new NiBlendTransformInterpolator;
        m_pkTargetNodes[i] = nullptr;
    }
}

uint16_t NiMultiTargetTransformController::AddTarget(NiAVObject* node)
{
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        if (m_pkTargetNodes[i] == nullptr)
        {
            m_pkTargetNodes[i] = node;
            if (node != nullptr)
            {
                node->SetFlags(static_cast<uint16_t>(node->GetFlags() | kTargetNodeFlag));
            }
            return i;
        }
    }
    return kInvalidIndex;
}

uint16_t NiMultiTargetTransformController::FindTarget(NiAVObject* node) const
{
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        if (m_pkTargetNodes[i] == node)
        {
            return i;
        }
    }
    return kInvalidIndex;
}

NiAVObject* NiMultiTargetTransformController::GetTargetNode(uint16_t index) const
{
    return index < m_usNumInterps ? m_pkTargetNodes[index] : nullptr;
}

NiBlendTransformInterpolator* NiMultiTargetTransformController::GetTargetBlend(uint16_t index) const
{
    return index < m_usNumInterps ? static_cast<NiBlendTransformInterpolator*>(m_pkTargetBlends[index])
                                  : nullptr;
}

void NiMultiTargetTransformController::Update(float time)
{
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        NiAVObject* node = m_pkTargetNodes[i];
        if (node == nullptr || !node->GetSelectiveUpdate())
        {
            continue;
        }
        NiQuatTransform value;
        if (!m_pkTargetBlends[i]->EvaluateTransform(time, node, value))
        {
            continue;
        }
        if (value.IsTranslateValid())
        {
            node->SetTranslate(value.GetTranslate());
        }
        if (value.IsRotateValid())
        {
            NiMatrix3 rotation;
            value.GetRotate().ToRotation(rotation);
            node->SetRotate(rotation);
        }
        if (value.IsScaleValid())
        {
            node->SetScale(std::fabs(value.GetScale()));
        }
    }
}

bool NiMultiTargetTransformController::IsTargetValid(NiObjectNET* target) const
{
    return target != nullptr && NiIsKindOf(&NiAVObject::ms_RTTI, target);
}

NiFixedString NiMultiTargetTransformController::GetInterpolatorName(uint16_t index) const
{
    if (index >= m_usNumInterps || m_pkTargetNodes[index] == nullptr)
    {
        return NiFixedString();
    }
    return m_pkTargetNodes[index]->GetName();
}

uint16_t NiMultiTargetTransformController::FindInterpolatorIndex(const NiFixedString& name) const
{
    if (!name.Exists())
    {
        return kInvalidIndex;
    }
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        const NiAVObject* node = m_pkTargetNodes[i];
        if (node != nullptr && node->GetName().Exists() &&
            std::strcmp(static_cast<const char*>(node->GetName()), static_cast<const char*>(name)) == 0)
        {
            return i;
        }
    }
    return kInvalidIndex;
}

NiInterpolator* NiMultiTargetTransformController::InterpolatorAt(uint16_t index) const
{
    return index < m_usNumInterps ? static_cast<NiInterpolator*>(m_pkTargetBlends[index]) : nullptr;
}

void NiMultiTargetTransformController::RecomputeKeyTimeRange()
{
    if (IsManagerControlled())
    {
        return;
    }
    m_fLoKeyTime = FLT_MAX;
    m_fHiKeyTime = -FLT_MAX;
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        float begin = FLT_MAX;
        float end = -FLT_MAX;
        m_pkTargetBlends[i]->GetKeyTimeRange(begin, end);
        if (begin < m_fLoKeyTime)
        {
            m_fLoKeyTime = begin;
        }
        if (end > m_fHiKeyTime)
        {
            m_fHiKeyTime = end;
        }
    }
    if (m_fLoKeyTime == FLT_MAX && m_fHiKeyTime == -FLT_MAX)
    {
        m_fLoKeyTime = 0.0f;
        m_fHiKeyTime = 0.0f;
    }
}

NiInterpolatorPtr NiMultiTargetTransformController::MakePoseInterpolator(uint16_t index)
{
    NiAVObject* node = GetTargetNode(index);
    NiQuatTransform pose;
    if (node != nullptr)
    {
        NiQuaternion rotate;
        rotate.FromRotation(node->GetRotate());
        pose = NiQuatTransform(node->GetTranslate(), rotate, node->GetScale());
    }
    return new NiTransformInterpolator(pose);
}

NiPointer<NiBlendInterpolator> NiMultiTargetTransformController::MakeBlendInterpolator(uint16_t index, bool,
                                                                                       bool, float, uint8_t)
{
    return index < m_usNumInterps ? static_cast<NiBlendInterpolator*>(m_pkTargetBlends[index]) : nullptr;
}

void NiMultiTargetTransformController::EnsureKeysAtTimeRange(float start, float end)
{
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        m_pkTargetBlends[i]->EnsureKeysAtTimeRange(start, end);
    }
}

bool NiMultiTargetTransformController::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const
{
    return interpolator != nullptr && interpolator->SupportsTransformValue();
}

NiObject* NiMultiTargetTransformController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiMultiTargetTransformController;
    CopyMembers(clone, cloning);
    clone->AllocateTargets(m_usNumInterps);
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        auto* blend = static_cast<NiBlendTransformInterpolator*>(m_pkTargetBlends[i]->CreateClone(cloning));
        clone->m_pkTargetBlends[i] = blend;
    }
    return clone;
}

void NiMultiTargetTransformController::ProcessClone(NiCloningProcess& cloning)
{
    if (cloning.IsProcessed(this))
    {
        return;
    }
    NiInterpController::ProcessClone(cloning);
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        m_pkTargetBlends[i]->ProcessClone(cloning);
    }
    auto* clone = NiDynamicCast(NiMultiTargetTransformController, cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    for (uint16_t i = 0; i < m_usNumInterps && i < clone->m_usNumInterps; ++i)
    {
        NiObject* node = m_pkTargetNodes[i] != nullptr ? cloning.FindClone(m_pkTargetNodes[i]) : nullptr;
        clone->m_pkTargetNodes[i] = NiDynamicCast(NiAVObject, node);
    }
}

void NiMultiTargetTransformController::LoadBinary(NiStream& stream)
{
    NiInterpController::LoadBinary(stream);
    uint16_t count = 0;
    stream.Read(count);
    if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        return;
    }
    AllocateTargets(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        m_pkTargetNodes[i] = stream.ResolveLinkedObject<NiAVObject>();
        // Not counted: a node that nothing of the file keeps is let go.
        stream.KeepUncountedLink(
            this, m_pkTargetNodes[i],
            [](NiObject* linking, NiObject* target, uint32_t slot)
            {
                auto* controller = static_cast<NiMultiTargetTransformController*>(linking);
                if (slot < controller->m_usNumInterps && controller->m_pkTargetNodes[slot] == target)
                {
                    controller->m_pkTargetNodes[slot] = nullptr;
                }
            },
            i);
    }
}

void NiMultiTargetTransformController::SaveBinary(NiStream& stream)
{
    NiInterpController::SaveBinary(stream);
    stream.Write(m_usNumInterps);
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        stream.SaveLinkID(m_pkTargetNodes[i]);
    }
}

bool NiMultiTargetTransformController::IsEqual(NiObject* object)
{
    if (!NiInterpController::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiMultiTargetTransformController*>(object);
    if (other->m_usNumInterps != m_usNumInterps)
    {
        return false;
    }
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        NiAVObject* a = m_pkTargetNodes[i];
        NiAVObject* b = other->m_pkTargetNodes[i];
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    return true;
}

void NiMultiTargetTransformController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiMultiTargetTransformController"));
    NiAddViewerString(strings, NiGetViewerString("m_usNumInterps", m_usNumInterps));
    for (uint16_t i = 0; i < m_usNumInterps; ++i)
    {
        if (m_pkTargetNodes[i] != nullptr)
        {
            char label[1024];
            std::snprintf(label, sizeof(label), "Target%d", static_cast<int>(i));
            NiAddViewerString(strings,
                              NiGetViewerString(label, static_cast<const void*>(m_pkTargetNodes[i])));
        }
    }
}
