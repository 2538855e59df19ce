// B-spline channels: the basis with its cache, the control-point store, curve evaluation of
// plain and compact channels, and the interpolators' file blocks, clones and equality.
#include "engine/animation/NiBSplineInterpolators.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiQuantizedFloatArray.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiBSplineBasisData, NiObject);
NiImplementRTTI(NiBSplineData, NiObject);
NiImplementRTTI(NiBSplineInterpolator, NiInterpolator);
NiImplementRTTI(NiBSplineFloatInterpolator, NiBSplineInterpolator);
NiImplementRTTI(NiBSplinePoint3Interpolator, NiBSplineInterpolator);
NiImplementRTTI(NiBSplineColorInterpolator, NiBSplineInterpolator);
NiImplementRTTI(NiBSplineTransformInterpolator, NiBSplineInterpolator);
NiImplementRTTI(NiBSplineCompFloatInterpolator, NiBSplineFloatInterpolator);
NiImplementRTTI(NiBSplineCompPoint3Interpolator, NiBSplinePoint3Interpolator);
NiImplementRTTI(NiBSplineCompColorInterpolator, NiBSplineColorInterpolator);
NiImplementRTTI(NiBSplineCompTransformInterpolator, NiBSplineTransformInterpolator);

namespace
{
constexpr float kInverseShortRange = 3.0518509e-05f; // 1 / 32767

// Knot j of the clamped uniform vector of n + 4 knots.
float BSplineKnot(int32_t j, int32_t n)
{
    const int32_t k = j - 3;
    return static_cast<float>(k < 0 ? 0 : (k > n - 3 ? n - 3 : k));
}

void BSplineToFloats(float value, float* out)
{
    out[0] = value;
}
void BSplineToFloats(const NiPoint3& value, float* out)
{
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}
void BSplineToFloats(const NiColorA& value, float* out)
{
    out[0] = value.r;
    out[1] = value.g;
    out[2] = value.b;
    out[3] = value.a;
}
void BSplineFromFloats(const float* in, float& value)
{
    value = in[0];
}
void BSplineFromFloats(const float* in, NiPoint3& value)
{
    value = NiPoint3(in[0], in[1], in[2]);
}
void BSplineFromFloats(const float* in, NiColorA& value)
{
    value = NiColorA(in[0], in[1], in[2], in[3]);
}

void BSplineLoadValue(NiStream& stream, float& value)
{
    stream.Read(value);
}
void BSplineLoadValue(NiStream& stream, NiPoint3& value)
{
    value.LoadBinary(stream);
}
void BSplineLoadValue(NiStream& stream, NiColorA& value)
{
    value.LoadBinary(stream);
}
void BSplineSaveValue(NiStream& stream, float value)
{
    stream.Write(value);
}
void BSplineSaveValue(NiStream& stream, NiPoint3& value)
{
    value.SaveBinary(stream);
}
void BSplineSaveValue(NiStream& stream, const NiColorA& value)
{
    value.SaveBinary(stream);
}
} // namespace

// ---- basis

