// Path animation: segment search by key time or by arc length, the curve frame with its blended
// normals, facing axis and bank, and the controller and interpolator around them.
#include "engine/animation/NiPathAnimation.h"

#include "engine/animation/NiQuatTransform.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cmath>
#include <cstring>
#include <numbers>

NiImplementRTTI(NiPathController, NiTimeController);
NiImplementRTTI(NiPathInterpolator, NiKeyBasedInterpolator);

namespace
{
constexpr float kPathGaussA[5] = {0.046910077f, 0.23076534f, 0.5f, 0.76923466f, 0.9530899f};
constexpr float kPathGaussW[5] = {0.11846344f, 0.23931433f, 0.28444445f, 0.23931433f, 0.11846344f};

NiPoint3 PathUnit(NiPoint3 v)
{
    v.Unitize();
    return v;
}

// Every position key record starts with its time and its point.
NiPoint3 PathKeyPoint(const NiAnimationKey* key)
{
    NiPoint3 p;
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(key) + sizeof(float), sizeof(NiPoint3));
    return p;
}

bool PathSameData(NiObject* a, NiObject* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == nullptr && b == nullptr;
    }
    return a->IsEqual(b);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiPathCore

void NiPathCore::CopyFrom(const NiPathCore& other)
{
    m_usPathFlags = other.m_usPathFlags;
    m_spPositionKeys = other.m_spPositionKeys;
    m_spPercentKeys = other.m_spPercentKeys;
    m_fPathLength = other.m_fPathLength;
    m_fBankLimit = other.m_fBankLimit;
    m_fNormalBlend = other.m_fNormalBlend;
    m_usFacingAxis = other.m_usFacingAxis;
    m_fCurvatureLimit = other.m_fCurvatureLimit;
    m_iBankSign = other.m_iBankSign;
    m_pfArcLengths.reset();
    const uint32_t n = m_spPositionKeys != nullptr ? m_spPositionKeys->GetNumKeys() : 0;
    if (other.m_pfArcLengths != nullptr && n > 0)
    {
        m_pfArcLengths = std::make_unique<float[]>(n);
        std::memcpy(m_pfArcLengths.get(), other.m_pfArcLengths.get(), n * sizeof(float));
    }
}

void NiPathCore::SetBit(uint16_t bit, bool on)
{
    m_usPathFlags = static_cast<uint16_t>(on ? (m_usPathFlags | bit) : (m_usPathFlags & ~bit));
}

void NiPathCore::SetConstantSpeed(bool on)
{
    SetBit(PATH_CONSTANT_SPEED, on);
    if (on && ((m_usPathFlags & PATH_LENGTH_STALE) != 0 || m_fPathLength < 0.0f))
    {
        BuildArcLengths();
    }
}

void NiPathCore::SetPositionKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    if (m_spPositionKeys == nullptr)
    {
        m_spPositionKeys = new NiPosData;
    }
    m_spPositionKeys->ReplaceKeys(keys, count, interp);
    m_uiPositionCache = 0;
    if (count > 0)
    {
        const uint8_t stride = m_spPositionKeys->GetKeyStride();
        const NiPoint3 first = PathKeyPoint(KeyAt(keys, 0, stride));
        const NiPoint3 last = PathKeyPoint(KeyAt(keys, count - 1, stride));
        SetBit(PATH_OPEN, first.x != last.x || first.y != last.y || first.z != last.z);
    }
    DataChanged();
}

void NiPathCore::SetPercentKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    if (m_spPercentKeys == nullptr)
    {
        m_spPercentKeys = new NiFloatData;
    }
    m_spPercentKeys->ReplaceKeys(keys, count, interp);
    m_uiPercentCache = 0;
}

void NiPathCore::DataChanged()
{
    SetBit(PATH_LENGTH_STALE, true);
    if ((m_usPathFlags & PATH_CONSTANT_SPEED) != 0)
    {
        BuildArcLengths();
    }
    if (m_spPositionKeys != nullptr && m_spPositionKeys->GetNumKeys() > 0)
    {
        const auto curvature =
            KeyOperationTable::GetMaxCurvature(KEY_POSITION, m_spPositionKeys->GetKeyType());
        m_fCurvatureLimit = curvature != nullptr
                                ? curvature(m_spPositionKeys->GetKeyArray(), m_spPositionKeys->GetNumKeys())
                                : 0.0f;
    }
}

