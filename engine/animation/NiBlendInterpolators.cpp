// The mixing rules of the blend classes (bool, float, point, colour, rotation, transform), their
// value tails in files, and the accumulating transform blend of a character's root.
#include "engine/animation/NiBlendInterpolators.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cmath>

NiImplementRTTI(NiBlendBoolInterpolator, NiBlendInterpolator);
NiImplementRTTI(NiBlendFloatInterpolator, NiBlendInterpolator);
NiImplementRTTI(NiBlendPoint3Interpolator, NiBlendInterpolator);
NiImplementRTTI(NiBlendColorInterpolator, NiBlendInterpolator);
NiImplementRTTI(NiBlendQuaternionInterpolator, NiBlendInterpolator);
NiImplementRTTI(NiBlendTransformInterpolator, NiBlendInterpolator);
NiImplementRTTI(NiBlendAccumTransformInterpolator, NiBlendInterpolator);

namespace
{
constexpr float kNone = -FLT_MAX;
const NiPoint3 kInvalidPoint(kNone, kNone, kNone);
const NiColorA kInvalidColor(kNone, kNone, kNone, kNone);
const NiQuaternion kInvalidQuaternion(kNone, kNone, kNone, kNone);

// Weighted sums of translations, rotations and scales, each with its own total.
struct TransformMix
{
    NiPoint3 m_translate{0, 0, 0};
    NiQuaternion m_rotate{0, 0, 0, 0};
    float m_scale = 0.0f;
    float m_translateTotal = 1.0f;
    float m_scaleTotal = 1.0f;
    bool m_anyTranslate = false;
    bool m_anyRotate = false;
    bool m_anyScale = false;

    void LeaveOut(float share)
    {
        m_translateTotal -= share;
        m_scaleTotal -= share;
    }
    void Add(const NiQuatTransform& value, float share)
    {
        if (value.IsTranslateValid())
        {
            m_translate = m_translate + value.GetTranslate() * share;
            m_anyTranslate = true;
        }
        else
        {
            m_translateTotal -= share;
        }
        if (value.IsRotateValid())
        {
            NiQuaternion rotate = value.GetRotate();
            if (m_anyRotate && NiQuaternion::Dot(rotate, m_rotate) < 0.0f)
            {
                rotate = -rotate;
            }
            m_rotate = m_rotate + rotate * share;
            m_anyRotate = true;
        }
        if (value.IsScaleValid())
        {
            m_scale += value.GetScale() * share;
            m_anyScale = true;
        }
        else
        {
            m_scaleTotal -= share;
        }
    }
    bool Result(NiQuatTransform& value) const
    {
        value = NiQuatTransform();
        if (m_anyTranslate)
        {
            value.SetTranslate(m_translate * (1.0f / m_translateTotal));
        }
        if (m_anyRotate)
        {
            NiQuaternion rotate = m_rotate;
            rotate.Normalize();
            value.SetRotate(rotate);
        }
        if (m_anyScale)
        {
            value.SetScale(m_scale / m_scaleTotal);
        }
        return m_anyTranslate || m_anyRotate || m_anyScale;
    }
};
} // namespace

// ---- bool ----

bool NiBlendBoolInterpolator::EvaluateBool(float time, NiObjectNET* target, bool& value)
{
    const InUseGuard guard(m_bInUse);
    if (!BeginEvaluation(guard, time))
    {
        return false;
    }
    if (m_ucInterpCount == 1)
    {
        const float t = SingleTime(time);
        if (t == kNone)
        {
            return false;
        }
        bool result = false;
        if (m_pkSingleSource == nullptr || !m_pkSingleSource->EvaluateBool(t, target, result))
        {
            m_bBoolValue = kInvalidBool;
            value = false;
            return false;
        }
        m_bBoolValue = result ? 1 : 0;
        value = result;
        return true;
    }
    float total = 1.0f;
    float trueShare = 0.0f;
    const bool any = MixEntries(
        time, target, &NiInterpolator::EvaluateBool,
        [&](bool result, float share) { trueShare += result ? share : 0.0f; },
        [&](float share) { total -= share; });
    if (!any)
    {
        m_bBoolValue = kInvalidBool;
        value = false;
        return false;
    }
    const bool result = trueShare / total >= 0.5f;
    m_bBoolValue = result ? 1 : 0;
    value = result;
    return true;
}

