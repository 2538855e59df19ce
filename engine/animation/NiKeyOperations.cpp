// The operations of the twenty-one filled rows of the key operation table: interpolation,
// derivatives and curvature, derived data (tangents, Hermite coefficients, control quaternions),
// key insertion, array life, copies, file layouts and equality, and the registration of each row.
#include "engine/animation/NiAnimationKey.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
template <class K> K& At(NiAnimationKey* keys, uint32_t i)
{
    return *reinterpret_cast<K*>(KeyAt(keys, i, sizeof(K)));
}
template <class K> const K& At(const NiAnimationKey* keys, uint32_t i)
{
    return *reinterpret_cast<const K*>(KeyAt(keys, i, sizeof(K)));
}
template <class K> const K& As(const NiAnimationKey* key)
{
    return *reinterpret_cast<const K*>(key);
}

// ---- array life ----

template <class K> NiAnimationKey* CreateArray(uint32_t count)
{
    const size_t bytes = size_t(count > 0 ? count : 1) * sizeof(K);
    void* memory = NiMalloc(bytes);
    std::memset(memory, 0, bytes);
    return static_cast<NiAnimationKey*>(memory);
}

void DeleteArray(NiAnimationKey* keys)
{
    NiFree(keys);
}

template <class K> void CopyKey(NiAnimationKey* destination, const NiAnimationKey* source)
{
    std::memcpy(static_cast<void*>(destination), source, sizeof(K));
}

void CopyEulerKey(NiAnimationKey* destination, const NiAnimationKey* source)
{
    const auto& from = As<RotationEulerKey>(source);
    auto& to = *reinterpret_cast<RotationEulerKey*>(destination);
    to.m_fTime = from.m_fTime;
    to.m_kQuat = from.m_kQuat;
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        to.m_uiNumKeys[axis] = 0;
        to.m_eType[axis] = from.m_eType[axis];
        to.m_ucSizes[axis] = from.m_ucSizes[axis];
        to.m_pkKeys[axis] = nullptr;
        to.m_uiLastIdx[axis] = 0;
        const KeyOperationRow* row = KeyOperationTable::GetRow(KEY_FLOAT, from.m_eType[axis]);
        if (from.m_pkKeys[axis] == nullptr || from.m_uiNumKeys[axis] == 0 || row == nullptr ||
            row->m_pfnCreateArray == nullptr)
        {
            continue;
        }
        to.m_uiNumKeys[axis] = from.m_uiNumKeys[axis];
        to.m_pkKeys[axis] = row->m_pfnCreateArray(from.m_uiNumKeys[axis]);
        for (uint32_t i = 0; i < from.m_uiNumKeys[axis]; ++i)
        {
            row->m_pfnCopyKey(KeyAt(to.m_pkKeys[axis], i, row->m_ucKeySize),
                              KeyAt(from.m_pkKeys[axis], i, row->m_ucKeySize));
        }
    }
}

// ---- interpolation ----

template <class V> void DefaultValue(float, const NiAnimationKey*, const NiAnimationKey*, void* value);
template <> void DefaultValue<float>(float, const NiAnimationKey*, const NiAnimationKey*, void* value)
{
    *static_cast<float*>(value) = DefaultFloatKeyValue();
}
template <> void DefaultValue<NiPoint3>(float, const NiAnimationKey*, const NiAnimationKey*, void* value)
{
    *static_cast<NiPoint3*>(value) = DefaultPositionKeyValue();
}
template <> void DefaultValue<NiQuaternion>(float, const NiAnimationKey*, const NiAnimationKey*, void* value)
{
    *static_cast<NiQuaternion*>(value) = DefaultRotationKeyValue();
}
template <> void DefaultValue<NiColorA>(float, const NiAnimationKey*, const NiAnimationKey*, void* value)
{
    *static_cast<NiColorA*>(value) = DefaultColorKeyValue();
}
template <> void DefaultValue<uint8_t>(float, const NiAnimationKey*, const NiAnimationKey*, void* value)
{
    *static_cast<uint8_t*>(value) = 0;
}

// Step rows: the first value until the segment's end.
template <class K, class V>
void StepValue(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    std::memcpy(value, reinterpret_cast<const uint8_t*>(t < 1.0f ? key0 : key1) + sizeof(float), sizeof(V));
}

void FloatLinear(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    *static_cast<float*>(value) = (1.0f - t) * As<FloatKey>(key0).m_fValue + t * As<FloatKey>(key1).m_fValue;
}

template <class K>
void FloatHermite(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    const K& a = As<K>(key0);
    const K& b = As<K>(key1);
    const float d = b.m_fValue - a.m_fValue;
    const float out0 = a.m_fOutTan;
    const float in1 = b.m_fInTan;
    *static_cast<float*>(value) =
        a.m_fValue + (out0 + ((3.0f * d - 2.0f * out0 - in1) + (out0 + in1 - 2.0f * d) * t) * t) * t;
}

void PositionLinear(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    *static_cast<NiPoint3*>(value) =
        As<PositionKey>(key0).m_kValue * (1.0f - t) + As<PositionKey>(key1).m_kValue * t;
}

template <class K>
void PositionHermite(float t, const NiAnimationKey* key0, const NiAnimationKey*, void* value)
{
    const K& a = As<K>(key0);
    *static_cast<NiPoint3*>(value) = a.m_kValue + (a.m_kOutTan + (a.m_kA + a.m_kB * t) * t) * t;
}

void RotationLinear(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    *static_cast<NiQuaternion*>(value) =
        NiQuaternion::Slerp(t, As<RotationKey>(key0).m_kQuat, As<RotationKey>(key1).m_kQuat);
}

void RotationBezier(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    const auto& a = As<RotationBezierKey>(key0);
    const auto& b = As<RotationBezierKey>(key1);
    *static_cast<NiQuaternion*>(value) =
        NiQuaternion::Squad(t, a.m_kQuat, a.m_kIntermediate, b.m_kIntermediate, b.m_kQuat);
}

