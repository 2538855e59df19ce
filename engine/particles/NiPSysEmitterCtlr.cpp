// The emitter controller's emission grid, its constant and keyed on/off paths, the restart when a
// sequence takes over, and the old key container converted into interpolators at load.
#include "engine/particles/NiPSysEmitterCtlr.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiParticleSystem.h"

#include <algorithm>
#include <cstdint>
#include <strings.h>

NiImplementRTTI(NiPSysEmitterCtlr, NiPSysModifierCtlr);
NiImplementRTTI(NiPSysEmitterCtlrData, NiObject);

namespace
{
constexpr const char* kBirthRateName = "BirthRate";
constexpr const char* kEmitterActiveName = "EmitterActive";
// One interval never emits more than a 16-bit count.
constexpr int64_t kMaxIntervalCount = 65535;

float Midpoint(float x, float y)
{
    return x + (y - x) * 0.5f;
}

// trunc(x) of a grid position, kept within what an interval can hold so that no float-to-integer
// conversion leaves the integer's range.
int64_t GridIndex(float x)
{
    if (!(x > 0.0f))
    {
        return 0;
    }
    constexpr float kLimit = 1.0e9f;
    return x >= kLimit ? static_cast<int64_t>(kLimit) : static_cast<int64_t>(x);
}

// The interpolator that actually animates: itself, or the dominant source of a blend with that
// source's time. Null when the blend has no source with weight.
template <class Typed, class Blend>
NiInterpolator* EffectiveInterpolator(NiInterpolator* interpolator, float& time)
{
    if (NiIsKindOf(&Typed::ms_RTTI, interpolator))
    {
        return interpolator;
    }
    auto* blend = NiDynamicCast(Blend, interpolator);
    if (blend == nullptr)
    {
        return nullptr;
    }
    blend->ComputeShares();
    const uint8_t index = blend->FindDominantEntry();
    if (index == NiBlendInterpolator::INVALID_INDEX)
    {
        return nullptr;
    }
    if (blend->GetInterpCount() == 1 && blend->GetSingleSource() != nullptr)
    {
        time = blend->GetSingleSourceTime();
        return NiDynamicCast(Typed, blend->GetSingleSource());
    }
    if (index >= blend->GetArraySize())
    {
        return nullptr;
    }
    time = blend->GetEntry(index).m_fEntryTime;
    return NiDynamicCast(Typed, blend->GetSource(index));
}

bool BoolKeyValue(const NiAnimationKey* keys, uint32_t index, uint8_t size)
{
    return reinterpret_cast<const BoolKey*>(KeyAt(keys, index, size))->m_bValue != 0;
}

float KeyTime(const NiAnimationKey* keys, uint32_t index, uint8_t size)
{
    return KeyAt(keys, index, size)->m_fTime;
}

// Key types a file may name: the three interpolated ones, and steps for on/off tracks.
bool IsAcceptedKeyType(KeyValueKind kind, uint32_t type)
{
    if (type >= INTERP_LIN && type <= INTERP_TCB)
    {
        return KeyOperationTable::IsFilled(kind, static_cast<KeyInterpolation>(type));
    }
    return kind == KEY_BOOL && type == INTERP_STEP;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiPSysEmitterCtlr

NiPSysEmitterCtlr::NiPSysEmitterCtlr()
{
    SetManagerControlled(false);
}

NiPSysEmitterCtlr::NiPSysEmitterCtlr(const char* modifierName)
    : NiPSysModifierCtlr(NiFixedString(modifierName))
{
    SetManagerControlled(false);
}

NiPSysEmitterCtlr::~NiPSysEmitterCtlr()
{
    NiFree(m_pfAges);
}

bool NiPSysEmitterCtlr::ReserveAges(uint32_t count)
{
    if (count <= m_uiAgeCapacity)
    {
        return true;
    }
    uint32_t capacity = m_uiAgeCapacity == 0 ? 1 : m_uiAgeCapacity;
    while (capacity < count)
    {
        capacity *= 2;
    }
    auto* grown = static_cast<float*>(NiRealloc(m_pfAges, sizeof(float) * capacity));
    if (grown == nullptr)
    {
        return false;
    }
    m_pfAges = grown;
    m_uiAgeCapacity = capacity;
    return true;
}

NiFixedString NiPSysEmitterCtlr::GetInterpolatorName(uint16_t index) const
{
    switch (index)
    {
    case kBirthRateIndex:
        return NiFixedString(kBirthRateName);
    case kEmitterActiveIndex:
        return NiFixedString(kEmitterActiveName);
    default:
        return NiFixedString();
    }
}

uint16_t NiPSysEmitterCtlr::FindInterpolatorIndex(const NiFixedString& name) const
{
    const char* text = name;
    if (text == nullptr)
    {
        return kInvalidIndex;
    }
    if (strcasecmp(text, kBirthRateName) == 0)
    {
        return kBirthRateIndex;
    }
    if (strcasecmp(text, kEmitterActiveName) == 0)
    {
        return kEmitterActiveIndex;
    }
    return kInvalidIndex;
}

NiInterpolator* NiPSysEmitterCtlr::InterpolatorAt(uint16_t index) const
{
    switch (index)
    {
    case kBirthRateIndex:
        return m_spInterpolator;
    case kEmitterActiveIndex:
        return m_spEmitterActiveInterpolator;
    default:
        return nullptr;
    }
}

void NiPSysEmitterCtlr::SetInterpolatorAt(NiInterpolator* interpolator, uint16_t index)
{
    if (index == kBirthRateIndex)
    {
        m_spInterpolator = interpolator;
    }
    else if (index == kEmitterActiveIndex)
    {
        m_spEmitterActiveInterpolator = interpolator;
    }
}

void NiPSysEmitterCtlr::RecomputeKeyTimeRange()
{
    if (IsManagerControlled())
    {
        return;
    }
    float low = FLT_MAX;
    float high = -FLT_MAX;
    for (NiInterpolator* interpolator : {static_cast<NiInterpolator*>(m_spInterpolator),
                                         static_cast<NiInterpolator*>(m_spEmitterActiveInterpolator)})
    {
        if (interpolator != nullptr)
        {
            float begin = 0.0f;
            float end = 0.0f;
            interpolator->GetKeyTimeRange(begin, end);
            low = std::min(low, begin);
            high = std::max(high, end);
        }
    }
    if (low > high)
    {
        low = 0.0f;
        high = 0.0f;
    }
    m_fLoKeyTime = low;
    m_fHiKeyTime = high;
}

NiInterpolatorPtr NiPSysEmitterCtlr::MakePoseInterpolator(uint16_t index)
{
    switch (index)
    {
    case kBirthRateIndex:
        return new NiFloatInterpolator(0.0f);
    case kEmitterActiveIndex:
        return new NiBoolInterpolator(false);
    default:
        return nullptr;
    }
}

NiPointer<NiBlendInterpolator> NiPSysEmitterCtlr::MakeBlendInterpolator(uint16_t index,
                                                                        bool managerControlled, bool,
                                                                        float weightThreshold,
                                                                        uint8_t arraySize)
{
    switch (index)
    {
    case kBirthRateIndex:
        return new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
    case kEmitterActiveIndex:
        return new NiBlendBoolInterpolator(managerControlled, weightThreshold, arraySize);
    default:
        return nullptr;
    }
}

void NiPSysEmitterCtlr::EnsureKeysAtTimeRange(float start, float end)
{
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->EnsureKeysAtTimeRange(start, end);
    }
    if (m_spEmitterActiveInterpolator != nullptr)
    {
        m_spEmitterActiveInterpolator->EnsureKeysAtTimeRange(start, end);
    }
}

bool NiPSysEmitterCtlr::AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const
{
    switch (index)
    {
    case kBirthRateIndex:
        return NiIsKindOf(&NiFloatInterpolator::ms_RTTI, interpolator) ||
               NiIsKindOf(&NiBlendFloatInterpolator::ms_RTTI, interpolator);
    case kEmitterActiveIndex:
        return NiIsKindOf(&NiBoolInterpolator::ms_RTTI, interpolator) ||
               NiIsKindOf(&NiBlendBoolInterpolator::ms_RTTI, interpolator);
    default:
        return false;
    }
}

bool NiPSysEmitterCtlr::AcceptsTarget(NiObjectNET* target) const
{
    return NiPSysModifierCtlr::AcceptsTarget(target) &&
           NiIsKindOf(&NiPSysEmitter::ms_RTTI,
                      static_cast<NiParticleSystem*>(target)->GetModifierByName(m_kModifierName));
}

void NiPSysEmitterCtlr::Stop()
{
    NiPSysModifierCtlr::Stop();
    m_fLastEmissionTime = kUnset;
}

void NiPSysEmitterCtlr::EmitForInterval(float a, float b, float c, float d, float rate, float emitTime)
{
    if (!(rate > 0.0f) || !(b > a) || !(c > a) || !(b > d))
    {
        return;
    }
    // Only a bound emitter can take the particles; a same-named modifier of another class cannot.
    auto* emitter = NiDynamicCast(NiPSysEmitter, m_pkModifier);
    if (emitter == nullptr)
    {
        return;
    }
    const float e = (b >= c) ? c - a : b - a;
    const float f = (d >= a) ? d - a : 0.0f;
    const int64_t g = GridIndex(f * rate);
    int64_t count = GridIndex(e * rate) - g;
    // Counts beyond what an interval or the data can take are cut instead of wrapping.
    count = std::clamp<int64_t>(count, 0, kMaxIntervalCount);
    if (NiParticleSystem* system = emitter->GetSystemPointer())
    {
        if (NiPSysData* data = system->GetPSysData())
        {
            const int64_t used = int64_t(data->GetActiveVertexCount()) + data->GetNumAddedParticles();
            count = std::min<int64_t>(count, std::max<int64_t>(0, int64_t(data->GetVertexCount()) - used));
        }
    }
    m_uiAgeCount = 0;
    if (!ReserveAges(static_cast<uint32_t>(count)))
    {
        count = 0;
    }
    const float step = 1.0f / rate;
    for (int64_t k = 1; k <= count; ++k)
    {
        m_pfAges[m_uiAgeCount++] = e - static_cast<float>(g + k) * step;
    }
    emitter->EmitParticles(emitTime, static_cast<uint16_t>(count), m_pfAges);
}

float NiPSysEmitterCtlr::BirthRateAt(NiInterpolator* birthRate, float time)
{
    float rate = 0.0f;
    return birthRate->EvaluateFloat(time, m_pkTarget, rate) ? rate : 0.0f;
}

void NiPSysEmitterCtlr::Update(float time)
{
    if (GetLastTime() > time)
    {
        m_fLastEmissionTime = kUnset;
    }
    NiParticleSystem* system = GetSystem();
    if (system == nullptr || m_pkModifier == nullptr)
    {
        return;
    }
    if (IsManagerControlled())
    {
        SetScaledTime(-FLT_MAX);
    }
    if (ShouldSkipUpdate(time))
    {
        return;
    }
    if (m_spInterpolator == nullptr || m_spEmitterActiveInterpolator == nullptr)
    {
        return;
    }

    float activeBlendTime = kUnset;
    float birthBlendTime = kUnset;
    NiInterpolator* active = EffectiveInterpolator<NiBoolInterpolator, NiBlendBoolInterpolator>(
        m_spEmitterActiveInterpolator, activeBlendTime);
    NiInterpolator* birthRate = EffectiveInterpolator<NiFloatInterpolator, NiBlendFloatInterpolator>(
        m_spInterpolator, birthBlendTime);
    float t = GetScaledTime();
    if (activeBlendTime != kUnset || birthBlendTime != kUnset)
    {
        t = birthBlendTime;
    }
    if (active == nullptr || birthRate == nullptr)
    {
        return;
    }
    if (IsManagerControlled() && birthRate != m_pkLastBirthRateInterpolator)
    {
        // A sequence took over: emission restarts at its time without filling the jump.
        m_fLastEmissionTime = t;
        bool on = false;
        m_bLastActive = active->EvaluateBool(t, m_pkTarget, on) && on;
        m_pkLastBirthRateInterpolator = birthRate;
        return;
    }
    m_pkLastBirthRateInterpolator = birthRate;
    // A birth-blend time of none leaves nothing to emit at.
    if (t == kUnset)
    {
        return;
    }
    const float systemLast = system->GetLastTime();
    auto* activeKeys = static_cast<NiBoolInterpolator*>(active);
    if (activeKeys->GetChannelKeyCount(0) > 0)
    {
        UpdateKeyedActive(t, systemLast, active, birthRate);
    }
    else if (activeKeys->IsChannelPosed(0))
    {
        UpdateConstantActive(t, systemLast, active, birthRate);
    }
}

void NiPSysEmitterCtlr::UpdateConstantActive(float t, float systemLast, NiInterpolator* active,
                                             NiInterpolator* birthRate)
{
    bool on = false;
    if (!active->EvaluateBool(0.0f, m_pkTarget, on) || !on)
    {
        return;
    }
    float p = m_fLastEmissionTime;
    m_fLastEmissionTime = t;
    if (p == kUnset)
    {
        // Without a previous emission there is no interval yet: the first update only records.
        m_bLastActive = true;
        return;
    }
    m_bLastActive = true;
    auto* rateKeys = static_cast<NiFloatInterpolator*>(birthRate);
    uint32_t count = 0;
    KeyInterpolation type = INTERP_NONE;
    uint8_t size = 0;
    const NiAnimationKey* keys = rateKeys->GetKeys(count, type, size);
    if (count == 0 || keys == nullptr)
    {
        float dt = t - p;
        if (p > t)
        {
            p = 0.0f;
            dt = t;
        }
        float rate = 0.0f;
        if (!birthRate->EvaluateFloat(0.0f, m_pkTarget, rate))
        {
            return;
        }
        EmitForInterval(0.0f, t, t, p, rate, systemLast + dt);
        return;
    }
    const float first = KeyTime(keys, 0, size);
    const float last = KeyTime(keys, count - 1, size);
    float carry = 0.0f;
    if (p > t)
    {
        const float tailRate = BirthRateAt(birthRate, Midpoint(p, last));
        EmitForInterval(first, last, last, p, tailRate, systemLast + (last - p));
        carry = last - p;
        p = first;
    }
    const float rate = BirthRateAt(birthRate, Midpoint(p, t));
    EmitForInterval(first, t, t, p, rate, systemLast + carry + (t - p));
}

void NiPSysEmitterCtlr::UpdateKeyedActive(float t, float systemLast, NiInterpolator* active,
                                          NiInterpolator* birthRate)
{
    uint32_t n = 0;
    KeyInterpolation type = INTERP_NONE;
    uint8_t size = 0;
    const NiAnimationKey* keys = static_cast<NiBoolInterpolator*>(active)->GetKeys(n, type, size);
    if (n == 0 || keys == nullptr || size == 0)
    {
        return;
    }
    auto valueAt = [&](float time)
    {
        uint32_t hint = 0;
        return InterpolateBoolKeys(n, hint, time, keys, type, size);
    };

    const bool now = valueAt(t);
    if (m_fLastEmissionTime == kUnset)
    {
        m_fLastEmissionTime = t;
        m_bLastActive = now;
        return;
    }
    float p = m_fLastEmissionTime;
    bool wasOn = m_bLastActive;
    m_fLastEmissionTime = t;
    m_bLastActive = now;

    // Each pass handles one run of on-keys; the runs are bounded by the key count.
    for (uint32_t pass = 0; pass <= n; ++pass)
    {
        const bool wrapped = p > t;
        uint32_t s = n;
        if (wasOn)
        {
            s = 0;
            for (uint32_t i = 0; i < n; ++i)
            {
                if (KeyTime(keys, i, size) <= p && !BoolKeyValue(keys, i, size))
                {
                    s = i + 1;
                }
            }
        }
        else
        {
            for (uint32_t i = 0; i < n && s == n; ++i)
            {
                const float keyTime = KeyTime(keys, i, size);
                if (keyTime > p && BoolKeyValue(keys, i, size) && (wrapped || keyTime <= t))
                {
                    s = i;
                }
            }
            if (s == n)
            {
                if (!wrapped)
                {
                    return;
                }
                for (uint32_t i = 0; i < n && s == n; ++i)
                {
                    if (KeyTime(keys, i, size) < t && BoolKeyValue(keys, i, size))
                    {
                        s = i;
                    }
                }
                if (s == n)
                {
                    return;
                }
            }
        }
        if (s >= n)
        {
            return;
        }
        uint32_t e = n - 1;
        for (uint32_t i = s; i < n; ++i)
        {
            if (!BoolKeyValue(keys, i, size))
            {
                e = i;
                break;
            }
        }
        const float start = KeyTime(keys, s, size);
        const float end = KeyTime(keys, e, size);

        float a = start;
        float b = end;
        float c = end;
        float d = p;
        float rateTime = Midpoint(start, end);
        if (wrapped)
        {
            if (end > p)
            {
                c = KeyTime(keys, n - 1, size);
            }
            else
            {
                b = std::min(t, end);
                c = t;
                d = KeyTime(keys, 0, size);
                rateTime = Midpoint(start, b);
            }
        }
        else if (t <= end)
        {
            c = t;
            rateTime = t;
        }
        float emitTime = systemLast + t - p;
        if (wrapped)
        {
            emitTime += m_fHiKeyTime - m_fLoKeyTime;
        }
        EmitForInterval(a, b, c, d, BirthRateAt(birthRate, rateTime), emitTime);
        if (t <= end || e == n - 1)
        {
            return;
        }
        wasOn = valueAt(c);
        p = c;
    }
}

NiObject* NiPSysEmitterCtlr::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysEmitterCtlr;
    CopyMembers(clone, cloning);
    if (m_spEmitterActiveInterpolator != nullptr)
    {
        clone->m_spEmitterActiveInterpolator =
            NiDynamicCast(NiInterpolator, cloning.CloneObject(m_spEmitterActiveInterpolator));
    }
    return clone;
}