bool NiBlendBoolInterpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsBoolValue();
}

// ---- float ----

bool NiBlendFloatInterpolator::EvaluateFloat(float time, NiObjectNET* target, float& value)
{
    const InUseGuard guard(m_bInUse);
    if (!BeginEvaluation(guard, time))
    {
        return false;
    }
    if (m_ucInterpCount == 1)
    {
        const float t = SingleTime(time);
        if (t == kNone)
        {
            return false;
        }
        float result = kNone;
        if (m_pkSingleSource == nullptr || !m_pkSingleSource->EvaluateFloat(t, target, result))
        {
            m_fFloatValue = kNone;
            value = kNone;
            return false;
        }
        m_fFloatValue = result;
        value = result;
        return true;
    }
    float total = 1.0f;
    float sum = 0.0f;
    const bool any = MixEntries(
        time, target, &NiInterpolator::EvaluateFloat,
        [&](float result, float share) { sum += share * result; }, [&](float share) { total -= share; });
    m_fFloatValue = any ? sum / total : kNone;
    value = m_fFloatValue;
    return any;
}

bool NiBlendFloatInterpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsFloatValue();
}

// ---- point and colour: means by share ----

namespace
{
NiPoint3 Zero(const NiPoint3&)
{
    return NiPoint3(0, 0, 0);
}
NiColorA Zero(const NiColorA&)
{
    return NiColorA(0, 0, 0, 0);
}
NiPoint3 AddScaled(const NiPoint3& sum, const NiPoint3& value, float scale)
{
    return sum + value * scale;
}
NiColorA AddScaled(const NiColorA& sum, const NiColorA& value, float scale)
{
    return NiColorA(sum.r + value.r * scale, sum.g + value.g * scale, sum.b + value.b * scale,
                    sum.a + value.a * scale);
}
NiPoint3 Scaled(const NiPoint3& value, float scale)
{
    return value * scale;
}
NiColorA Scaled(const NiColorA& value, float scale)
{
    return NiColorA(value.r * scale, value.g * scale, value.b * scale, value.a * scale);
}
} // namespace

template <class T>
bool NiBlendInterpolator::EvaluateMean(float time, NiObjectNET* target,
                                       bool (NiInterpolator::*evaluate)(float, NiObjectNET*, T&),
                                       const T& invalid, T& kept, bool& hasValue, T& value)
{
    const InUseGuard guard(m_bInUse);
    if (!BeginEvaluation(guard, time))
    {
        return false;
    }
    if (m_ucInterpCount == 1)
    {
        const float t = SingleTime(time);
        if (t == kNone)
        {
            return false;
        }
        T result;
        hasValue = m_pkSingleSource != nullptr && (m_pkSingleSource->*evaluate)(t, target, result);
        kept = hasValue ? result : invalid;
        value = kept;
        return hasValue;
    }
    float total = 1.0f;
    T sum = Zero(invalid);
    hasValue = MixEntries(
        time, target, evaluate, [&](const T& result, float share) { sum = AddScaled(sum, result, share); },
        [&](float share) { total -= share; });
    kept = hasValue ? Scaled(sum, 1.0f / total) : invalid;
    value = kept;
    return hasValue;
}

bool NiBlendPoint3Interpolator::EvaluatePoint3(float time, NiObjectNET* target, NiPoint3& value)
{
    return EvaluateMean(time, target, &NiInterpolator::EvaluatePoint3, kInvalidPoint, m_kPoint3Value,
                        m_bHasValue, value);
}

bool NiBlendPoint3Interpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsPoint3Value();
}

// ---- colour ----

bool NiBlendColorInterpolator::EvaluateColor(float time, NiObjectNET* target, NiColorA& value)
{
    return EvaluateMean(time, target, &NiInterpolator::EvaluateColor, kInvalidColor, m_kColorValue,
                        m_bHasValue, value);
}

bool NiBlendColorInterpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsColorValue();
}

// ---- rotation ----