void RotationTcb(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    const auto& a = As<RotationTcbKey>(key0);
    const auto& b = As<RotationTcbKey>(key1);
    *static_cast<NiQuaternion*>(value) =
        NiQuaternion::Squad(t, a.m_kQuat, a.m_kOutgoing, b.m_kIncoming, b.m_kQuat);
}

// The absolute time on the record's three axes, X applied first, then Y, then Z.
void RotationEuler(float time, const NiAnimationKey* key0, const NiAnimationKey*, void* value)
{
    auto& euler = const_cast<RotationEulerKey&>(As<RotationEulerKey>(key0));
    float angles[3] = {};
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        if (euler.m_uiNumKeys[axis] > 0)
        {
            angles[axis] =
                InterpolateFloatKeys(euler.m_uiNumKeys[axis], euler.m_uiLastIdx[axis], time,
                                     euler.m_pkKeys[axis], euler.m_eType[axis], euler.m_ucSizes[axis]);
        }
    }
    const float cx = std::cos(0.5f * angles[0]);
    const float sx = std::sin(0.5f * angles[0]);
    const float cy = std::cos(0.5f * angles[1]);
    const float sy = std::sin(0.5f * angles[1]);
    const float cz = std::cos(0.5f * angles[2]);
    const float sz = std::sin(0.5f * angles[2]);
    *static_cast<NiQuaternion*>(value) =
        NiQuaternion(cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                     cx * cy * sz - sx * sy * cz);
}

void ColorLinear(float t, const NiAnimationKey* key0, const NiAnimationKey* key1, void* value)
{
    *static_cast<NiColorA*>(value) =
        LerpColorKeyValues(As<ColorKey>(key0).m_kValue, As<ColorKey>(key1).m_kValue, t);
}

// ---- derivatives and curvature (position rows) ----

void ZeroDerivative(float, const NiAnimationKey*, const NiAnimationKey*, NiPoint3& value)
{
    value = NiPoint3(0.0f, 0.0f, 0.0f);
}
float ZeroCurvature(const NiAnimationKey*, uint32_t)
{
    return 0.0f;
}
void LinearFirstDerivative(float, const NiAnimationKey* key0, const NiAnimationKey* key1, NiPoint3& value)
{
    value = As<PositionKey>(key1).m_kValue - As<PositionKey>(key0).m_kValue;
}
void StepFirstDerivative(float, const NiAnimationKey* key0, const NiAnimationKey* key1, NiPoint3& value)
{
    value = As<PositionKey>(key0).m_kValue - As<PositionKey>(key1).m_kValue;
}
template <class K>
void HermiteFirstDerivative(float t, const NiAnimationKey* key0, const NiAnimationKey*, NiPoint3& value)
{
    const K& a = As<K>(key0);
    value = a.m_kOutTan + (a.m_kA * 2.0f + a.m_kB * (3.0f * t)) * t;
}
template <class K>
void HermiteSecondDerivative(float t, const NiAnimationKey* key0, const NiAnimationKey*, NiPoint3& value)
{
    const K& a = As<K>(key0);
    value = a.m_kA * 2.0f + a.m_kB * (6.0f * t);
}
template <class K> float HermiteMaxCurvature(const NiAnimationKey* keys, uint32_t count)
{
    float largest = 0.0f;
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        for (int j = 0; j <= 20; ++j)
        {
            const float u = static_cast<float>(j) * 0.05f;
            NiPoint3 d1;
            NiPoint3 d2;
            HermiteFirstDerivative<K>(u, KeyAt(keys, i, sizeof(K)), nullptr, d1);
            HermiteSecondDerivative<K>(u, KeyAt(keys, i, sizeof(K)), nullptr, d2);
            const float speedSquared = d1.SqrLength();
            if (speedSquared > 0.0f)
            {
                largest = std::max(largest, d1.Cross(d2).Length() / speedSquared);
            }
        }
    }
    return largest;
}

// ---- derived data ----

// Tension, continuity and bias tangents; the end keys reflect their one neighbour.
template <class K, class V, V K::*Value, V K::*In, V K::*Out>
void FillTcbTangents(NiAnimationKey* keys, uint32_t count)
{
    if (count < 2)
    {
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        K& key = At<K>(keys, i);
        const V& p = key.*Value;
        const V prev = i > 0 ? At<K>(keys, i - 1).*Value : p * 2.0f - At<K>(keys, 1).*Value;
        const V next = i + 1 < count ? At<K>(keys, i + 1).*Value : p * 2.0f - At<K>(keys, count - 2).*Value;
        const V dPrev = p - prev;
        const V dNext = next - p;
        const float oneMinusT = 1.0f - key.m_fTension;
        const float c = key.m_fContinuity;
        const float b = key.m_fBias;
        V in = dPrev * (0.5f * oneMinusT * (1.0f - c) * (1.0f + b)) +
               dNext * (0.5f * oneMinusT * (1.0f + c) * (1.0f - b));
        V out = dPrev * (0.5f * oneMinusT * (1.0f + c) * (1.0f + b)) +
                dNext * (0.5f * oneMinusT * (1.0f - c) * (1.0f - b));
        if (i > 0 && i + 1 < count)
        {
            const float before = key.m_fTime - At<K>(keys, i - 1).m_fTime;
            const float after = At<K>(keys, i + 1).m_fTime - key.m_fTime;
            const float whole = before + after;
            if (whole > 0.0f)
            {
                in = in * (2.0f * before / whole);
                out = out * (2.0f * after / whole);
            }
        }
        key.*In = in;
        key.*Out = out;
    }
}

