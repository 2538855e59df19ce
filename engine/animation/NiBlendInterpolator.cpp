// The blend base: entries and their priorities, shares, the file blocks of both layouts, cloning
// and comparison.
#include "engine/animation/NiBlendInterpolators.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <climits>

NiImplementRTTI(NiBlendInterpolator, NiInterpolator);

namespace
{
constexpr uint32_t kByteSizesVersion = 0x0A01006E;    // 10.1.0.110
constexpr uint32_t kSingleSourceVersion = 0x0A01006C; // 10.1.0.108
// Bytes of one stored entry: link, weight, share, priority, fade.
constexpr uint32_t kEntryBytes = 17;

// A signed byte, or in the oldest files a 32-bit value whose lowest number stands for -128.
int8_t ReadOldPriority(NiStream& stream)
{
    if (stream.GetFileVersion() >= kByteSizesVersion)
    {
        int8_t priority = 0;
        stream.Read(priority);
        return priority;
    }
    int32_t priority = 0;
    stream.Read(priority);
    return priority == INT_MIN ? int8_t(-128) : static_cast<int8_t>(priority & 0xFF);
}

uint8_t ReadOldByteCount(NiStream& stream)
{
    if (stream.GetFileVersion() >= kByteSizesVersion)
    {
        uint8_t value = 0;
        stream.Read(value);
        return value;
    }
    uint16_t value = 0;
    stream.Read(value);
    return static_cast<uint8_t>(value & 0xFF);
}
} // namespace

NiBlendInterpolator::NiBlendInterpolator() = default;

NiBlendInterpolator::NiBlendInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
    : m_fWeightThreshold(weightThreshold)
{
    m_ucBlendFlags = managerControlled ? (MANAGER_CONTROLLED_MASK | COMPUTE_NORMALIZED_WEIGHTS_MASK) : 0;
    SetArraySize(arraySize > kMaxEntries ? kMaxEntries : arraySize);
}

NiBlendInterpolator::~NiBlendInterpolator() = default;

void NiBlendInterpolator::SetArraySize(uint8_t size)
{
    m_ucArraySize = size;
    m_pkEntries.reset(size > 0 ? new BlendEntry[size] : nullptr);
}

NiInterpolator* NiBlendInterpolator::GetSource(uint8_t index) const
{
    return index < m_ucArraySize ? static_cast<NiInterpolator*>(m_pkEntries[index].m_spSource) : nullptr;
}

void NiBlendInterpolator::SetOnlyUseHighestWeight(bool only)
{
    m_ucBlendFlags = static_cast<uint8_t>(only ? (m_ucBlendFlags | ONLY_USE_HIGHEST_WEIGHT_MASK)
                                               : (m_ucBlendFlags & ~ONLY_USE_HIGHEST_WEIGHT_MASK));
    InvalidateShares();
}

void NiBlendInterpolator::InvalidateShares()
{
    m_ucBlendFlags |= COMPUTE_NORMALIZED_WEIGHTS_MASK;
    m_fTopWeightSum = -FLT_MAX;
    m_fSecondWeightSum = -FLT_MAX;
    m_fTopFadeMax = -FLT_MAX;
}

void NiBlendInterpolator::AddPriority(int8_t priority)
{
    if (priority > m_scSecondPriority)
    {
        if (priority > m_scTopPriority)
        {
            m_scSecondPriority = m_scTopPriority;
            m_scTopPriority = priority;
        }
        else if (priority != m_scTopPriority)
        {
            m_scSecondPriority = priority;
        }
    }
}

void NiBlendInterpolator::RebuildPriorities()
{
    m_scTopPriority = -128;
    m_scSecondPriority = -128;
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (m_pkEntries[i].m_spSource != nullptr)
        {
            AddPriority(m_pkEntries[i].m_scPriority);
        }
    }
}

bool NiBlendInterpolator::GrowEntries()
{
    const uint32_t grown = uint32_t(m_ucArraySize) + kArrayGrowBy;
    const uint8_t size = static_cast<uint8_t>(grown > kMaxEntries ? kMaxEntries : grown);
    if (size <= m_ucArraySize)
    {
        return false;
    }
    std::unique_ptr<BlendEntry[]> entries(new BlendEntry[size]);
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        entries[i] = m_pkEntries[i];
    }
    m_pkEntries = std::move(entries);
    m_ucArraySize = size;
    return true;
}

