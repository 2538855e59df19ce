// The key operation table and the shared key algorithms: segment search, values at a time, key
// insertion, range copies and range ends, curve frames and the Euler record's axis arrays. The
// per-row operations live in NiKeyOperations.cpp.
#include "engine/animation/NiAnimationKey.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

#include <cfloat>
#include <cmath>
#include <cstring>

KeyOperationRow KeyOperationTable::ms_rows[KeyOperationTable::kRowCount];

void KeyOperationTable::SetRow(KeyValueKind kind, KeyInterpolation interpolation, const KeyOperationRow& row)
{
    if (static_cast<uint32_t>(kind) < KEY_KIND_COUNT && static_cast<uint32_t>(interpolation) < INTERP_COUNT)
    {
        ms_rows[RowIndex(kind, interpolation)] = row;
    }
}

bool KeyOperationTable::IsFilled(KeyValueKind kind, KeyInterpolation interpolation)
{
    const KeyOperationRow* row = GetRow(kind, interpolation);
    return row != nullptr && row->m_pfnLoadKeys != nullptr;
}

namespace
{
template <class F> F Column(KeyValueKind kind, KeyInterpolation interp, F KeyOperationRow::*column)
{
    const KeyOperationRow* row = KeyOperationTable::GetRow(kind, interp);
    return row != nullptr ? row->*column : nullptr;
}
} // namespace

KeyOperationRow::InterpolateFunction KeyOperationTable::GetInterpolate(KeyValueKind kind,
                                                                       KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnInterpolate);
}
KeyOperationRow::DerivativeFunction KeyOperationTable::GetFirstDerivative(KeyValueKind kind,
                                                                          KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnFirstDerivative);
}
KeyOperationRow::DerivativeFunction KeyOperationTable::GetSecondDerivative(KeyValueKind kind,
                                                                           KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnSecondDerivative);
}
KeyOperationRow::CurvatureFunction KeyOperationTable::GetMaxCurvature(KeyValueKind kind,
                                                                      KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnMaxCurvature);
}
KeyOperationRow::FillDerivedFunction KeyOperationTable::GetFillDerived(KeyValueKind kind,
                                                                       KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnFillDerived);
}
KeyOperationRow::InsertKeyFunction KeyOperationTable::GetInsertKey(KeyValueKind kind, KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnInsertKey);
}
KeyOperationRow::DeleteArrayFunction KeyOperationTable::GetDeleteArray(KeyValueKind kind,
                                                                       KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnDeleteArray);
}
KeyOperationRow::CreateArrayFunction KeyOperationTable::GetCreateArray(KeyValueKind kind,
                                                                       KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnCreateArray);
}
KeyOperationRow::CopyKeyFunction KeyOperationTable::GetCopyKey(KeyValueKind kind, KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnCopyKey);
}
KeyOperationRow::SaveKeysFunction KeyOperationTable::GetSaveKeys(KeyValueKind kind, KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnSaveKeys);
}
KeyOperationRow::LoadKeysFunction KeyOperationTable::GetLoadKeys(KeyValueKind kind, KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnLoadKeys);
}
KeyOperationRow::KeysEqualFunction KeyOperationTable::GetKeysEqual(KeyValueKind kind, KeyInterpolation interp)
{
    return Column(kind, interp, &KeyOperationRow::m_pfnKeysEqual);
}
uint8_t KeyOperationTable::KeySize(KeyValueKind kind, KeyInterpolation interp)
{
    const KeyOperationRow* row = GetRow(kind, interp);
    return row != nullptr ? row->m_ucKeySize : 0;
}

float DefaultFloatKeyValue()
{
    return 0.0f;
}
NiPoint3 DefaultPositionKeyValue()
{
    return NiPoint3(0.0f, 0.0f, 0.0f);
}
NiQuaternion DefaultRotationKeyValue()
{
    return NiQuaternion(1.0f, 0.0f, 0.0f, 0.0f);
}
NiColorA DefaultColorKeyValue()
{
    return NiColorA(0.0f, 0.0f, 0.0f, 1.0f);
}
bool DefaultBoolKeyValue()
{
    return false;
}

