// Evaluation, collapse, time-range copies, file blocks and the bool timeline's pulse rule of the
// typed key-based interpolators.
#include "engine/animation/NiKeyInterpolators.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiFloatInterpolator, NiKeyBasedInterpolator);
NiImplementRTTI(NiPoint3Interpolator, NiKeyBasedInterpolator);
NiImplementRTTI(NiQuaternionInterpolator, NiKeyBasedInterpolator);
NiImplementRTTI(NiColorInterpolator, NiKeyBasedInterpolator);
NiImplementRTTI(NiBoolInterpolator, NiKeyBasedInterpolator);
NiImplementRTTI(NiBoolTimelineInterpolator, NiBoolInterpolator);

namespace
{
constexpr float kSentinel = -FLT_MAX;

template <class V> struct Traits;
template <> struct Traits<float>
{
    static constexpr const char* kValueName = "m_fFloatValue";
    static constexpr const char* kDataName = "m_spFloatData";
    static float Invalid() { return kSentinel; }
    static bool IsValid(float v) { return v != kSentinel; }
    static float Interpolate(uint32_t n, uint32_t& i, float t, const NiAnimationKey* k, KeyInterpolation p,
                             uint8_t s)
    {
        return InterpolateFloatKeys(n, i, t, k, p, s);
    }
    static void Load(NiStream& stream, float& v) { stream.Read(v); }
    static void Save(NiStream& stream, float& v) { stream.Write(v); }
    static char* Viewer(float v) { return NiGetViewerString(kValueName, v); }
};
template <> struct Traits<NiPoint3>
{
    static constexpr const char* kValueName = "m_kPoint3Value";
    static constexpr const char* kDataName = "m_spPoint3Data";
    static NiPoint3 Invalid() { return NiPoint3(kSentinel, kSentinel, kSentinel); }
    static bool IsValid(const NiPoint3& v)
    {
        return !(v.x == kSentinel && v.y == kSentinel && v.z == kSentinel);
    }
    static NiPoint3 Interpolate(uint32_t n, uint32_t& i, float t, const NiAnimationKey* k, KeyInterpolation p,
                                uint8_t s)
    {
        return InterpolatePositionKeys(n, i, t, k, p, s);
    }
    static void Load(NiStream& stream, NiPoint3& v) { v.LoadBinary(stream); }
    static void Save(NiStream& stream, NiPoint3& v) { v.SaveBinary(stream); }
    static char* Viewer(const NiPoint3& v) { return NiGetViewerString(kValueName, v); }
};
template <> struct Traits<NiQuaternion>
{
    static constexpr const char* kValueName = "m_kQuaternionValue";
    static constexpr const char* kDataName = "m_spQuaternionData";
    static NiQuaternion Invalid() { return NiQuaternion(kSentinel, kSentinel, kSentinel, kSentinel); }
    static bool IsValid(const NiQuaternion& v)
    {
        return !(v.m_fW == kSentinel && v.m_fX == kSentinel && v.m_fY == kSentinel && v.m_fZ == kSentinel);
    }
    static NiQuaternion Interpolate(uint32_t n, uint32_t& i, float t, const NiAnimationKey* k,
                                    KeyInterpolation p, uint8_t s)
    {
        return InterpolateRotationKeys(n, i, t, k, p, s);
    }
    static void Load(NiStream& stream, NiQuaternion& v) { v.LoadBinary(stream); }
    static void Save(NiStream& stream, NiQuaternion& v) { v.SaveBinary(stream); }
    static char* Viewer(const NiQuaternion& v) { return NiGetViewerString(kValueName, v); }
};
template <> struct Traits<NiColorA>
{
    static constexpr const char* kValueName = "m_kColorValue";
    static constexpr const char* kDataName = "m_spColorData";
    static NiColorA Invalid() { return NiColorA(kSentinel, kSentinel, kSentinel, kSentinel); }
    static bool IsValid(const NiColorA& v)
    {
        return !(v.r == kSentinel && v.g == kSentinel && v.b == kSentinel && v.a == kSentinel);
    }
    static NiColorA Interpolate(uint32_t n, uint32_t& i, float t, const NiAnimationKey* k, KeyInterpolation p,
                                uint8_t s)
    {
        return InterpolateColorKeys(n, i, t, k, p, s);
    }
    static void Load(NiStream& stream, NiColorA& v) { v.LoadBinary(stream); }
    static void Save(NiStream& stream, NiColorA& v) { v.SaveBinary(stream); }
    static char* Viewer(const NiColorA& v) { return NiGetViewerString(kValueName, v); }
};
template <> struct Traits<uint8_t>
{
    static constexpr const char* kValueName = "m_bBoolValue";
    static constexpr const char* kDataName = "m_spBoolData";
    static uint8_t Invalid() { return NiInterpolator::kInvalidBool; }
    static bool IsValid(uint8_t v) { return v != NiInterpolator::kInvalidBool; }
    static uint8_t Interpolate(uint32_t n, uint32_t& i, float t, const NiAnimationKey* k, KeyInterpolation p,
                               uint8_t s)
    {
        return InterpolateBoolKeys(n, i, t, k, p, s) ? 1 : 0;
    }
    static void Load(NiStream& stream, uint8_t& v) { stream.Read(v); }
    static void Save(NiStream& stream, uint8_t& v) { stream.Write(v); }
    static char* Viewer(uint8_t v) { return NiGetViewerString(kValueName, static_cast<uint32_t>(v)); }
};

// The value stored right after a key's time.
template <class V> V ValueOfKey(const NiAnimationKey* key)
{
    V value;
    std::memcpy(static_cast<void*>(&value), reinterpret_cast<const uint8_t*>(key) + sizeof(float), sizeof(V));
    return value;
}
} // namespace

