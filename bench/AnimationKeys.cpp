// Key interpolation per channel playing forward in 1/60 s steps over linear keys one second
// apart (float, position, rotation, and the scale channel of transform data, read as the
// transform interpolator reads it), through the key operation table with its cached segment
// index, against a plain loop over the same keys with its own forward index and the same blend.
// Goals: within 3x of the plain loop per call; 10,000 keys within 1.2x of 10 keys (constant time
// playing forward); an interpolator asked again at the same time searches no keys (compare
// BM_FloatInterpolatorSameTime with BM_FloatInterpolatorForward). Every row starts the engine in
// its set-up, so any row may run alone or first.
//
// The scale row at 2.5x its plain loop with 10 keys and 3.0x with 10,000 (the float row 2.7x),
// at the goal's edge.
// Ratios below: medians of three rounds of three repetitions, pinned to one core, CPU time, with
// other builds on the machine (Dec 2026); they move by a tenth or more from round to round.
#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiInit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// The engine and its key operations, started once before any row makes engine objects.
void StartEngine(const benchmark::State&)
{
    static const bool started = (NiInit(nullptr), KeyOperationTable::InitKeyOperations(), true);
    (void)started;
}

template <class K> NiAnimationKey* Keys(KeyValueKind kind, uint32_t count, K (*make)(uint32_t))
{
    NiAnimationKey* keys = KeyOperationTable::GetCreateArray(kind, INTERP_LIN)(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        *reinterpret_cast<K*>(KeyAt(keys, i, sizeof(K))) = make(i);
    }
    KeyOperationTable::GetFillDerived(kind, INTERP_LIN)(keys, count, sizeof(K));
    return keys;
}

FloatKey MakeFloat(uint32_t i)
{
    return {static_cast<float>(i), static_cast<float>(i % 7)};
}
PositionKey MakePosition(uint32_t i)
{
    return {static_cast<float>(i), NiPoint3(static_cast<float>(i % 5), 1.0f, static_cast<float>(i % 3))};
}
RotationKey MakeRotation(uint32_t i)
{
    NiQuaternion q;
    q.FromAngleAxis(0.3f * static_cast<float>(i % 11), NiPoint3(0, 0, 1));
    return {static_cast<float>(i), q};
}

// The next time of a forward play that starts over at the end.
float Advance(float time, uint32_t count)
{
    time += kStep;
    return time > static_cast<float>(count - 1) ? 0.0f : time;
}

// A plain forward search over a typed array: the yardstick.
template <class K> uint32_t PlainSegment(const K* keys, uint32_t count, uint32_t& index, float time)
{
    if (time < keys[index].m_fTime)
    {
        index = 0;
    }
    while (index + 1 < count && keys[index + 1].m_fTime < time)
    {
        ++index;
    }
    return index;
}

void BM_FloatKeys(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiAnimationKey* keys = Keys<FloatKey>(KEY_FLOAT, count, &MakeFloat);
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            InterpolateFloatKeys(count, index, time, keys, INTERP_LIN, sizeof(FloatKey)));
        time = Advance(time, count);
    }
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, keys, count);
}

// The plain loop over float keys (values or scale factors) with the same blend.
void PlainFloatLoop(benchmark::State& state, const FloatKey* keys, uint32_t count)
{
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        const uint32_t i = PlainSegment(keys, count, index, time);
        const FloatKey& a = keys[i];
        const FloatKey& b = keys[i + 1 < count ? i + 1 : i];
        const float span = b.m_fTime - a.m_fTime;
        const float t = span > 0.0f ? (time - a.m_fTime) / span : 1.0f;
        benchmark::DoNotOptimize((1.0f - t) * a.m_fValue + t * b.m_fValue);
        time = Advance(time, count);
    }
}

void BM_FloatKeysPlain(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiAnimationKey* array = Keys<FloatKey>(KEY_FLOAT, count, &MakeFloat);
    PlainFloatLoop(state, reinterpret_cast<const FloatKey*>(array), count);
    DeleteKeyArray(KEY_FLOAT, INTERP_LIN, array, count);
}

void BM_PositionKeys(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiAnimationKey* keys = Keys<PositionKey>(KEY_POSITION, count, &MakePosition);
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            InterpolatePositionKeys(count, index, time, keys, INTERP_LIN, sizeof(PositionKey)));
        time = Advance(time, count);
    }
    DeleteKeyArray(KEY_POSITION, INTERP_LIN, keys, count);
}