uint8_t NiBlendInterpolator::AddSource(NiInterpolator* source, float weight, int8_t priority, float fade)
{
    if (source == nullptr)
    {
        return INVALID_INDEX;
    }
    uint8_t index = 0;
    while (index < m_ucArraySize && m_pkEntries[index].m_spSource != nullptr)
    {
        ++index;
    }
    if (index == m_ucArraySize && !GrowEntries())
    {
        return INVALID_INDEX;
    }
    BlendEntry& entry = m_pkEntries[index];
    entry.m_spSource = source;
    entry.m_fWeight = weight;
    entry.m_scPriority = priority;
    entry.m_fFade = fade;
    AddPriority(priority);
    ++m_ucInterpCount;
    if (m_ucInterpCount == 1)
    {
        m_ucSingleIdx = index;
        m_pkSingleSource = source;
    }
    else
    {
        m_ucSingleIdx = INVALID_INDEX;
        m_pkSingleSource = nullptr;
        m_fSingleSourceTime = -FLT_MAX;
    }
    InvalidateShares();
    return index;
}

NiInterpolatorPtr NiBlendInterpolator::RemoveSource(uint8_t index)
{
    if (index >= m_ucArraySize || m_pkEntries[index].m_spSource == nullptr)
    {
        return nullptr;
    }
    BlendEntry& entry = m_pkEntries[index];
    NiInterpolatorPtr source = entry.m_spSource;
    const int8_t priority = entry.m_scPriority;
    entry = BlendEntry();
    if (priority == m_scTopPriority || priority == m_scSecondPriority)
    {
        RebuildPriorities();
    }
    --m_ucInterpCount;
    if (m_ucInterpCount == 1)
    {
        uint8_t single = INVALID_INDEX;
        if (m_ucArraySize == 2)
        {
            single = index == 0 ? 1 : 0;
        }
        else
        {
            for (uint8_t i = 0; i < m_ucArraySize; ++i)
            {
                if (m_pkEntries[i].m_spSource != nullptr)
                {
                    single = i;
                }
            }
        }
        m_ucSingleIdx = single;
        m_pkSingleSource =
            single != INVALID_INDEX ? static_cast<NiInterpolator*>(m_pkEntries[single].m_spSource) : nullptr;
        m_fSingleSourceTime = single != INVALID_INDEX ? m_pkEntries[single].m_fEntryTime : -FLT_MAX;
    }
    else if (m_ucInterpCount == 0)
    {
        m_ucSingleIdx = INVALID_INDEX;
        m_pkSingleSource = nullptr;
        m_fSingleSourceTime = -FLT_MAX;
    }
    InvalidateShares();
    return source;
}

void NiBlendInterpolator::SetSourceWeight(uint8_t index, float weight)
{
    SetShareInput(index, &BlendEntry::m_fWeight, weight);
}

void NiBlendInterpolator::SetSourceFade(uint8_t index, float fade)
{
    SetShareInput(index, &BlendEntry::m_fFade, fade);
}

void NiBlendInterpolator::SetShareInput(uint8_t index, float BlendEntry::*input, float value)
{
    if (index >= m_ucArraySize || (m_ucInterpCount == 1 && index == m_ucSingleIdx))
    {
        return;
    }
    if (m_pkEntries[index].*input != value)
    {
        m_pkEntries[index].*input = value;
        InvalidateShares();
    }
}

void NiBlendInterpolator::SetSourceTime(uint8_t index, float time)
{
    if (m_ucInterpCount == 1 && index == m_ucSingleIdx)
    {
        m_fSingleSourceTime = time;
    }
    else if (index < m_ucArraySize)
    {
        m_pkEntries[index].m_fEntryTime = time;
    }
}

bool NiBlendInterpolator::BeginEvaluation(const InUseGuard& guard, float time)
{
    if (!guard.Entered())
    {
        return false;
    }
    m_fLastTime = time;
    return m_ucInterpCount != 0;
}