float NiPathCore::GetPathLength()
{
    if (m_fPathLength < 0.0f || (m_usPathFlags & PATH_LENGTH_STALE) != 0)
    {
        BuildArcLengths();
    }
    return m_fPathLength;
}

void NiPathCore::BuildArcLengths()
{
    const uint32_t n = m_spPositionKeys != nullptr ? m_spPositionKeys->GetNumKeys() : 0;
    m_pfArcLengths.reset();
    if (n == 0)
    {
        m_fPathLength = 0.0f;
        SetBit(PATH_LENGTH_STALE, false);
        return;
    }
    m_pfArcLengths = std::make_unique<float[]>(n);
    m_pfArcLengths[0] = 0.0f;
    for (uint32_t k = 0; k + 1 < n; ++k)
    {
        m_pfArcLengths[k + 1] = m_pfArcLengths[k] + SegmentLength(k, k + 1, 1.0f);
    }
    m_fPathLength = m_pfArcLengths[n - 1];
    SetBit(PATH_LENGTH_STALE, false);
}

bool NiPathCore::HasKeys() const
{
    return m_spPercentKeys != nullptr && m_spPercentKeys->GetNumKeys() > 0 && m_spPositionKeys != nullptr &&
           m_spPositionKeys->GetNumKeys() > 0;
}

float NiPathCore::PercentAt(float time)
{
    return InterpolateFloatKeys(m_spPercentKeys->GetNumKeys(), m_uiPercentCache, time,
                                m_spPercentKeys->GetKeyArray(), m_spPercentKeys->GetKeyType(),
                                m_spPercentKeys->GetKeyStride());
}

void NiPathCore::FindPathSegment(float percent, uint32_t& i0, uint32_t& i1, float& u)
{
    const uint32_t n = m_spPositionKeys->GetNumKeys();
    if (n < 2)
    {
        // A single key is the whole path.
        i0 = i1 = 0;
        u = 0.0f;
        return;
    }
    if ((m_usPathFlags & PATH_CONSTANT_SPEED) != 0)
    {
        ConstantSpeedSegment(percent, i0, i1, u);
        m_uiPositionCache = i0;
        return;
    }
    const NiAnimationKey* keys = m_spPositionKeys->GetKeyArray();
    const uint8_t stride = m_spPositionKeys->GetKeyStride();
    auto timeAt = [&](uint32_t i) { return KeyAt(keys, i, stride)->m_fTime; };
    if (percent <= timeAt(0))
    {
        i0 = 0;
        i1 = 1;
        u = 0.0f;
        return;
    }
    if (percent >= timeAt(n - 1))
    {
        i0 = n - 2;
        i1 = n - 1;
        u = 1.0f;
        return;
    }
    uint32_t i = m_uiPositionCache < n - 1 ? m_uiPositionCache : 0;
    bool restarted = false;
    while (true)
    {
        const float t0 = timeAt(i);
        const float t1 = timeAt(i + 1);
        if (percent == t0 || (t0 < percent && percent < t1))
        {
            break;
        }
        if (i + 2 >= n)
        {
            if (restarted)
            {
                break;
            }
            restarted = true;
            i = 0;
            continue;
        }
        ++i;
    }
    m_uiPositionCache = i;
    i0 = i;
    i1 = i + 1;
    const float span = timeAt(i + 1) - timeAt(i);
    u = span != 0.0f ? (percent - timeAt(i)) / span : 0.0f;
}