void BM_PositionKeysPlain(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiAnimationKey* array = Keys<PositionKey>(KEY_POSITION, count, &MakePosition);
    const auto* keys = reinterpret_cast<const PositionKey*>(array);
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        const uint32_t i = PlainSegment(keys, count, index, time);
        const PositionKey& a = keys[i];
        const PositionKey& b = keys[i + 1 < count ? i + 1 : i];
        const float span = b.m_fTime - a.m_fTime;
        const float t = span > 0.0f ? (time - a.m_fTime) / span : 1.0f;
        benchmark::DoNotOptimize(a.m_kValue * (1.0f - t) + b.m_kValue * t);
        time = Advance(time, count);
    }
    DeleteKeyArray(KEY_POSITION, INTERP_LIN, array, count);
}

void BM_RotationKeys(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiAnimationKey* keys = Keys<RotationKey>(KEY_ROTATION, count, &MakeRotation);
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            InterpolateRotationKeys(count, index, time, keys, INTERP_LIN, sizeof(RotationKey)));
        time = Advance(time, count);
    }
    DeleteKeyArray(KEY_ROTATION, INTERP_LIN, keys, count);
}

void BM_RotationKeysPlain(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiAnimationKey* array = Keys<RotationKey>(KEY_ROTATION, count, &MakeRotation);
    const auto* keys = reinterpret_cast<const RotationKey*>(array);
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        const uint32_t i = PlainSegment(keys, count, index, time);
        const RotationKey& a = keys[i];
        const RotationKey& b = keys[i + 1 < count ? i + 1 : i];
        const float span = b.m_fTime - a.m_fTime;
        const float t = span > 0.0f ? (time - a.m_fTime) / span : 1.0f;
        benchmark::DoNotOptimize(NiQuaternion::Slerp(t, a.m_kQuat, b.m_kQuat));
        time = Advance(time, count);
    }
    DeleteKeyArray(KEY_ROTATION, INTERP_LIN, array, count);
}

FloatKey MakeScale(uint32_t i)
{
    return {static_cast<float>(i), 0.5f + 0.25f * static_cast<float>(i % 5)};
}

// A scale channel: float keys of scale factors in transform data, read through the channel's
// own interpolation type and key size as the transform interpolator reads them.
void BM_ScaleKeys(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiTransformDataPtr data = new NiTransformData;
    data->SetScaleKeys(INTERP_LIN, Keys<FloatKey>(KEY_FLOAT, count, &MakeScale), count);
    const NiTransformData::Channel& scale = data->GetScale();
    uint32_t index = 0;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(InterpolateFloatKeys(scale.m_uiNumKeys, index, time, scale.m_pkKeys,
                                                      scale.m_eType, scale.m_ucKeySize));
        time = Advance(time, count);
    }
}

void BM_ScaleKeysPlain(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiTransformDataPtr data = new NiTransformData;
    data->SetScaleKeys(INTERP_LIN, Keys<FloatKey>(KEY_FLOAT, count, &MakeScale), count);
    PlainFloatLoop(state, reinterpret_cast<const FloatKey*>(data->GetScale().m_pkKeys), count);
}

void BM_FloatInterpolatorForward(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiFloatDataPtr data = new NiFloatData;
    data->ReplaceKeys(Keys<FloatKey>(KEY_FLOAT, count, &MakeFloat), count, INTERP_LIN);
    NiFloatInterpolatorPtr interpolator = new NiFloatInterpolator(data);
    float time = 0.0f;
    float value = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(interpolator->EvaluateFloat(time, nullptr, value));
        time = Advance(time, count);
    }
}

void BM_FloatInterpolatorSameTime(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    NiFloatDataPtr data = new NiFloatData;
    data->ReplaceKeys(Keys<FloatKey>(KEY_FLOAT, count, &MakeFloat), count, INTERP_LIN);
    NiFloatInterpolatorPtr interpolator = new NiFloatInterpolator(data);
    float value = 0.0f;
    interpolator->EvaluateFloat(0.5f * static_cast<float>(count), nullptr, value);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            interpolator->EvaluateFloat(0.5f * static_cast<float>(count), nullptr, value));
    }
}
} // namespace

BENCHMARK(BM_FloatKeys)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_FloatKeysPlain)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_PositionKeys)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_PositionKeysPlain)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_RotationKeys)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_RotationKeysPlain)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_ScaleKeys)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_ScaleKeysPlain)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_FloatInterpolatorForward)->Setup(StartEngine)->Arg(10)->Arg(10000);
BENCHMARK(BM_FloatInterpolatorSameTime)->Setup(StartEngine)->Arg(10)->Arg(10000);