void NiBlendInterpolator::ComputeShares()
{
    if ((m_ucBlendFlags & COMPUTE_NORMALIZED_WEIGHTS_MASK) == 0)
    {
        return;
    }
    m_ucBlendFlags &= static_cast<uint8_t>(~COMPUTE_NORMALIZED_WEIGHTS_MASK);
    if (m_ucInterpCount == 1)
    {
        if (m_ucSingleIdx < m_ucArraySize)
        {
            m_pkEntries[m_ucSingleIdx].m_fShare = 1.0f;
        }
        return;
    }
    if (m_ucInterpCount == 2)
    {
        ComputeTwoShares();
        return;
    }
    if (m_fTopWeightSum == -FLT_MAX)
    {
        m_fTopWeightSum = 0.0f;
        m_fSecondWeightSum = 0.0f;
        m_fTopFadeMax = 0.0f;
        for (uint8_t i = 0; i < m_ucArraySize; ++i)
        {
            const BlendEntry& entry = m_pkEntries[i];
            if (entry.m_spSource == nullptr)
            {
                continue;
            }
            const float v = entry.m_fWeight * entry.m_fFade;
            if (entry.m_scPriority == m_scTopPriority)
            {
                m_fTopWeightSum += v;
                m_fTopFadeMax = entry.m_fFade > m_fTopFadeMax ? entry.m_fFade : m_fTopFadeMax;
            }
            else if (entry.m_scPriority == m_scSecondPriority)
            {
                m_fSecondWeightSum += v;
            }
        }
    }
    const float f = m_fTopFadeMax;
    const float d = m_fSecondWeightSum * (1.0f - f) + m_fTopWeightSum * f;
    const float inverse = d > 0.0f ? 1.0f / d : 0.0f;
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        BlendEntry& entry = m_pkEntries[i];
        if (entry.m_spSource == nullptr)
        {
            continue;
        }
        if (entry.m_scPriority == m_scTopPriority)
        {
            entry.m_fShare = entry.m_fFade * entry.m_fWeight * f * inverse;
        }
        else if (entry.m_scPriority == m_scSecondPriority)
        {
            entry.m_fShare = entry.m_fFade * entry.m_fWeight * inverse * (1.0f - f);
        }
        else
        {
            entry.m_fShare = 0.0f;
        }
    }
    if (m_fWeightThreshold > 0.0f)
    {
        float sum = 0.0f;
        for (uint8_t i = 0; i < m_ucArraySize; ++i)
        {
            BlendEntry& entry = m_pkEntries[i];
            if (entry.m_spSource == nullptr || entry.m_fShare == 0.0f)
            {
                continue;
            }
            if (entry.m_fShare < m_fWeightThreshold)
            {
                entry.m_fShare = 0.0f;
            }
            sum += entry.m_fShare;
        }
        if (sum != 1.0f)
        {
            const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
            for (uint8_t i = 0; i < m_ucArraySize; ++i)
            {
                if (m_pkEntries[i].m_fShare != 0.0f)
                {
                    m_pkEntries[i].m_fShare *= scale;
                }
            }
        }
    }
    if (GetOnlyUseHighestWeight())
    {
        float largest = -1.0f;
        uint8_t chosen = INVALID_INDEX;
        for (uint8_t i = 0; i < m_ucArraySize; ++i)
        {
            if (m_pkEntries[i].m_fShare > largest)
            {
                largest = m_pkEntries[i].m_fShare;
                chosen = i;
            }
        }
        for (uint8_t i = 0; i < m_ucArraySize; ++i)
        {
            m_pkEntries[i].m_fShare = i == chosen ? 1.0f : 0.0f;
        }
    }
}

void NiBlendInterpolator::ComputeTwoShares()
{
    BlendEntry* p = nullptr;
    BlendEntry* q = nullptr;
    for (uint8_t i = 0; i < m_ucArraySize && q == nullptr; ++i)
    {
        if (m_pkEntries[i].m_spSource != nullptr)
        {
            (p == nullptr ? p : q) = &m_pkEntries[i];
        }
    }
    if (p == nullptr || q == nullptr)
    {
        return;
    }
    const float c = p->m_fWeight * p->m_fFade;
    const float d = q->m_fWeight * q->m_fFade;
    if (c == 0.0f && d == 0.0f)
    {
        p->m_fShare = 0.0f;
        q->m_fShare = 0.0f;
        return;
    }
    auto dominate = [](BlendEntry& high, float highValue, BlendEntry& low, float lowValue)
    {
        if (high.m_fFade == 1.0f)
        {
            high.m_fShare = 1.0f;
            low.m_fShare = 0.0f;
            return;
        }
        const float whole = high.m_fFade * highValue + (1.0f - high.m_fFade) * lowValue;
        const float h = whole != 0.0f ? 1.0f / whole : 0.0f;
        high.m_fShare = high.m_fFade * h * highValue;
        low.m_fShare = h * (1.0f - high.m_fFade) * lowValue;
    };
    if (p->m_scPriority > q->m_scPriority)
    {
        dominate(*p, c, *q, d);
    }
    else if (q->m_scPriority > p->m_scPriority)
    {
        dominate(*q, d, *p, c);
    }
    else
    {
        p->m_fShare = c / (c + d);
        q->m_fShare = d / (c + d);
    }
    if (GetOnlyUseHighestWeight())
    {
        const bool first = p->m_fShare >= q->m_fShare;
        p->m_fShare = first ? 1.0f : 0.0f;
        q->m_fShare = first ? 0.0f : 1.0f;
    }
    else if (m_fWeightThreshold > 0.0f)
    {
        bool firstDropped = false;
        if (p->m_fShare < m_fWeightThreshold)
        {
            p->m_fShare = 0.0f;
            firstDropped = true;
        }
        if (q->m_fShare < m_fWeightThreshold)
        {
            q->m_fShare = 0.0f;
            p->m_fShare = 1.0f;
        }
        else if (firstDropped)
        {
            q->m_fShare = 1.0f;
        }
    }
}

