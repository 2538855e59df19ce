// The accessors of the user actions for the UI scripts ("UserActionGetType" to
// "UserActionIsActionTypeTargetModeCompat") and the registration of every family's functions.
#include "game_ui/actions/UserActionLuaFunctions.h"

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/UserActionFamily.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>

namespace qm_actions
{
namespace
{
using qm_interface::ScriptObjectSerial;
using qm_interface::TruncateScriptNumber;

// The action named by the address (hotbar id, item index, step index) in the first three of the
// numbers read.
const UserActionPtr& FindAddressed(const double* address)
{
    return FindUserAction(TruncateScriptNumber(address[0]), TruncateScriptNumber(address[1]),
                          TruncateScriptNumber(address[2]));
}

// A getter's action, named by the topmost three numbers; null when no action is there or the
// arguments are wrong (the host's error is raised then). Read at once, so the owner's handle
// serves.
const QMUserAction* FindAddressedAction(lua_State* state, LuaNativeFunction function)
{
    double address[3];
    return LuaScriptHost::GetNumberParameters(state, function, 3, address) ? FindAddressed(address).get()
                                                                           : nullptr;
}

// A setter's action, named by the three numbers below the value, which is the topmost. Held here:
// an action may tell its owner of the change, and the owner's scripts may drop it meanwhile.
UserActionPtr FindAddressedAction(lua_State* state, LuaNativeFunction function, double& value)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, function, 4, arguments))
        return nullptr;
    value = arguments[3];
    return FindAddressed(arguments);
}

// Script numbers as the fields take them: ids keep their low 32 bits (-1 is 4294967295), the
// target type is truncated and held to 32 bits.
void FromScript(double value, uint32_t& field)
{
    LuaData number;
    number.SetNumber(value);
    field = ScriptObjectSerial(number);
}

void FromScript(double value, int32_t& field)
{
    field = TruncateScriptNumber(value);
}

void PushResult(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
}

void PushResult(lua_State* state, int32_t value)
{
    lua_pushnumber(state, value);
}

void PushResult(lua_State* state, uint32_t value)
{
    lua_pushnumber(state, value);
}

// One accessor per field: each instance is a registered function of its own, which the host's
// argument errors name.
template <typename Field, Field (QMUserAction::*Read)() const> int GetterFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &GetterFunction<Field, Read>);
    if (action == nullptr)
        return 0;
    PushResult(state, (action->*Read)());
    return 1;
}

template <typename Field, void (QMUserAction::*Write)(Field)> int SetterFunction(lua_State* state)
{
    double value = 0.0;
    if (const UserActionPtr action = FindAddressedAction(state, &SetterFunction<Field, Write>, value))
    {
        Field field{};
        FromScript(value, field);
        (action.get()->*Write)(field);
    }
    return 0;
}

// A fresh action of the type answers for its type, then is dropped.
int UserActionIsActionTypeTargetModeCompatFunction(lua_State* state)
{
    double typeId = 0.0;
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionIsActionTypeTargetModeCompatFunction, 1,
                                            &typeId))
        return 0;
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionFactoryPtr factory =
        registry != nullptr ? registry->GetFactory(TruncateScriptNumber(typeId)) : nullptr;
    const UserActionPtr action = factory != nullptr ? factory->Create() : nullptr;
    if (action == nullptr)
        return 0;
    PushResult(state, action->IsEnabled());
    return 1;
}

struct AccessorEntry
{
    const char* name;
    LuaNativeFunction function;
};

constexpr AccessorEntry kAccessors[] = {
    {"UserActionGetType", &GetterFunction<int32_t, &QMUserAction::GetType>},
    {"UserActionHasTargetType", &GetterFunction<bool, &QMUserAction::HasTargetType>},
    {"UserActionGetTargetType", &GetterFunction<int32_t, &QMUserAction::GetTargetType>},
    {"UserActionSetTargetType", &SetterFunction<int32_t, &QMUserAction::SetTargetType>},
    {"UserActionGetId", &GetterFunction<uint32_t, &QMUserAction::GetId>},
    {"UserActionSetId", &SetterFunction<uint32_t, &QMUserAction::SetId>},
    {"UserActionGetIconId", &GetterFunction<uint32_t, &QMUserAction::GetIconId>},
    {"UserActionSetIconId", &SetterFunction<uint32_t, &QMUserAction::SetIconId>},
    {"UserActionGetTargetId", &GetterFunction<uint32_t, &QMUserAction::GetTargetId>},
    {"UserActionSetTargetId", &SetterFunction<uint32_t, &QMUserAction::SetTargetId>},
    {"UserActionIsTargetModeCompat", &GetterFunction<bool, &QMUserAction::IsEnabled>},
    {"UserActionIsActionTypeTargetModeCompat", &UserActionIsActionTypeTargetModeCompatFunction},
};
} // namespace

void RegisterUserActionLuaFunctions(LuaScriptHost& host)
{
    for (const AccessorEntry& accessor : kAccessors)
        host.RegisterFunction(accessor.name, accessor.function);
    const std::vector<const UserActionFamily*> families = GetUserActionFamilies();
    for (int32_t group = 0; group < kUserActionScriptGroupCount; ++group)
    {
        for (const UserActionFamily* family : families)
            family->RegisterLuaFunctions(static_cast<UserActionScriptGroup>(group), host);
    }
}
} // namespace qm_actions