template <class D, class V, class Data>
NiTKeyInterpolator<D, V, Data>::NiTKeyInterpolator() : m_kValue(Traits<V>::Invalid())
{
}

template <class D, class V, class Data>
NiTKeyInterpolator<D, V, Data>::NiTKeyInterpolator(Data* data)
    : m_kValue(Traits<V>::Invalid()), m_spData(data)
{
}

template <class D, class V, class Data>
NiTKeyInterpolator<D, V, Data>::NiTKeyInterpolator(const V& pose) : m_kValue(pose)
{
}

template <class D, class V, class Data> void NiTKeyInterpolator<D, V, Data>::SetPoseValue(const V& value)
{
    m_spData = nullptr;
    m_kValue = value;
}

template <class D, class V, class Data> void NiTKeyInterpolator<D, V, Data>::SetData(Data* data)
{
    m_spData = data;
}

template <class D, class V, class Data>
NiAnimationKey* NiTKeyInterpolator<D, V, Data>::GetKeys(uint32_t& count, KeyInterpolation& interp,
                                                        uint8_t& stride) const
{
    if (m_spData == nullptr)
    {
        count = 0;
        interp = INTERP_NONE;
        stride = 0;
        return nullptr;
    }
    return m_spData->GetKeys(count, interp, stride);
}

template <class D, class V, class Data>
bool NiTKeyInterpolator<D, V, Data>::EvaluateValue(float time, V& value)
{
    if (time == m_fLastTime)
    {
        value = m_kValue;
        return Traits<V>::IsValid(m_kValue);
    }
    if (m_spData != nullptr && m_spData->GetNumKeys() > 0)
    {
        m_kValue =
            Traits<V>::Interpolate(m_spData->GetNumKeys(), m_uiLastKeyIndex, time, m_spData->GetKeyArray(),
                                   m_spData->GetKeyType(), m_spData->GetKeyStride());
    }
    if (!Traits<V>::IsValid(m_kValue))
    {
        return false;
    }
    value = m_kValue;
    m_fLastTime = time;
    return true;
}

template <class D, class V, class Data> void NiTKeyInterpolator<D, V, Data>::CollapseConstantKeys()
{
    if (m_spData == nullptr)
    {
        return;
    }
    const uint32_t count = m_spData->GetNumKeys();
    const KeyInterpolation interp = m_spData->GetKeyType();
    NiAnimationKey* keys = m_spData->GetKeyArray();
    if (count == 0 || keys == nullptr)
    {
        m_spData = nullptr;
        m_kValue = Traits<V>::Invalid();
        return;
    }
    if (interp == INTERP_EULER)
    {
        return;
    }
    const V first = ValueOfKey<V>(keys);
    if (count == 1)
    {
        m_kValue = first;
        m_spData = nullptr;
        return;
    }
    if (interp != INTERP_LIN && interp != INTERP_STEP)
    {
        return;
    }
    const uint8_t stride = m_spData->GetKeyStride();
    for (uint32_t i = 1; i < count; ++i)
    {
        if (!(ValueOfKey<V>(KeyAt(keys, i, stride)) == first))
        {
            return;
        }
    }
    m_kValue = first;
    m_spData = nullptr;
}

template <class D, class V, class Data>
void NiTKeyInterpolator<D, V, Data>::EnsureKeysAtTimeRange(float start, float end)
{
    if (m_spData != nullptr)
    {
        m_spData->AddRangeEndKeys(start, end);
    }
}

