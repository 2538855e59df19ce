// Animation keys: the fixed-size key records of every keyframed value kind, the table of
// operations through which owners read, write, compare and evaluate key arrays without knowing
// their layout, and the segment search with its cached index that every evaluation runs.
#pragma once

#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiQuaternion.h"

#include <cstdint>

class NiStream;

enum KeyValueKind : uint32_t
{
    KEY_FLOAT = 0,
    KEY_POSITION = 1,
    KEY_ROTATION = 2,
    KEY_COLOR = 3,
    KEY_TEXT = 4,
    KEY_BOOL = 5,
    KEY_KIND_COUNT = 6,
};

enum KeyInterpolation : uint32_t
{
    INTERP_NONE = 0,
    INTERP_LIN = 1,
    INTERP_BEZIER = 2,
    INTERP_TCB = 3,
    INTERP_EULER = 4,
    INTERP_STEP = 5,
    INTERP_COUNT = 6,
};

// Every key record starts with its time; an array is walked with its row's key size as stride.
struct NiAnimationKey
{
    float m_fTime;
};

struct FloatKey
{
    float m_fTime;
    float m_fValue;
};
using FloatLinearKey = FloatKey;
using FloatStepKey = FloatKey;

struct FloatBezierKey
{
    float m_fTime;
    float m_fValue;
    float m_fInTan;
    float m_fOutTan;
};

struct FloatTcbKey
{
    float m_fTime;
    float m_fValue;
    float m_fTension;
    float m_fContinuity;
    float m_fBias;
    float m_fInTan;
    float m_fOutTan;
};

struct PositionKey
{
    float m_fTime;
    NiPoint3 m_kValue;
};
using PositionLinearKey = PositionKey;
using PositionStepKey = PositionKey;

struct PositionBezierKey
{
    float m_fTime;
    NiPoint3 m_kValue;
    NiPoint3 m_kInTan;
    NiPoint3 m_kOutTan;
    NiPoint3 m_kA;
    NiPoint3 m_kB;
};

struct PositionTcbKey
{
    float m_fTime;
    NiPoint3 m_kValue;
    float m_fTension;
    float m_fContinuity;
    float m_fBias;
    NiPoint3 m_kInTan;
    NiPoint3 m_kOutTan;
    NiPoint3 m_kA;
    NiPoint3 m_kB;
};

struct RotationKey
{
    float m_fTime;
    NiQuaternion m_kQuat;
};
using RotationLinearKey = RotationKey;
using RotationStepKey = RotationKey;

struct RotationBezierKey
{
    float m_fTime;
    NiQuaternion m_kQuat;
    NiQuaternion m_kIntermediate;
};

struct RotationTcbKey
{
    float m_fTime;
    NiQuaternion m_kQuat;
    float m_fTension;
    float m_fContinuity;
    float m_fBias;
    NiQuaternion m_kOutgoing;
    NiQuaternion m_kIncoming;
};

// One record carrying three float key arrays, one per axis, each with its own interpolation.
struct RotationEulerKey
{
    float m_fTime;
    NiQuaternion m_kQuat;
    uint32_t m_uiNumKeys[3];
    KeyInterpolation m_eType[3];
    uint8_t m_ucSizes[3];
    NiAnimationKey* m_pkKeys[3];
    uint32_t m_uiLastIdx[3];
};

struct ColorKey
{
    float m_fTime;
    NiColorA m_kValue;
};
using ColorLinearKey = ColorKey;
using ColorStepKey = ColorKey;

struct BoolKey
{
    float m_fTime;
    uint8_t m_bValue;
};
using BoolStepKey = BoolKey;