template <class K> void FillPositionCoefficients(NiAnimationKey* keys, uint32_t count)
{
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        K& a = At<K>(keys, i);
        const K& b = At<K>(keys, i + 1);
        const NiPoint3 d = b.m_kValue - a.m_kValue;
        a.m_kA = d * 3.0f - (a.m_kOutTan * 2.0f + b.m_kInTan);
        a.m_kB = a.m_kOutTan + b.m_kInTan - d * 2.0f;
    }
}

void FillNothing(NiAnimationKey*, uint32_t, uint8_t) {}

void FillFloatTcb(NiAnimationKey* keys, uint32_t count, uint8_t)
{
    FillTcbTangents<FloatTcbKey, float, &FloatTcbKey::m_fValue, &FloatTcbKey::m_fInTan,
                    &FloatTcbKey::m_fOutTan>(keys, count);
}

void FillPositionBezier(NiAnimationKey* keys, uint32_t count, uint8_t)
{
    FillPositionCoefficients<PositionBezierKey>(keys, count);
}

void FillPositionTcb(NiAnimationKey* keys, uint32_t count, uint8_t)
{
    if (count < 2)
    {
        return;
    }
    FillTcbTangents<PositionTcbKey, NiPoint3, &PositionTcbKey::m_kValue, &PositionTcbKey::m_kInTan,
                    &PositionTcbKey::m_kOutTan>(keys, count);
    FillPositionCoefficients<PositionTcbKey>(keys, count);
}

void FillRotationPlain(NiAnimationKey* keys, uint32_t count, uint8_t keySize)
{
    AlignQuaternionHemispheres(keys, count, keySize);
}

void FillRotationBezier(NiAnimationKey* keys, uint32_t count, uint8_t keySize)
{
    if (count < 2)
    {
        return;
    }
    AlignQuaternionHemispheres(keys, count, keySize);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto& key = At<RotationBezierKey>(keys, i);
        const NiQuaternion& prev = At<RotationBezierKey>(keys, i > 0 ? i - 1 : i).m_kQuat;
        const NiQuaternion& next = At<RotationBezierKey>(keys, i + 1 < count ? i + 1 : i).m_kQuat;
        key.m_kIntermediate = NiQuaternion::Intermediate(prev, key.m_kQuat, next);
    }
}

void FillRotationTcb(NiAnimationKey* keys, uint32_t count, uint8_t keySize)
{
    if (count < 2)
    {
        return;
    }
    AlignQuaternionHemispheres(keys, count, keySize);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto& key = At<RotationTcbKey>(keys, i);
        const auto& prev = At<RotationTcbKey>(keys, i > 0 ? i - 1 : 0);
        const auto& next = At<RotationTcbKey>(keys, i + 1 < count ? i + 1 : count - 1);
        const NiQuaternion in = NiQuaternion::Log(prev.m_kQuat.Conjugate() * key.m_kQuat);
        const NiQuaternion out = NiQuaternion::Log(key.m_kQuat.Conjugate() * next.m_kQuat);
        float d = 0.0f;
        float v = 1.0f;
        if (i == count - 1)
        {
            d = 1.0f;
            v = 0.0f;
        }
        else if (i > 0)
        {
            const float whole = next.m_fTime - prev.m_fTime;
            d = whole > 0.0f ? (key.m_fTime - prev.m_fTime) / whole : 0.5f;
            v = whole > 0.0f ? (next.m_fTime - key.m_fTime) / whole : 0.5f;
        }
        const float t = key.m_fTension;
        const float c = key.m_fContinuity;
        const float b = key.m_fBias;
        const float g = d * (1.0f + b) * (1.0f + c) * (1.0f - t);
        const float dPrime = d * (1.0f - b) * (1.0f - c) * (1.0f - t);
        const float bPrime = v * (1.0f + b) * (1.0f - c) * (1.0f - t);
        const float vPrime = v * (1.0f - b) * (1.0f + c) * (1.0f - t);
        key.m_kOutgoing = key.m_kQuat * NiQuaternion::Exp((in * g + out * dPrime - out) * 0.5f);
        key.m_kIncoming = key.m_kQuat * NiQuaternion::Exp((in - out * vPrime - in * bPrime) * 0.5f);
    }
}

void FillRotationEuler(NiAnimationKey* keys, uint32_t count, uint8_t)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        auto& euler = At<RotationEulerKey>(keys, i);
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            auto fill = KeyOperationTable::GetFillDerived(KEY_FLOAT, euler.m_eType[axis]);
            if (fill != nullptr && euler.m_pkKeys[axis] != nullptr)
            {
                fill(euler.m_pkKeys[axis], euler.m_uiNumKeys[axis], euler.m_ucSizes[axis]);
            }
        }
    }
}

// ---- key insertion ----

template <class V> void StoreValue(NiAnimationKey* key, const V& value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(key) + sizeof(float), &value, sizeof(V));
}

template <KeyValueKind Kind> struct KindValue;
template <> struct KindValue<KEY_FLOAT>
{
    static void Store(NiAnimationKey* key, uint32_t n, const NiAnimationKey* keys, float time,
                      KeyInterpolation i, uint8_t size)
    {
        StoreValue(key, FloatValueAtTime(n, keys, time, i, size));
    }
};
template <> struct KindValue<KEY_POSITION>
{
    static void Store(NiAnimationKey* key, uint32_t n, const NiAnimationKey* keys, float time,
                      KeyInterpolation i, uint8_t size)
    {
        StoreValue(key, PositionValueAtTime(n, keys, time, i, size));
    }
};
template <> struct KindValue<KEY_ROTATION>
{
    static void Store(NiAnimationKey* key, uint32_t n, const NiAnimationKey* keys, float time,
                      KeyInterpolation i, uint8_t size)
    {
        StoreValue(key, RotationValueAtTime(n, keys, time, i, size));
    }
};
template <> struct KindValue<KEY_COLOR>
{
    static void Store(NiAnimationKey* key, uint32_t n, const NiAnimationKey* keys, float time,
                      KeyInterpolation i, uint8_t)
    {
        StoreValue(key, ColorValueAtTime(n, keys, time, i));
    }
};
template <> struct KindValue<KEY_BOOL>
{
    static void Store(NiAnimationKey* key, uint32_t n, const NiAnimationKey* keys, float time,
                      KeyInterpolation, uint8_t)
    {
        StoreValue(key, static_cast<uint8_t>(BoolValueAtTime(n, keys, time) ? 1 : 0));
    }
};