namespace
{
// Every record holds its value right after its time.
template <class V> V KeyValue(const NiAnimationKey* key)
{
    V value;
    std::memcpy(static_cast<void*>(&value), reinterpret_cast<const uint8_t*>(key) + sizeof(float), sizeof(V));
    return value;
}
template <> bool KeyValue<bool>(const NiAnimationKey* key)
{
    return reinterpret_cast<const BoolKey*>(key)->m_bValue != 0;
}

// The row's value written into a bool is its stored byte.
template <class V> struct OutValue
{
    using Type = V;
    static V Get(const Type& value) { return value; }
};
template <> struct OutValue<bool>
{
    using Type = uint8_t;
    static bool Get(const Type& value) { return value != 0; }
};

template <class V>
V Interpolate(KeyValueKind kind, uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
              KeyInterpolation interp, uint8_t keySize, const V& defaultValue)
{
    const KeyOperationRow* row = KeyOperationTable::GetRow(kind, interp);
    if (count == 0 || keys == nullptr || row == nullptr || row->m_pfnInterpolate == nullptr || keySize == 0)
        [[unlikely]]
    {
        return defaultValue;
    }
    typename OutValue<V>::Type value{};
    if (kind == KEY_ROTATION && interp == INTERP_EULER) [[unlikely]]
    {
        row->m_pfnInterpolate(time, keys, nullptr, &value);
        return OutValue<V>::Get(value);
    }
    if (count == 1) [[unlikely]]
    {
        return KeyValue<V>(keys);
    }
    // A hint left over from a longer array starts the search again.
    uint32_t index = lastIndex < count ? lastIndex : 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(keys);
    auto timeAt = [bytes, keySize](uint32_t i)
    { return reinterpret_cast<const NiAnimationKey*>(bytes + size_t(i) * keySize)->m_fTime; };
    if (time < timeAt(index))
    {
        index = 0;
    }
    while (index + 1 < count && timeAt(index + 1) < time)
    {
        ++index;
    }
    lastIndex = index;
    if (index + 1 >= count) [[unlikely]]
    {
        return KeyValue<V>(KeyAt(keys, index, keySize));
    }
    const NiAnimationKey* key0 = KeyAt(keys, index, keySize);
    const NiAnimationKey* key1 = KeyAt(keys, index + 1, keySize);
    const float span = key1->m_fTime - key0->m_fTime;
    // Keys sharing a time (or out of order) make a segment without length: it steps to its end.
    if (!(span > 0.0f)) [[unlikely]]
    {
        return KeyValue<V>(key1);
    }
    row->m_pfnInterpolate((time - key0->m_fTime) / span, key0, key1, &value);
    return OutValue<V>::Get(value);
}

template <class V>
V ValueAtTime(KeyValueKind kind, uint32_t count, const NiAnimationKey* keys, float time,
              KeyInterpolation interp, uint8_t keySize, const V& defaultValue)
{
    if (count == 0 || keys == nullptr || keySize == 0 || !KeyOperationTable::IsFilled(kind, interp))
    {
        return defaultValue;
    }
    if (!(kind == KEY_ROTATION && interp == INTERP_EULER))
    {
        if (time < keys->m_fTime)
        {
            return KeyValue<V>(keys);
        }
        const NiAnimationKey* last = KeyAt(keys, count - 1, keySize);
        if (time > last->m_fTime)
        {
            return KeyValue<V>(last);
        }
    }
    uint32_t index = 0;
    return Interpolate<V>(kind, count, index, time, keys, interp, keySize, defaultValue);
}
} // namespace

float InterpolateFloatKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                           KeyInterpolation interp, uint8_t keySize)
{
    return Interpolate<float>(KEY_FLOAT, count, lastIndex, time, keys, interp, keySize,
                              DefaultFloatKeyValue());
}
NiPoint3 InterpolatePositionKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                                 KeyInterpolation interp, uint8_t keySize)
{
    return Interpolate<NiPoint3>(KEY_POSITION, count, lastIndex, time, keys, interp, keySize,
                                 DefaultPositionKeyValue());
}
NiQuaternion InterpolateRotationKeys(uint32_t count, uint32_t& lastIndex, float time,
                                     const NiAnimationKey* keys, KeyInterpolation interp, uint8_t keySize)
{
    return Interpolate<NiQuaternion>(KEY_ROTATION, count, lastIndex, time, keys, interp, keySize,
                                     DefaultRotationKeyValue());
}
NiColorA InterpolateColorKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                              KeyInterpolation interp, uint8_t keySize)
{
    if (ArePlainLinearColorKeys(count, keys, interp, keySize))
    {
        return InterpolateLinearColorKeys(count, lastIndex, time, reinterpret_cast<const ColorKey*>(keys));
    }
    return Interpolate<NiColorA>(KEY_COLOR, count, lastIndex, time, keys, interp, keySize,
                                 DefaultColorKeyValue());
}
bool InterpolateBoolKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                         KeyInterpolation interp, uint8_t keySize)
{
    return Interpolate<bool>(KEY_BOOL, count, lastIndex, time, keys, interp, keySize, DefaultBoolKeyValue());
}