const float* NiBSplineBasisData::ComputeBasis(float t, int32_t& firstIndex)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (t == m_fLastParameter)
    {
        firstIndex = m_iFirstIndex;
        return m_afBasisValues;
    }
    const int32_t n = m_iControlPointCount;
    if (n < 4)
    {
        // Too few points for a cubic: nothing is weighed.
        firstIndex = 0;
        return nullptr;
    }
    ++m_uiEvaluations;
    m_fLastParameter = t;
    const float x = static_cast<float>(n - 3) * t;
    m_iLastIndex = t < 1.0f ? static_cast<int32_t>(x) + 3 : n - 1;
    m_iFirstIndex = m_iLastIndex - 3;

    // Cox-de Boor over the span [knot(last), knot(last + 1)).
    const int32_t span = m_iLastIndex;
    float values[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float left[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float right[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t j = 1; j <= 3; ++j)
    {
        left[j] = x - BSplineKnot(span + 1 - j, n);
        right[j] = BSplineKnot(span + j, n) - x;
        float saved = 0.0f;
        for (int32_t r = 0; r < j; ++r)
        {
            const float denominator = right[r + 1] + left[j - r];
            const float temp = denominator != 0.0f ? values[r] / denominator : 0.0f;
            values[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        values[j] = saved;
    }
    std::memcpy(m_afBasisValues, values, sizeof(values));
    firstIndex = m_iFirstIndex;
    return m_afBasisValues;
}

NiObject* NiBSplineBasisData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSplineBasisData;
    cloning.GetCloneMap().SetAt(this, clone);
    clone->m_iControlPointCount = m_iControlPointCount;
    std::memcpy(clone->m_afBasisValues, m_afBasisValues, sizeof(m_afBasisValues));
    clone->m_fLastParameter = m_fLastParameter;
    clone->m_iFirstIndex = m_iFirstIndex;
    clone->m_iLastIndex = m_iLastIndex;
    return clone;
}

void NiBSplineBasisData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.Read(m_iControlPointCount);
    m_fLastParameter = -1.0f;
}

void NiBSplineBasisData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_iControlPointCount);
}

bool NiBSplineBasisData::IsEqual(NiObject* object)
{
    return NiObject::IsEqual(object) &&
           static_cast<NiBSplineBasisData*>(object)->m_iControlPointCount == m_iControlPointCount;
}

void NiBSplineBasisData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineBasisData"));
}

// ---- control points

uint32_t NiBSplineData::AddControlPoints(const float* values, uint32_t count, uint32_t dimension)
{
    const uint32_t added = count * dimension;
    const uint32_t handle = m_uiControlPointCount;
    auto array = std::make_unique<float[]>(handle + added);
    if (handle != 0)
    {
        std::memcpy(array.get(), m_pfControlPoints.get(), sizeof(float) * handle);
    }
    if (added != 0)
    {
        std::memcpy(array.get() + handle, values, sizeof(float) * added);
    }
    m_pfControlPoints = std::move(array);
    m_uiControlPointCount = handle + added;
    return handle;
}

uint32_t NiBSplineData::AddCompactControlPoints(const float* values, uint32_t count, uint32_t dimension,
                                                float& offset, float& halfRange)
{
    const uint32_t added = count * dimension;
    const uint32_t handle = m_uiCompactControlPointCount;
    NiQuantizedFloatArray quantized = NiQuantizedFloatArray::Quantize(values, added);
    auto array = std::make_unique<int16_t[]>(handle + added);
    if (handle != 0)
    {
        std::memcpy(array.get(), m_psCompactControlPoints.get(), sizeof(int16_t) * handle);
    }
    if (added != 0)
    {
        std::memcpy(array.get() + handle, quantized.m_psValues, sizeof(int16_t) * added);
    }
    NiFree(quantized.m_psValues);
    offset = quantized.m_fOffset;
    halfRange = quantized.m_fHalfRange;
    m_psCompactControlPoints = std::move(array);
    m_uiCompactControlPointCount = handle + added;
    return handle;
}

const float* NiBSplineData::GetControlPoint(uint32_t handle, uint32_t index, uint32_t dimension) const
{
    return m_pfControlPoints.get() + handle + index * dimension;
}

const int16_t* NiBSplineData::GetCompactControlPoint(uint32_t handle, uint32_t index,
                                                     uint32_t dimension) const
{
    return m_psCompactControlPoints.get() + handle + index * dimension;
}

NiObject* NiBSplineData::CreateClone(NiCloningProcess&)
{
    // Clones share the control points.
    return this;
}