using AfterInsert = void (*)(NiAnimationKey* keys, uint32_t count, uint32_t position);

void NothingAfterInsert(NiAnimationKey*, uint32_t, uint32_t) {}

template <class K, KeyValueKind Kind, KeyInterpolation Interp, AfterInsert After>
bool InsertKey(float time, NiAnimationKey*& keys, uint32_t& count)
{
    uint32_t position = 0;
    if (!FindInsertPosition(position, time, keys, count, sizeof(K)))
    {
        return false;
    }
    NiAnimationKey* grown = CreateArray<K>(count + 1);
    if (position > 0)
    {
        std::memcpy(static_cast<void*>(grown), keys, size_t(position) * sizeof(K));
    }
    NiAnimationKey* added = KeyAt(grown, position, sizeof(K));
    added->m_fTime = time;
    KindValue<Kind>::Store(added, count, keys, time, Interp, sizeof(K));
    if (count > position)
    {
        std::memcpy(static_cast<void*>(KeyAt(grown, position + 1, sizeof(K))),
                    KeyAt(keys, position, sizeof(K)), size_t(count - position) * sizeof(K));
    }
    NiFree(keys);
    keys = grown;
    ++count;
    After(keys, count, position);
    return true;
}

// Splits a Bezier segment at the new key without changing the curve.
template <class K, class V, V K::*Value, V K::*In, V K::*Out>
void SplitBezier(NiAnimationKey* keys, uint32_t count, uint32_t position)
{
    if (position == 0 || position + 1 >= count)
    {
        return;
    }
    K& prev = At<K>(keys, position - 1);
    K& added = At<K>(keys, position);
    K& next = At<K>(keys, position + 1);
    const float s = (added.m_fTime - prev.m_fTime) / (next.m_fTime - prev.m_fTime);
    const V d = next.*Value - prev.*Value;
    const V outPrev = prev.*Out;
    const V inNext = next.*In;
    const V slope = outPrev + (d * 3.0f - outPrev * 2.0f - inNext) * (2.0f * s) +
                    (outPrev + inNext - d * 2.0f) * (3.0f * s * s);
    prev.*Out = outPrev * s;
    next.*In = inNext * (1.0f - s);
    added.*In = slope * s;
    added.*Out = slope * (1.0f - s);
}

void AfterFloatBezier(NiAnimationKey* keys, uint32_t count, uint32_t position)
{
    SplitBezier<FloatBezierKey, float, &FloatBezierKey::m_fValue, &FloatBezierKey::m_fInTan,
                &FloatBezierKey::m_fOutTan>(keys, count, position);
}
void AfterPositionBezier(NiAnimationKey* keys, uint32_t count, uint32_t position)
{
    SplitBezier<PositionBezierKey, NiPoint3, &PositionBezierKey::m_kValue, &PositionBezierKey::m_kInTan,
                &PositionBezierKey::m_kOutTan>(keys, count, position);
    FillPositionCoefficients<PositionBezierKey>(keys, count);
}
template <class K, KeyOperationRow::FillDerivedFunction Fill>
void AfterFill(NiAnimationKey* keys, uint32_t count, uint32_t)
{
    Fill(keys, count, sizeof(K));
}
void AfterRotationAlign(NiAnimationKey* keys, uint32_t count, uint32_t)
{
    AlignQuaternionHemispheres(keys, count, sizeof(RotationKey));
}

bool InsertEulerKey(float time, NiAnimationKey*& keys, uint32_t& count)
{
    if (keys == nullptr || count == 0)
    {
        keys = CreateArray<RotationEulerKey>(1);
        count = 1;
    }
    auto& euler = At<RotationEulerKey>(keys, 0);
    bool inserted = false;
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        auto insert = KeyOperationTable::GetInsertKey(KEY_FLOAT, euler.m_eType[axis]);
        if (euler.m_uiNumKeys[axis] == 0 || insert == nullptr)
        {
            continue;
        }
        inserted = insert(time, euler.m_pkKeys[axis], euler.m_uiNumKeys[axis]) || inserted;
        euler.m_uiLastIdx[axis] = 0;
    }
    return inserted;
}

// ---- file layouts ----

template <class K, uint32_t FileBytes, void (*Read)(NiStream&, K&)>
NiAnimationKey* LoadKeys(NiStream& stream, uint32_t count)
{
    if (count > stream.GetRemainingInput() / FileBytes)
    {
        stream.MarkCorrupt();
        return nullptr;
    }
    NiAnimationKey* keys = CreateArray<K>(count);
    for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
    {
        Read(stream, At<K>(keys, i));
    }
    return keys;
}

NiAnimationKey* LoadNothing(NiStream&, uint32_t)
{
    return nullptr;
}
void SaveNothing(NiStream&, NiAnimationKey*, uint32_t) {}

template <class K, void (*Write)(NiStream&, K&)>
void SaveKeys(NiStream& stream, NiAnimationKey* keys, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Write(stream, At<K>(keys, i));
    }
}