void NiPathCore::ConstantSpeedSegment(float x, uint32_t& i0, uint32_t& i1, float& u)
{
    const uint32_t n = m_spPositionKeys->GetNumKeys();
    if (x == 0.0f)
    {
        i0 = 0;
        i1 = 1;
        u = 0.0f;
        return;
    }
    if (x < 0.0f)
    {
        x = std::fmod(x, 1.0f) + 1.0f;
    }
    if (x == 1.0f)
    {
        i0 = n - 2;
        i1 = n - 1;
        u = 1.0f;
        return;
    }
    if (x > 1.0f)
    {
        x = std::fmod(x, 1.0f);
    }
    const float length = GetPathLength();
    float s = length * x;
    const float* arc = m_pfArcLengths.get();
    uint32_t i = 0;
    while (i + 2 < n && s > arc[i + 1])
    {
        ++i;
    }
    s -= arc[i];
    const float span = arc[i + 1] - arc[i];
    u = span != 0.0f ? s / span : 0.0f;
    for (int step = 0; step < 32; ++step)
    {
        const float f = SegmentLength(i, i + 1, u) - s;
        if (std::fabs(f) <= 0.0001f)
        {
            break;
        }
        const float speed = PathSpeed(i, i + 1, u);
        if (speed == 0.0f)
        {
            // A segment of no length: nothing to refine.
            break;
        }
        u -= f / speed;
    }
    i0 = i;
    i1 = i + 1;
}

float NiPathCore::PathSpeed(uint32_t i0, uint32_t i1, float u) const
{
    const KeyInterpolation interp = m_spPositionKeys->GetKeyType();
    const auto derivative = KeyOperationTable::GetFirstDerivative(KEY_POSITION, interp);
    if (derivative == nullptr)
    {
        return 0.0f;
    }
    const NiAnimationKey* keys = m_spPositionKeys->GetKeyArray();
    const uint8_t stride = m_spPositionKeys->GetKeyStride();
    NiPoint3 d(0.0f, 0.0f, 0.0f);
    derivative(u, KeyAt(keys, i0, stride), KeyAt(keys, i1, stride), d);
    return d.Length();
}

float NiPathCore::SegmentLength(uint32_t i0, uint32_t i1, float u) const
{
    float sum = 0.0f;
    for (int k = 0; k < 5; ++k)
    {
        sum += kPathGaussW[k] * PathSpeed(i0, i1, u * kPathGaussA[k]);
    }
    return u * sum;
}

NiPoint3 NiPathCore::PathPosition(uint32_t i0, uint32_t i1, float u) const
{
    if (m_spPositionKeys == nullptr || m_spPositionKeys->GetNumKeys() == 0)
    {
        return NiPoint3(0.0f, 0.0f, 0.0f);
    }
    const NiAnimationKey* keys = m_spPositionKeys->GetKeyArray();
    const uint8_t stride = m_spPositionKeys->GetKeyStride();
    if (i0 == i1)
    {
        return PathKeyPoint(KeyAt(keys, i0, stride));
    }
    const auto interpolate = KeyOperationTable::GetInterpolate(KEY_POSITION, m_spPositionKeys->GetKeyType());
    NiPoint3 value = PathKeyPoint(KeyAt(keys, i0, stride));
    if (interpolate != nullptr)
    {
        interpolate(u, KeyAt(keys, i0, stride), KeyAt(keys, i1, stride), &value);
    }
    return value;
}

void NiPathCore::CurveFrameAt(uint32_t i0, uint32_t i1, float u, NiPoint3& t, NiPoint3& n, NiPoint3& b,
                              float& k) const
{
    const NiAnimationKey* keys = m_spPositionKeys->GetKeyArray();
    const uint8_t stride = m_spPositionKeys->GetKeyStride();
    ComputeCurveFrame(m_spPositionKeys->GetKeyType(), u, KeyAt(keys, i0, stride), KeyAt(keys, i1, stride), t,
                      n, b, k);
}

