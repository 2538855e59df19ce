// The models whose fields other work writes: each has its row of the table (type, name, event,
// instanced) and, until its fields are written, a WriteData that writes nothing and answers false,
// so that its pushes raise no event (STANDINS.md). The container model already ends a
// registration with one unregistration, whatever its count.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

namespace qm_minimodels
{
// A model row without fields yet.
class CMiniModelRow : public CMiniModelType
{
public:
    CMiniModelRow(const char* name, uint32_t type, uint32_t eventId, bool instanced)
        : m_name(name), m_type(type), m_eventId(eventId), m_instanced(instanced)
    {
    }
    bool WriteData(uint32_t /*id*/) override { return false; }
    uint32_t GetEventId() const override { return m_eventId; }
    const char* GetName() const override { return m_name; }
    uint32_t GetTypeId() const override { return m_type; }
    bool IsInstanced() const override { return m_instanced; }

private:
    const char* m_name;
    uint32_t m_type;
    uint32_t m_eventId;
    bool m_instanced;
};

class CMM_Chat final : public CMiniModelRow
{
public:
    CMM_Chat() : CMiniModelRow("Chat", 7, 0x50007, true) {}
};

class CMM_Container final : public CMiniModelRow
{
public:
    CMM_Container() : CMiniModelRow("ContainerWindow", 8, 0x50008, true) {}
    // One unregistration ends the registration however often it was made.
    void Unregister(uint32_t id) override { EndRegistration(id); }
};

class CMM_Radar final : public CMiniModelRow
{
public:
    CMM_Radar() : CMiniModelRow("Radar", 11, 0x50009, false) {}
};

class CMM_ItemProperties final : public CMiniModelRow
{
public:
    CMM_ItemProperties() : CMiniModelRow("ItemProperties", 14, 0x5000C, true) {}
};

class CMM_ObjectInfo final : public CMiniModelRow
{
public:
    CMM_ObjectInfo() : CMiniModelRow("ObjectInfo", 15, 0x5000D, true) {}
};

class CMM_BuffDebuff final : public CMiniModelRow
{
public:
    CMM_BuffDebuff() : CMiniModelRow("BuffDebuff", 18, 0x50012, false) {}
};

class CMM_HouseInfoChange final : public CMiniModelRow
{
public:
    CMM_HouseInfoChange() : CMiniModelRow("HouseInfoChange", 19, 0x50015, false) {}
};

class CMM_PartyMember final : public CMiniModelRow
{
public:
    CMM_PartyMember() : CMiniModelRow("PartyMember", 20, 0x50013, false) {}
};

class CMM_Pets final : public CMiniModelRow
{
public:
    CMM_Pets() : CMiniModelRow("Pets", 21, 0x50014, false) {}
};

class CMM_WaypointList final : public CMiniModelRow
{
public:
    CMM_WaypointList() : CMiniModelRow("WaypointList", 22, 0x50016, false) {}
};

class CMM_Waypoint final : public CMiniModelRow
{
public:
    CMM_Waypoint() : CMiniModelRow("Waypoint", 23, 0x50017, true) {}
};

class CMM_WaypointDisplay final : public CMiniModelRow
{
public:
    CMM_WaypointDisplay() : CMiniModelRow("WaypointDisplay", 24, 0x50018, false) {}
};

class CMM_HighlightEffect final : public CMiniModelRow
{
public:
    CMM_HighlightEffect() : CMiniModelRow("HighlightEffect", 25, 0x50019, false) {}
};

class CMM_HealthBarColor final : public CMiniModelRow
{
public:
    CMM_HealthBarColor() : CMiniModelRow("HealthBarColor", 27, 0x5001C, true) {}
};

class CMM_CustomHouseInfo final : public CMiniModelRow
{
public:
    CMM_CustomHouseInfo() : CMiniModelRow("CustomHouseInfo", 28, 0x5001D, false) {}
};

class CMM_CustomHouseEyedropper final : public CMiniModelRow
{
public:
    CMM_CustomHouseEyedropper() : CMiniModelRow("CustomHouseEyedropper", 29, 0x5001E, false) {}
};

class CMM_ObjectTypeQuantity final : public CMiniModelRow
{
public:
    CMM_ObjectTypeQuantity() : CMiniModelRow("ObjectTypeQuantity", 30, 0x5001F, true) {}
};
} // namespace qm_minimodels