// Each key kind lists its file fields once, in file order; reading and writing both walk the list.
struct FieldReader
{
    NiStream& m_stream;
    template <class V> void operator()(V& field) const
    {
        if constexpr (std::is_arithmetic_v<V>)
        {
            m_stream.Read(field);
        }
        else
        {
            field.LoadBinary(m_stream);
        }
    }
};
struct FieldWriter
{
    NiStream& m_stream;
    template <class V> void operator()(V& field) const
    {
        if constexpr (std::is_arithmetic_v<V>)
        {
            m_stream.Write(field);
        }
        else
        {
            field.SaveBinary(m_stream);
        }
    }
};

template <class Io> void KeyFields(Io io, FloatKey& k)
{
    io(k.m_fTime);
    io(k.m_fValue);
}
template <class Io> void KeyFields(Io io, FloatBezierKey& k)
{
    io(k.m_fTime);
    io(k.m_fValue);
    io(k.m_fInTan);
    io(k.m_fOutTan);
}
template <class Io> void KeyFields(Io io, FloatTcbKey& k)
{
    io(k.m_fTime);
    io(k.m_fValue);
    io(k.m_fTension);
    io(k.m_fContinuity);
    io(k.m_fBias);
}
template <class Io> void KeyFields(Io io, PositionKey& k)
{
    io(k.m_fTime);
    io(k.m_kValue);
}
template <class Io> void KeyFields(Io io, PositionBezierKey& k)
{
    io(k.m_fTime);
    io(k.m_kValue);
    io(k.m_kInTan);
    io(k.m_kOutTan);
}
template <class Io> void KeyFields(Io io, PositionTcbKey& k)
{
    io(k.m_fTime);
    io(k.m_kValue);
    io(k.m_fTension);
    io(k.m_fContinuity);
    io(k.m_fBias);
}
template <class Io> void KeyFields(Io io, RotationKey& k)
{
    io(k.m_fTime);
    io(k.m_kQuat);
}
template <class Io> void KeyFields(Io io, RotationBezierKey& k)
{
    io(k.m_fTime);
    io(k.m_kQuat);
}
template <class Io> void KeyFields(Io io, RotationTcbKey& k)
{
    io(k.m_fTime);
    io(k.m_kQuat);
    io(k.m_fTension);
    io(k.m_fContinuity);
    io(k.m_fBias);
}
template <class Io> void KeyFields(Io io, ColorKey& k)
{
    io(k.m_fTime);
    io(k.m_kValue);
}
template <class Io> void KeyFields(Io io, BoolKey& k)
{
    io(k.m_fTime);
    io(k.m_bValue);
}

template <class K> void ReadFields(NiStream& s, K& k)
{
    KeyFields(FieldReader{s}, k);
}
template <class K> void WriteFields(NiStream& s, K& k)
{
    KeyFields(FieldWriter{s}, k);
}

constexpr uint32_t kEulerOldVersion = 0x0A010068; // 10.1.0.104

void ReadEuler(NiStream& s, RotationEulerKey& k)
{
    if (s.GetFileVersion() < kEulerOldVersion)
    {
        uint32_t ignored = 0;
        s.Read(ignored);
    }
    for (uint32_t axis = 0; axis < 3 && !s.IsCorrupt(); ++axis)
    {
        uint32_t count = 0;
        s.Read(count);
        if (count == 0 || s.IsCorrupt())
        {
            continue;
        }
        uint32_t interp = 0;
        s.Read(interp);
        const auto type = static_cast<KeyInterpolation>(interp);
        NiAnimationKey* keys = nullptr;
        if (!LoadKeyRecords(s, KEY_FLOAT, type, count, keys))
        {
            return;
        }
        k.m_eType[axis] = type;
        k.m_pkKeys[axis] = keys;
        k.m_uiNumKeys[axis] = keys != nullptr ? count : 0;
        k.m_ucSizes[axis] = keys != nullptr ? KeyOperationTable::FloatKeySize(type) : 0;
        k.m_uiLastIdx[axis] = 0;
    }
}
void WriteEuler(NiStream& s, RotationEulerKey& k)
{
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        SaveKeyBlock(s, KEY_FLOAT, k.m_eType[axis], k.m_pkKeys[axis], k.m_uiNumKeys[axis]);
    }
}

// ---- equality ----