void NiBSplineData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    m_pfControlPoints.reset();
    m_psCompactControlPoints.reset();
    m_uiControlPointCount = 0;
    m_uiCompactControlPointCount = 0;
    uint32_t count = 0;
    stream.Read(count);
    if (count != 0 && !stream.IsCorrupt())
    {
        if (count > stream.GetRemainingInput() / sizeof(float))
        {
            stream.MarkCorrupt();
            return;
        }
        m_pfControlPoints = std::make_unique<float[]>(count);
        stream.ReadArray(m_pfControlPoints.get(), count);
        m_uiControlPointCount = count;
    }
    count = 0;
    stream.Read(count);
    if (count != 0 && !stream.IsCorrupt())
    {
        if (count > stream.GetRemainingInput() / sizeof(int16_t))
        {
            stream.MarkCorrupt();
            return;
        }
        m_psCompactControlPoints = std::make_unique<int16_t[]>(count);
        stream.ReadArray(m_psCompactControlPoints.get(), count);
        m_uiCompactControlPointCount = count;
    }
}

void NiBSplineData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_uiControlPointCount);
    if (m_uiControlPointCount != 0)
    {
        stream.WriteArray(m_pfControlPoints.get(), m_uiControlPointCount);
    }
    stream.Write(m_uiCompactControlPointCount);
    if (m_uiCompactControlPointCount != 0)
    {
        stream.WriteArray(m_psCompactControlPoints.get(), m_uiCompactControlPointCount);
    }
}

bool NiBSplineData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiBSplineData*>(object);
    return other->m_uiControlPointCount == m_uiControlPointCount &&
           other->m_uiCompactControlPointCount == m_uiCompactControlPointCount;
}

void NiBSplineData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiControlPointCount", m_uiControlPointCount));
    NiAddViewerString(strings,
                      NiGetViewerString("m_uiCompactControlPointCount", m_uiCompactControlPointCount));
}

// ---- interpolator base

NiBSplineInterpolator::~NiBSplineInterpolator() = default;

void NiBSplineInterpolator::SetData(NiBSplineData* data, NiBSplineBasisData* basis)
{
    m_spData = data;
    m_spBasisData = basis;
}