void NiPSysEmitterCtlr::LoadBinary(NiStream& stream)
{
    NiPSysModifierCtlr::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiPSysEmitterCtlr::LinkObject(NiStream& stream)
{
    NiPSysModifierCtlr::LinkObject(stream);
    NiObject* linked = stream.GetObjectFromLinkID();
    if (stream.GetFileVersion() >= kVersionInterpolators)
    {
        m_spEmitterActiveInterpolator = stream.LinkedAs<NiInterpolator>(linked);
        return;
    }
    NiPSysEmitterCtlrDataPtr data = stream.LinkedAs<NiPSysEmitterCtlrData>(linked);
    if (data == nullptr)
    {
        return;
    }
    uint32_t count = 0;
    KeyInterpolation type = INTERP_NONE;
    uint8_t size = 0;
    NiAnimationKey* keys = data->GetBirthRateKeys(count, type, size);
    NiPointer<NiFloatInterpolator> birthRate = new NiFloatInterpolator;
    birthRate->ReplaceKeys(count, keys, type);
    SetInterpolatorAt(birthRate, kBirthRateIndex);

    keys = data->GetActiveKeys(count, type, size);
    NiPointer<NiBoolInterpolator> active = new NiBoolInterpolator;
    if (keys != nullptr && count > 0)
    {
        NiBoolDataPtr boolData = new NiBoolData;
        boolData->ReplaceKeys(keys, count, type);
        active->SetData(boolData);
    }
    SetInterpolatorAt(active, kEmitterActiveIndex);
    // The interpolators own the arrays now.
    data->ReleaseKeys();
}

bool NiPSysEmitterCtlr::RegisterStreamables(NiStream& stream)
{
    if (!NiPSysModifierCtlr::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spEmitterActiveInterpolator != nullptr)
    {
        m_spEmitterActiveInterpolator->RegisterStreamables(stream);
    }
    return true;
}

void NiPSysEmitterCtlr::SaveBinary(NiStream& stream)
{
    NiPSysModifierCtlr::SaveBinary(stream);
    stream.SaveLinkID(m_spEmitterActiveInterpolator);
}

bool NiPSysEmitterCtlr::IsEqual(NiObject* object)
{
    if (!NiPSysModifierCtlr::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysEmitterCtlr*>(object);
    if (m_spEmitterActiveInterpolator == nullptr || other->m_spEmitterActiveInterpolator == nullptr)
    {
        return m_spEmitterActiveInterpolator == nullptr && other->m_spEmitterActiveInterpolator == nullptr;
    }
    return m_spEmitterActiveInterpolator->IsEqual(other->m_spEmitterActiveInterpolator);
}

void NiPSysEmitterCtlr::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifierCtlr::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysEmitterCtlr"));
    if (m_spEmitterActiveInterpolator != nullptr)
    {
        m_spEmitterActiveInterpolator->GetViewerStrings(strings);
    }
}

void NiPSysEmitterCtlr::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifierCtlr::ProcessClone(cloning);
    if (m_spEmitterActiveInterpolator != nullptr)
    {
        m_spEmitterActiveInterpolator->ProcessClone(cloning);
    }
}

