// A waypoint's record, its name built from a text id on first read and its game-view effect.
#include "game_ui/waypoints/QMWaypoint.h"

#include "game_ui/waypoints/WaypointServices.h"

namespace qm_waypoints
{
QMWaypoint::QMWaypoint(const WaypointServerRecord& record) : m_objectId(record.serial)
{
    UpdateFromServer(record);
}

QMWaypoint::QMWaypoint(WaypointCell cell, uint8_t facet, uint16_t type, uint16_t flags, uint32_t nameId)
    : m_x(cell.x), m_y(cell.y), m_z(cell.z), m_facet(facet), m_type(type), m_flags(flags), m_nameId(nameId)
{
}

QMWaypoint::QMWaypoint(WaypointCell cell, uint8_t facet, uint16_t type, uint16_t flags, std::u16string name)
    : m_x(cell.x), m_y(cell.y), m_z(cell.z), m_facet(facet), m_type(type), m_flags(flags),
      m_name(std::move(name))
{
}

QMWaypoint::~QMWaypoint()
{
    SetGameViewEffect(false);
}

void QMWaypoint::UpdateFromServer(const WaypointServerRecord& record)
{
    m_x = record.x;
    m_y = record.y;
    m_z = record.z;
    m_facet = record.facet;
    m_type = record.type;
    m_flags = record.flags;
    m_fixedPosition = (record.flags & kFixedPositionFlag) != 0;
    m_nameId = record.nameId;
    m_nameArguments = record.arguments;
    m_name.clear();
}

void QMWaypoint::Edit(int32_t x, int32_t y, uint8_t facet, uint16_t type, std::u16string name)
{
    m_x = x;
    m_y = y;
    m_z = 0;
    m_facet = facet;
    m_type = type;
    m_name = std::move(name);
    m_fixedPosition = (m_flags & kFixedPositionFlag) != 0;
}

const std::u16string& QMWaypoint::GetName()
{
    if (m_name.empty())
        m_name = WaypointServices().GetLocalizedName(m_nameId, m_nameArguments);
    return m_name;
}

WaypointCell QMWaypoint::GetPosition() const
{
    WaypointCell cell{m_x, m_y, m_z};
    if (!m_fixedPosition)
    {
        WaypointCell followed;
        if (WaypointServices().GetObjectPosition(m_objectId, followed.x, followed.y, followed.z))
            return followed;
    }
    return cell;
}

void QMWaypoint::SetGameViewEffect(bool show, const uint32_t* effectId)
{
    std::shared_ptr<IQMEffect> effect = m_gameViewEffect.lock();
    if (!show)
    {
        if (effect)
            WaypointServices().StopGameViewEffect(effect);
        m_gameViewEffect.reset();
        return;
    }
    if (effect || effectId == nullptr)
        return;
    m_gameViewEffect = WaypointServices().StartGameViewEffect(*this, *effectId);
}
} // namespace qm_waypoints
