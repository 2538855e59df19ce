// The models of the game systems' state: the buff that changed last, the house-info change, the
// party, the pets, the waypoints of map, radar and world view, the window highlight, health-bar
// colours, carried quantities per type and hue, and the house-customisation panels.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <map>
#include <string>

namespace qm_minimodels
{
struct MiniModelWaypoint;

// A model with a fixed row of the table.
template <uint32_t Type, uint32_t Event, bool Instanced> class CGameSystemModel : public CMiniModelType
{
public:
    uint32_t GetEventId() const override { return Event; }
    uint32_t GetTypeId() const override { return Type; }
    bool IsInstanced() const override { return Instanced; }
};

class CMM_BuffDebuff final : public CGameSystemModel<kModelBuffDebuff, 0x50012, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "BuffDebuff"; }
};

class CMM_HouseInfoChange final : public CGameSystemModel<kModelHouseInfoChange, 0x50015, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "HouseInfoChange"; }
};

class CMM_PartyMember final : public CGameSystemModel<kModelPartyMember, 0x50013, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "PartyMember"; }
};

class CMM_Pets final : public CGameSystemModel<kModelPets, 0x50014, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "Pets"; }
};

class CMM_WaypointList final : public CGameSystemModel<kModelWaypointList, 0x50016, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "WaypointList"; }
};

class CMM_Waypoint final : public CGameSystemModel<kModelWaypoint, 0x50017, true>
{
public:
    // False, writing nothing, for a waypoint the manager does not hold.
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "Waypoint"; }
};

class CMM_WaypointDisplay final : public CGameSystemModel<kModelWaypointDisplay, 0x50018, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "WaypointDisplay"; }
};

class CMM_HighlightEffect final : public CGameSystemModel<kModelHighlightEffect, 0x50019, false>
{
public:
    // Writes only while a request is pending; true either way.
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "HighlightEffect"; }
};

class CMM_HealthBarColor final : public CGameSystemModel<kModelHealthBarColor, 0x5001C, true>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "HealthBarColor"; }
};

class CMM_CustomHouseInfo final : public CGameSystemModel<kModelCustomHouseInfo, 0x5001D, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "CustomHouseInfo"; }
};

class CMM_CustomHouseEyedropper final : public CGameSystemModel<kModelCustomHouseEyedropper, 0x5001E, false>
{
public:
    bool WriteData(uint32_t id) override;
    const char* GetName() const override { return "CustomHouseEyedropper"; }
};

class CMM_ObjectTypeQuantity final : public CGameSystemModel<kModelObjectTypeQuantity, 0x5001F, true>
{
public:
    CMM_ObjectTypeQuantity() = default;
    ~CMM_ObjectTypeQuantity() override;

    bool WriteData(uint32_t key) override;
    const char* GetName() const override { return "ObjectTypeQuantity"; }
    // Gives the key's icon reference back.
    void OnUnregister(uint32_t key) override;

    // The icon id whose reference the model holds for the key; 0 for none.
    uint16_t GetHeldIcon(uint32_t key) const;

private:
    std::map<uint32_t, uint16_t> m_icons;
};

// The housing system's cost of one component.
constexpr uint32_t kCustomHouseComponentCost = 500;
// Carried-quantity icons fit this box.
constexpr uint32_t kObjectTypeIconBox = 45;

// The name of a waypoint display mode: "ATLAS", "RADAR", "GAMEVIEW", else "illegalDisplayMode".
const char* GetWaypointDisplayModeName(uint32_t mode);
} // namespace qm_minimodels