// ---------------------------------------------------------------------------------------------
// NiPSysEmitterCtlrData

NiPSysEmitterCtlrData::~NiPSysEmitterCtlrData()
{
    DeleteKeyArray(KEY_FLOAT, m_eBirthRateKeyType, m_pkBirthRateKeys, m_uiNumBirthRateKeys);
    DeleteKeyArray(KEY_BOOL, m_eActiveKeyType, m_pkActiveKeys, m_uiNumActiveKeys);
}

void NiPSysEmitterCtlrData::SetBirthRateKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation type)
{
    if (keys != m_pkBirthRateKeys)
    {
        DeleteKeyArray(KEY_FLOAT, m_eBirthRateKeyType, m_pkBirthRateKeys, m_uiNumBirthRateKeys);
    }
    if (keys == nullptr || count == 0)
    {
        if (keys != nullptr)
        {
            DeleteKeyArray(KEY_FLOAT, type, keys, count);
        }
        m_pkBirthRateKeys = nullptr;
        m_uiNumBirthRateKeys = 0;
        m_ucBirthRateKeySize = 0;
        m_eBirthRateKeyType = INTERP_NONE;
        return;
    }
    m_pkBirthRateKeys = keys;
    m_uiNumBirthRateKeys = count;
    m_eBirthRateKeyType = type;
    m_ucBirthRateKeySize = KeyOperationTable::FloatKeySize(type);
}