NiMatrix3 NiPathCore::PathRotation(uint32_t i0, uint32_t i1, float u) const
{
    NiMatrix3 result;
    result.MakeIdentity();
    const uint32_t count = m_spPositionKeys != nullptr ? m_spPositionKeys->GetNumKeys() : 0;
    if (count < 2 || i0 == i1)
    {
        return result;
    }
    NiPoint3 t;
    NiPoint3 n;
    NiPoint3 b;
    float k = 0.0f;
    CurveFrameAt(i0, i1, u, t, n, b, k);
    if ((m_usPathFlags & PATH_CURVE_FRAME) == 0)
    {
        NiPoint3 y = PathUnit(NiPoint3(0.0f, 0.0f, 1.0f).Cross(t));
        if (y.SqrLength() == 0.0f)
        {
            // A vertical tangent: the world x axis stands in for up.
            y = PathUnit(NiPoint3(1.0f, 0.0f, 0.0f).Cross(t));
        }
        result.SetCols(t, y, t.Cross(y));
    }
    else
    {
        const float blend = m_fNormalBlend;
        const bool open = (m_usPathFlags & PATH_OPEN) != 0;
        if (blend != 0.0f && u >= 1.0f - blend)
        {
            uint32_t next0 = i1;
            uint32_t next1 = i1 + 1;
            if (!open && i1 == count - 1)
            {
                next0 = 0;
                next1 = 1;
            }
            if (next0 < count - 1)
            {
                const float w = (1.0f - u + blend) / (2.0f * blend);
                NiPoint3 t1, n1, b1, t2, n2, b2;
                float k1 = 0.0f;
                float k2 = 0.0f;
                CurveFrameAt(i0, i1, 1.0f - blend, t1, n1, b1, k1);
                CurveFrameAt(next0, next1, blend, t2, n2, b2, k2);
                n = PathUnit(w * n1 + (1.0f - w) * n2);
                k = w * k1 + (1.0f - w) * k2;
                b = t.Cross(n);
            }
        }
        else if (blend != 0.0f && u <= blend)
        {
            uint32_t prevEnd = i0;
            if (!open && i0 == 0)
            {
                prevEnd = count - 1;
            }
            if (prevEnd != 0)
            {
                const float w = (blend - u) / (2.0f * blend);
                NiPoint3 t1, n1, b1, t2, n2, b2;
                float k1 = 0.0f;
                float k2 = 0.0f;
                CurveFrameAt(i0, i1, blend, t1, n1, b1, k1);
                CurveFrameAt(prevEnd - 1, prevEnd, 1.0f - blend, t2, n2, b2, k2);
                n = PathUnit((1.0f - w) * n1 + w * n2);
                k = (1.0f - w) * k1 + w * k2;
                b = t.Cross(n);
            }
        }
        result.SetCols(t, -n, -b);
    }
    if ((m_usPathFlags & PATH_FLIP) != 0)
    {
        result.SetCol(0, -result.GetCol(0));
        result.SetCol(1, -result.GetCol(1));
    }
    const NiPoint3 c0 = result.GetCol(0);
    const NiPoint3 c1 = result.GetCol(1);
    const NiPoint3 c2 = result.GetCol(2);
    if (m_usFacingAxis == 1)
    {
        result.SetCols(-c1, c0, c2);
    }
    else if (m_usFacingAxis == 2)
    {
        result.SetCols(-c2, c1, c0);
    }
    if ((m_usPathFlags & PATH_BANK) != 0)
    {
        float angle = static_cast<float>(m_iBankSign) * m_fBankLimit;
        if (k < m_fCurvatureLimit)
        {
            angle *= std::atan(k / m_fCurvatureLimit) * 4.0f / std::numbers::pi_v<float>;
        }
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float x = t.x;
        const float y = t.y;
        const float z = t.z;
        const float o = 1.0f - c;
        NiMatrix3 bank;
        bank.SetEntry(0, 0, x * x * o + c);
        bank.SetEntry(0, 1, x * y * o + z * s);
        bank.SetEntry(0, 2, x * z * o - y * s);
        bank.SetEntry(1, 0, x * y * o - z * s);
        bank.SetEntry(1, 1, y * y * o + c);
        bank.SetEntry(1, 2, y * z * o + x * s);
        bank.SetEntry(2, 0, x * z * o + y * s);
        bank.SetEntry(2, 1, y * z * o - x * s);
        bank.SetEntry(2, 2, z * z * o + c);
        result = bank * result;
    }
    return result;
}

void NiPathCore::Load(NiStream& stream)
{
    stream.Read(m_usPathFlags);
    stream.Read(m_iBankSign);
    stream.Read(m_fBankLimit);
    stream.Read(m_fNormalBlend);
    stream.Read(m_usFacingAxis);
    stream.ReadLinkID();
    stream.ReadLinkID();
}