uint8_t NiBlendInterpolator::FindDominantEntry() const
{
    if (m_ucInterpCount == 1)
    {
        return m_ucSingleIdx;
    }
    uint8_t dominant = INVALID_INDEX;
    float largest = 0.0f;
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (m_pkEntries[i].m_fShare > largest)
        {
            largest = m_pkEntries[i].m_fShare;
            dominant = i;
        }
    }
    return dominant;
}

void NiBlendInterpolator::CollapseConstantKeys()
{
    const InUseGuard guard(m_bInUse);
    if (!guard.Entered())
    {
        return;
    }
    if (m_ucInterpCount == 1 && m_pkSingleSource != nullptr)
    {
        m_pkSingleSource->CollapseConstantKeys();
        return;
    }
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (m_pkEntries[i].m_spSource != nullptr)
        {
            m_pkEntries[i].m_spSource->CollapseConstantKeys();
        }
    }
}

void NiBlendInterpolator::EnsureKeysAtTimeRange(float start, float end)
{
    const InUseGuard guard(m_bInUse);
    if (!guard.Entered())
    {
        return;
    }
    if (m_ucInterpCount == 1 && m_pkSingleSource != nullptr)
    {
        m_pkSingleSource->EnsureKeysAtTimeRange(start, end);
        return;
    }
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (m_pkEntries[i].m_spSource != nullptr)
        {
            m_pkEntries[i].m_spSource->EnsureKeysAtTimeRange(start, end);
        }
    }
}

