// The objects and terrain cells under the mouse, nearest first.
#include "render/world/QMTarget.h"

#include "render/world/QMRoofCutoff.h"
#include "render/world/WorldViewerServices.h"
#include "world/objects/IQMObject.h"

#include <algorithm>

std::shared_ptr<QMTarget> QMTarget::Create()
{
    return std::make_shared<QMTarget>();
}

int32_t QMTarget::GetObjectCount() const
{
    return static_cast<int32_t>(m_objects.size());
}

std::shared_ptr<IQMObject> QMTarget::GetObject(int32_t index) const
{
    if (index < 0 || index >= GetObjectCount())
    {
        return nullptr;
    }
    return m_objects[static_cast<size_t>(index)].lock();
}

QMTarget::TerrainPoint QMTarget::GetTerrainPoint(uint32_t index) const
{
    return index < m_terrainPoints.size() ? m_terrainPoints[index] : TerrainPoint{};
}

void QMTarget::AddTerrainPoint(int32_t x, int32_t y)
{
    m_terrainPoints.push_back(TerrainPoint{x, y});
}

void QMTarget::AddObject(const std::shared_ptr<IQMObject>& object)
{
    m_objects.emplace_back(object);
}

void QMTarget::GetTopPoint(int32_t& x, int32_t& y, int32_t& z) const
{
    x = 0;
    y = 0;
    z = 0;
    bool found = false;
    for (const std::weak_ptr<IQMObject>& entry : m_objects)
    {
        const std::shared_ptr<IQMObject> object = entry.lock();
        if (object == nullptr || !object->HasFlagBit9())
        {
            continue;
        }
        const QMCellPosition cell = object->GetPosition();
        const int32_t top = cell.z + object->GetHeight();
        if (!found || top > z)
        {
            x = cell.x;
            y = cell.y;
            z = top;
            found = true;
        }
    }
    if (found)
    {
        return;
    }
    for (const TerrainPoint& point : m_terrainPoints)
    {
        const int32_t height = GetService<IWorldViewerWorld>().GetTerrainZ(point.x, point.y);
        if (!found || height > z)
        {
            x = point.x;
            y = point.y;
            z = height;
            found = true;
        }
    }
}

void QMTarget::KeepCircleObjects()
{
    const auto dropped = [](const std::weak_ptr<IQMObject>& entry)
    {
        const std::shared_ptr<IQMObject> object = entry.lock();
        return object == nullptr ||
               (!object->IsServerObject() && !QMSceneGraph::IsObjectInNormalList(*object));
    };
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(), dropped), m_objects.end());
}