template <class D, class V, class Data>
NiInterpolatorPtr NiTKeyInterpolator<D, V, Data>::CopyForTimeRange(float start, float end)
{
    NiInterpolatorPtr copy = NiInterpolator::CopyForTimeRange(start, end);
    auto* typed = static_cast<NiTKeyInterpolator*>(static_cast<NiInterpolator*>(copy));
    if (typed != nullptr && m_spData != nullptr)
    {
        typed->m_spData = m_spData->CloneForTimeRange(start, end);
        typed->m_uiLastKeyIndex = 0;
    }
    return copy;
}

template <class D, class V, class Data>
uint32_t NiTKeyInterpolator<D, V, Data>::GetChannelKeyCount(uint16_t) const
{
    return m_spData != nullptr ? m_spData->GetNumKeys() : 0;
}
template <class D, class V, class Data>
KeyInterpolation NiTKeyInterpolator<D, V, Data>::GetChannelInterpolation(uint16_t) const
{
    return m_spData != nullptr ? m_spData->GetKeyType() : INTERP_NONE;
}
template <class D, class V, class Data>
NiAnimationKey* NiTKeyInterpolator<D, V, Data>::GetChannelKeys(uint16_t) const
{
    return m_spData != nullptr ? m_spData->GetKeyArray() : nullptr;
}
template <class D, class V, class Data>
uint8_t NiTKeyInterpolator<D, V, Data>::GetChannelKeySize(uint16_t) const
{
    return m_spData != nullptr ? m_spData->GetKeyStride() : 0;
}
template <class D, class V, class Data> bool NiTKeyInterpolator<D, V, Data>::IsChannelPosed(uint16_t) const
{
    return m_spData == nullptr && Traits<V>::IsValid(m_kValue);
}

template <class D, class V, class Data>
void NiTKeyInterpolator<D, V, Data>::CopyInterpolatorMembers(NiTKeyInterpolator* dest,
                                                             NiCloningProcess& cloning)
{
    NiInterpolator::CopyMembers(dest, cloning);
    dest->m_kValue = m_kValue;
    dest->m_spData = m_spData;
    dest->m_uiLastKeyIndex = m_uiLastKeyIndex;
}

template <class D, class V, class Data>
NiObject* NiTKeyInterpolator<D, V, Data>::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new D;
    CopyInterpolatorMembers(clone, cloning);
    return clone;
}

template <class D, class V, class Data> void NiTKeyInterpolator<D, V, Data>::LoadBinary(NiStream& stream)
{
    NiKeyBasedInterpolator::LoadBinary(stream);
    Traits<V>::Load(stream, m_kValue);
    m_spData = stream.ResolveLinkedObject<Data>();
}

template <class D, class V, class Data>
bool NiTKeyInterpolator<D, V, Data>::RegisterStreamables(NiStream& stream)
{
    if (!NiKeyBasedInterpolator::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spData != nullptr)
    {
        m_spData->RegisterStreamables(stream);
    }
    return true;
}

template <class D, class V, class Data> void NiTKeyInterpolator<D, V, Data>::SaveBinary(NiStream& stream)
{
    NiKeyBasedInterpolator::SaveBinary(stream);
    Traits<V>::Save(stream, m_kValue);
    stream.SaveLinkID(m_spData);
}

template <class D, class V, class Data> bool NiTKeyInterpolator<D, V, Data>::IsEqual(NiObject* object)
{
    if (!NiKeyBasedInterpolator::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTKeyInterpolator*>(object);
    if (!(m_kValue == other->m_kValue))
    {
        return false;
    }
    if (m_spData == nullptr || other->m_spData == nullptr)
    {
        return m_spData == nullptr && other->m_spData == nullptr;
    }
    return m_spData->IsEqual(other->m_spData);
}

template <class D, class V, class Data>
void NiTKeyInterpolator<D, V, Data>::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiKeyBasedInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(D::ms_RTTI.GetName()));
    NiAddViewerString(strings, Traits<V>::Viewer(m_kValue));
    NiAddViewerString(strings, NiGetViewerString(Traits<V>::kDataName, static_cast<const void*>(m_spData)));
}

template class NiTKeyInterpolator<NiFloatInterpolator, float, NiFloatData>;
template class NiTKeyInterpolator<NiPoint3Interpolator, NiPoint3, NiPosData>;
template class NiTKeyInterpolator<NiQuaternionInterpolator, NiQuaternion, NiRotData>;
template class NiTKeyInterpolator<NiColorInterpolator, NiColorA, NiColorData>;
template class NiTKeyInterpolator<NiBoolInterpolator, uint8_t, NiBoolData>;

bool NiFloatInterpolator::EvaluateFloat(float time, NiObjectNET*, float& value)
{
    return EvaluateValue(time, value);
}