float FloatValueAtTime(uint32_t count, const NiAnimationKey* keys, float time, KeyInterpolation interp,
                       uint8_t keySize)
{
    return ValueAtTime<float>(KEY_FLOAT, count, keys, time, interp, keySize, DefaultFloatKeyValue());
}
NiPoint3 PositionValueAtTime(uint32_t count, const NiAnimationKey* keys, float time, KeyInterpolation interp,
                             uint8_t keySize)
{
    return ValueAtTime<NiPoint3>(KEY_POSITION, count, keys, time, interp, keySize, DefaultPositionKeyValue());
}
NiQuaternion RotationValueAtTime(uint32_t count, const NiAnimationKey* keys, float time,
                                 KeyInterpolation interp, uint8_t keySize)
{
    return ValueAtTime<NiQuaternion>(KEY_ROTATION, count, keys, time, interp, keySize,
                                     DefaultRotationKeyValue());
}
NiColorA ColorValueAtTime(uint32_t count, const NiAnimationKey* keys, float time, KeyInterpolation interp)
{
    return ValueAtTime<NiColorA>(KEY_COLOR, count, keys, time, interp, sizeof(ColorKey),
                                 DefaultColorKeyValue());
}
bool BoolValueAtTime(uint32_t count, const NiAnimationKey* keys, float time)
{
    return ValueAtTime<bool>(KEY_BOOL, count, keys, time, INTERP_STEP, sizeof(BoolKey),
                             DefaultBoolKeyValue());
}

bool FindInsertPosition(uint32_t& index, float time, const NiAnimationKey* keys, uint32_t count,
                        uint8_t keySize)
{
    index = 0;
    while (index < count)
    {
        const float keyTime = KeyAt(keys, index, keySize)->m_fTime;
        if (keyTime == time)
        {
            return false;
        }
        if (keyTime > time)
        {
            break;
        }
        ++index;
    }
    return true;
}

namespace
{
// The keys of [start, end] as a new array of a float-like row; no array when none lie inside.
void CopyPlainRange(KeyValueKind kind, KeyInterpolation interp, const NiAnimationKey* keys, uint32_t count,
                    float start, float end, NiAnimationKey*& newKeys, uint32_t& newCount)
{
    newKeys = nullptr;
    newCount = 0;
    const KeyOperationRow* row = KeyOperationTable::GetRow(kind, interp);
    if (interp == INTERP_NONE || row == nullptr || row->m_pfnCreateArray == nullptr || keys == nullptr)
    {
        return;
    }
    const uint8_t size = row->m_ucKeySize;
    uint32_t first = 0;
    while (first < count && KeyAt(keys, first, size)->m_fTime < start)
    {
        ++first;
    }
    uint32_t last = first;
    while (last < count && !(KeyAt(keys, last, size)->m_fTime > end))
    {
        ++last;
    }
    if (last == first)
    {
        return;
    }
    newCount = last - first;
    newKeys = row->m_pfnCreateArray(newCount);
    for (uint32_t i = 0; i < newCount; ++i)
    {
        NiAnimationKey* key = KeyAt(newKeys, i, size);
        row->m_pfnCopyKey(key, KeyAt(keys, first + i, size));
        key->m_fTime -= start;
    }
}
} // namespace

