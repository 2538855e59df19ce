// The waypoints' script functions: reading a listed waypoint, the display settings and mode, the
// map facet, and the user's own waypoints.
#include "game_ui/waypoints/WaypointScriptFunctions.h"

#include "game_ui/interface/ScriptArguments.h"
#include "game_ui/waypoints/QMWaypointManager.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"

#include <lua.hpp>

#include <atomic>
#include <limits>

namespace qm_waypoints
{
namespace
{
std::atomic<QMWaypointManager*> s_scriptManager{nullptr};

LuaData WaypointNumberArgument()
{
    return LuaData(LuaData::kNumber);
}

// Types, positions and icons: the low 32 bits; a number beyond 64 bits is 0, which no listed
// waypoint (positions count from 1) or user type answers.
uint32_t WaypointUnsigned(const LuaData& value)
{
    return ScriptNumberLowBits<uint32_t>(value.GetNumber()).value_or(0);
}

// Coordinates and facets, held to 32 bits.
int32_t WaypointInt(const LuaData& value)
{
    return ScriptNumberClamped<int32_t>(value.GetNumber());
}

void RaiseWaypointError(lua_State* state, const char* format, uint32_t number)
{
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        host->RaiseError(format, number);
}

const char kMissingWaypointError[] = "Error in function call 'QMGetWaypointInfo': waypoint %u does not exist";

// The waypoint at a 1-based script position, or null after the missing-waypoint error.
QMWaypointPtr ListedWaypoint(lua_State* state, QMWaypointManager& manager, const LuaData& position,
                             const char* missingError)
{
    const uint32_t index = WaypointUnsigned(position) - 1;
    QMWaypointPtr waypoint = manager.GetListedWaypoint(index);
    if (waypoint == nullptr)
        RaiseWaypointError(state, missingError, index);
    return waypoint;
}

int GetWaypointInfoFunction(lua_State* state)
{
    LuaData position = WaypointNumberArgument();
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadSingleScriptArgument(state, &GetWaypointInfoFunction, position) ||
        manager == nullptr)
        return 0;
    const QMWaypointPtr waypoint = ListedWaypoint(state, *manager, position, kMissingWaypointError);
    if (waypoint == nullptr)
        return 0;
    const WaypointCell cell = waypoint->GetPosition();
    LuaData name;
    name.SetWString(waypoint->GetName());
    lua_pushnumber(state, waypoint->GetType());
    lua_pushnumber(state, waypoint->GetFlags());
    name.Push(state);
    lua_pushnumber(state, waypoint->GetFacet());
    lua_pushnumber(state, cell.x);
    lua_pushnumber(state, cell.y);
    lua_pushnumber(state, cell.z);
    return 7;
}

int SetWaypointTypeDisplayInfoFunction(lua_State* state)
{
    LuaData values[4] = {WaypointNumberArgument(), LuaData(LuaData::kString), WaypointNumberArgument(),
                         LuaData(LuaData::kBoolean)};
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadTopScriptArguments(state, &SetWaypointTypeDisplayInfoFunction, 4, values) ||
        manager == nullptr)
        return 0;
    int32_t index = WaypointInt(values[2]);
    // Scripts count icons and effects from 1; 0 stays 0 (and the least number has none below).
    if (index != 0 && index != std::numeric_limits<int32_t>::min())
        --index;
    if (!manager->SetTypeDisplayInfo(WaypointUnsigned(values[0]), std::string(values[1].GetString()), index,
                                     values[3].GetBoolean()))
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->RaiseError("error");
    return 0;
}

int SetWaypointDisplayModeFunction(lua_State* state)
{
    LuaData mode(LuaData::kString);
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadSingleScriptArgument(state, &SetWaypointDisplayModeFunction, mode) ||
        manager == nullptr)
        return 0;
    if (!manager->SetDisplayMode(std::string(mode.GetString())))
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->RaiseError("error");
    return 0;
}

int SetWaypointMapFacetFunction(lua_State* state)
{
    LuaData facet = WaypointNumberArgument();
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadSingleScriptArgument(state, &SetWaypointMapFacetFunction, facet) ||
        manager == nullptr)
        return 0;
    manager->SetMapFacet(WaypointInt(facet));
    return 0;
}

int ResetWaypointMapFacetFunction(lua_State*)
{
    if (QMWaypointManager* manager = s_scriptManager.load())
        manager->ResetMapFacet();
    return 0;
}

