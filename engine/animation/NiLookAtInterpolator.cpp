// The aiming rule shared by the look-at controller and interpolator, the interpolator's
// sub-interpolators, name binding through an object palette, streaming and cloning.
#include "engine/animation/NiLookAtInterpolator.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiQuaternion.h"
#include "engine/scene/NiAVObjectPalette.h"

#include <cfloat>
#include <cmath>

NiImplementRTTI(NiLookAtController, NiTimeController);
NiImplementRTTI(NiLookAtInterpolator, NiInterpolator);

namespace
{
uint16_t LookAtWithAxis(uint16_t flags, uint16_t axis)
{
    return static_cast<uint16_t>((flags & ~NiLookAtFlags::AXIS_MASK) |
                                 ((axis << NiLookAtFlags::AXIS_POS) & NiLookAtFlags::AXIS_MASK));
}

uint16_t LookAtWithFlip(uint16_t flags, bool flip)
{
    return static_cast<uint16_t>(flip ? (flags | NiLookAtFlags::FLIP_MASK)
                                      : (flags & ~NiLookAtFlags::FLIP_MASK));
}

bool LookAtSameObject(NiObject* a, NiObject* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == nullptr && b == nullptr;
    }
    return a->IsEqual(b);
}

NiAVObject* LookAtMapped(NiCloningProcess& cloning, NiAVObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    NiObject* clone = cloning.FindClone(object);
    auto* mapped = NiDynamicCast(NiAVObject, clone);
    return mapped != nullptr ? mapped : object;
}

NiInterpolatorPtr LookAtCloneSub(NiInterpolator* source)
{
    if (source == nullptr)
    {
        return nullptr;
    }
    return NiDynamicCast(NiInterpolator, source->Clone());
}
} // namespace

bool NiLookAtFlags::Aim(uint16_t flags, const NiAVObject* parent, const NiPoint3& translate,
                        const NiPoint3& lookAt, NiMatrix3& rotation, bool& identity)
{
    identity = false;
    const uint16_t axis = static_cast<uint16_t>((flags & AXIS_MASK) >> AXIS_POS);
    if (axis > 2)
    {
        // Only a damaged file names this axis; the rotation is left as it is.
        return false;
    }
    NiPoint3 world = translate;
    if (parent != nullptr)
    {
        world =
            parent->GetWorldTranslate() + parent->GetWorldScale() * (parent->GetWorldRotate() * translate);
    }
    NiPoint3 d = lookAt - world;
    if (d.SqrLength() < 0.001f)
    {
        identity = true;
        rotation.MakeIdentity();
        return true;
    }
    d.Unitize();
    NiPoint3 up(0.0f, 0.0f, 1.0f);
    if ((d.z > 0.999f && d.z < 1.001f) || (d.z > -1.001f && d.z < -0.999f))
    {
        up = NiPoint3(0.0f, 1.0f, 0.0f);
    }
    NiPoint3 v = up - d.Dot(up) * d;
    v.Unitize();
    if ((flags & FLIP_MASK) == 0)
    {
        d = -d;
    }
    const NiPoint3 c = v.Cross(d);
    NiMatrix3 aim;
    switch (axis)
    {
    case 0:
        aim.SetCols(d, v, -c);
        break;
    case 1:
        aim.SetCols(c, d, -v);
        break;
    default:
        aim.SetCols(c, v, d);
        break;
    }
    rotation = parent != nullptr ? parent->GetWorldRotate().TransposeTimes(aim) : aim;
    return true;
}

// ---------------------------------------------------------------------------------------------
// NiLookAtController

NiLookAtController::NiLookAtController()
{
    SetBit(kScaledTimeMask, false);
}

void NiLookAtController::SetAxis(uint16_t axis)
{
    m_uLookAtFlags = LookAtWithAxis(m_uLookAtFlags, axis);
}

void NiLookAtController::SetFlip(bool flip)
{
    m_uLookAtFlags = LookAtWithFlip(m_uLookAtFlags, flip);
}