bool NiBlendQuaternionInterpolator::EvaluateQuaternion(float time, NiObjectNET* target, NiQuaternion& value)
{
    const InUseGuard guard(m_bInUse);
    if (!BeginEvaluation(guard, time))
    {
        return false;
    }
    if (m_ucInterpCount == 1)
    {
        const float t = SingleTime(time);
        NiQuaternion result;
        if (t == kNone || m_pkSingleSource == nullptr ||
            !m_pkSingleSource->EvaluateQuaternion(t, target, result))
        {
            m_kQuaternionValue = kInvalidQuaternion;
            value = kInvalidQuaternion;
            return false;
        }
        m_kQuaternionValue = result;
        value = result;
        return true;
    }
    NiQuaternion sum(0, 0, 0, 0);
    float used = 0.0f;
    const bool any = MixEntries(
        time, target, &NiInterpolator::EvaluateQuaternion,
        [&](NiQuaternion result, float share)
        {
            if (used > 0.0f && NiQuaternion::Dot(sum, result) < 0.0f)
            {
                result = -result;
            }
            sum = sum * used + result * share;
            sum.Normalize();
            used += share;
        },
        [](float) {});
    m_kQuaternionValue = any ? sum : kInvalidQuaternion;
    value = m_kQuaternionValue;
    return any;
}

bool NiBlendQuaternionInterpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsQuaternionValue();
}

// ---- transform ----

bool NiBlendTransformInterpolator::EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value)
{
    const InUseGuard guard(m_bInUse);
    if (!BeginEvaluation(guard, time))
    {
        return false;
    }
    if (m_ucInterpCount == 1)
    {
        const float t = SingleTime(time);
        if (t == kNone || m_pkSingleSource == nullptr ||
            !m_pkSingleSource->EvaluateTransform(t, target, value))
        {
            value = NiQuatTransform();
            return false;
        }
        return true;
    }
    TransformMix mix;
    MixEntries(
        time, target, &NiInterpolator::EvaluateTransform,
        [&](const NiQuatTransform& result, float share) { mix.Add(result, share); },
        [&](float share) { mix.LeaveOut(share); });
    return mix.Result(value);
}

bool NiBlendTransformInterpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsTransformValue();
}

// ---- accumulated transform ----

NiBlendAccumTransformInterpolator::NiBlendAccumTransformInterpolator() = default;

NiBlendAccumTransformInterpolator::NiBlendAccumTransformInterpolator(bool managerControlled,
                                                                     float weightThreshold, uint8_t arraySize)
    : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
{
    m_pkAccumEntries.reset(m_ucArraySize > 0 ? new AccumEntry[m_ucArraySize] : nullptr);
}

bool NiBlendAccumTransformInterpolator::AcceptsSource(NiInterpolator* source) const
{
    return source != nullptr && source->SupportsTransformValue();
}

void NiBlendAccumTransformInterpolator::ResetAccumEntry(uint8_t index)
{
    if (index < m_ucArraySize && m_pkAccumEntries)
    {
        m_pkAccumEntries[index] = AccumEntry();
    }
}

bool NiBlendAccumTransformInterpolator::GrowEntries()
{
    const uint8_t oldSize = m_ucArraySize;
    if (!NiBlendInterpolator::GrowEntries())
    {
        return false;
    }
    std::unique_ptr<AccumEntry[]> entries(new AccumEntry[m_ucArraySize]);
    for (uint8_t i = 0; i < oldSize && m_pkAccumEntries; ++i)
    {
        entries[i] = m_pkAccumEntries[i];
    }
    m_pkAccumEntries = std::move(entries);
    return true;
}

namespace
{
NiMatrix3 RotationMatrix(const NiQuaternion& q)
{
    NiMatrix3 matrix;
    q.ToRotation(matrix);
    return matrix;
}
NiQuaternion RotationOrIdentity(const NiQuatTransform& t)
{
    return t.IsRotateValid() ? t.GetRotate() : NiQuaternion::IDENTITY;
}
} // namespace