void NiPSysEmitterCtlrData::SetActiveKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation type)
{
    if (keys != m_pkActiveKeys)
    {
        DeleteKeyArray(KEY_BOOL, m_eActiveKeyType, m_pkActiveKeys, m_uiNumActiveKeys);
    }
    if (keys == nullptr || count == 0)
    {
        if (keys != nullptr)
        {
            DeleteKeyArray(KEY_BOOL, type, keys, count);
        }
        m_pkActiveKeys = nullptr;
        m_uiNumActiveKeys = 0;
        m_ucActiveKeySize = 0;
        return;
    }
    m_pkActiveKeys = keys;
    m_uiNumActiveKeys = count;
    m_eActiveKeyType = type;
    m_ucActiveKeySize = KeyOperationTable::BoolKeySize(type);
}

NiAnimationKey* NiPSysEmitterCtlrData::GetBirthRateKeys(uint32_t& count, KeyInterpolation& type,
                                                        uint8_t& size) const
{
    count = m_uiNumBirthRateKeys;
    type = m_eBirthRateKeyType;
    size = m_ucBirthRateKeySize;
    return m_pkBirthRateKeys;
}

NiAnimationKey* NiPSysEmitterCtlrData::GetActiveKeys(uint32_t& count, KeyInterpolation& type,
                                                     uint8_t& size) const
{
    count = m_uiNumActiveKeys;
    type = m_eActiveKeyType;
    size = m_ucActiveKeySize;
    return m_pkActiveKeys;
}