void NiLookAtController::Update(float)
{
    auto* target = NiDynamicCast(NiAVObject, m_pkTarget);
    if (m_pkLookAt == nullptr || !GetActive() || target == nullptr)
    {
        return;
    }
    NiMatrix3 rotation;
    bool identity = false;
    if (NiLookAtFlags::Aim(m_uLookAtFlags, target->GetParent(), target->GetTranslate(),
                           m_pkLookAt->GetWorldTranslate(), rotation, identity))
    {
        target->SetRotate(rotation);
    }
}

bool NiLookAtController::IsTargetValid(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiAVObject, target);
}

NiObject* NiLookAtController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiLookAtController;
    CopyMembers(clone, cloning);
    clone->m_uLookAtFlags = m_uLookAtFlags;
    clone->m_pkLookAt = m_pkLookAt;
    return clone;
}

void NiLookAtController::ProcessClone(NiCloningProcess& cloning)
{
    NiTimeController::ProcessClone(cloning);
    if (auto* clone = NiDynamicCast(NiLookAtController, cloning.FindClone(this)))
    {
        clone->m_pkLookAt = LookAtMapped(cloning, m_pkLookAt);
    }
}

void NiLookAtController::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    stream.Read(m_uLookAtFlags);
    stream.ReadLinkID();
}

void NiLookAtController::LinkObject(NiStream& stream)
{
    NiTimeController::LinkObject(stream);
    stream.GetUncountedLink<&NiLookAtController::m_pkLookAt>(this);
}

bool NiLookAtController::RegisterStreamables(NiStream& stream)
{
    if (!NiTimeController::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_pkLookAt != nullptr)
    {
        m_pkLookAt->RegisterStreamables(stream);
    }
    return true;
}

void NiLookAtController::SaveBinary(NiStream& stream)
{
    NiTimeController::SaveBinary(stream);
    stream.Write(m_uLookAtFlags);
    stream.SaveLinkID(m_pkLookAt);
}

bool NiLookAtController::IsEqual(NiObject* object)
{
    if (!NiTimeController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiLookAtController*>(object);
    return m_uLookAtFlags == other->m_uLookAtFlags && LookAtSameObject(m_pkLookAt, other->m_pkLookAt);
}

void NiLookAtController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLookAtController"));
}

// ---------------------------------------------------------------------------------------------
// NiLookAtInterpolator

NiLookAtInterpolator::NiLookAtInterpolator() = default;

NiLookAtInterpolator::~NiLookAtInterpolator()
{
    m_spTranslate = nullptr;
    m_spRoll = nullptr;
    m_spScale = nullptr;
}

void NiLookAtInterpolator::SetAxis(uint16_t axis)
{
    m_uLookAtFlags = LookAtWithAxis(m_uLookAtFlags, axis);
}

void NiLookAtInterpolator::SetFlip(bool flip)
{
    m_uLookAtFlags = LookAtWithFlip(m_uLookAtFlags, flip);
}

bool NiLookAtInterpolator::Fail(NiQuatTransform& value)
{
    m_kTransformValue.MakeInvalid();
    value.MakeInvalid();
    return false;
}

