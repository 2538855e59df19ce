// Range level of detail: world values from the node, the level for a camera, the level-to-range
// mapping by near distance, and the data's file form, clone, comparison and viewer lines.
#include "engine/scene/NiRangeLODData.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

NiImplementRTTI(NiRangeLODData, NiLODData);

void NiRangeLODData::SetNumRanges(uint32_t count)
{
    m_kRanges.resize(count);
    m_kRanges.shrink_to_fit();
}

void NiRangeLODData::SetRange(uint32_t index, float nearDistance, float farDistance)
{
    if (index >= m_kRanges.size())
    {
        return;
    }
    m_kRanges[index].m_fNear = nearDistance;
    m_kRanges[index].m_fFar = farDistance;
}

void NiRangeLODData::GetRange(uint32_t index, float& nearDistance, float& farDistance) const
{
    if (index >= m_kRanges.size())
    {
        return;
    }
    nearDistance = m_kRanges[index].m_fNear;
    farDistance = m_kRanges[index].m_fFar;
}

const NiRangeLODData::Range* NiRangeLODData::GetRangeRecord(uint32_t index) const
{
    return index < m_kRanges.size() ? &m_kRanges[index] : nullptr;
}

void NiRangeLODData::UpdateWorldData(NiNode& node)
{
    const NiTransform& world = node.GetWorldTransform();
    m_kWorldCenter = world.m_Translate + (world.m_Rotate * m_kCenter) * world.m_fScale;
    for (Range& range : m_kRanges)
    {
        range.m_fWorldNear = range.m_fNear * world.m_fScale;
        range.m_fWorldFar = range.m_fFar * world.m_fScale;
    }
}

int32_t NiRangeLODData::GetLODLevel(const NiCamera& camera, NiNode&)
{
    const float along = camera.GetWorldDirection() * (m_kWorldCenter - camera.GetWorldLocation());
    const float distance = std::fabs(along * camera.GetLODAdjust());
    for (size_t i = 0; i < m_kRanges.size(); ++i)
    {
        if (m_kRanges[i].m_fWorldNear <= distance && distance < m_kRanges[i].m_fWorldFar)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t NiRangeLODData::GetLODIndex(int32_t level) const
{
    if (m_kRanges.empty())
    {
        return -1;
    }
    const int32_t last = static_cast<int32_t>(m_kRanges.size()) - 1;
    level = std::clamp(level, 0, last);
    // One entry per distinct near distance, the highest index standing for a shared one.
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < m_kRanges.size(); ++i)
    {
        auto same = std::find_if(order.begin(), order.end(),
                                 [&](uint32_t j) { return m_kRanges[j].m_fNear == m_kRanges[i].m_fNear; });
        if (same != order.end())
        {
            *same = i;
        }
        else
        {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return m_kRanges[a].m_fNear < m_kRanges[b].m_fNear; });
    const size_t position = std::min(static_cast<size_t>(level), order.size() - 1);
    return static_cast<int32_t>(order[position]);
}

NiLODData* NiRangeLODData::Duplicate() const
{
    auto* copy = new NiRangeLODData;
    copy->m_kCenter = m_kCenter;
    copy->m_kRanges = m_kRanges;
    return copy;
}

NiObject* NiRangeLODData::CreateClone(NiCloningProcess&)
{
    auto* clone = new NiRangeLODData;
    clone->m_kCenter = m_kCenter;
    clone->m_kWorldCenter = m_kWorldCenter;
    clone->m_kRanges = m_kRanges;
    return clone;
}

void NiRangeLODData::LoadBinary(NiStream& stream)
{
    NiLODData::LoadBinary(stream);
    m_kCenter.LoadBinary(stream);
    uint32_t count = 0;
    if (!stream.Read(count))
    {
        return;
    }
    // Each range is two floats in the file: a count the bytes cannot hold is refused.
    if (count > stream.GetRemainingInput() / 8u)
    {
        stream.MarkCorrupt();
        return;
    }
    m_kRanges.assign(count, Range());
    for (Range& range : m_kRanges)
    {
        stream.Read(range.m_fNear);
        stream.Read(range.m_fFar);
        range.m_fWorldNear = range.m_fNear;
        range.m_fWorldFar = range.m_fFar;
    }
}

void NiRangeLODData::SaveBinary(NiStream& stream)
{
    NiLODData::SaveBinary(stream);
    m_kCenter.SaveBinary(stream);
    stream.Write(static_cast<uint32_t>(m_kRanges.size()));
    for (const Range& range : m_kRanges)
    {
        stream.Write(range.m_fNear);
        stream.Write(range.m_fFar);
    }
}

bool NiRangeLODData::IsEqual(NiObject* object)
{
    if (!NiLODData::IsEqual(object) || !NiIsExactKindOf(NiGetRTTI(NiRangeLODData), object))
    {
        return false;
    }
    const auto* other = static_cast<NiRangeLODData*>(object);
    if (m_kRanges.size() != other->m_kRanges.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_kRanges.size(); ++i)
    {
        if (m_kRanges[i].m_fNear != other->m_kRanges[i].m_fNear ||
            m_kRanges[i].m_fFar != other->m_kRanges[i].m_fFar)
        {
            return false;
        }
    }
    return true;
}

void NiRangeLODData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiLODData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiRangeLODData"));
    NiAddViewerString(strings, NiGetViewerString("m_kCenter", m_kCenter));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldCenter", m_kWorldCenter));
    for (size_t i = 0; i < m_kRanges.size(); ++i)
    {
        constexpr size_t kRoom = 96;
        char* line = static_cast<char*>(NiMalloc(kRoom));
        if (line == nullptr)
        {
            continue;
        }
        std::snprintf(line, kRoom, "range[%d] = %g   %g", static_cast<int>(i),
                      static_cast<double>(m_kRanges[i].m_fNear), static_cast<double>(m_kRanges[i].m_fFar));
        NiAddViewerString(strings, line);
    }
}