// The operations of one (kind, interpolation) pair. An absent column is null.
struct KeyOperationRow
{
    using InterpolateFunction = void (*)(float t, const NiAnimationKey* key0, const NiAnimationKey* key1,
                                         void* value);
    using DerivativeFunction = void (*)(float t, const NiAnimationKey* key0, const NiAnimationKey* key1,
                                        NiPoint3& value);
    using CurvatureFunction = float (*)(const NiAnimationKey* keys, uint32_t count);
    using FillDerivedFunction = void (*)(NiAnimationKey* keys, uint32_t count, uint8_t keySize);
    using InsertKeyFunction = bool (*)(float time, NiAnimationKey*& keys, uint32_t& count);
    using DeleteArrayFunction = void (*)(NiAnimationKey* keys);
    using CreateArrayFunction = NiAnimationKey* (*)(uint32_t count);
    using CopyKeyFunction = void (*)(NiAnimationKey* destination, const NiAnimationKey* source);
    using SaveKeysFunction = void (*)(NiStream& stream, NiAnimationKey* keys, uint32_t count);
    using LoadKeysFunction = NiAnimationKey* (*)(NiStream& stream, uint32_t count);
    using KeysEqualFunction = bool (*)(const NiAnimationKey* a, const NiAnimationKey* b);

    InterpolateFunction m_pfnInterpolate = nullptr;
    DerivativeFunction m_pfnFirstDerivative = nullptr;
    DerivativeFunction m_pfnSecondDerivative = nullptr;
    CurvatureFunction m_pfnMaxCurvature = nullptr;
    FillDerivedFunction m_pfnFillDerived = nullptr;
    InsertKeyFunction m_pfnInsertKey = nullptr;
    DeleteArrayFunction m_pfnDeleteArray = nullptr;
    CreateArrayFunction m_pfnCreateArray = nullptr;
    CopyKeyFunction m_pfnCopyKey = nullptr;
    SaveKeysFunction m_pfnSaveKeys = nullptr;
    LoadKeysFunction m_pfnLoadKeys = nullptr;
    KeysEqualFunction m_pfnKeysEqual = nullptr;
    uint8_t m_ucKeySize = 0;
};

// The process-wide table of key operations: row = kind x 6 + interpolation. Filled once at start-up
// (InitKeyOperations) and read-only afterwards.
class KeyOperationTable
{
public:
    static constexpr uint32_t kRowCount = uint32_t(KEY_KIND_COUNT) * uint32_t(INTERP_COUNT);

    // Fills the twenty-one rows; each row once, however often it is called.
    static void InitKeyOperations();

    static uint32_t RowIndex(KeyValueKind kind, KeyInterpolation interpolation)
    {
        return static_cast<uint32_t>(kind) * uint32_t(INTERP_COUNT) + static_cast<uint32_t>(interpolation);
    }
    // Null for a (kind, interpolation) pair outside the table.
    static const KeyOperationRow* GetRow(KeyValueKind kind, KeyInterpolation interpolation)
    {
        if (static_cast<uint32_t>(kind) >= KEY_KIND_COUNT ||
            static_cast<uint32_t>(interpolation) >= INTERP_COUNT)
        {
            return nullptr;
        }
        return &ms_rows[RowIndex(kind, interpolation)];
    }
    static void SetRow(KeyValueKind kind, KeyInterpolation interpolation, const KeyOperationRow& row);
    // Whether the pair has a filled row (an interpolation a file may name for that kind).
    static bool IsFilled(KeyValueKind kind, KeyInterpolation interpolation);