void NiBlendInterpolator::LoadBinary(NiStream& stream)
{
    NiInterpolator::LoadBinary(stream);
    uint8_t interpCount = 0;
    uint8_t singleIndex = INVALID_INDEX;
    NiInterpolator* singleSource = nullptr;
    auto readEntries = [&](uint8_t size)
    {
        if (uint32_t(size) > stream.GetRemainingInput() / kEntryBytes)
        {
            stream.MarkCorrupt();
            return;
        }
        SetArraySize(size);
        for (uint8_t i = 0; i < size && !stream.IsCorrupt(); ++i)
        {
            BlendEntry& entry = m_pkEntries[i];
            entry.m_spSource = stream.ResolveLinkedObject<NiInterpolator>();
            stream.Read(entry.m_fWeight);
            stream.Read(entry.m_fShare);
            entry.m_scPriority = ReadOldPriority(stream);
            stream.Read(entry.m_fFade);
        }
    };
    if (stream.GetFileVersion() >= kNewLayoutVersion)
    {
        stream.Read(m_ucBlendFlags);
        m_ucBlendFlags &= static_cast<uint8_t>(~COMPUTE_NORMALIZED_WEIGHTS_MASK);
        uint8_t size = 0;
        stream.Read(size);
        stream.Read(m_fWeightThreshold);
        if (IsManagerControlled())
        {
            SetArraySize(size);
        }
        else
        {
            stream.Read(interpCount);
            stream.Read(singleIndex);
            stream.Read(m_scTopPriority);
            stream.Read(m_scSecondPriority);
            stream.Read(m_fSingleSourceTime);
            stream.Read(m_fTopWeightSum);
            stream.Read(m_fSecondWeightSum);
            stream.Read(m_fTopFadeMax);
            readEntries(size);
            singleSource = stream.ResolveLinkedObject<NiInterpolator>();
        }
    }
    else
    {
        uint8_t size = 0;
        if (stream.GetFileVersion() >= kByteSizesVersion)
        {
            stream.Read(size);
        }
        else
        {
            uint16_t wide = 0;
            uint16_t growBy = 0;
            stream.Read(wide);
            stream.Read(growBy);
            size = static_cast<uint8_t>(wide & 0xFF);
        }
        readEntries(size);
        uint8_t flag = 0;
        stream.Read(flag);
        m_ucBlendFlags = flag != 0 ? MANAGER_CONTROLLED_MASK : 0;
        stream.Read(m_fWeightThreshold);
        stream.Read(flag);
        if (flag != 0)
        {
            m_ucBlendFlags |= ONLY_USE_HIGHEST_WEIGHT_MASK;
        }
        interpCount = ReadOldByteCount(stream);
        singleIndex = ReadOldByteCount(stream);
        if (stream.GetFileVersion() >= kSingleSourceVersion)
        {
            singleSource = stream.ResolveLinkedObject<NiInterpolator>();
            stream.Read(m_fSingleSourceTime);
        }
        m_scTopPriority = ReadOldPriority(stream);
        m_scSecondPriority = ReadOldPriority(stream);
    }
    (void)interpCount;
    (void)singleSource;
    // The stored index must name an entry; the count and the single source follow the entries.
    if (singleIndex != INVALID_INDEX && singleIndex >= m_ucArraySize)
    {
        stream.MarkCorrupt();
        return;
    }
    m_ucInterpCount = 0;
    uint8_t lastWithSource = INVALID_INDEX;
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (m_pkEntries[i].m_spSource != nullptr)
        {
            ++m_ucInterpCount;
            lastWithSource = i;
        }
    }
    if (m_ucInterpCount == 1)
    {
        m_ucSingleIdx = lastWithSource;
        m_pkSingleSource = m_pkEntries[lastWithSource].m_spSource;
    }
    else
    {
        m_ucSingleIdx = INVALID_INDEX;
        m_pkSingleSource = nullptr;
    }
}

bool NiBlendInterpolator::RegisterStreamables(NiStream& stream)
{
    if (!NiInterpolator::RegisterStreamables(stream))
    {
        return false;
    }
    if (!IsManagerControlled())
    {
        for (uint8_t i = 0; i < m_ucArraySize; ++i)
        {
            if (m_pkEntries[i].m_spSource != nullptr)
            {
                m_pkEntries[i].m_spSource->RegisterStreamables(stream);
            }
        }
    }
    return true;
}

void NiBlendInterpolator::SaveBinary(NiStream& stream)
{
    NiInterpolator::SaveBinary(stream);
    stream.Write(m_ucBlendFlags);
    stream.Write(m_ucArraySize);
    stream.Write(m_fWeightThreshold);
    if (IsManagerControlled())
    {
        return;
    }
    stream.Write(m_ucInterpCount);
    stream.Write(m_ucSingleIdx);
    stream.Write(m_scTopPriority);
    stream.Write(m_scSecondPriority);
    stream.Write(m_fSingleSourceTime);
    stream.Write(m_fTopWeightSum);
    stream.Write(m_fSecondWeightSum);
    stream.Write(m_fTopFadeMax);
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        const BlendEntry& entry = m_pkEntries[i];
        stream.SaveLinkID(entry.m_spSource);
        stream.Write(entry.m_fWeight);
        stream.Write(entry.m_fShare);
        stream.Write(entry.m_scPriority);
        stream.Write(entry.m_fFade);
    }
    stream.SaveLinkID(m_pkSingleSource);
}

