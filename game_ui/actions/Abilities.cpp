// Weapon and racial abilities: their ids, the active weapon ability with its request 0xD7 0x19,
// and the four script functions.
#include "game_ui/actions/Abilities.h"

#include "files/gamedata/GameData.h"
#include "game_ui/actions/TargetingMessages.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWorld.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>

namespace qm_actions
{
namespace
{
constexpr const char* kVarActiveAbility = "GameData.Abilities.ActiveAbility";
constexpr const char* kVarActiveAbilityType = "GameData.Abilities.ActiveAbilityType";
constexpr const char* kVarUseSpecialMove = "GameData.UseRequests.UseSpecialMove";
constexpr int32_t kWeaponAbilityType = 2;

uint16_t g_activeWeaponAbility = 0;

struct RaceAbilities
{
    int32_t race;
    uint16_t count;
    uint16_t firstId;
};
constexpr RaceAbilities kRaceAbilities[] = {{1, 4, 1}, {2, 6, 11}, {3, 5, 21}};

const RaceAbilities* FindRace(uint64_t mobileId)
{
    int32_t race = 0;
    if (mobileId == 0 || !GetService<ITargetingWorld>().GetMobileRace(mobileId, race))
        return nullptr;
    for (const RaceAbilities& entry : kRaceAbilities)
    {
        if (entry.race == race)
            return &entry;
    }
    return nullptr;
}

bool ReadAbilityNumber(lua_State* state, LuaNativeFunction function, int32_t& number)
{
    double value = 0.0;
    if (!LuaScriptHost::GetNumberParameters(state, function, 1, &value))
        return false;
    number = qm_interface::TruncateScriptNumber(value);
    return true;
}

int GetAbilityDataFunction(lua_State* state)
{
    int32_t id = 0;
    if (!ReadAbilityNumber(state, &GetAbilityDataFunction, id))
        return 0;
    const AbilityRecord* row = FindAbilityRecord(static_cast<uint32_t>(id));
    if (row == nullptr)
        return 0;
    // Columns 5, 7, 8, 9, 3, 4, 12, 10, 11 and 13 of the row.
    for (const int column : {5, 7, 8, 9})
        lua_pushnumber(state, row->values[column - 5]);
    lua_pushstring(state, row->text);
    lua_pushstring(state, row->name);
    for (const int column : {12, 10, 11})
        lua_pushnumber(state, row->values[column - 5]);
    lua_pushstring(state, row->targetMode);
    return 10;
}

int GetWeaponAbilityIdFunction(lua_State* state)
{
    int32_t number = 0;
    if (!ReadAbilityNumber(state, &GetWeaponAbilityIdFunction, number))
        return 0;
    lua_pushnumber(state, FindWeaponAbilityId(number, GetService<ITargetingWorld>().GetPlayerId()));
    return 1;
}

int GetRacialAbilityIdFunction(lua_State* state)
{
    int32_t number = 0;
    if (!ReadAbilityNumber(state, &GetRacialAbilityIdFunction, number))
        return 0;
    lua_pushnumber(state, FindRacialAbilityId(GetService<ITargetingWorld>().GetPlayerId(),
                                              static_cast<uint16_t>(number)));
    return 1;
}

int GetMaxRacialAbilitiesFunction(lua_State* state)
{
    if (!LuaScriptHost::GetNumberParameters(state, &GetMaxRacialAbilitiesFunction, 0, nullptr))
        return 0;
    lua_pushnumber(state, GetRacialAbilityCount(GetService<ITargetingWorld>().GetPlayerId()));
    return 1;
}
} // namespace

int32_t FindWeaponAbilityId(int32_t number, uint64_t mobileId)
{
    const uint32_t type = mobileId != 0 ? GetService<ITargetingWorld>().GetHandItemType(mobileId) : 0;
    const WeaponAbilityRecord* row = FindWeaponAbilityRecord(type);
    if (row == nullptr)
        row = FindWeaponAbilityRecord(0);
    if (row == nullptr || (number != 1 && number != 2))
        return 0;
    return number == 1 ? row->value1 : row->value2;
}

uint16_t FindRacialAbilityId(uint64_t mobileId, uint16_t number)
{
    const RaceAbilities* race = FindRace(mobileId);
    if (race == nullptr || number < 1 || number > race->count)
        return 0;
    return static_cast<uint16_t>(race->firstId + number - 1);
}

int32_t GetRacialAbilityCount(uint64_t mobileId)
{
    const RaceAbilities* race = FindRace(mobileId);
    return race != nullptr ? race->count : 0;
}

void RequestWeaponAbility(int32_t number, uint64_t mobileId)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    TargetingObject mobile;
    if (mobileId == 0 || !world.FindObject(mobileId, mobile))
        return;
    int32_t id = FindWeaponAbilityId(number, mobileId);
    if (id == g_activeWeaponAbility)
    {
        id = 0;
    }
    else if (g_activeWeaponAbility != 0)
    {
        scripts.DispatchEvent(kEventAbilityReset);
        g_activeWeaponAbility = 0;
    }
    messages.SendWeaponAbility(static_cast<uint32_t>(mobileId), static_cast<uint32_t>(id));
    g_activeWeaponAbility = static_cast<uint16_t>(id);
    if (id != 0)
    {
        scripts.SetScriptNumber(kVarActiveAbility, id);
        scripts.SetScriptNumber(kVarActiveAbilityType, kWeaponAbilityType);
        scripts.DispatchEvent(kEventAbilityDisplayActive);
    }
}

void UseWeaponAbility(int32_t number)
{
    const uint64_t player = GetService<ITargetingWorld>().GetPlayerId();
    if (player != 0 && number != 0)
        RequestWeaponAbility(number, player);
}

void ClearActiveAbility(bool used)
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    if (g_activeWeaponAbility != 0 && used)
    {
        scripts.SetScriptNumber(kVarUseSpecialMove,
                                static_cast<double>(scripts.GetScriptNumber(kVarActiveAbility)));
        scripts.DispatchEvent(kEventSpecialMoveUseRequest);
    }
    scripts.DispatchEvent(kEventAbilityReset);
    g_activeWeaponAbility = 0;
}

uint16_t GetActiveWeaponAbility()
{
    return g_activeWeaponAbility;
}

void ResetActiveWeaponAbility()
{
    g_activeWeaponAbility = 0;
}

void RegisterAbilityLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("GetAbilityData", &GetAbilityDataFunction);
    host.RegisterFunction("GetWeaponAbilityId", &GetWeaponAbilityIdFunction);
    host.RegisterFunction("GetRacialAbilityId", &GetRacialAbilityIdFunction);
    host.RegisterFunction("GetMaxRacialAbilities", &GetMaxRacialAbilitiesFunction);
}
} // namespace qm_actions