void NiPSysEmitterCtlrData::ReleaseKeys()
{
    m_pkBirthRateKeys = nullptr;
    m_uiNumBirthRateKeys = 0;
    m_ucBirthRateKeySize = 0;
    m_eBirthRateKeyType = INTERP_NONE;
    m_pkActiveKeys = nullptr;
    m_uiNumActiveKeys = 0;
    m_ucActiveKeySize = 0;
    m_eActiveKeyType = INTERP_NONE;
}

void NiPSysEmitterCtlrData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    uint32_t count = 0;
    stream.Read(count);
    if (count > 0 && !stream.IsCorrupt())
    {
        uint32_t type = 0;
        stream.Read(type);
        NiAnimationKey* keys = nullptr;
        if (!IsAcceptedKeyType(KEY_FLOAT, type) ||
            !LoadKeyRecords(stream, KEY_FLOAT, static_cast<KeyInterpolation>(type), count, keys))
        {
            stream.MarkCorrupt();
            return;
        }
        SetBirthRateKeys(keys, count, static_cast<KeyInterpolation>(type));
    }
    count = 0;
    stream.Read(count);
    if (count > 0 && !stream.IsCorrupt())
    {
        uint32_t type = INTERP_STEP;
        if (stream.GetFileVersion() >= NiPSysEmitterCtlr::kVersionInterpolators)
        {
            stream.Read(type);
        }
        NiAnimationKey* keys = nullptr;
        if (!IsAcceptedKeyType(KEY_BOOL, type) ||
            !LoadKeyRecords(stream, KEY_BOOL, static_cast<KeyInterpolation>(type), count, keys))
        {
            stream.MarkCorrupt();
            return;
        }
        SetActiveKeys(keys, count, static_cast<KeyInterpolation>(type));
    }
}