uint8_t NiBlendAccumTransformInterpolator::AddSource(NiInterpolator* source, float weight, int8_t priority,
                                                     float fade)
{
    const uint8_t previousSingle = m_ucSingleIdx;
    const uint8_t index = NiBlendInterpolator::AddSource(source, weight, priority, fade);
    if (index == INVALID_INDEX)
    {
        return index;
    }
    if (m_ucInterpCount == 1)
    {
        m_bRestartPending = true;
    }
    else if (m_ucInterpCount == 2 && previousSingle < m_ucArraySize)
    {
        AccumEntry& previous = m_pkAccumEntries[previousSingle];
        if (previous.m_kLastValue.IsTransformInvalid())
        {
            ResetAccumEntry(previousSingle);
        }
        else
        {
            if (!m_kAccumulated.IsTransformInvalid())
            {
                m_kAccumulated = NiQuatTransform::Compose(m_kAccumulated, previous.m_kLastValue);
            }
            previous.m_kReferenceFrame = RotationMatrix(
                RotationOrIdentity(m_kAccumulated) * RotationOrIdentity(previous.m_kLastValue).Conjugate());
        }
    }
    ResetAccumEntry(index);
    return index;
}

NiInterpolatorPtr NiBlendAccumTransformInterpolator::RemoveSource(uint8_t index)
{
    if (m_ucInterpCount == 1 && index == m_ucSingleIdx && index < m_ucArraySize &&
        !m_kAccumulated.IsTransformInvalid() && !m_pkAccumEntries[index].m_kLastValue.IsTransformInvalid())
    {
        m_kAccumulated = NiQuatTransform::Compose(m_kAccumulated, m_pkAccumEntries[index].m_kLastValue);
    }
    NiInterpolatorPtr source = NiBlendInterpolator::RemoveSource(index);
    if (source != nullptr && m_ucInterpCount == 1)
    {
        m_bRestartPending = true;
        ResetAccumEntry(m_ucSingleIdx);
    }
    return source;
}

bool NiBlendAccumTransformInterpolator::EvaluateTransform(float time, NiObjectNET* target,
                                                          NiQuatTransform& value)
{
    const InUseGuard guard(m_bInUse);
    if (!BeginEvaluation(guard, time))
    {
        return false;
    }
    return m_ucInterpCount == 1 ? EvaluateSingle(time, target, value) : EvaluateBlended(time, target, value);
}

bool NiBlendAccumTransformInterpolator::EvaluateSingle(float time, NiObjectNET* target,
                                                       NiQuatTransform& value)
{
    const float t = SingleTime(time);
    if (t == kNone || m_pkSingleSource == nullptr || m_ucSingleIdx >= m_ucArraySize)
    {
        return false;
    }
    AccumEntry& entry = m_pkAccumEntries[m_ucSingleIdx];
    if (t != entry.m_fEntryLastTime)
    {
        if (t < entry.m_fEntryLastTime)
        {
            if (entry.m_kDelta.IsTransformInvalid())
            {
                float begin = 0.0f;
                float end = 0.0f;
                m_pkSingleSource->GetKeyTimeRange(begin, end);
                NiQuatTransform atBegin;
                NiQuatTransform atEnd;
                m_pkSingleSource->EvaluateTransform(begin, target, atBegin);
                m_pkSingleSource->EvaluateTransform(end, target, atEnd);
                entry.m_kDelta = NiQuatTransform::Compose(atEnd, atBegin.Invert());
            }
            if (!m_kAccumulated.IsTransformInvalid())
            {
                m_kAccumulated = NiQuatTransform::Compose(m_kAccumulated, entry.m_kDelta);
            }
        }
        NiQuatTransform current;
        m_pkSingleSource->EvaluateTransform(t, target, current);
        entry.m_kLastValue = current;
        entry.m_fEntryLastTime = t;
    }
    if (m_bRestartPending || m_kAccumulated.IsTransformInvalid())
    {
        m_kAccumulated = m_kAccumulated.IsTransformInvalid()
                             ? entry.m_kLastValue.Invert()
                             : NiQuatTransform::Compose(m_kAccumulated, entry.m_kLastValue.Invert());
        m_bRestartPending = false;
    }
    if (m_kAccumulated.IsTransformInvalid())
    {
        return false;
    }
    value = NiQuatTransform::Compose(m_kAccumulated, entry.m_kLastValue);
    return true;
}