bool FloatEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<FloatKey>(a);
    const auto& y = As<FloatKey>(b);
    return x.m_fTime == y.m_fTime && x.m_fValue == y.m_fValue;
}
bool FloatBezierEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<FloatBezierKey>(a);
    const auto& y = As<FloatBezierKey>(b);
    return x.m_fTime == y.m_fTime && x.m_fValue == y.m_fValue && x.m_fInTan == y.m_fInTan &&
           x.m_fOutTan == y.m_fOutTan;
}
bool FloatTcbEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<FloatTcbKey>(a);
    const auto& y = As<FloatTcbKey>(b);
    return x.m_fTime == y.m_fTime && x.m_fValue == y.m_fValue && x.m_fTension == y.m_fTension &&
           x.m_fContinuity == y.m_fContinuity && x.m_fBias == y.m_fBias && x.m_fInTan == y.m_fInTan &&
           x.m_fOutTan == y.m_fOutTan;
}
bool PositionEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<PositionKey>(a);
    const auto& y = As<PositionKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kValue == y.m_kValue;
}
bool PositionBezierEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<PositionBezierKey>(a);
    const auto& y = As<PositionBezierKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kValue == y.m_kValue && x.m_kInTan == y.m_kInTan &&
           x.m_kOutTan == y.m_kOutTan && x.m_kA == y.m_kA && x.m_kB == y.m_kB;
}
bool PositionTcbEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<PositionTcbKey>(a);
    const auto& y = As<PositionTcbKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kValue == y.m_kValue && x.m_fTension == y.m_fTension &&
           x.m_fContinuity == y.m_fContinuity && x.m_fBias == y.m_fBias && x.m_kInTan == y.m_kInTan &&
           x.m_kOutTan == y.m_kOutTan && x.m_kA == y.m_kA && x.m_kB == y.m_kB;
}
bool RotationEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<RotationKey>(a);
    const auto& y = As<RotationKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kQuat == y.m_kQuat;
}
bool RotationBezierEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<RotationBezierKey>(a);
    const auto& y = As<RotationBezierKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kQuat == y.m_kQuat && x.m_kIntermediate == y.m_kIntermediate;
}
bool RotationTcbEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<RotationTcbKey>(a);
    const auto& y = As<RotationTcbKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kQuat == y.m_kQuat && x.m_fTension == y.m_fTension &&
           x.m_fContinuity == y.m_fContinuity && x.m_fBias == y.m_fBias && x.m_kOutgoing == y.m_kOutgoing &&
           x.m_kIncoming == y.m_kIncoming;
}
bool RotationEulerEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<RotationEulerKey>(a);
    const auto& y = As<RotationEulerKey>(b);
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        if (x.m_uiNumKeys[axis] != y.m_uiNumKeys[axis] || x.m_eType[axis] != y.m_eType[axis] ||
            x.m_ucSizes[axis] != y.m_ucSizes[axis])
        {
            return false;
        }
        auto equal = KeyOperationTable::GetKeysEqual(KEY_FLOAT, x.m_eType[axis]);
        for (uint32_t i = 0; i < x.m_uiNumKeys[axis] && equal != nullptr; ++i)
        {
            if (!equal(KeyAt(x.m_pkKeys[axis], i, x.m_ucSizes[axis]),
                       KeyAt(y.m_pkKeys[axis], i, y.m_ucSizes[axis])))
            {
                return false;
            }
        }
    }
    return true;
}
bool ColorEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<ColorKey>(a);
    const auto& y = As<ColorKey>(b);
    return x.m_fTime == y.m_fTime && x.m_kValue == y.m_kValue;
}
bool BoolEqual(const NiAnimationKey* a, const NiAnimationKey* b)
{
    const auto& x = As<BoolKey>(a);
    const auto& y = As<BoolKey>(b);
    return x.m_fTime == y.m_fTime && x.m_bValue == y.m_bValue;
}

// ---- rows ----

template <class K> KeyOperationRow CommonRow()
{
    KeyOperationRow row;
    row.m_pfnCreateArray = &CreateArray<K>;
    row.m_pfnDeleteArray = &DeleteArray;
    row.m_pfnCopyKey = &CopyKey<K>;
    row.m_ucKeySize = static_cast<uint8_t>(sizeof(K));
    return row;
}

template <class K, class V> KeyOperationRow NoneRow()
{
    KeyOperationRow row = CommonRow<K>();
    row.m_pfnInterpolate = &DefaultValue<V>;
    row.m_pfnFillDerived = &FillNothing;
    row.m_pfnSaveKeys = &SaveNothing;
    row.m_pfnLoadKeys = &LoadNothing;
    return row;
}

bool s_rowFilled[KeyOperationTable::kRowCount] = {};

void Fill(KeyValueKind kind, KeyInterpolation interp, KeyOperationRow (*make)())
{
    const uint32_t index = KeyOperationTable::RowIndex(kind, interp);
    if (!s_rowFilled[index])
    {
        KeyOperationTable::SetRow(kind, interp, make());
        s_rowFilled[index] = true;
    }
}

KeyOperationRow FloatNone()
{
    KeyOperationRow row = NoneRow<FloatKey, float>();
    row.m_pfnKeysEqual = &FloatEqual;
    return row;
}
template <KeyInterpolation Interp> KeyOperationRow FloatPlain()
{
    KeyOperationRow row = CommonRow<FloatKey>();
    row.m_pfnInterpolate = Interp == INTERP_LIN ? &FloatLinear : &StepValue<FloatKey, float>;
    row.m_pfnFillDerived = &FillNothing;
    row.m_pfnInsertKey = &InsertKey<FloatKey, KEY_FLOAT, Interp, &NothingAfterInsert>;
    row.m_pfnSaveKeys = &SaveKeys<FloatKey, &WriteFields<FloatKey>>;
    row.m_pfnLoadKeys = &LoadKeys<FloatKey, 8, &ReadFields<FloatKey>>;
    row.m_pfnKeysEqual = &FloatEqual;
    return row;
}
KeyOperationRow FloatBezier()
{
    KeyOperationRow row = CommonRow<FloatBezierKey>();
    row.m_pfnInterpolate = &FloatHermite<FloatBezierKey>;
    row.m_pfnFillDerived = &FillNothing;
    row.m_pfnInsertKey = &InsertKey<FloatBezierKey, KEY_FLOAT, INTERP_BEZIER, &AfterFloatBezier>;
    row.m_pfnSaveKeys = &SaveKeys<FloatBezierKey, &WriteFields<FloatBezierKey>>;
    row.m_pfnLoadKeys = &LoadKeys<FloatBezierKey, 16, &ReadFields<FloatBezierKey>>;
    row.m_pfnKeysEqual = &FloatBezierEqual;
    return row;
}
KeyOperationRow FloatTcb()
{
    KeyOperationRow row = CommonRow<FloatTcbKey>();
    row.m_pfnInterpolate = &FloatHermite<FloatTcbKey>;
    row.m_pfnFillDerived = &FillFloatTcb;
    row.m_pfnInsertKey =
        &InsertKey<FloatTcbKey, KEY_FLOAT, INTERP_TCB, &AfterFill<FloatTcbKey, &FillFloatTcb>>;
    row.m_pfnSaveKeys = &SaveKeys<FloatTcbKey, &WriteFields<FloatTcbKey>>;
    row.m_pfnLoadKeys = &LoadKeys<FloatTcbKey, 20, &ReadFields<FloatTcbKey>>;
    row.m_pfnKeysEqual = &FloatTcbEqual;
    return row;
}

