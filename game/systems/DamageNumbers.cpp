// The "Damage" table and its window counter. The player and the event processor are reached
// through the game systems' services from above.
#include "game/systems/DamageNumbers.h"

#include "game/systems/PartySystemServices.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"

#include <cstdio>

namespace
{

enum DamageField
{
    kFieldMobileId,
    kFieldDamageNumber,
    kFieldRed,
    kFieldGreen,
    kFieldBlue,
    kFieldDestroyWindow,
    kFieldX,
    kFieldY,
    kFieldHeight,
    kFieldNumWindow,
    kFieldCount
};

constexpr const char* kFieldFormats[kFieldCount] = {
    "%s.mobileId", "%s.damageNumber", "%s.red",       "%s.green", "%s.blue", "%s.destroyWindow", "%s.x",
    "%s.y",        "%s.height",       "%s.numWindow",
};

struct DamageState
{
    uint32_t mobileId = 0;
    uint16_t damageNumber = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool destroyWindow = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    uint32_t numWindow = 0;

    LuaScriptHost* host = nullptr;
    LuaVariablePath paths[kFieldCount];
};

DamageState& State()
{
    static DamageState state;
    return state;
}

double NumberOf(const DamageState& state, int field)
{
    switch (field)
    {
    case kFieldMobileId:
        return static_cast<double>(state.mobileId);
    case kFieldDamageNumber:
        return static_cast<double>(state.damageNumber);
    case kFieldRed:
        return static_cast<double>(state.red);
    case kFieldGreen:
        return static_cast<double>(state.green);
    case kFieldBlue:
        return static_cast<double>(state.blue);
    case kFieldX:
        return static_cast<double>(state.x);
    case kFieldY:
        return static_cast<double>(state.y);
    case kFieldHeight:
        return static_cast<double>(state.height);
    case kFieldNumWindow:
        return static_cast<double>(state.numWindow);
    default:
        return 0.0;
    }
}

void Publish(DamageState& state)
{
    if (state.host == nullptr)
        return;
    for (int field = 0; field < kFieldCount; ++field)
    {
        if (field == kFieldDestroyWindow)
            state.host->SetBoolean(state.paths[field], state.destroyWindow);
        else
            state.host->SetNumber(state.paths[field], NumberOf(state, field));
    }
}

} // namespace

void DamageNumbers::RegisterVariables(LuaScriptHost* host)
{
    DamageState& state = State();
    state.host = nullptr;
    if (host == nullptr)
        return;
    for (int field = 0; field < kFieldCount; ++field)
    {
        char name[64];
        std::snprintf(name, sizeof(name), kFieldFormats[field], GetTableName());
        if (!host->MakeVariablePath(0, state.paths[field], name))
            return;
    }
    for (int field = 0; field < kFieldCount; ++field)
    {
        if (field == kFieldDestroyWindow)
            host->RegisterBoolean(state.paths[field], 0, state.destroyWindow);
        else
            host->RegisterNumber(state.paths[field], 0, NumberOf(state, field));
    }
    state.host = host;
}

void DamageNumbers::UnregisterVariables()
{
    DamageState& state = State();
    if (state.host != nullptr)
    {
        for (const LuaVariablePath& path : state.paths)
            state.host->UnregisterVariable(path);
    }
    state.host = nullptr;
}

void DamageNumbers::Show(uint32_t mobileId, uint16_t damage)
{
    if (damage == 0)
        return;
    DamageState& state = State();
    IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled();
    const uint64_t player = services != nullptr ? services->GetPlayerId() : 0;
    state.red = 255;
    state.green = player != 0 && player == uint64_t{mobileId} ? 255 : 0;
    state.blue = 0;
    state.mobileId = mobileId;
    state.damageNumber = damage;
    state.destroyWindow = false;

    // The count is the module's own; a script may only restart it by writing 0.
    double scriptCount = 1.0;
    if (state.host != nullptr && state.host->ReadNumber(state.paths[kFieldNumWindow], scriptCount) &&
        ScriptNumberTo<uint32_t>(scriptCount) == 0u)
    {
        state.numWindow = 0;
    }
    ++state.numWindow;
    Publish(state);
    if (services != nullptr)
        services->DispatchEvent(kDamageNumberInitEvent);
}

uint32_t DamageNumbers::GetMobileId()
{
    return State().mobileId;
}
uint16_t DamageNumbers::GetDamageNumber()
{
    return State().damageNumber;
}
uint8_t DamageNumbers::GetRed()
{
    return State().red;
}
uint8_t DamageNumbers::GetGreen()
{
    return State().green;
}
uint8_t DamageNumbers::GetBlue()
{
    return State().blue;
}
bool DamageNumbers::GetDestroyWindow()
{
    return State().destroyWindow;
}
int32_t DamageNumbers::GetX()
{
    return State().x;
}
int32_t DamageNumbers::GetY()
{
    return State().y;
}
int32_t DamageNumbers::GetHeight()
{
    return State().height;
}
uint32_t DamageNumbers::GetNumWindow()
{
    return State().numWindow;
}