    static KeyOperationRow::InterpolateFunction GetInterpolate(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::DerivativeFunction GetFirstDerivative(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::DerivativeFunction GetSecondDerivative(KeyValueKind kind,
                                                                   KeyInterpolation interp);
    static KeyOperationRow::CurvatureFunction GetMaxCurvature(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::FillDerivedFunction GetFillDerived(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::InsertKeyFunction GetInsertKey(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::DeleteArrayFunction GetDeleteArray(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::CreateArrayFunction GetCreateArray(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::CopyKeyFunction GetCopyKey(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::SaveKeysFunction GetSaveKeys(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::LoadKeysFunction GetLoadKeys(KeyValueKind kind, KeyInterpolation interp);
    static KeyOperationRow::KeysEqualFunction GetKeysEqual(KeyValueKind kind, KeyInterpolation interp);
    static uint8_t KeySize(KeyValueKind kind, KeyInterpolation interp);

    // Per-kind getters addressed by the interpolation alone.
    static uint8_t FloatKeySize(KeyInterpolation interp) { return KeySize(KEY_FLOAT, interp); }
    static uint8_t PositionKeySize(KeyInterpolation interp) { return KeySize(KEY_POSITION, interp); }
    static uint8_t RotationKeySize(KeyInterpolation interp) { return KeySize(KEY_ROTATION, interp); }
    static uint8_t ColorKeySize(KeyInterpolation interp) { return KeySize(KEY_COLOR, interp); }
    static uint8_t BoolKeySize(KeyInterpolation interp) { return KeySize(KEY_BOOL, interp); }

private:
    static KeyOperationRow ms_rows[kRowCount];
};

// Key i of an array whose records are `keySize` bytes apart.
inline NiAnimationKey* KeyAt(NiAnimationKey* keys, uint32_t index, uint8_t keySize)
{
    return reinterpret_cast<NiAnimationKey*>(reinterpret_cast<uint8_t*>(keys) + size_t(index) * keySize);
}
inline const NiAnimationKey* KeyAt(const NiAnimationKey* keys, uint32_t index, uint8_t keySize)
{
    return reinterpret_cast<const NiAnimationKey*>(reinterpret_cast<const uint8_t*>(keys) +
                                                   size_t(index) * keySize);
}

// The value of an empty array of each kind.
float DefaultFloatKeyValue();
NiPoint3 DefaultPositionKeyValue();
NiQuaternion DefaultRotationKeyValue();
NiColorA DefaultColorKeyValue();
bool DefaultBoolKeyValue();

// The value at a time, resuming the segment search at `lastIndex`, which is updated in place. An
// empty array (or an interpolation without a row) gives the kind's default.
float InterpolateFloatKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                           KeyInterpolation interp, uint8_t keySize);
NiPoint3 InterpolatePositionKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                                 KeyInterpolation interp, uint8_t keySize);
NiQuaternion InterpolateRotationKeys(uint32_t count, uint32_t& lastIndex, float time,
                                     const NiAnimationKey* keys, KeyInterpolation interp, uint8_t keySize);
NiColorA InterpolateColorKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                              KeyInterpolation interp, uint8_t keySize);
// The linear colour keys' blend between two values.
inline NiColorA LerpColorKeyValues(const NiColorA& a, const NiColorA& b, float t)
{
    const float s = 1.0f - t;
    return NiColorA(s * a.r + t * b.r, s * a.g + t * b.g, s * a.b + t * b.b, s * a.a + t * b.a);
}
// Whether InterpolateColorKeys may take InterpolateLinearColorKeys: plain linear colour keys with
// a filled row.
inline bool ArePlainLinearColorKeys(uint32_t count, const NiAnimationKey* keys, KeyInterpolation interp,
                                    uint8_t keySize)
{
    return count != 0 && keys != nullptr && interp == INTERP_LIN && keySize == sizeof(ColorKey) &&
           KeyOperationTable::IsFilled(KEY_COLOR, INTERP_LIN);
}
// InterpolateColorKeys over keys that ArePlainLinearColorKeys accepts, inline for per-particle
// loops.
inline NiColorA InterpolateLinearColorKeys(uint32_t count, uint32_t& lastIndex, float time,
                                           const ColorKey* keys)
{
    if (count == 1)
        return keys[0].m_kValue;
    // A hint left over from a longer array starts the search again.
    uint32_t index = lastIndex < count ? lastIndex : 0;
    if (time < keys[index].m_fTime)
        index = 0;
    while (index + 1 < count && keys[index + 1].m_fTime < time)
        ++index;
    lastIndex = index;
    if (index + 1 >= count)
        return keys[index].m_kValue;
    const ColorKey& key0 = keys[index];
    const ColorKey& key1 = keys[index + 1];
    const float span = key1.m_fTime - key0.m_fTime;
    // Keys sharing a time (or out of order) make a segment without length: it steps to its end.
    if (!(span > 0.0f))
        return key1.m_kValue;
    return LerpColorKeyValues(key0.m_kValue, key1.m_kValue, (time - key0.m_fTime) / span);
}
bool InterpolateBoolKeys(uint32_t count, uint32_t& lastIndex, float time, const NiAnimationKey* keys,
                         KeyInterpolation interp, uint8_t keySize);

// The value at a time with a fresh search; times outside the keys give the first or last value.
float FloatValueAtTime(uint32_t count, const NiAnimationKey* keys, float time, KeyInterpolation interp,
                       uint8_t keySize);
NiPoint3 PositionValueAtTime(uint32_t count, const NiAnimationKey* keys, float time, KeyInterpolation interp,
                             uint8_t keySize);
NiQuaternion RotationValueAtTime(uint32_t count, const NiAnimationKey* keys, float time,
                                 KeyInterpolation interp, uint8_t keySize);
NiColorA ColorValueAtTime(uint32_t count, const NiAnimationKey* keys, float time, KeyInterpolation interp);
bool BoolValueAtTime(uint32_t count, const NiAnimationKey* keys, float time);

// Where a key at `time` goes: the first key later than it, or the end. False when a key already
// has exactly that time.
bool FindInsertPosition(uint32_t& index, float time, const NiAnimationKey* keys, uint32_t count,
                        uint8_t keySize);

// The keys within [start, end] (both included), in a new array with times made relative to start.
void CopyKeyRange(KeyValueKind kind, KeyInterpolation interp, const NiAnimationKey* keys, uint32_t count,
                  float start, float end, NiAnimationKey*& newKeys, uint32_t& newCount);

// Makes keys exist at start and end; the array and count are replaced in place.
void InsertKeysAtRangeEnds(KeyValueKind kind, KeyInterpolation interp, NiAnimationKey*& keys, uint32_t& count,
                           float start, float end);

// Tangent, normal, binormal and curvature of a position segment at t.
void ComputeCurveFrame(KeyInterpolation interp, float t, const NiAnimationKey* key0,
                       const NiAnimationKey* key1, NiPoint3& tangent, NiPoint3& normal, NiPoint3& binormal,
                       float& curvature);

// Frees an array through its row, the axis arrays of Euler records first. Null is allowed.
void DeleteKeyArray(KeyValueKind kind, KeyInterpolation interp, NiAnimationKey* keys, uint32_t count);

// Rotation keys: neighbouring quaternions moved into one hemisphere, every w clamped to [-1, 1].
void AlignQuaternionHemispheres(NiAnimationKey* keys, uint32_t count, uint8_t keySize);

// Euler record operations.
void FreeEulerAxisKeys(RotationEulerKey& key);
void ReplaceEulerAxisKeys(RotationEulerKey& key, uint32_t axis, uint32_t count, NiAnimationKey* keys);
void SetEulerAxisInterpolation(RotationEulerKey& key, uint32_t axis, KeyInterpolation interp);
void SetEulerAxes(RotationEulerKey& key, const uint32_t counts[3], const KeyInterpolation interps[3],
                  NiAnimationKey* const arrays[3]);

// Bytes of key data of one array as this build stores it (Euler records with their axis arrays).
uint32_t KeyArrayBytes(KeyValueKind kind, KeyInterpolation interp, const NiAnimationKey* keys,
                       uint32_t count);

// Reads `count` key records of a block whose interpolation was already read, then computes their
// derived fields. False (the stream marked corrupt) when the interpolation has no row for the kind
// or the records cannot all be present in the bytes left. A none interpolation gives no array.
bool LoadKeyRecords(NiStream& stream, KeyValueKind kind, KeyInterpolation interp, uint32_t count,
                    NiAnimationKey*& keys);
// Writes a whole key block: count, and when above 0 the interpolation and the records.
void SaveKeyBlock(NiStream& stream, KeyValueKind kind, KeyInterpolation interp, NiAnimationKey* keys,
                  uint32_t count);