void CopyKeyRange(KeyValueKind kind, KeyInterpolation interp, const NiAnimationKey* keys, uint32_t count,
                  float start, float end, NiAnimationKey*& newKeys, uint32_t& newCount)
{
    newKeys = nullptr;
    newCount = 0;
    if (kind == KEY_ROTATION && interp == INTERP_EULER)
    {
        if (keys == nullptr || count == 0)
        {
            return;
        }
        const auto& source = *reinterpret_cast<const RotationEulerKey*>(keys);
        uint32_t counts[3] = {};
        KeyInterpolation interps[3] = {INTERP_NONE, INTERP_NONE, INTERP_NONE};
        NiAnimationKey* arrays[3] = {};
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            interps[axis] = source.m_eType[axis];
            CopyPlainRange(KEY_FLOAT, source.m_eType[axis], source.m_pkKeys[axis], source.m_uiNumKeys[axis],
                           start, end, arrays[axis], counts[axis]);
        }
        newKeys = KeyOperationTable::GetCreateArray(KEY_ROTATION, INTERP_EULER)(1);
        newCount = 1;
        SetEulerAxes(*reinterpret_cast<RotationEulerKey*>(newKeys), counts, interps, arrays);
        return;
    }
    CopyPlainRange(kind, interp, keys, count, start, end, newKeys, newCount);
}

namespace
{
void InsertAtEnds(KeyValueKind kind, KeyInterpolation interp, NiAnimationKey*& keys, uint32_t& count,
                  float start, float end)
{
    const KeyOperationRow* row = KeyOperationTable::GetRow(kind, interp);
    if (row == nullptr || row->m_pfnInsertKey == nullptr)
    {
        return;
    }
    if (count == 1 && keys != nullptr && keys->m_fTime == start)
    {
        return;
    }
    row->m_pfnInsertKey(start, keys, count);
    row->m_pfnInsertKey(end, keys, count);
}
} // namespace

void InsertKeysAtRangeEnds(KeyValueKind kind, KeyInterpolation interp, NiAnimationKey*& keys, uint32_t& count,
                           float start, float end)
{
    if (kind == KEY_ROTATION && interp == INTERP_EULER)
    {
        if (keys == nullptr)
        {
            return;
        }
        for (uint32_t record = 0; record < count; ++record)
        {
            auto& euler = *reinterpret_cast<RotationEulerKey*>(KeyAt(keys, record, sizeof(RotationEulerKey)));
            for (uint32_t axis = 0; axis < 3; ++axis)
            {
                if (euler.m_uiNumKeys[axis] == 0)
                {
                    continue;
                }
                InsertAtEnds(KEY_FLOAT, euler.m_eType[axis], euler.m_pkKeys[axis], euler.m_uiNumKeys[axis],
                             start, end);
                euler.m_ucSizes[axis] = KeyOperationTable::FloatKeySize(euler.m_eType[axis]);
                euler.m_uiLastIdx[axis] = 0;
            }
        }
        return;
    }
    InsertAtEnds(kind, interp, keys, count, start, end);
}

void ComputeCurveFrame(KeyInterpolation interp, float t, const NiAnimationKey* key0,
                       const NiAnimationKey* key1, NiPoint3& tangent, NiPoint3& normal, NiPoint3& binormal,
                       float& curvature)
{
    NiPoint3 d1(0, 0, 0);
    NiPoint3 d2(0, 0, 0);
    if (auto first = KeyOperationTable::GetFirstDerivative(KEY_POSITION, interp))
    {
        first(t, key0, key1, d1);
    }
    if (auto second = KeyOperationTable::GetSecondDerivative(KEY_POSITION, interp))
    {
        second(t, key0, key1, d2);
    }
    const float speedSquared = d1.SqrLength();
    tangent = d1;
    tangent.Unitize();
    curvature = speedSquared > 0.0f ? d1.Cross(d2).Length() / speedSquared : 0.0f;
    if (std::fabs(curvature) > 1e-6f)
    {
        normal = d2 * speedSquared - d1 * d1.Dot(d2);
    }
    else
    {
        curvature = 0.0f;
        if (std::fabs(tangent.x) > 1e-6f || std::fabs(tangent.y) > 1e-6f)
        {
            normal = NiPoint3(tangent.y, -tangent.x, 0.0f);
        }
        else
        {
            normal = NiPoint3(0.0f, -tangent.z, tangent.y);
        }
    }
    normal.Unitize();
    binormal = tangent.Cross(normal);
}

void DeleteKeyArray(KeyValueKind kind, KeyInterpolation interp, NiAnimationKey* keys, uint32_t count)
{
    if (keys == nullptr)
    {
        return;
    }
    if (kind == KEY_ROTATION && interp == INTERP_EULER)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            FreeEulerAxisKeys(*reinterpret_cast<RotationEulerKey*>(KeyAt(keys, i, sizeof(RotationEulerKey))));
        }
    }
    if (auto remove = KeyOperationTable::GetDeleteArray(kind, interp))
    {
        remove(keys);
    }
    else
    {
        NiFree(keys);
    }
}