void NiPSysEmitterCtlrData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    SaveKeyBlock(stream, KEY_FLOAT, m_eBirthRateKeyType, m_pkBirthRateKeys, m_uiNumBirthRateKeys);
    SaveKeyBlock(stream, KEY_BOOL, m_eActiveKeyType, m_pkActiveKeys, m_uiNumActiveKeys);
}

bool NiPSysEmitterCtlrData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysEmitterCtlrData*>(object);
    if (m_uiNumBirthRateKeys != other->m_uiNumBirthRateKeys ||
        m_eBirthRateKeyType != other->m_eBirthRateKeyType ||
        m_ucBirthRateKeySize != other->m_ucBirthRateKeySize ||
        m_uiNumActiveKeys != other->m_uiNumActiveKeys || m_eActiveKeyType != other->m_eActiveKeyType ||
        m_ucActiveKeySize != other->m_ucActiveKeySize)
    {
        return false;
    }
    auto birthEqual = KeyOperationTable::GetKeysEqual(KEY_FLOAT, m_eBirthRateKeyType);
    for (uint32_t i = 0; i < m_uiNumBirthRateKeys && birthEqual != nullptr; ++i)
    {
        if (!birthEqual(KeyAt(m_pkBirthRateKeys, i, m_ucBirthRateKeySize),
                        KeyAt(other->m_pkBirthRateKeys, i, m_ucBirthRateKeySize)))
        {
            return false;
        }
    }
    auto activeEqual = KeyOperationTable::GetKeysEqual(KEY_BOOL, m_eActiveKeyType);
    for (uint32_t i = 0; i < m_uiNumActiveKeys && activeEqual != nullptr; ++i)
    {
        if (!activeEqual(KeyAt(m_pkActiveKeys, i, m_ucActiveKeySize),
                         KeyAt(other->m_pkActiveKeys, i, m_ucActiveKeySize)))
        {
            return false;
        }
    }
    return true;
}

void NiPSysEmitterCtlrData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysEmitterCtlrData"));
    NiAddViewerString(strings, NiGetViewerString("Num Birth Rate Keys", m_uiNumBirthRateKeys));
    const char* typeName = "Unknown";
    switch (m_eBirthRateKeyType)
    {
    case INTERP_LIN:
        typeName = "LINKEY";
        break;
    case INTERP_BEZIER:
        typeName = "BEZKEY";
        break;
    case INTERP_TCB:
        typeName = "TCBKEY";
        break;
    default:
        break;
    }
    NiAddViewerString(strings, NiGetViewerString("Birth Rate Key Type", typeName));
    NiAddViewerString(strings, NiGetViewerString("Num Emitter Active Keys", m_uiNumActiveKeys));
}