bool NiLookAtInterpolator::EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value)
{
    if (m_pkLookAt == nullptr)
    {
        return Fail(value);
    }
    auto* object = NiDynamicCast(NiAVObject, target);
    NiPoint3 translate(0.0f, 0.0f, 0.0f);
    if (m_spTranslate != nullptr)
    {
        if (!m_spTranslate->EvaluatePoint3(time, target, translate))
        {
            return Fail(value);
        }
        m_kTransformValue.SetTranslate(translate);
    }
    else if (object != nullptr)
    {
        translate = object->GetTranslate();
    }
    NiMatrix3 rotation;
    bool identity = false;
    if (NiLookAtFlags::Aim(m_uLookAtFlags, object != nullptr ? object->GetParent() : nullptr, translate,
                           m_pkLookAt->GetWorldTranslate(), rotation, identity))
    {
        if (m_spRoll != nullptr && !identity)
        {
            float roll = 0.0f;
            if (!m_spRoll->EvaluateFloat(time, target, roll))
            {
                return Fail(value);
            }
            // Turns the first two columns about the third.
            const float c = std::cos(roll);
            const float s = std::sin(roll);
            NiMatrix3 z;
            z.SetCols(NiPoint3(c, s, 0.0f), NiPoint3(-s, c, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f));
            rotation = rotation * z;
        }
        NiQuaternion quaternion;
        quaternion.FromRotation(rotation);
        m_kTransformValue.SetRotate(quaternion);
    }
    if (m_spScale != nullptr)
    {
        float scale = 0.0f;
        if (!m_spScale->EvaluateFloat(time, target, scale))
        {
            return Fail(value);
        }
        m_kTransformValue.SetScale(scale);
    }
    if (m_kTransformValue.IsScaleValid() || m_kTransformValue.IsRotateValid() ||
        m_kTransformValue.IsTranslateValid())
    {
        value = m_kTransformValue;
        m_fLastTime = time;
        return true;
    }
    value.MakeInvalid();
    return false;
}

void NiLookAtInterpolator::CollapseConstantKeys()
{
    for (NiInterpolator* sub : {m_spTranslate.operator NiInterpolator*(), m_spRoll.operator NiInterpolator*(),
                                m_spScale.operator NiInterpolator*()})
    {
        if (sub != nullptr)
        {
            sub->CollapseConstantKeys();
        }
    }
}

void NiLookAtInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    begin = FLT_MAX;
    end = -FLT_MAX;
    bool any = false;
    for (NiInterpolator* sub : {m_spTranslate.operator NiInterpolator*(), m_spRoll.operator NiInterpolator*(),
                                m_spScale.operator NiInterpolator*()})
    {
        if (sub == nullptr)
        {
            continue;
        }
        float b = 0.0f;
        float e = 0.0f;
        sub->GetKeyTimeRange(b, e);
        if (b != e)
        {
            begin = std::min(begin, b);
            end = std::max(end, e);
            any = true;
        }
    }
    if (!any)
    {
        begin = 0.0f;
        end = 0.0f;
    }
}

void NiLookAtInterpolator::EnsureKeysAtTimeRange(float start, float end)
{
    for (NiInterpolator* sub : {m_spTranslate.operator NiInterpolator*(), m_spRoll.operator NiInterpolator*(),
                                m_spScale.operator NiInterpolator*()})
    {
        if (sub != nullptr)
        {
            sub->EnsureKeysAtTimeRange(start, end);
        }
    }
}

NiInterpolatorPtr NiLookAtInterpolator::CopyForTimeRange(float start, float end)
{
    NiLookAtInterpolatorPtr copy = NiDynamicCast(NiLookAtInterpolator, Clone());
    if (copy == nullptr)
    {
        return nullptr;
    }
    copy->UnbindDependencies();
    if (m_spTranslate != nullptr)
    {
        copy->m_spTranslate = m_spTranslate->CopyForTimeRange(start, end);
    }
    if (m_spRoll != nullptr)
    {
        copy->m_spRoll = m_spRoll->CopyForTimeRange(start, end);
    }
    if (m_spScale != nullptr)
    {
        copy->m_spScale = m_spScale->CopyForTimeRange(start, end);
    }
    return NiInterpolatorPtr(static_cast<NiLookAtInterpolator*>(copy));
}

bool NiLookAtInterpolator::BindDependencies(NiObject* lookup)
{
    if (m_pkLookAt != nullptr)
    {
        return true;
    }
    auto* palette = NiDynamicCast(NiAVObjectPalette, lookup);
    if (palette == nullptr || !m_kLookAtName.Exists())
    {
        return false;
    }
    m_pkLookAt = palette->GetAVObject(m_kLookAtName);
    return m_pkLookAt != nullptr;
}

