// Screen level of detail: the world bound from the node (derived from its children while the
// stored bound is empty), the level for a camera, and the data's file form, clone, comparison and
// viewer lines.
#include "engine/scene/NiScreenLODData.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiSwitchNode.h"

#include <algorithm>
#include <cstdio>

NiImplementRTTI(NiScreenLODData, NiLODData);

void NiScreenLODData::SetNumProportions(uint32_t count)
{
    m_kProportions.resize(count);
    m_kProportions.shrink_to_fit();
}

void NiScreenLODData::SetProportion(uint32_t index, float value)
{
    if (index < m_kProportions.size())
    {
        m_kProportions[index] = value;
    }
}

float NiScreenLODData::GetProportion(uint32_t index) const
{
    return index < m_kProportions.size() ? m_kProportions[index] : 0.0f;
}

void NiScreenLODData::UpdateWorldData(NiNode& node)
{
    const NiTransform& world = node.GetWorldTransform();
    if (m_kBound.GetRadius() != 0.0f)
    {
        m_kWorldBound.SetCenterAndRadius(world.m_Translate +
                                             (world.m_Rotate * m_kBound.GetCenter()) * world.m_fScale,
                                         m_kBound.GetRadius() * world.m_fScale);
        return;
    }
    // No bound given: take the children's, once, as they stand after catching up. A plain node
    // keeps no record of skipped updates, so its children are taken as they are.
    if (auto* switchNode = NiDynamicCast(NiSwitchNode, &node))
    {
        switchNode->UpdateStaleChildren();
    }
    m_kWorldBound.SetRadius(0.0f);
    for (uint32_t i = 0; i < node.GetArrayCount(); ++i)
    {
        if (const NiAVObject* child = node.GetAt(i))
        {
            m_kWorldBound.Merge(child->GetWorldBound());
        }
    }
    const NiTransform inverse = world.Invert();
    m_kBound.SetCenterAndRadius(inverse.m_Translate +
                                    (inverse.m_Rotate * m_kWorldBound.GetCenter()) * inverse.m_fScale,
                                m_kWorldBound.GetRadius() * inverse.m_fScale);
}

int32_t NiScreenLODData::GetLODLevel(const NiCamera& camera, NiNode&)
{
    const float distance = (m_kWorldBound.GetCenter() - camera.GetWorldLocation()).Length();
    const float radius = m_kWorldBound.GetRadius();
    if (radius > distance || distance <= 1e-6f || m_kProportions.empty())
    {
        return 0;
    }
    const NiFrustum& frustum = camera.GetViewFrustum();
    const float scale =
        std::max(2.0f / (frustum.m_fRight - frustum.m_fLeft), 2.0f / (frustum.m_fTop - frustum.m_fBottom));
    const float projected = camera.GetLODAdjust() * scale * (frustum.m_bOrtho ? radius : radius / distance);
    for (size_t i = 0; i < m_kProportions.size(); ++i)
    {
        if (projected >= m_kProportions[i])
        {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(m_kProportions.size());
}

int32_t NiScreenLODData::GetLODIndex(int32_t level) const
{
    if (level < 0)
    {
        return 0;
    }
    return std::min(level, static_cast<int32_t>(m_kProportions.size()));
}

NiLODData* NiScreenLODData::Duplicate() const
{
    auto* copy = new NiScreenLODData;
    copy->m_kBound = m_kBound;
    copy->m_kProportions = m_kProportions;
    return copy;
}

NiObject* NiScreenLODData::CreateClone(NiCloningProcess&)
{
    return Duplicate();
}

void NiScreenLODData::LoadBinary(NiStream& stream)
{
    NiLODData::LoadBinary(stream);
    m_kBound.LoadBinary(stream);
    m_kWorldBound.LoadBinary(stream);
    uint32_t count = 0;
    if (!stream.Read(count))
    {
        return;
    }
    if (count > stream.GetRemainingInput() / 4u)
    {
        stream.MarkCorrupt();
        return;
    }
    m_kProportions.assign(count, 0.0f);
    if (count != 0)
    {
        stream.ReadArray(m_kProportions.data(), count);
    }
}

void NiScreenLODData::SaveBinary(NiStream& stream)
{
    NiLODData::SaveBinary(stream);
    m_kBound.SaveBinary(stream);
    m_kWorldBound.SaveBinary(stream);
    stream.Write(static_cast<uint32_t>(m_kProportions.size()));
    if (!m_kProportions.empty())
    {
        stream.WriteArray(m_kProportions.data(), static_cast<uint32_t>(m_kProportions.size()));
    }
}

bool NiScreenLODData::IsEqual(NiObject* object)
{
    if (!NiLODData::IsEqual(object) || !NiIsExactKindOf(NiGetRTTI(NiScreenLODData), object))
    {
        return false;
    }
    const auto* other = static_cast<NiScreenLODData*>(object);
    return m_kBound == other->m_kBound && m_kWorldBound == other->m_kWorldBound &&
           m_kProportions == other->m_kProportions;
}

void NiScreenLODData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiLODData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenLODData"));
    NiAddViewerString(strings, NiGetViewerString("Bound", m_kBound));
    NiAddViewerString(strings, NiGetViewerString("World Bound", m_kWorldBound));
    for (size_t i = 0; i < m_kProportions.size(); ++i)
    {
        constexpr size_t kRoom = 64;
        char* line = static_cast<char*>(NiMalloc(kRoom));
        if (line == nullptr)
        {
            continue;
        }
        std::snprintf(line, kRoom, "Proportion[%d] = %g", static_cast<int>(i),
                      static_cast<double>(m_kProportions[i]));
        NiAddViewerString(strings, line);
    }
}
