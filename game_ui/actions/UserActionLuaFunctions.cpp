// The accessors of the user actions for the UI scripts ("UserActionGetType" to
// "UserActionIsActionTypeTargetModeCompat") and the registration of every family's functions.
#include "game_ui/actions/UserActionLuaFunctions.h"

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/UserActionFamily.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "ui/script/LuaScriptHost.h"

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

// An id from a script: truncated toward zero, its low 32 bits kept (-1 is 4294967295).
uint32_t ScriptId(double value)
{
    LuaData number;
    number.SetNumber(value);
    return ScriptObjectSerial(number);
}

int ReturnNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

int ReturnBoolean(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int UserActionGetTypeFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionGetTypeFunction);
    if (action == nullptr)
        return 0;
    return ReturnNumber(state, action->GetType());
}

int UserActionHasTargetTypeFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionHasTargetTypeFunction);
    if (action == nullptr)
        return 0;
    return ReturnBoolean(state, action->HasTargetType());
}

int UserActionGetTargetTypeFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionGetTargetTypeFunction);
    if (action == nullptr)
        return 0;
    return ReturnNumber(state, action->GetTargetType());
}

int UserActionSetTargetTypeFunction(lua_State* state)
{
    double value = 0.0;
    if (const UserActionPtr action = FindAddressedAction(state, &UserActionSetTargetTypeFunction, value))
        action->SetTargetType(TruncateScriptNumber(value));
    return 0;
}

int UserActionGetIdFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionGetIdFunction);
    if (action == nullptr)
        return 0;
    return ReturnNumber(state, action->GetId());
}

int UserActionSetIdFunction(lua_State* state)
{
    double value = 0.0;
    if (const UserActionPtr action = FindAddressedAction(state, &UserActionSetIdFunction, value))
        action->SetId(ScriptId(value));
    return 0;
}

int UserActionGetIconIdFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionGetIconIdFunction);
    if (action == nullptr)
        return 0;
    return ReturnNumber(state, action->GetIconId());
}

int UserActionSetIconIdFunction(lua_State* state)
{
    double value = 0.0;
    if (const UserActionPtr action = FindAddressedAction(state, &UserActionSetIconIdFunction, value))
        action->SetIconId(ScriptId(value));
    return 0;
}

int UserActionGetTargetIdFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionGetTargetIdFunction);
    if (action == nullptr)
        return 0;
    return ReturnNumber(state, action->GetTargetId());
}

int UserActionSetTargetIdFunction(lua_State* state)
{
    double value = 0.0;
    if (const UserActionPtr action = FindAddressedAction(state, &UserActionSetTargetIdFunction, value))
        action->SetTargetId(ScriptId(value));
    return 0;
}

int UserActionIsTargetModeCompatFunction(lua_State* state)
{
    const QMUserAction* action = FindAddressedAction(state, &UserActionIsTargetModeCompatFunction);
    if (action == nullptr)
        return 0;
    return ReturnBoolean(state, action->IsEnabled());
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
    return ReturnBoolean(state, action->IsEnabled());
}

struct AccessorEntry
{
    const char* name;
    LuaNativeFunction function;
};

constexpr AccessorEntry kAccessors[] = {
    {"UserActionGetType", &UserActionGetTypeFunction},
    {"UserActionHasTargetType", &UserActionHasTargetTypeFunction},
    {"UserActionGetTargetType", &UserActionGetTargetTypeFunction},
    {"UserActionSetTargetType", &UserActionSetTargetTypeFunction},
    {"UserActionGetId", &UserActionGetIdFunction},
    {"UserActionSetId", &UserActionSetIdFunction},
    {"UserActionGetIconId", &UserActionGetIconIdFunction},
    {"UserActionSetIconId", &UserActionSetIconIdFunction},
    {"UserActionGetTargetId", &UserActionGetTargetIdFunction},
    {"UserActionSetTargetId", &UserActionSetTargetIdFunction},
    {"UserActionIsTargetModeCompat", &UserActionIsTargetModeCompatFunction},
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
