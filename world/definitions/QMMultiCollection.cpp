// Multi collections: components, their bounds and radius, and the wrapped tile distance.
#include "world/definitions/QMMultiCollection.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace
{

constexpr int64_t kWrapWidth = 5120;
constexpr int64_t kWrapHeight = 4096;

void Widen(int32_t value, int32_t& minimum, int32_t& maximum)
{
    if (value < minimum)
        minimum = value;
    else if (value > maximum)
        maximum = value;
}

} // namespace

int32_t WrappedTileDistance(const QMCellPosition& a, const QMCellPosition& b)
{
    const bool aOutside = a.x >= kWrapWidth;
    const bool bOutside = b.x >= kWrapWidth;
    if (aOutside != bOutside)
        return QMMultiCollection::kFarDistance;
    int64_t dx = std::llabs(int64_t{a.x} - b.x);
    int64_t dy = std::llabs(int64_t{a.y} - b.y);
    if (!aOutside)
    {
        dx = std::min(dx, kWrapWidth - dx);
        dy = std::min(dy, kWrapHeight - dy);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(std::max(dx, dy), INT32_MIN, INT32_MAX));
}

QMMultiCollection::QMMultiCollection(uint32_t collectionId, uint32_t componentCount)
    : m_collectionId(collectionId), m_components(componentCount)
{
}

uint32_t QMMultiCollection::GetMemorySize() const
{
    return static_cast<uint32_t>(sizeof(*this) + m_name.size() +
                                 m_components.size() * sizeof(QMMultiComponent));
}

bool QMMultiCollection::SetComponent(uint32_t index, uint16_t itemId, int16_t x, int16_t y, int16_t z,
                                     bool firstFlag, bool secondFlag, std::vector<std::string> tags)
{
    if (index >= m_components.size())
        return false;
    QMMultiComponent& component = m_components[index];
    component.itemId = itemId;
    component.x = x;
    component.y = y;
    component.z = z;
    component.reserved = 0;
    component.firstFlag = firstFlag;
    component.secondFlag = secondFlag;
    component.tags = std::move(tags);

    const int32_t distance = WrappedTileDistance({x, y, z}, {0, 0, 0});
    if (m_boundsPending)
    {
        m_minX = m_maxX = x;
        m_minY = m_maxY = y;
        m_minZ = m_maxZ = z;
        m_radius = distance;
        m_boundsPending = false;
        return true;
    }
    Widen(x, m_minX, m_maxX);
    Widen(y, m_minY, m_maxY);
    Widen(z, m_minZ, m_maxZ);
    m_radius = std::max(m_radius, distance);
    return true;
}

bool QMMultiCollection::GetComponentWithoutTags(uint32_t index, QMMultiComponentInfo& out) const
{
    if (index >= m_components.size())
        return false;
    const QMMultiComponent& component = m_components[index];
    out.itemId = component.itemId;
    out.x = component.x;
    out.y = component.y;
    out.z = component.z;
    out.reserved = component.reserved;
    out.firstFlag = component.firstFlag;
    out.secondFlag = component.secondFlag;
    out.tags.clear();
    return true;
}

bool QMMultiCollection::GetComponent(uint32_t index, QMMultiComponentInfo& out) const
{
    if (!GetComponentWithoutTags(index, out))
        return false;
    out.tags = m_components[index].tags;
    return true;
}