void NiFloatInterpolator::ReplaceKeys(uint32_t count, NiAnimationKey* keys, KeyInterpolation interp)
{
    if (count > 0)
    {
        if (m_spData == nullptr)
        {
            m_spData = new NiFloatData;
        }
        m_spData->ReplaceKeys(keys, count, interp);
        m_uiLastKeyIndex = 0;
    }
    else if (m_spData != nullptr)
    {
        m_spData->ReplaceKeys(nullptr, 0, INTERP_NONE);
    }
}

bool NiPoint3Interpolator::EvaluatePoint3(float time, NiObjectNET*, NiPoint3& value)
{
    return EvaluateValue(time, value);
}

bool NiQuaternionInterpolator::EvaluateQuaternion(float time, NiObjectNET*, NiQuaternion& value)
{
    return EvaluateValue(time, value);
}

void NiQuaternionInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    if (m_spData == nullptr || m_spData->GetNumKeys() == 0 || m_spData->GetKeyType() != INTERP_EULER)
    {
        NiKeyBasedInterpolator::GetKeyTimeRange(begin, end);
        return;
    }
    begin = FLT_MAX;
    end = -FLT_MAX;
    const auto* euler = reinterpret_cast<const RotationEulerKey*>(m_spData->GetKeyArray());
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        if (euler->m_uiNumKeys[axis] == 0 || euler->m_pkKeys[axis] == nullptr)
        {
            continue;
        }
        const float first = euler->m_pkKeys[axis]->m_fTime;
        const float last =
            KeyAt(euler->m_pkKeys[axis], euler->m_uiNumKeys[axis] - 1, euler->m_ucSizes[axis])->m_fTime;
        begin = first < begin ? first : begin;
        end = last > end ? last : end;
    }
    if (begin == FLT_MAX && end == -FLT_MAX)
    {
        begin = 0.0f;
        end = 0.0f;
    }
}

bool NiColorInterpolator::EvaluateColor(float time, NiObjectNET*, NiColorA& value)
{
    return EvaluateValue(time, value);
}

bool NiBoolInterpolator::EvaluateBool(float time, NiObjectNET*, bool& value)
{
    uint8_t byte = 0;
    if (!EvaluateValue(time, byte))
    {
        value = false;
        return false;
    }
    value = byte != 0;
    return true;
}

bool NiBoolTimelineInterpolator::EvaluateBool(float time, NiObjectNET*, bool& value)
{
    if (time == m_fLastTime)
    {
        value = m_kValue == 1;
        return Traits<uint8_t>::IsValid(m_kValue);
    }
    const uint32_t count = m_spData != nullptr ? m_spData->GetNumKeys() : 0;
    if (count > 0)
    {
        NiAnimationKey* keys = m_spData->GetKeyArray();
        const uint8_t stride = m_spData->GetKeyStride();
        m_uiPreviousKeyIndex = m_uiLastKeyIndex;
        const uint32_t p = m_uiPreviousKeyIndex;
        const uint8_t found =
            InterpolateBoolKeys(count, m_uiLastKeyIndex, time, keys, m_spData->GetKeyType(), stride) ? 1 : 0;
        const uint32_t q = m_uiLastKeyIndex;
        uint8_t reported = found;
        if (found == m_bPreviousKeyValue && q != p)
        {
            const uint8_t opposite = static_cast<uint8_t>(1 - found);
            auto holdsOpposite = [&](uint32_t i) {
                return i < count &&
                       reinterpret_cast<const BoolKey*>(KeyAt(keys, i, stride))->m_bValue == opposite;
            };
            bool passed = false;
            if (q > p)
            {
                for (uint32_t i = p + 1; i < q && i < count && !passed; ++i)
                {
                    passed = holdsOpposite(i);
                }
            }
            else
            {
                for (uint32_t i = p + 1; i < count && !passed; ++i)
                {
                    passed = holdsOpposite(i);
                }
                for (uint32_t i = 0; i < q && !passed; ++i)
                {
                    passed = holdsOpposite(i);
                }
            }
            if (passed)
            {
                reported = opposite;
            }
        }
        m_kValue = reported;
        m_bPreviousKeyValue = found;
    }
    if (!Traits<uint8_t>::IsValid(m_kValue))
    {
        value = false;
        return false;
    }
    value = m_kValue == 1;
    m_fLastTime = time;
    return true;
}

NiObject* NiBoolTimelineInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBoolTimelineInterpolator;
    CopyInterpolatorMembers(clone, cloning);
    return clone;
}

void NiBoolTimelineInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBoolInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBoolTimelineInterpolator"));
}