void FreeEulerAxisKeys(RotationEulerKey& key)
{
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        if (key.m_pkKeys[axis] != nullptr)
        {
            DeleteKeyArray(KEY_FLOAT, key.m_eType[axis], key.m_pkKeys[axis], key.m_uiNumKeys[axis]);
            key.m_pkKeys[axis] = nullptr;
        }
        key.m_uiNumKeys[axis] = 0;
        key.m_eType[axis] = INTERP_NONE;
        key.m_ucSizes[axis] = 0;
    }
}

void ReplaceEulerAxisKeys(RotationEulerKey& key, uint32_t axis, uint32_t count, NiAnimationKey* keys)
{
    if (axis >= 3)
    {
        return;
    }
    DeleteKeyArray(KEY_FLOAT, key.m_eType[axis], key.m_pkKeys[axis], key.m_uiNumKeys[axis]);
    key.m_pkKeys[axis] = keys;
    key.m_uiNumKeys[axis] = keys != nullptr ? count : 0;
    key.m_uiLastIdx[axis] = 0;
}

void SetEulerAxisInterpolation(RotationEulerKey& key, uint32_t axis, KeyInterpolation interp)
{
    if (axis >= 3)
    {
        return;
    }
    key.m_eType[axis] = interp;
    key.m_ucSizes[axis] = KeyOperationTable::FloatKeySize(interp);
    key.m_uiLastIdx[axis] = 0;
}

void SetEulerAxes(RotationEulerKey& key, const uint32_t counts[3], const KeyInterpolation interps[3],
                  NiAnimationKey* const arrays[3])
{
    FreeEulerAxisKeys(key);
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        const bool hasKeys = arrays[axis] != nullptr && counts[axis] > 0;
        key.m_pkKeys[axis] = arrays[axis];
        key.m_uiNumKeys[axis] = hasKeys ? counts[axis] : 0;
        key.m_eType[axis] = interps[axis];
        key.m_ucSizes[axis] = hasKeys ? KeyOperationTable::FloatKeySize(interps[axis]) : 0;
        key.m_uiLastIdx[axis] = 0;
    }
}

uint32_t KeyArrayBytes(KeyValueKind kind, KeyInterpolation interp, const NiAnimationKey* keys, uint32_t count)
{
    uint32_t bytes = count * KeyOperationTable::KeySize(kind, interp);
    if (kind == KEY_ROTATION && interp == INTERP_EULER && keys != nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto& euler =
                *reinterpret_cast<const RotationEulerKey*>(KeyAt(keys, i, sizeof(RotationEulerKey)));
            for (uint32_t axis = 0; axis < 3; ++axis)
            {
                bytes += euler.m_ucSizes[axis] * euler.m_uiNumKeys[axis];
            }
        }
    }
    return bytes;
}

bool LoadKeyRecords(NiStream& stream, KeyValueKind kind, KeyInterpolation interp, uint32_t count,
                    NiAnimationKey*& keys)
{
    keys = nullptr;
    const KeyOperationRow* row = KeyOperationTable::GetRow(kind, interp);
    if (row == nullptr || row->m_pfnLoadKeys == nullptr)
    {
        stream.MarkCorrupt();
        return false;
    }
    if (count == 0)
    {
        return true;
    }
    keys = row->m_pfnLoadKeys(stream, count);
    if (stream.IsCorrupt())
    {
        DeleteKeyArray(kind, interp, keys, keys != nullptr ? count : 0);
        keys = nullptr;
        return false;
    }
    if (keys != nullptr && row->m_pfnFillDerived != nullptr)
    {
        row->m_pfnFillDerived(keys, count, row->m_ucKeySize);
    }
    return true;
}

void SaveKeyBlock(NiStream& stream, KeyValueKind kind, KeyInterpolation interp, NiAnimationKey* keys,
                  uint32_t count)
{
    const KeyOperationRow* row = KeyOperationTable::GetRow(kind, interp);
    if (keys == nullptr || row == nullptr || row->m_pfnSaveKeys == nullptr)
    {
        count = 0;
    }
    stream.Write(count);
    if (count == 0)
    {
        return;
    }
    stream.Write(static_cast<uint32_t>(interp));
    row->m_pfnSaveKeys(stream, keys, count);
}
