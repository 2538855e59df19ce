// One waypoint: a predefined one from the init data, one the server keeps (perhaps following a
// world object), or one of the user's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMEffect;

namespace qm_waypoints
{
struct WaypointCell
{
    int32_t x = 0;
    int32_t y = 0;
    int8_t z = 0;

    bool operator==(const WaypointCell&) const = default;
};

// What message 0xE5 carries.
struct WaypointServerRecord
{
    uint32_t serial = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t nameId = 0;
    std::vector<std::u16string> arguments;
};

class QMWaypoint
{
public:
    static constexpr uint16_t kFixedPositionFlag = 0x0001;

    // From the server: follows the object with the serial unless the position is fixed.
    explicit QMWaypoint(const WaypointServerRecord& record);
    // Predefined: a fixed place named by a text id.
    QMWaypoint(WaypointCell cell, uint8_t facet, uint16_t type, uint16_t flags, uint32_t nameId);
    // The user's: a fixed place with its own name.
    QMWaypoint(WaypointCell cell, uint8_t facet, uint16_t type, uint16_t flags, std::u16string name);
    ~QMWaypoint();
    QMWaypoint(const QMWaypoint&) = delete;
    QMWaypoint& operator=(const QMWaypoint&) = delete;

    // The name is built again at the next read.
    void UpdateFromServer(const WaypointServerRecord& record);
    // A user's edit: z becomes 0, the flags stay.
    void Edit(int32_t x, int32_t y, uint8_t facet, uint16_t type, std::u16string name);

    const std::u16string& GetName();
    // The followed object's cell while it exists, else the stored one.
    WaypointCell GetPosition() const;
    // Shows the effect of the effect id (when one is given) or hides it.
    void SetGameViewEffect(bool show, const uint32_t* effectId = nullptr);
    bool HasGameViewEffect() const { return !m_gameViewEffect.expired(); }

    uint64_t GetObjectId() const { return m_objectId; }
    WaypointCell GetStoredCell() const { return {m_x, m_y, m_z}; }
    uint8_t GetFacet() const { return m_facet; }
    uint16_t GetType() const { return m_type; }
    uint16_t GetFlags() const { return m_flags; }
    uint32_t GetNameId() const { return m_nameId; }
    bool IsFixedPosition() const { return m_fixedPosition; }
    const std::vector<std::u16string>& GetNameArguments() const { return m_nameArguments; }

    bool IsInMapList() const { return m_inMapList; }
    bool IsInGameViewList() const { return m_inGameViewList; }

private:
    // The manager keeps the list flags under its lock.
    friend class QMWaypointManager;

    uint64_t m_objectId = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int8_t m_z = 0;
    uint8_t m_facet = 0;
    uint16_t m_type = 0;
    uint16_t m_flags = 0;
    uint32_t m_nameId = 0;
    bool m_fixedPosition = true;
    std::weak_ptr<IQMEffect> m_gameViewEffect;
    std::vector<std::u16string> m_nameArguments;
    std::u16string m_name;
    bool m_inMapList = false;
    bool m_inGameViewList = false;
};

using QMWaypointPtr = std::shared_ptr<QMWaypoint>;
} // namespace qm_waypoints
