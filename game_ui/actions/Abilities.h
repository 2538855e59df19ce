// The player's weapon abilities (two, chosen by the weapon in hand) and racial abilities (by the
// race): which ability ids they are, the one weapon ability that is active with the server, and
// the scripts' view of the abilities table. Main thread only.
#pragma once

#include <cstdint>

class LuaScriptHost;

namespace qm_actions
{
constexpr uint32_t kEventAbilityDisplayActive = 0x1000B;
constexpr uint32_t kEventAbilityReset = 0x1000C;
constexpr uint32_t kEventSpecialMoveUseRequest = 0x10042;

// Ability number 1 (primary) or 2 (secondary) of the mobile's weapon (bare hands and weapons
// without a row of their own take row 0); 0 for another number or without a row.
int32_t FindWeaponAbilityId(int32_t number, uint64_t mobileId);
// Racial ability number 1-6 of the mobile's race; 0 without a status or out of range.
uint16_t FindRacialAbilityId(uint64_t mobileId, uint16_t number);
int32_t GetRacialAbilityCount(uint64_t mobileId);
// Turns the weapon ability on with the server, or off when it is the active one.
void RequestWeaponAbility(int32_t number, uint64_t mobileId);
// The player's weapon ability of that number; nothing without a player or for number 0.
void UseWeaponAbility(int32_t number);
// The server reported the active ability used (true) or cancelled.
void ClearActiveAbility(bool used);
uint16_t GetActiveWeaponAbility();
// Forgets the active ability without telling anyone (a fresh start).
void ResetActiveWeaponAbility();
void RegisterAbilityLuaFunctions(LuaScriptHost& host);
} // namespace qm_actions