bool NiBlendInterpolator::IsEqual(NiObject* object)
{
    if (!NiInterpolator::IsEqual(object))
    {
        return false;
    }
    // Blends that feed each other in a loop: the loop itself counts as equal.
    const InUseGuard guard(m_bInUse);
    if (!guard.Entered())
    {
        return true;
    }
    auto* other = static_cast<NiBlendInterpolator*>(object);
    if (m_ucArraySize != other->m_ucArraySize)
    {
        return false;
    }
    auto sameSource = [](NiInterpolator* a, NiInterpolator* b)
    { return (a == nullptr || b == nullptr) ? a == b : a->IsEqual(b); };
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        const BlendEntry& a = m_pkEntries[i];
        const BlendEntry& b = other->m_pkEntries[i];
        if (!sameSource(a.m_spSource, b.m_spSource) || a.m_fWeight != b.m_fWeight ||
            a.m_fShare != b.m_fShare || a.m_scPriority != b.m_scPriority || a.m_fFade != b.m_fFade)
        {
            return false;
        }
    }
    return m_ucBlendFlags == other->m_ucBlendFlags && m_fWeightThreshold == other->m_fWeightThreshold &&
           m_ucInterpCount == other->m_ucInterpCount && m_ucSingleIdx == other->m_ucSingleIdx &&
           sameSource(m_pkSingleSource, other->m_pkSingleSource) &&
           m_fSingleSourceTime == other->m_fSingleSourceTime && m_scTopPriority == other->m_scTopPriority &&
           m_scSecondPriority == other->m_scSecondPriority;
}

void NiBlendInterpolator::CopyMembers(NiBlendInterpolator* dest, NiCloningProcess& cloning)
{
    NiInterpolator::CopyMembers(dest, cloning);
    dest->m_ucBlendFlags = m_ucBlendFlags;
    dest->SetArraySize(m_ucArraySize);
    dest->m_fWeightThreshold = m_fWeightThreshold;
    if (IsManagerControlled())
    {
        return;
    }
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        const BlendEntry& from = m_pkEntries[i];
        BlendEntry& to = dest->m_pkEntries[i];
        if (from.m_spSource != nullptr)
        {
            to.m_spSource = NiDynamicCast(NiInterpolator, cloning.CloneObject(from.m_spSource));
        }
        to.m_fWeight = from.m_fWeight;
        to.m_fShare = from.m_fShare;
        to.m_scPriority = from.m_scPriority;
        to.m_fFade = from.m_fFade;
        to.m_fEntryTime = from.m_fEntryTime;
    }
    dest->m_ucInterpCount = m_ucInterpCount;
    dest->m_ucSingleIdx = m_ucSingleIdx;
    dest->m_fSingleSourceTime = m_fSingleSourceTime;
    dest->m_scTopPriority = m_scTopPriority;
    dest->m_scSecondPriority = m_scSecondPriority;
}

void NiBlendInterpolator::ProcessClone(NiCloningProcess& cloning)
{
    if (cloning.IsProcessed(this))
    {
        return;
    }
    NiInterpolator::ProcessClone(cloning);
    for (uint8_t i = 0; i < m_ucArraySize; ++i)
    {
        if (m_pkEntries[i].m_spSource != nullptr)
        {
            m_pkEntries[i].m_spSource->ProcessClone(cloning);
        }
    }
    auto* clone = static_cast<NiBlendInterpolator*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        NiObject* single = m_pkSingleSource != nullptr ? cloning.FindClone(m_pkSingleSource) : nullptr;
        clone->m_pkSingleSource = single != nullptr ? static_cast<NiInterpolator*>(single) : m_pkSingleSource;
        // The single source is held by its entry: without that entry it is not kept.
        if (clone->m_ucSingleIdx >= clone->m_ucArraySize ||
            clone->m_pkEntries[clone->m_ucSingleIdx].m_spSource != clone->m_pkSingleSource)
        {
            clone->m_pkSingleSource =
                clone->m_ucSingleIdx < clone->m_ucArraySize
                    ? static_cast<NiInterpolator*>(clone->m_pkEntries[clone->m_ucSingleIdx].m_spSource)
                    : nullptr;
        }
    }
}

void NiBlendInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBlendInterpolator"));
    NiAddViewerString(strings, NiGetViewerString("m_ucArraySize", static_cast<uint32_t>(m_ucArraySize)));
    NiAddViewerString(strings, NiGetViewerString("ms_ucArrayGrowBy", static_cast<uint32_t>(kArrayGrowBy)));
    NiAddViewerString(strings, NiGetViewerString("ManagerControlled", IsManagerControlled()));
    NiAddViewerString(strings, NiGetViewerString("m_fWeightThreshold", m_fWeightThreshold));
    NiAddViewerString(strings, NiGetViewerString("m_bOnlyUseHighestWeight", GetOnlyUseHighestWeight()));
    NiAddViewerString(strings, NiGetViewerString("m_ucInterpCount", static_cast<uint32_t>(m_ucInterpCount)));
    NiAddViewerString(strings, NiGetViewerString("m_ucSingleIdx", static_cast<uint32_t>(m_ucSingleIdx)));
}