void NiPathCore::Save(NiStream& stream) const
{
    stream.Write(m_usPathFlags);
    stream.Write(m_iBankSign);
    stream.Write(m_fBankLimit);
    stream.Write(m_fNormalBlend);
    stream.Write(m_usFacingAxis);
    stream.SaveLinkID(m_spPositionKeys);
    stream.SaveLinkID(m_spPercentKeys);
}

bool NiPathCore::Equals(const NiPathCore& other) const
{
    if (!PathSameData(m_spPositionKeys, other.m_spPositionKeys) ||
        !PathSameData(m_spPercentKeys, other.m_spPercentKeys))
    {
        return false;
    }
    if ((m_pfArcLengths == nullptr) != (other.m_pfArcLengths == nullptr))
    {
        return false;
    }
    if (m_pfArcLengths != nullptr)
    {
        const uint32_t n = m_spPositionKeys != nullptr ? m_spPositionKeys->GetNumKeys() : 0;
        if (std::memcmp(m_pfArcLengths.get(), other.m_pfArcLengths.get(), n * sizeof(float)) != 0)
        {
            return false;
        }
    }
    return m_fPathLength == other.m_fPathLength && (m_usPathFlags & 0x7F) == (other.m_usPathFlags & 0x7F) &&
           m_iBankSign == other.m_iBankSign && m_fBankLimit == other.m_fBankLimit &&
           m_fNormalBlend == other.m_fNormalBlend && m_usFacingAxis == other.m_usFacingAxis;
}

void NiPathCore::CloneFrom(const NiPathCore& other, NiCloningProcess& cloning)
{
    CopyFrom(other);
    if (other.m_spPositionKeys != nullptr)
    {
        m_spPositionKeys = NiDynamicCast(NiPosData, cloning.CloneObject(other.m_spPositionKeys));
    }
    if (other.m_spPercentKeys != nullptr)
    {
        m_spPercentKeys = NiDynamicCast(NiFloatData, cloning.CloneObject(other.m_spPercentKeys));
    }
    if ((m_usPathFlags & PATH_CONSTANT_SPEED) != 0)
    {
        GetPathLength();
    }
}

void NiPathCore::ProcessDataClones(NiCloningProcess& cloning)
{
    if (m_spPositionKeys != nullptr)
    {
        m_spPositionKeys->ProcessClone(cloning);
    }
    if (m_spPercentKeys != nullptr)
    {
        m_spPercentKeys->ProcessClone(cloning);
    }
}

void NiPathCore::LinkData(NiStream& stream)
{
    m_spPositionKeys = stream.GetLinkedObject<NiPosData>();
    m_spPercentKeys = stream.GetLinkedObject<NiFloatData>();
    DataChanged();
}

void NiPathCore::RegisterDataStreamables(NiStream& stream)
{
    if (m_spPositionKeys != nullptr)
    {
        m_spPositionKeys->RegisterStreamables(stream);
    }
    if (m_spPercentKeys != nullptr)
    {
        m_spPercentKeys->RegisterStreamables(stream);
    }
}

// ---------------------------------------------------------------------------------------------
// NiPathController

void NiPathController::SetPercentKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    m_kPath.SetPercentKeys(keys, count, interp);
    if (count > 0 && keys != nullptr)
    {
        const uint8_t stride = m_kPath.m_spPercentKeys->GetKeyStride();
        m_fLoKeyTime = KeyAt(keys, 0, stride)->m_fTime;
        m_fHiKeyTime = KeyAt(keys, count - 1, stride)->m_fTime;
    }
}

void NiPathController::Update(float time)
{
    auto* target = NiDynamicCast(NiAVObject, m_pkTarget);
    if (!m_kPath.HasKeys() || ShouldSkipUpdate(time) || target == nullptr)
    {
        return;
    }
    const float percent = m_kPath.PercentAt(GetScaledTime());
    uint32_t i0 = 0;
    uint32_t i1 = 0;
    float u = 0.0f;
    m_kPath.FindPathSegment(percent, i0, i1, u);
    if ((m_kPath.m_usPathFlags & NiPathCore::PATH_FOLLOW) != 0)
    {
        target->SetRotate(m_kPath.PathRotation(i0, i1, u));
    }
    target->SetTranslate(m_kPath.PathPosition(i0, i1, u));
}