bool NiLookAtInterpolator::UnbindDependencies()
{
    if (m_pkLookAt == nullptr)
    {
        return true;
    }
    if (m_pkLookAt->GetName().Exists())
    {
        m_kLookAtName = m_pkLookAt->GetName();
        m_pkLookAt = nullptr;
        return true;
    }
    m_kLookAtName = NiFixedString();
    return false;
}

NiObject* NiLookAtInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiLookAtInterpolator;
    CopyMembers(clone, cloning);
    clone->m_uLookAtFlags = m_uLookAtFlags;
    clone->m_pkLookAt = m_pkLookAt;
    clone->m_kTransformValue = m_kTransformValue;
    clone->m_spTranslate = LookAtCloneSub(m_spTranslate);
    clone->m_spRoll = LookAtCloneSub(m_spRoll);
    clone->m_spScale = LookAtCloneSub(m_spScale);
    return clone;
}

void NiLookAtInterpolator::ProcessClone(NiCloningProcess& cloning)
{
    NiInterpolator::ProcessClone(cloning);
    if (auto* clone = NiDynamicCast(NiLookAtInterpolator, cloning.FindClone(this)))
    {
        clone->m_pkLookAt = LookAtMapped(cloning, m_pkLookAt);
    }
}

void NiLookAtInterpolator::LoadBinary(NiStream& stream)
{
    NiInterpolator::LoadBinary(stream);
    stream.Read(m_uLookAtFlags);
    stream.ResolveUncountedLink<&NiLookAtInterpolator::m_pkLookAt>(this);
    stream.LoadName(m_kLookAtName);
    m_kTransformValue.LoadBinary(stream);
    m_spTranslate = stream.ResolveLinkedObject<NiInterpolator>();
    m_spRoll = stream.ResolveLinkedObject<NiInterpolator>();
    m_spScale = stream.ResolveLinkedObject<NiInterpolator>();
}

bool NiLookAtInterpolator::RegisterStreamables(NiStream& stream)
{
    if (!NiInterpolator::RegisterStreamables(stream))
    {
        return false;
    }
    for (NiInterpolator* sub : {m_spTranslate.operator NiInterpolator*(), m_spRoll.operator NiInterpolator*(),
                                m_spScale.operator NiInterpolator*()})
    {
        if (sub != nullptr && !sub->RegisterStreamables(stream))
        {
            return false;
        }
    }
    stream.RegisterFixedString(m_kLookAtName);
    return true;
}

void NiLookAtInterpolator::SaveBinary(NiStream& stream)
{
    NiInterpolator::SaveBinary(stream);
    stream.Write(m_uLookAtFlags);
    stream.SaveLinkID(m_pkLookAt);
    stream.SaveFixedString(m_kLookAtName);
    m_kTransformValue.SaveBinary(stream);
    stream.SaveLinkID(m_spTranslate);
    stream.SaveLinkID(m_spRoll);
    stream.SaveLinkID(m_spScale);
}

bool NiLookAtInterpolator::IsEqual(NiObject* object)
{
    if (!NiInterpolator::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiLookAtInterpolator*>(object);
    return m_uLookAtFlags == other->m_uLookAtFlags && LookAtSameObject(m_pkLookAt, other->m_pkLookAt) &&
           m_kTransformValue == other->m_kTransformValue &&
           LookAtSameObject(m_spTranslate, other->m_spTranslate) &&
           LookAtSameObject(m_spRoll, other->m_spRoll) && LookAtSameObject(m_spScale, other->m_spScale);
}

void NiLookAtInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLookAtInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_pkLookAt", static_cast<const void*>(m_pkLookAt)));
    m_kTransformValue.GetViewerStrings(strings);
    for (NiInterpolator* sub : {m_spTranslate.operator NiInterpolator*(), m_spRoll.operator NiInterpolator*(),
                                m_spScale.operator NiInterpolator*()})
    {
        if (sub != nullptr)
        {
            sub->GetViewerStrings(strings);
        }
    }
}
