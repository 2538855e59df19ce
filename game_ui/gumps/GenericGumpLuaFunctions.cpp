// Script functions over the open generic gumps and their items.
#include "game_ui/gumps/GenericGumpLuaFunctions.h"

#include "game_ui/gumps/GGumpItem.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"

#include <cmath>
#include <string>

namespace qm_gumps
{
namespace
{
int32_t ScriptInstance(const LuaData& value)
{
    return ScriptNumberTo<int32_t>(value.GetNumber()).value_or(-1);
}

// The item a call names by (instance, window name); null when gump or item is missing.
GGumpItem* FindCalledItem(lua_State* state, LuaNativeFunction function)
{
    LuaData arguments[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kString)};
    if (!qm_interface::ReadTopScriptArguments(state, function, 2, arguments))
    {
        return nullptr;
    }
    GenericGump* gump = FindGenericGumpByInstance(ScriptInstance(arguments[0]));
    return gump != nullptr ? gump->FindItemByWindowName(std::string(arguments[1].GetString())) : nullptr;
}

int GenericGumpOnRClickedFunction(lua_State* state)
{
    LuaData instance(LuaData::kNumber);
    if (!qm_interface::ReadSingleScriptArgument(state, &GenericGumpOnRClickedFunction, instance))
    {
        return 0;
    }
    if (GenericGump* gump = FindGenericGumpByInstance(ScriptInstance(instance)))
    {
        gump->CloseWithReply();
    }
    return 0;
}

int GenericGumpOnClickedFunction(lua_State* state)
{
    // The click may close the gump and free the item: nothing of it is used afterwards.
    if (GGumpItem* item = FindCalledItem(state, &GenericGumpOnClickedFunction))
    {
        item->OnClicked();
    }
    return 0;
}

int GenericGumpOnDoubleClickedFunction(lua_State* state)
{
    if (GGumpItem* item = FindCalledItem(state, &GenericGumpOnDoubleClickedFunction))
    {
        item->OnDoubleClicked();
    }
    return 0;
}

int GenericGumpGetToolTipTextFunction(lua_State* state)
{
    const GGumpItem* item = FindCalledItem(state, &GenericGumpGetToolTipTextFunction);
    if (item == nullptr)
    {
        return 0;
    }
    LuaData text;
    text.SetWString(item->GetToolTipText());
    text.Push(state);
    return 1;
}

int GenericGumpGetItemPropertiesIdFunction(lua_State* state)
{
    const GGumpItem* item = FindCalledItem(state, &GenericGumpGetItemPropertiesIdFunction);
    if (item == nullptr)
    {
        return 0;
    }
    LuaData id;
    id.SetNumber(item->GetItemPropertiesId());
    id.Push(state);
    return 1;
}
} // namespace

void RegisterGenericGumpOnRClicked(LuaScriptHost& host)
{
    host.RegisterFunction("GenericGumpOnRClicked", &GenericGumpOnRClickedFunction);
}

void RegisterGenericGumpItemFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("GenericGumpOnClicked", &GenericGumpOnClickedFunction);
    host.RegisterFunction("GenericGumpOnDoubleClicked", &GenericGumpOnDoubleClickedFunction);
    host.RegisterFunction("GenericGumpGetToolTipText", &GenericGumpGetToolTipTextFunction);
    host.RegisterFunction("GenericGumpGetItemPropertiesId", &GenericGumpGetItemPropertiesIdFunction);
}
} // namespace qm_gumps