uint32_t NiBSplineInterpolator::GetControlPointCount(uint16_t channel) const
{
    if (channel >= GetChannelCount() || m_spData == nullptr || GetControlHandle(channel) == kInvalidHandle ||
        m_spBasisData == nullptr)
    {
        return 0;
    }
    const int32_t count = m_spBasisData->GetControlPointCount();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

bool NiBSplineInterpolator::IsChannelPosed(uint16_t channel) const
{
    return channel == 0 && GetControlPointCount(0) == 0;
}

uint32_t NiBSplineInterpolator::GetChannelByteSize(uint16_t channel) const
{
    return GetChannelDimension(channel) * GetControlPointCount(channel) *
           (UsesCompactControlPoints() ? 2 : 4);
}

bool NiBSplineInterpolator::IsChannelUsable(uint16_t channel) const
{
    const uint32_t handle = GetControlHandle(channel);
    if (handle == kInvalidHandle || m_spData == nullptr || m_spBasisData == nullptr)
    {
        return false;
    }
    const int32_t n = m_spBasisData->GetControlPointCount();
    if (n < 4)
    {
        return false;
    }
    const uint64_t end = static_cast<uint64_t>(handle) +
                         static_cast<uint64_t>(n) * static_cast<uint64_t>(GetChannelDimension(channel));
    const uint32_t size = UsesCompactControlPoints() ? m_spData->GetCompactControlPointCount()
                                                     : m_spData->GetControlPointCount();
    return end <= size;
}

float NiBSplineInterpolator::ParameterOf(float time) const
{
    const float span = m_fEndTime - m_fStartTime;
    if (!(span > 0.0f))
    {
        return 0.0f;
    }
    const float t = (time - m_fStartTime) / span;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

bool NiBSplineInterpolator::EvaluateChannel(uint16_t channel, float t, float* out)
{
    if (!IsChannelUsable(channel))
    {
        return false;
    }
    int32_t first = 0;
    const float* basis = m_spBasisData->ComputeBasis(t, first);
    if (basis == nullptr)
    {
        return false;
    }
    const uint32_t handle = GetControlHandle(channel);
    const uint32_t dim = GetChannelDimension(channel);
    float points[4][4];
    if (UsesCompactControlPoints())
    {
        const float offset = GetChannelOffset(channel);
        const float halfRange = GetChannelHalfRange(channel);
        for (uint32_t p = 0; p < 4; ++p)
        {
            const int16_t* source =
                m_spData->GetCompactControlPoint(handle, static_cast<uint32_t>(first) + p, dim);
            for (uint32_t c = 0; c < dim; ++c)
            {
                points[p][c] = static_cast<float>(source[c]) * kInverseShortRange * halfRange + offset;
            }
        }
    }
    else
    {
        for (uint32_t p = 0; p < 4; ++p)
        {
            const float* source = m_spData->GetControlPoint(handle, static_cast<uint32_t>(first) + p, dim);
            for (uint32_t c = 0; c < dim; ++c)
            {
                points[p][c] = source[c];
            }
        }
    }
    for (uint32_t c = 0; c < dim; ++c)
    {
        out[c] = basis[0] * points[0][c] + basis[1] * points[1][c] + basis[2] * points[2][c] +
                 basis[3] * points[3][c];
    }
    return true;
}

void NiBSplineInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    if (m_fStartTime == FLT_MAX && m_fEndTime == -FLT_MAX)
    {
        begin = 0.0f;
        end = 0.0f;
        return;
    }
    begin = m_fStartTime;
    end = m_fEndTime;
}

void NiBSplineInterpolator::CopyMembers(NiBSplineInterpolator* dest, NiCloningProcess& cloning)
{
    NiInterpolator::CopyMembers(dest, cloning);
    dest->m_fStartTime = m_fStartTime;
    dest->m_fEndTime = m_fEndTime;
    dest->m_spData = m_spData;
    if (m_spBasisData != nullptr)
    {
        // One new basis per cloning operation, shared by every interpolator cloned in it.
        NiObject* basis = cloning.FindClone(m_spBasisData);
        if (basis == nullptr)
        {
            basis = m_spBasisData->CreateClone(cloning);
        }
        dest->m_spBasisData = NiDynamicCast(NiBSplineBasisData, basis);
    }
}

void NiBSplineInterpolator::LoadBinary(NiStream& stream)
{
    NiInterpolator::LoadBinary(stream);
    stream.Read(m_fStartTime);
    stream.Read(m_fEndTime);
    m_spData = stream.ResolveLinkedObject<NiBSplineData>();
    m_spBasisData = stream.ResolveLinkedObject<NiBSplineBasisData>();
}

void NiBSplineInterpolator::LinkObject(NiStream& stream)
{
    NiInterpolator::LinkObject(stream);
    // Every object is read by now: a channel whose points are not all there becomes posed.
    for (uint16_t channel = 0; channel < GetChannelCount(); ++channel)
    {
        if (GetControlHandle(channel) != kInvalidHandle && !IsChannelUsable(channel))
        {
            SetControlHandle(kInvalidHandle, channel);
        }
    }
}

bool NiBSplineInterpolator::RegisterStreamables(NiStream& stream)
{
    if (!NiInterpolator::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spData != nullptr)
    {
        m_spData->RegisterStreamables(stream);
    }
    if (m_spBasisData != nullptr)
    {
        m_spBasisData->RegisterStreamables(stream);
    }
    return true;
}

void NiBSplineInterpolator::SaveBinary(NiStream& stream)
{
    NiInterpolator::SaveBinary(stream);
    stream.Write(m_fStartTime);
    stream.Write(m_fEndTime);
    stream.SaveLinkID(m_spData);
    stream.SaveLinkID(m_spBasisData);
}

bool NiBSplineInterpolator::IsEqual(NiObject* object)
{
    if (!NiInterpolator::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiBSplineInterpolator*>(object);
    if (other->m_fStartTime != m_fStartTime || other->m_fEndTime != m_fEndTime)
    {
        return false;
    }
    if ((m_spData == nullptr) != (other->m_spData == nullptr) ||
        (m_spData != nullptr && !m_spData->IsEqual(other->m_spData)))
    {
        return false;
    }
    return (m_spBasisData == nullptr) == (other->m_spBasisData == nullptr) &&
           (m_spBasisData == nullptr || m_spBasisData->IsEqual(other->m_spBasisData));
}

void NiBSplineInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_fStartTime", m_fStartTime));
    NiAddViewerString(strings, NiGetViewerString("m_fEndTime", m_fEndTime));
    if (m_spData != nullptr)
    {
        m_spData->GetViewerStrings(strings);
    }
    if (m_spBasisData != nullptr)
    {
        m_spBasisData->GetViewerStrings(strings);
    }
}

// ---- one-channel forms

template <class V, uint32_t Dim> NiTBSplineValueInterpolator<V, Dim>::NiTBSplineValueInterpolator()
{
    if constexpr (Dim == 4)
    {
        m_kValue = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);
    }
    else
    {
        float zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        BSplineFromFloats(zeros, m_kValue);
    }
}