void NiBlendAccumTransformInterpolator::UpdateEntry(uint8_t index, float time, NiObjectNET* target,
                                                    const NiQuaternion& accumulatedRotation)
{
    AccumEntry& entry = m_pkAccumEntries[index];
    NiInterpolator* source = m_pkEntries[index].m_spSource;
    if (time == entry.m_fEntryLastTime)
    {
        entry.m_kDelta = NiQuatTransform::Identity();
        return;
    }
    if (m_bRestartPending || entry.m_kLastValue.IsTransformInvalid())
    {
        m_bRestartPending = false;
        source->EvaluateTransform(time, target, entry.m_kLastValue);
        entry.m_kReferenceFrame =
            RotationMatrix(accumulatedRotation * RotationOrIdentity(entry.m_kLastValue).Conjugate());
    }
    NiQuatTransform current;
    source->EvaluateTransform(time, target, current);
    NiQuatTransform delta;
    if (time < entry.m_fEntryLastTime)
    {
        float begin = 0.0f;
        float end = 0.0f;
        source->GetKeyTimeRange(begin, end);
        NiQuatTransform atBegin;
        NiQuatTransform atEnd;
        source->EvaluateTransform(begin, target, atBegin);
        source->EvaluateTransform(end, target, atEnd);
        NiQuatTransform first =
            NiQuatTransform::ComposeUnrotated(entry.m_kLastValue.InvertComponents(), atEnd);
        if (first.IsTranslateValid())
        {
            first.SetTranslate(entry.m_kReferenceFrame * first.GetTranslate());
        }
        entry.m_kReferenceFrame =
            RotationMatrix(accumulatedRotation * RotationOrIdentity(atBegin).Conjugate());
        NiQuatTransform second = NiQuatTransform::ComposeUnrotated(atBegin.InvertComponents(), current);
        if (second.IsTranslateValid())
        {
            second.SetTranslate(entry.m_kReferenceFrame * second.GetTranslate());
        }
        delta = NiQuatTransform::ComposeUnrotated(first, second);
    }
    else
    {
        delta = NiQuatTransform::ComposeUnrotated(entry.m_kLastValue.InvertComponents(), current);
        if (delta.IsTranslateValid())
        {
            delta.SetTranslate(entry.m_kReferenceFrame * delta.GetTranslate());
        }
    }
    entry.m_kDelta = delta;
    entry.m_kLastValue = current;
}

bool NiBlendAccumTransformInterpolator::EvaluateBlended(float time, NiObjectNET* target,
                                                        NiQuatTransform& value)
{
    ComputeShares();
    const NiQuaternion accumulatedRotation = RotationOrIdentity(m_kAccumulated);
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        AccumEntry& accum = m_pkAccumEntries[i];
        const BlendEntry& entry = m_pkEntries[i];
        const float t = EntryTime(entry, time);
        if (entry.m_spSource == nullptr || entry.m_fShare == 0.0f || t == kNone)
        {
            if (entry.m_spSource == nullptr)
            {
                accum.m_kDelta = NiQuatTransform::Identity();
            }
            continue;
        }
        UpdateEntry(i, t, target, accumulatedRotation);
        accum.m_fEntryLastTime = t;
    }
    const bool firstPass = m_kAccumulated.IsTransformInvalid();
    if (firstPass)
    {
        m_kAccumulated = NiQuatTransform::Identity();
    }
    TransformMix mix;
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (!TakesPart(i))
        {
            continue;
        }
        const AccumEntry& accum = m_pkAccumEntries[i];
        mix.Add(firstPass ? accum.m_kLastValue : accum.m_kDelta, m_pkEntries[i].m_fShare);
    }
    NiQuatTransform mixed;
    if (!mix.Result(mixed))
    {
        return false;
    }
    m_kAccumulated = NiQuatTransform::ComposeUnrotated(m_kAccumulated, mixed);
    value = m_kAccumulated;
    return !m_kAccumulated.IsTransformInvalid();
}