bool NiPathController::IsTargetValid(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiAVObject, target);
}

NiObject* NiPathController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPathController;
    CopyMembers(clone, cloning);
    clone->m_kPath.CloneFrom(m_kPath, cloning);
    return clone;
}

void NiPathController::ProcessClone(NiCloningProcess& cloning)
{
    NiTimeController::ProcessClone(cloning);
    m_kPath.ProcessDataClones(cloning);
}

void NiPathController::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    m_kPath.Load(stream);
}

void NiPathController::LinkObject(NiStream& stream)
{
    NiTimeController::LinkObject(stream);
    m_kPath.LinkData(stream);
}

bool NiPathController::RegisterStreamables(NiStream& stream)
{
    if (!NiTimeController::RegisterStreamables(stream))
    {
        return false;
    }
    m_kPath.RegisterDataStreamables(stream);
    return true;
}

void NiPathController::SaveBinary(NiStream& stream)
{
    NiTimeController::SaveBinary(stream);
    m_kPath.Save(stream);
}

bool NiPathController::IsEqual(NiObject* object)
{
    return NiTimeController::IsEqual(object) &&
           m_kPath.Equals(static_cast<NiPathController*>(object)->m_kPath);
}

void NiPathController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPathController"));
}

// ---------------------------------------------------------------------------------------------
// NiPathInterpolator

NiPathInterpolator::NiPathInterpolator(NiPosData* path, NiFloatData* percent)
{
    m_kPath.m_spPositionKeys = path;
    m_kPath.m_spPercentKeys = percent;
    m_kPath.DataChanged();
}

bool NiPathInterpolator::EvaluateTransform(float time, NiObjectNET*, NiQuatTransform& value)
{
    const bool follow = (m_kPath.m_usPathFlags & NiPathCore::PATH_FOLLOW) != 0;
    if (time == m_fLastTime)
    {
        if (m_kCachedTranslation.x == -FLT_MAX)
        {
            value.MakeInvalid();
            return false;
        }
        value.SetTranslate(m_kCachedTranslation);
        if (follow)
        {
            value.SetRotate(m_kCachedRotation);
        }
        return true;
    }
    if (!m_kPath.HasKeys())
    {
        return false;
    }
    const float percent = m_kPath.PercentAt(time);
    uint32_t i0 = 0;
    uint32_t i1 = 0;
    float u = 0.0f;
    m_kPath.FindPathSegment(percent, i0, i1, u);
    if (follow)
    {
        m_kCachedRotation.FromRotation(m_kPath.PathRotation(i0, i1, u));
        value.SetRotate(m_kCachedRotation);
    }
    m_kCachedTranslation = m_kPath.PathPosition(i0, i1, u);
    value.SetTranslate(m_kCachedTranslation);
    m_fLastTime = time;
    return true;
}

void NiPathInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    const NiFloatData* data = m_kPath.m_spPercentKeys;
    if (data == nullptr || data->GetNumKeys() == 0)
    {
        begin = 0.0f;
        end = 0.0f;
        return;
    }
    begin = KeyAt(data->GetKeyArray(), 0, data->GetKeyStride())->m_fTime;
    end = KeyAt(data->GetKeyArray(), data->GetNumKeys() - 1, data->GetKeyStride())->m_fTime;
}

void NiPathInterpolator::EnsureKeysAtTimeRange(float start, float end)
{
    if (m_kPath.m_spPercentKeys != nullptr)
    {
        m_kPath.m_spPercentKeys->AddRangeEndKeys(start, end);
        m_kPath.m_uiPercentCache = 0;
    }
}

