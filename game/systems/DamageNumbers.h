// The damage number over a hit mobile: the script table "Damage" describes the latest hit and
// the UI event DAMAGE_NUMBER_INIT (0x30009) tells the scripts to make a number window from it.
// Damage on the player's own character is yellow, on any other mobile red. One module-level
// state for the run.
#pragma once

#include <cstdint>

class LuaScriptHost;

constexpr uint32_t kDamageNumberInitEvent = 0x30009;

class DamageNumbers
{
public:
    static const char* GetTableName() { return "Damage"; }

    // Binds the ten variables of the table on the host with the current values.
    static void RegisterVariables(LuaScriptHost* host);
    // Unbinds them; later hits only change the module's values.
    static void UnregisterVariables();
    // Nothing for a damage of 0.
    static void Show(uint32_t mobileId, uint16_t damage);

    static uint32_t GetMobileId();
    static uint16_t GetDamageNumber();
    static uint8_t GetRed();
    static uint8_t GetGreen();
    static uint8_t GetBlue();
    static bool GetDestroyWindow();
    static int32_t GetX();
    static int32_t GetY();
    static int32_t GetHeight();
    static uint32_t GetNumWindow();
};