template <class K> void PositionCurveColumns(KeyOperationRow& row)
{
    row.m_pfnFirstDerivative = &HermiteFirstDerivative<K>;
    row.m_pfnSecondDerivative = &HermiteSecondDerivative<K>;
    row.m_pfnMaxCurvature = &HermiteMaxCurvature<K>;
}
KeyOperationRow PositionNone()
{
    KeyOperationRow row = NoneRow<PositionKey, NiPoint3>();
    row.m_pfnFirstDerivative = &ZeroDerivative;
    row.m_pfnSecondDerivative = &ZeroDerivative;
    row.m_pfnMaxCurvature = &ZeroCurvature;
    row.m_pfnKeysEqual = &PositionEqual;
    return row;
}
template <KeyInterpolation Interp> KeyOperationRow PositionPlain()
{
    KeyOperationRow row = CommonRow<PositionKey>();
    row.m_pfnInterpolate = Interp == INTERP_LIN ? &PositionLinear : &StepValue<PositionKey, NiPoint3>;
    row.m_pfnFirstDerivative = Interp == INTERP_LIN ? &LinearFirstDerivative : &StepFirstDerivative;
    row.m_pfnSecondDerivative = &ZeroDerivative;
    row.m_pfnMaxCurvature = &ZeroCurvature;
    row.m_pfnFillDerived = &FillNothing;
    row.m_pfnInsertKey = &InsertKey<PositionKey, KEY_POSITION, Interp, &NothingAfterInsert>;
    row.m_pfnSaveKeys = &SaveKeys<PositionKey, &WriteFields<PositionKey>>;
    row.m_pfnLoadKeys = &LoadKeys<PositionKey, 16, &ReadFields<PositionKey>>;
    row.m_pfnKeysEqual = &PositionEqual;
    return row;
}
KeyOperationRow PositionBezier()
{
    KeyOperationRow row = CommonRow<PositionBezierKey>();
    row.m_pfnInterpolate = &PositionHermite<PositionBezierKey>;
    PositionCurveColumns<PositionBezierKey>(row);
    row.m_pfnFillDerived = &FillPositionBezier;
    row.m_pfnInsertKey = &InsertKey<PositionBezierKey, KEY_POSITION, INTERP_BEZIER, &AfterPositionBezier>;
    row.m_pfnSaveKeys = &SaveKeys<PositionBezierKey, &WriteFields<PositionBezierKey>>;
    row.m_pfnLoadKeys = &LoadKeys<PositionBezierKey, 40, &ReadFields<PositionBezierKey>>;
    row.m_pfnKeysEqual = &PositionBezierEqual;
    return row;
}
KeyOperationRow PositionTcb()
{
    KeyOperationRow row = CommonRow<PositionTcbKey>();
    row.m_pfnInterpolate = &PositionHermite<PositionTcbKey>;
    PositionCurveColumns<PositionTcbKey>(row);
    row.m_pfnFillDerived = &FillPositionTcb;
    row.m_pfnInsertKey =
        &InsertKey<PositionTcbKey, KEY_POSITION, INTERP_TCB, &AfterFill<PositionTcbKey, &FillPositionTcb>>;
    row.m_pfnSaveKeys = &SaveKeys<PositionTcbKey, &WriteFields<PositionTcbKey>>;
    row.m_pfnLoadKeys = &LoadKeys<PositionTcbKey, 28, &ReadFields<PositionTcbKey>>;
    row.m_pfnKeysEqual = &PositionTcbEqual;
    return row;
}

KeyOperationRow RotationNone()
{
    KeyOperationRow row = NoneRow<RotationKey, NiQuaternion>();
    row.m_pfnFillDerived = &FillRotationPlain;
    row.m_pfnKeysEqual = &RotationEqual;
    return row;
}
template <KeyInterpolation Interp> KeyOperationRow RotationPlain()
{
    KeyOperationRow row = CommonRow<RotationKey>();
    row.m_pfnInterpolate = Interp == INTERP_LIN ? &RotationLinear : &StepValue<RotationKey, NiQuaternion>;
    row.m_pfnFillDerived = &FillRotationPlain;
    row.m_pfnInsertKey = &InsertKey<RotationKey, KEY_ROTATION, Interp, &AfterRotationAlign>;
    row.m_pfnSaveKeys = &SaveKeys<RotationKey, &WriteFields<RotationKey>>;
    row.m_pfnLoadKeys = &LoadKeys<RotationKey, 20, &ReadFields<RotationKey>>;
    row.m_pfnKeysEqual = &RotationEqual;
    return row;
}
KeyOperationRow RotationBezierRow()
{
    KeyOperationRow row = CommonRow<RotationBezierKey>();
    row.m_pfnInterpolate = &RotationBezier;
    row.m_pfnFillDerived = &FillRotationBezier;
    row.m_pfnInsertKey = &InsertKey<RotationBezierKey, KEY_ROTATION, INTERP_BEZIER,
                                    &AfterFill<RotationBezierKey, &FillRotationBezier>>;
    row.m_pfnSaveKeys = &SaveKeys<RotationBezierKey, &WriteFields<RotationBezierKey>>;
    row.m_pfnLoadKeys = &LoadKeys<RotationBezierKey, 20, &ReadFields<RotationBezierKey>>;
    row.m_pfnKeysEqual = &RotationBezierEqual;
    return row;
}
KeyOperationRow RotationTcbRow()
{
    KeyOperationRow row = CommonRow<RotationTcbKey>();
    row.m_pfnInterpolate = &RotationTcb;
    row.m_pfnFillDerived = &FillRotationTcb;
    row.m_pfnInsertKey =
        &InsertKey<RotationTcbKey, KEY_ROTATION, INTERP_TCB, &AfterFill<RotationTcbKey, &FillRotationTcb>>;
    row.m_pfnSaveKeys = &SaveKeys<RotationTcbKey, &WriteFields<RotationTcbKey>>;
    row.m_pfnLoadKeys = &LoadKeys<RotationTcbKey, 32, &ReadFields<RotationTcbKey>>;
    row.m_pfnKeysEqual = &RotationTcbEqual;
    return row;
}
KeyOperationRow RotationEulerRow()
{
    KeyOperationRow row = CommonRow<RotationEulerKey>();
    row.m_pfnInterpolate = &RotationEuler;
    row.m_pfnCopyKey = &CopyEulerKey;
    row.m_pfnFillDerived = &FillRotationEuler;
    row.m_pfnInsertKey = &InsertEulerKey;
    row.m_pfnSaveKeys = &SaveKeys<RotationEulerKey, &WriteEuler>;
    // Three axis counts at least.
    row.m_pfnLoadKeys = &LoadKeys<RotationEulerKey, 12, &ReadEuler>;
    row.m_pfnKeysEqual = &RotationEulerEqual;
    return row;
}