bool NiBlendAccumTransformInterpolator::ReadAccumulation(NiQuatTransform& value) const
{
    if (m_kAccumulated.IsTransformInvalid())
    {
        return false;
    }
    if (m_ucInterpCount == 1 && m_ucSingleIdx < m_ucArraySize)
    {
        value = NiQuatTransform::Compose(m_kAccumulated, m_pkAccumEntries[m_ucSingleIdx].m_kLastValue);
    }
    else
    {
        value = m_kAccumulated;
    }
    return true;
}

void NiBlendAccumTransformInterpolator::RestartAccumulation()
{
    m_kAccumulated = m_ucInterpCount == 1 ? NiQuatTransform() : NiQuatTransform::Identity();
    m_bRestartPending = true;
}

void NiBlendAccumTransformInterpolator::WriteAccumulation(const NiQuatTransform& transform)
{
    if (transform.IsTranslateValid())
    {
        m_kAccumulated.SetTranslate(transform.GetTranslate());
    }
    if (transform.IsRotateValid())
    {
        m_kAccumulated.SetRotate(transform.GetRotate());
    }
    if (transform.IsScaleValid())
    {
        m_kAccumulated.SetScale(transform.GetScale());
    }
    m_bRestartPending = true;
}

// ---- cloning, files, comparison and viewer lines of the concrete classes ----

#define QM_BLEND_CLONE(ClassName, ...)                                                                       \
    NiObject* ClassName::CreateClone(NiCloningProcess& cloning)                                              \
    {                                                                                                        \
        auto* clone = new ClassName;                                                                         \
        CopyMembers(clone, cloning);                                                                         \
        __VA_ARGS__                                                                                          \
        return clone;                                                                                        \
    }

QM_BLEND_CLONE(NiBlendBoolInterpolator, clone->m_bBoolValue = m_bBoolValue;)
QM_BLEND_CLONE(NiBlendFloatInterpolator, clone->m_fFloatValue = m_fFloatValue;)
QM_BLEND_CLONE(NiBlendPoint3Interpolator, clone->m_kPoint3Value = m_kPoint3Value;
               clone->m_bHasValue = m_bHasValue;)
QM_BLEND_CLONE(NiBlendColorInterpolator, clone->m_kColorValue = m_kColorValue;
               clone->m_bHasValue = m_bHasValue;)
QM_BLEND_CLONE(NiBlendQuaternionInterpolator, clone->m_kQuaternionValue = m_kQuaternionValue;)
QM_BLEND_CLONE(NiBlendTransformInterpolator)
#undef QM_BLEND_CLONE

NiObject* NiBlendAccumTransformInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBlendAccumTransformInterpolator;
    CopyMembers(clone, cloning);
    clone->m_pkAccumEntries.reset(m_ucArraySize > 0 ? new AccumEntry[m_ucArraySize] : nullptr);
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        clone->m_pkAccumEntries[i] = m_pkAccumEntries[i];
    }
    clone->m_kAccumulated = m_kAccumulated;
    return clone;
}

void NiBlendBoolInterpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    stream.Read(m_bBoolValue);
}
void NiBlendBoolInterpolator::SaveBinary(NiStream& stream)
{
    NiBlendInterpolator::SaveBinary(stream);
    stream.Write(m_bBoolValue);
}
bool NiBlendBoolInterpolator::IsEqual(NiObject* object)
{
    return NiBlendInterpolator::IsEqual(object) &&
           static_cast<NiBlendBoolInterpolator*>(object)->m_bBoolValue == m_bBoolValue;
}
void NiBlendBoolInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendBoolInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_bBoolValue", static_cast<uint32_t>(m_bBoolValue)));
}

void NiBlendFloatInterpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    stream.Read(m_fFloatValue);
}
void NiBlendFloatInterpolator::SaveBinary(NiStream& stream)
{
    NiBlendInterpolator::SaveBinary(stream);
    stream.Write(m_fFloatValue);
}
bool NiBlendFloatInterpolator::IsEqual(NiObject* object)
{
    return NiBlendInterpolator::IsEqual(object) &&
           static_cast<NiBlendFloatInterpolator*>(object)->m_fFloatValue == m_fFloatValue;
}
void NiBlendFloatInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendFloatInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_fFloatValue", m_fFloatValue));
}