NiInterpolatorPtr NiPathInterpolator::CopyForTimeRange(float start, float end)
{
    NiPathInterpolatorPtr copy = NiDynamicCast(NiPathInterpolator, Clone());
    if (copy == nullptr)
    {
        return nullptr;
    }
    if (m_kPath.m_spPercentKeys != nullptr)
    {
        copy->m_kPath.m_spPercentKeys = m_kPath.m_spPercentKeys->CloneForTimeRange(start, end);
    }
    copy->m_kPath.m_spPositionKeys = m_kPath.m_spPositionKeys;
    copy->m_kPath.m_uiPercentCache = 0;
    return NiInterpolatorPtr(static_cast<NiPathInterpolator*>(copy));
}

uint32_t NiPathInterpolator::GetChannelKeyCount(uint16_t channel) const
{
    if (channel == 0)
    {
        return m_kPath.m_spPositionKeys != nullptr ? m_kPath.m_spPositionKeys->GetNumKeys() : 0;
    }
    if (channel == 1)
    {
        return m_kPath.m_spPercentKeys != nullptr ? m_kPath.m_spPercentKeys->GetNumKeys() : 0;
    }
    return 0;
}

KeyInterpolation NiPathInterpolator::GetChannelInterpolation(uint16_t channel) const
{
    if (channel == 0 && m_kPath.m_spPositionKeys != nullptr)
    {
        return m_kPath.m_spPositionKeys->GetKeyType();
    }
    if (channel == 1 && m_kPath.m_spPercentKeys != nullptr)
    {
        return m_kPath.m_spPercentKeys->GetKeyType();
    }
    return INTERP_NONE;
}

KeyValueKind NiPathInterpolator::GetChannelValueKind(uint16_t channel) const
{
    if (channel == 0)
    {
        return KEY_POSITION;
    }
    if (channel == 1)
    {
        return KEY_FLOAT;
    }
    return static_cast<KeyValueKind>(6);
}

NiAnimationKey* NiPathInterpolator::GetChannelKeys(uint16_t channel) const
{
    if (channel == 0 && m_kPath.m_spPositionKeys != nullptr)
    {
        return m_kPath.m_spPositionKeys->GetKeyArray();
    }
    if (channel == 1 && m_kPath.m_spPercentKeys != nullptr)
    {
        return m_kPath.m_spPercentKeys->GetKeyArray();
    }
    return nullptr;
}

uint8_t NiPathInterpolator::GetChannelKeySize(uint16_t channel) const
{
    if (channel == 0 && m_kPath.m_spPositionKeys != nullptr)
    {
        return m_kPath.m_spPositionKeys->GetKeyStride();
    }
    if (channel == 1 && m_kPath.m_spPercentKeys != nullptr)
    {
        return m_kPath.m_spPercentKeys->GetKeyStride();
    }
    return 0;
}

NiObject* NiPathInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPathInterpolator;
    CopyMembers(clone, cloning);
    clone->m_kPath.CloneFrom(m_kPath, cloning);
    return clone;
}

void NiPathInterpolator::ProcessClone(NiCloningProcess& cloning)
{
    NiKeyBasedInterpolator::ProcessClone(cloning);
    m_kPath.ProcessDataClones(cloning);
}

void NiPathInterpolator::LoadBinary(NiStream& stream)
{
    NiKeyBasedInterpolator::LoadBinary(stream);
    m_kPath.Load(stream);
}

void NiPathInterpolator::LinkObject(NiStream& stream)
{
    NiKeyBasedInterpolator::LinkObject(stream);
    m_kPath.LinkData(stream);
}

bool NiPathInterpolator::RegisterStreamables(NiStream& stream)
{
    if (!NiKeyBasedInterpolator::RegisterStreamables(stream))
    {
        return false;
    }
    m_kPath.RegisterDataStreamables(stream);
    return true;
}

void NiPathInterpolator::SaveBinary(NiStream& stream)
{
    NiKeyBasedInterpolator::SaveBinary(stream);
    m_kPath.Save(stream);
}

bool NiPathInterpolator::IsEqual(NiObject* object)
{
    return NiKeyBasedInterpolator::IsEqual(object) &&
           m_kPath.Equals(static_cast<NiPathInterpolator*>(object)->m_kPath);
}

void NiPathInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiKeyBasedInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPathInterpolator"));
}
