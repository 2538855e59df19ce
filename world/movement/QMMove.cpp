// The moves' shared helpers: directions, cell-to-world conversion with the depth bias, base
// durations and interpolation.
#include "world/movement/QMMove.h"

#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMovement.h"

namespace
{
// Height axis of a viewer that is not there yet: heights go straight up.
const NiPoint3 kDefaultHeightAxis(0.0f, 1.0f, 0.0f);

NiPoint3 HeightAxis()
{
    const IWorldViewerAccess* viewer = ServiceSlot<IWorldViewerAccess>::GetInstalled();
    return viewer != nullptr ? viewer->GetHeightAxis() : kDefaultHeightAxis;
}

int32_t Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}
} // namespace

int32_t DirectionFromVector(float dx, float dy)
{
    const int32_t sx = Sign(dx);
    const int32_t sy = Sign(dy);
    for (int32_t d = 0; d < 8; ++d)
    {
        if (kDirectionSteps[d].dx == sx && kDirectionSteps[d].dy == sy)
        {
            return d;
        }
    }
    return kDirectionNone;
}

int32_t DirectionFromAngle(float degrees)
{
    if (degrees < 0.0f)
    {
        degrees += 360.0f;
    }
    if (degrees > 360.0f)
    {
        degrees -= 360.0f;
    }
    if ((degrees >= 337.5f && degrees <= 360.0f) || (degrees >= 0.0f && degrees < 22.5f))
    {
        return 4;
    }
    // Sectors from 22.5 on, 45 degrees each, turning from south towards east and north.
    static constexpr int32_t kSectors[7] = {3, 2, 1, 0, 7, 6, 5};
    for (int32_t i = 0; i < 7; ++i)
    {
        const float low = 22.5f + 45.0f * static_cast<float>(i);
        if (degrees >= low && degrees < low + 45.0f)
        {
            return kSectors[i];
        }
    }
    return kDirectionNone;
}

NiPoint3 CellToWorld(const NiPoint3& cell)
{
    const NiPoint3 axis = HeightAxis();
    const float u = -(kCellHeightScale * cell.z);
    return NiPoint3(cell.x + axis.x * u, axis.y * u, -cell.y + axis.z * u);
}

NiPoint3 WorldToCell(const NiPoint3& world)
{
    const NiPoint3 axis = HeightAxis();
    const float u = axis.y != 0.0f ? world.y / axis.y : 0.0f;
    return NiPoint3(world.x - axis.x * u, -(world.z - axis.z * u), -u / kCellHeightScale);
}

NiPoint3 MoveWorldPoint(const NiPoint3& cell, float nudge, const NiPoint3& worldOffset)
{
    const IWorldViewerAccess* viewer = ServiceSlot<IWorldViewerAccess>::GetInstalled();
    const NiPoint3 bias = viewer != nullptr ? viewer->GetDepthBias() : NiPoint3(0.0f, 0.0f, 0.0f);
    const float scale = -0.001f * (20.0f + nudge);
    const NiPoint3 w = CellToWorld(cell);
    return NiPoint3(w.x + bias.x * scale + worldOffset.x, w.y + bias.y * scale + worldOffset.y,
                    w.z + bias.z * scale + worldOffset.z);
}

float GetMoveBaseDuration(int32_t speedIndex)
{
    return speedIndex >= 0 && speedIndex <= 2 ? kMoveDurations[speedIndex] : 0.0f;
}

void QMMove::Bind(const std::shared_ptr<IQMObject>& object,
                  const std::shared_ptr<QMObjectComponentMovement>& component)
{
    m_object = object;
    m_ownerComponent = component;
}

QMCellPosition QMMove::GetFinalCell() const
{
    return QMCellPosition{m_targetCell.x + m_cellOffset.x, m_targetCell.y + m_cellOffset.y,
                          m_targetCell.z + m_cellOffset.z};
}

NiPoint3 QMMove::Interpolate(float t) const
{
    return NiPoint3(m_start.x + (m_end.x - m_start.x) * t, m_start.y + (m_end.y - m_start.y) * t,
                    m_start.z + (m_end.z - m_start.z) * t);
}