void NiBlendPoint3Interpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    m_kPoint3Value.LoadBinary(stream);
    m_bHasValue = !(m_kPoint3Value == kInvalidPoint);
}
void NiBlendPoint3Interpolator::SaveBinary(NiStream& stream)
{
    NiBlendInterpolator::SaveBinary(stream);
    m_kPoint3Value.SaveBinary(stream);
}
bool NiBlendPoint3Interpolator::IsEqual(NiObject* object)
{
    return NiBlendInterpolator::IsEqual(object) &&
           static_cast<NiBlendPoint3Interpolator*>(object)->m_kPoint3Value == m_kPoint3Value;
}
void NiBlendPoint3Interpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendPoint3Interpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_kPoint3Value", m_kPoint3Value));
}

void NiBlendColorInterpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    m_kColorValue.LoadBinary(stream);
    m_bHasValue = m_kColorValue != kInvalidColor;
}
void NiBlendColorInterpolator::SaveBinary(NiStream& stream)
{
    NiBlendInterpolator::SaveBinary(stream);
    m_kColorValue.SaveBinary(stream);
}
bool NiBlendColorInterpolator::IsEqual(NiObject* object)
{
    return NiBlendInterpolator::IsEqual(object) &&
           static_cast<NiBlendColorInterpolator*>(object)->m_kColorValue == m_kColorValue;
}
void NiBlendColorInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendColorInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_kColorValue", m_kColorValue));
}

void NiBlendQuaternionInterpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    m_kQuaternionValue.LoadBinary(stream);
}
void NiBlendQuaternionInterpolator::SaveBinary(NiStream& stream)
{
    NiBlendInterpolator::SaveBinary(stream);
    m_kQuaternionValue.SaveBinary(stream);
}
bool NiBlendQuaternionInterpolator::IsEqual(NiObject* object)
{
    return NiBlendInterpolator::IsEqual(object) &&
           static_cast<NiBlendQuaternionInterpolator*>(object)->m_kQuaternionValue == m_kQuaternionValue;
}
void NiBlendQuaternionInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendQuaternionInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_kQuaternionValue", m_kQuaternionValue));
}

void NiBlendTransformInterpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    if (stream.GetFileVersion() <= NiQuatTransform::kLastVersionWithValidity)
    {
        NiQuatTransform ignored;
        ignored.LoadBinary(stream);
    }
}
void NiBlendTransformInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendTransformInterpolator"));
}

void NiBlendAccumTransformInterpolator::LoadBinary(NiStream& stream)
{
    NiBlendInterpolator::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    m_pkAccumEntries.reset(m_ucArraySize > 0 ? new AccumEntry[m_ucArraySize] : nullptr);
    // Two transforms and a matrix per entry: at least 100 bytes each.
    if (uint32_t(m_ucArraySize) > stream.GetRemainingInput() / 100)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint8_t i = 0; i < m_ucArraySize && !stream.IsCorrupt(); ++i)
    {
        AccumEntry& entry = m_pkAccumEntries[i];
        entry.m_kLastValue.LoadBinary(stream);
        entry.m_kDelta.LoadBinary(stream);
        entry.m_kReferenceFrame.LoadBinary(stream);
    }
    m_kAccumulated.LoadBinary(stream);
}
void NiBlendAccumTransformInterpolator::SaveBinary(NiStream& stream)
{
    NiBlendInterpolator::SaveBinary(stream);
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        AccumEntry& entry = m_pkAccumEntries[i];
        entry.m_kLastValue.SaveBinary(stream);
        entry.m_kDelta.SaveBinary(stream);
        entry.m_kReferenceFrame.SaveBinary(stream);
    }
    m_kAccumulated.SaveBinary(stream);
}
bool NiBlendAccumTransformInterpolator::IsEqual(NiObject* object)
{
    return NiBlendInterpolator::IsEqual(object) &&
           static_cast<NiBlendAccumTransformInterpolator*>(object)->m_kAccumulated == m_kAccumulated;
}
void NiBlendAccumTransformInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBlendInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendAccumTransformInterpolator"));
    m_kAccumulated.GetViewerStrings(strings);
}