template <class V, uint32_t Dim> void NiTBSplineValueInterpolator<V, Dim>::SetPoseValue(const V& value)
{
    m_kValue = value;
    if (m_spData != nullptr)
    {
        m_kCPHandle = kInvalidHandle;
    }
    m_spData = nullptr;
}

template <class V, uint32_t Dim> bool NiTBSplineValueInterpolator<V, Dim>::EvaluateValue(float time, V& value)
{
    if (time != m_fLastTime && m_kCPHandle != kInvalidHandle)
    {
        float out[4];
        if (EvaluateChannel(0, ParameterOf(time), out))
        {
            BSplineFromFloats(out, m_kValue);
        }
    }
    value = m_kValue;
    m_fLastTime = time;
    return true;
}

template <class V, uint32_t Dim>
void NiTBSplineValueInterpolator<V, Dim>::CopyValueMembers(NiTBSplineValueInterpolator* dest,
                                                           NiCloningProcess& cloning)
{
    CopyMembers(dest, cloning);
    dest->m_kValue = m_kValue;
    dest->m_kCPHandle = m_kCPHandle;
}

template <class V, uint32_t Dim> void NiTBSplineValueInterpolator<V, Dim>::LoadBinary(NiStream& stream)
{
    NiBSplineInterpolator::LoadBinary(stream);
    BSplineLoadValue(stream, m_kValue);
    stream.Read(m_kCPHandle);
}

template <class V, uint32_t Dim> void NiTBSplineValueInterpolator<V, Dim>::SaveBinary(NiStream& stream)
{
    NiBSplineInterpolator::SaveBinary(stream);
    BSplineSaveValue(stream, m_kValue);
    stream.Write(m_kCPHandle);
}

template <class V, uint32_t Dim> bool NiTBSplineValueInterpolator<V, Dim>::IsEqual(NiObject* object)
{
    if (!NiBSplineInterpolator::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiTBSplineValueInterpolator*>(object);
    float a[4] = {};
    float b[4] = {};
    BSplineToFloats(m_kValue, a);
    BSplineToFloats(other->m_kValue, b);
    for (uint32_t i = 0; i < Dim; ++i)
    {
        if (a[i] != b[i])
        {
            return false;
        }
    }
    return m_kCPHandle == other->m_kCPHandle;
}

template class NiTBSplineValueInterpolator<float, 1>;
template class NiTBSplineValueInterpolator<NiPoint3, 3>;
template class NiTBSplineValueInterpolator<NiColorA, 4>;

bool NiBSplineFloatInterpolator::EvaluateFloat(float time, NiObjectNET*, float& value)
{
    return EvaluateValue(time, value);
}

NiObject* NiBSplineFloatInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSplineFloatInterpolator;
    CopyValueMembers(clone, cloning);
    return clone;
}

void NiBSplineFloatInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBSplineInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineFloatInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_fFloatValue", m_kValue));
    NiAddViewerString(strings, NiGetViewerString("m_kFloatCPHandle", m_kCPHandle));
}

bool NiBSplinePoint3Interpolator::EvaluatePoint3(float time, NiObjectNET*, NiPoint3& value)
{
    return EvaluateValue(time, value);
}

NiObject* NiBSplinePoint3Interpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSplinePoint3Interpolator;
    CopyValueMembers(clone, cloning);
    return clone;
}

void NiBSplinePoint3Interpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBSplineInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplinePoint3Interpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_kPoint3CPHandle", m_kCPHandle));
}

bool NiBSplineColorInterpolator::EvaluateColor(float time, NiObjectNET*, NiColorA& value)
{
    return EvaluateValue(time, value);
}

NiObject* NiBSplineColorInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSplineColorInterpolator;
    CopyValueMembers(clone, cloning);
    return clone;
}

void NiBSplineColorInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBSplineInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineColorInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_kColorACPHandle", m_kCPHandle));
}

// ---- compact one-channel forms

template <class Plain> void NiTBSplineCompInterpolator<Plain>::LoadBinary(NiStream& stream)
{
    Plain::LoadBinary(stream);
    stream.Read(m_fOffset);
    stream.Read(m_fHalfRange);
}

template <class Plain> void NiTBSplineCompInterpolator<Plain>::SaveBinary(NiStream& stream)
{
    Plain::SaveBinary(stream);
    stream.Write(m_fOffset);
    stream.Write(m_fHalfRange);
}