int CreateUserWaypointFunction(lua_State* state)
{
    LuaData values[5] = {WaypointNumberArgument(), WaypointNumberArgument(), WaypointNumberArgument(),
                         WaypointNumberArgument(), LuaData(LuaData::kWString)};
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadTopScriptArguments(state, &CreateUserWaypointFunction, 5, values) ||
        manager == nullptr)
        return 0;
    const uint32_t type = WaypointUnsigned(values[0]);
    if (!manager->IsTypeCustomizable(type))
    {
        RaiseWaypointError(
            state, "Error in function call 'QMCreateUserWaypoint': %u is not a valid user waypoint type",
            type);
        return 0;
    }
    const WaypointCell cell{WaypointInt(values[1]), WaypointInt(values[2]), 0};
    const int32_t position = manager->AddUserWaypoint(std::make_shared<QMWaypoint>(
        cell, static_cast<uint8_t>(WaypointUnsigned(values[3])), static_cast<uint16_t>(type),
        QMWaypoint::kFixedPositionFlag, std::u16string(values[4].GetWString())));
    lua_pushnumber(state, position + 1);
    return 1;
}

int EditUserWaypointFunction(lua_State* state)
{
    LuaData values[6] = {WaypointNumberArgument(), WaypointNumberArgument(), WaypointNumberArgument(),
                         WaypointNumberArgument(), WaypointNumberArgument(), LuaData(LuaData::kWString)};
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadTopScriptArguments(state, &EditUserWaypointFunction, 6, values) ||
        manager == nullptr)
        return 0;
    const QMWaypointPtr waypoint = ListedWaypoint(
        state, *manager, values[0], "Error in function call 'EditUserWaypoint': waypoint %u does not exist");
    if (waypoint == nullptr)
        return 0;
    if (!manager->IsTypeCustomizable(waypoint->GetType()))
    {
        RaiseWaypointError(state,
                           "Error in function call 'EditUserWaypoint': waypoint %u is not a user waypoint",
                           WaypointUnsigned(values[0]) - 1);
        return 0;
    }
    const uint32_t type = WaypointUnsigned(values[1]);
    if (!manager->IsTypeCustomizable(type))
    {
        RaiseWaypointError(
            state,
            "Error in function call 'EditUserWaypoint': trying to set type to %u (not a user waypoint type)",
            type);
        return 0;
    }
    waypoint->Edit(WaypointInt(values[2]), WaypointInt(values[3]),
                   static_cast<uint8_t>(WaypointUnsigned(values[4])), static_cast<uint16_t>(type),
                   std::u16string(values[5].GetWString()));
    lua_pushboolean(state, 1);
    return 1;
}

int DeleteUserWaypointFunction(lua_State* state)
{
    LuaData position = WaypointNumberArgument();
    QMWaypointManager* manager = s_scriptManager.load();
    if (!qm_interface::ReadSingleScriptArgument(state, &DeleteUserWaypointFunction, position) ||
        manager == nullptr)
        return 0;
    const QMWaypointPtr waypoint = ListedWaypoint(state, *manager, position, kMissingWaypointError);
    if (waypoint == nullptr)
        return 0;
    lua_pushboolean(state, manager->DeleteListedWaypoint(waypoint) ? 1 : 0);
    return 1;
}
} // namespace

void SetScriptWaypointManager(QMWaypointManager* manager)
{
    s_scriptManager.store(manager);
}

QMWaypointManager* GetScriptWaypointManager()
{
    return s_scriptManager.load();
}

void RegisterWaypointScriptFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("QMGetWaypointInfo", &GetWaypointInfoFunction);
    host.RegisterFunction("QMSetWaypointTypeDisplayInfo", &SetWaypointTypeDisplayInfoFunction);
    host.RegisterFunction("QMSetWaypointDisplayMode", &SetWaypointDisplayModeFunction);
    host.RegisterFunction("QMSetWaypointMapFacet", &SetWaypointMapFacetFunction);
    host.RegisterFunction("QMResetWaypointMapFacet", &ResetWaypointMapFacetFunction);
    host.RegisterFunction("QMCreateUserWaypoint", &CreateUserWaypointFunction);
    host.RegisterFunction("QMEditUserWaypoint", &EditUserWaypointFunction);
    host.RegisterFunction("QMDeleteUserWaypoint", &DeleteUserWaypointFunction);
}
} // namespace qm_waypoints