KeyOperationRow ColorNone()
{
    KeyOperationRow row = NoneRow<ColorKey, NiColorA>();
    row.m_pfnFillDerived = nullptr;
    row.m_pfnKeysEqual = &ColorEqual;
    return row;
}
template <KeyInterpolation Interp> KeyOperationRow ColorPlain()
{
    KeyOperationRow row = CommonRow<ColorKey>();
    row.m_pfnInterpolate = Interp == INTERP_LIN ? &ColorLinear : &StepValue<ColorKey, NiColorA>;
    row.m_pfnInsertKey = &InsertKey<ColorKey, KEY_COLOR, Interp, &NothingAfterInsert>;
    row.m_pfnSaveKeys = &SaveKeys<ColorKey, &WriteFields<ColorKey>>;
    row.m_pfnLoadKeys = &LoadKeys<ColorKey, 20, &ReadFields<ColorKey>>;
    row.m_pfnKeysEqual = &ColorEqual;
    return row;
}

KeyOperationRow BoolNone()
{
    KeyOperationRow row = NoneRow<BoolKey, uint8_t>();
    row.m_pfnFirstDerivative = &ZeroDerivative;
    row.m_pfnSecondDerivative = &ZeroDerivative;
    row.m_pfnMaxCurvature = &ZeroCurvature;
    row.m_pfnKeysEqual = &BoolEqual;
    return row;
}
KeyOperationRow BoolStep()
{
    KeyOperationRow row = CommonRow<BoolKey>();
    row.m_pfnInterpolate = &StepValue<BoolKey, uint8_t>;
    row.m_pfnFillDerived = &FillNothing;
    row.m_pfnInsertKey = &InsertKey<BoolKey, KEY_BOOL, INTERP_STEP, &NothingAfterInsert>;
    row.m_pfnSaveKeys = &SaveKeys<BoolKey, &WriteFields<BoolKey>>;
    row.m_pfnLoadKeys = &LoadKeys<BoolKey, 5, &ReadFields<BoolKey>>;
    row.m_pfnKeysEqual = &BoolEqual;
    return row;
}
} // namespace

void AlignQuaternionHemispheres(NiAnimationKey* keys, uint32_t count, uint8_t keySize)
{
    if (keys == nullptr)
    {
        return;
    }
    for (uint32_t i = 1; i < count; ++i)
    {
        const NiQuaternion& prev = reinterpret_cast<RotationKey*>(KeyAt(keys, i - 1, keySize))->m_kQuat;
        NiQuaternion& q = reinterpret_cast<RotationKey*>(KeyAt(keys, i, keySize))->m_kQuat;
        if (NiQuaternion::Dot(prev, q) < 0.0f)
        {
            q = -q;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiQuaternion& q = reinterpret_cast<RotationKey*>(KeyAt(keys, i, keySize))->m_kQuat;
        q.m_fW = std::clamp(q.m_fW, -1.0f, 1.0f);
    }
}

void KeyOperationTable::InitKeyOperations()
{
    Fill(KEY_FLOAT, INTERP_NONE, &FloatNone);
    Fill(KEY_FLOAT, INTERP_LIN, &FloatPlain<INTERP_LIN>);
    Fill(KEY_FLOAT, INTERP_BEZIER, &FloatBezier);
    Fill(KEY_FLOAT, INTERP_TCB, &FloatTcb);
    Fill(KEY_FLOAT, INTERP_STEP, &FloatPlain<INTERP_STEP>);
    Fill(KEY_POSITION, INTERP_NONE, &PositionNone);
    Fill(KEY_POSITION, INTERP_LIN, &PositionPlain<INTERP_LIN>);
    Fill(KEY_POSITION, INTERP_BEZIER, &PositionBezier);
    Fill(KEY_POSITION, INTERP_TCB, &PositionTcb);
    Fill(KEY_POSITION, INTERP_STEP, &PositionPlain<INTERP_STEP>);
    Fill(KEY_ROTATION, INTERP_NONE, &RotationNone);
    Fill(KEY_ROTATION, INTERP_LIN, &RotationPlain<INTERP_LIN>);
    Fill(KEY_ROTATION, INTERP_BEZIER, &RotationBezierRow);
    Fill(KEY_ROTATION, INTERP_TCB, &RotationTcbRow);
    Fill(KEY_ROTATION, INTERP_EULER, &RotationEulerRow);
    Fill(KEY_ROTATION, INTERP_STEP, &RotationPlain<INTERP_STEP>);
    Fill(KEY_COLOR, INTERP_NONE, &ColorNone);
    Fill(KEY_COLOR, INTERP_LIN, &ColorPlain<INTERP_LIN>);
    Fill(KEY_COLOR, INTERP_STEP, &ColorPlain<INTERP_STEP>);
    Fill(KEY_BOOL, INTERP_NONE, &BoolNone);
    Fill(KEY_BOOL, INTERP_STEP, &BoolStep);
}