template <class Plain> bool NiTBSplineCompInterpolator<Plain>::IsEqual(NiObject* object)
{
    if (!Plain::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiTBSplineCompInterpolator*>(object);
    return m_fOffset == other->m_fOffset && m_fHalfRange == other->m_fHalfRange;
}

template class NiTBSplineCompInterpolator<NiBSplineFloatInterpolator>;
template class NiTBSplineCompInterpolator<NiBSplinePoint3Interpolator>;
template class NiTBSplineCompInterpolator<NiBSplineColorInterpolator>;

#define QM_COMPACT_CLONE(Class, Plain)                                                                       \
    NiObject* Class::CreateClone(NiCloningProcess& cloning)                                                  \
    {                                                                                                        \
        auto* clone = new Class;                                                                             \
        CopyValueMembers(clone, cloning);                                                                    \
        clone->m_fOffset = m_fOffset;                                                                        \
        clone->m_fHalfRange = m_fHalfRange;                                                                  \
        return clone;                                                                                        \
    }                                                                                                        \
    void Class::GetViewerStrings(NiViewerStringsArray* strings)                                              \
    {                                                                                                        \
        Plain::GetViewerStrings(strings);                                                                    \
        NiAddViewerString(strings, NiGetViewerHeaderString(#Class));                                         \
    }

QM_COMPACT_CLONE(NiBSplineCompFloatInterpolator, NiBSplineFloatInterpolator)
QM_COMPACT_CLONE(NiBSplineCompPoint3Interpolator, NiBSplinePoint3Interpolator)
QM_COMPACT_CLONE(NiBSplineCompColorInterpolator, NiBSplineColorInterpolator)
#undef QM_COMPACT_CLONE

// ---- transform

void NiBSplineTransformInterpolator::SetPoseTranslate(const NiPoint3& translate)
{
    m_kTransformValue.SetTranslate(translate);
    if (m_spData != nullptr)
    {
        m_kTransCPHandle = kInvalidHandle;
    }
}

void NiBSplineTransformInterpolator::SetPoseRotate(const NiQuaternion& rotate)
{
    m_kTransformValue.SetRotate(rotate);
    if (m_spData != nullptr)
    {
        m_kRotCPHandle = kInvalidHandle;
    }
}

void NiBSplineTransformInterpolator::SetPoseScale(float scale)
{
    m_kTransformValue.SetScale(scale);
    if (m_spData != nullptr)
    {
        m_kScaleCPHandle = kInvalidHandle;
    }
}

void NiBSplineTransformInterpolator::SetPoseValue(const NiQuatTransform& value)
{
    SetPoseTranslate(value.GetTranslate());
    SetPoseRotate(value.GetRotate());
    SetPoseScale(value.GetScale());
    m_spData = nullptr;
}

uint32_t NiBSplineTransformInterpolator::GetChannelDimension(uint16_t channel) const
{
    switch (channel)
    {
    case POSITION:
        return 3;
    case ROTATION:
        return 4;
    case SCALE:
        return 1;
    default:
        return 0;
    }
}

bool NiBSplineTransformInterpolator::IsChannelPosed(uint16_t channel) const
{
    if (GetControlPointCount(channel) != 0)
    {
        return false;
    }
    switch (channel)
    {
    case POSITION:
        return m_kTransformValue.IsTranslateValid();
    case ROTATION:
        return m_kTransformValue.IsRotateValid();
    case SCALE:
        return m_kTransformValue.IsScaleValid();
    default:
        return false;
    }
}

uint32_t NiBSplineTransformInterpolator::GetControlHandle(uint16_t channel) const
{
    switch (channel)
    {
    case POSITION:
        return m_kTransCPHandle;
    case ROTATION:
        return m_kRotCPHandle;
    case SCALE:
        return m_kScaleCPHandle;
    default:
        return kInvalidHandle;
    }
}

void NiBSplineTransformInterpolator::SetControlHandle(uint32_t handle, uint16_t channel)
{
    switch (channel)
    {
    case POSITION:
        m_kTransCPHandle = handle;
        break;
    case ROTATION:
        m_kRotCPHandle = handle;
        break;
    case SCALE:
        m_kScaleCPHandle = handle;
        break;
    default:
        break;
    }
}

bool NiBSplineTransformInterpolator::EvaluateTransform(float time, NiObjectNET*, NiQuatTransform& value)
{
    if (time != m_fLastTime)
    {
        const float t = ParameterOf(time);
        float out[4];
        if (m_kTransCPHandle != kInvalidHandle && EvaluateChannel(POSITION, t, out))
        {
            m_kTransformValue.SetTranslate(NiPoint3(out[0], out[1], out[2]));
        }
        if (m_kRotCPHandle != kInvalidHandle && EvaluateChannel(ROTATION, t, out))
        {
            NiQuaternion rotate(out[0], out[1], out[2], out[3]);
            rotate.FastNormalize();
            m_kTransformValue.SetRotate(rotate);
        }
        if (m_kScaleCPHandle != kInvalidHandle && EvaluateChannel(SCALE, t, out))
        {
            m_kTransformValue.SetScale(out[0]);
        }
    }
    value = m_kTransformValue;
    if (m_kTransformValue.IsTransformInvalid())
    {
        return false;
    }
    m_fLastTime = time;
    return true;
}

void NiBSplineTransformInterpolator::CopyTransformMembers(NiBSplineTransformInterpolator* dest,
                                                          NiCloningProcess& cloning)
{
    CopyMembers(dest, cloning);
    dest->m_kTransformValue = m_kTransformValue;
    dest->m_kTransCPHandle = m_kTransCPHandle;
    dest->m_kRotCPHandle = m_kRotCPHandle;
    dest->m_kScaleCPHandle = m_kScaleCPHandle;
}

NiObject* NiBSplineTransformInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSplineTransformInterpolator;
    CopyTransformMembers(clone, cloning);
    return clone;
}

void NiBSplineTransformInterpolator::LoadBinary(NiStream& stream)
{
    NiBSplineInterpolator::LoadBinary(stream);
    m_kTransformValue.LoadBinary(stream);
    stream.Read(m_kTransCPHandle);
    stream.Read(m_kRotCPHandle);
    stream.Read(m_kScaleCPHandle);
}

void NiBSplineTransformInterpolator::SaveBinary(NiStream& stream)
{
    NiBSplineInterpolator::SaveBinary(stream);
    m_kTransformValue.SaveBinary(stream);
    stream.Write(m_kTransCPHandle);
    stream.Write(m_kRotCPHandle);
    stream.Write(m_kScaleCPHandle);
}

bool NiBSplineTransformInterpolator::IsEqual(NiObject* object)
{
    if (!NiBSplineInterpolator::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiBSplineTransformInterpolator*>(object);
    return m_kTransformValue == other->m_kTransformValue && m_kTransCPHandle == other->m_kTransCPHandle &&
           m_kRotCPHandle == other->m_kRotCPHandle && m_kScaleCPHandle == other->m_kScaleCPHandle;
}

void NiBSplineTransformInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBSplineInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineTransformInterpolator"));
    m_kTransformValue.GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerString("m_kTransCPHandle", m_kTransCPHandle));
    NiAddViewerString(strings, NiGetViewerString("m_kRotCPHandle", m_kRotCPHandle));
    NiAddViewerString(strings, NiGetViewerString("m_kScaleCPHandle", m_kScaleCPHandle));
}

float NiBSplineCompTransformInterpolator::GetOffset(uint16_t channel) const
{
    return channel < 3 ? m_afOffset[channel] : FLT_MAX;
}

float NiBSplineCompTransformInterpolator::GetHalfRange(uint16_t channel) const
{
    return channel < 3 ? m_afHalfRange[channel] : FLT_MAX;
}

void NiBSplineCompTransformInterpolator::SetOffset(float value, uint16_t channel)
{
    if (channel < 3)
    {
        m_afOffset[channel] = value;
    }
}

void NiBSplineCompTransformInterpolator::SetHalfRange(float value, uint16_t channel)
{
    if (channel < 3)
    {
        m_afHalfRange[channel] = value;
    }
}

NiObject* NiBSplineCompTransformInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSplineCompTransformInterpolator;
    CopyTransformMembers(clone, cloning);
    std::memcpy(clone->m_afOffset, m_afOffset, sizeof(m_afOffset));
    std::memcpy(clone->m_afHalfRange, m_afHalfRange, sizeof(m_afHalfRange));
    return clone;
}

void NiBSplineCompTransformInterpolator::LoadBinary(NiStream& stream)
{
    NiBSplineTransformInterpolator::LoadBinary(stream);
    for (uint32_t i = 0; i < 3; ++i)
    {
        stream.Read(m_afOffset[i]);
        stream.Read(m_afHalfRange[i]);
    }
}

void NiBSplineCompTransformInterpolator::SaveBinary(NiStream& stream)
{
    NiBSplineTransformInterpolator::SaveBinary(stream);
    for (uint32_t i = 0; i < 3; ++i)
    {
        stream.Write(m_afOffset[i]);
        stream.Write(m_afHalfRange[i]);
    }
}

bool NiBSplineCompTransformInterpolator::IsEqual(NiObject* object)
{
    if (!NiBSplineTransformInterpolator::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiBSplineCompTransformInterpolator*>(object);
    return std::memcmp(m_afOffset, other->m_afOffset, sizeof(m_afOffset)) == 0 &&
           std::memcmp(m_afHalfRange, other->m_afHalfRange, sizeof(m_afHalfRange)) == 0;
}

void NiBSplineCompTransformInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBSplineTransformInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSplineCompTransformInterpolator"));
}
