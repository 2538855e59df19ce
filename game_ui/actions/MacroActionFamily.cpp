// The macro actions' factories and the "UserActionMacro*" script functions: each finds the
// macro at its address and changes nothing (and returns nothing) for any other action.
#include "game_ui/actions/MacroActionFamily.h"

#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace qm_actions
{
namespace
{
using qm_interface::TruncateScriptNumber;

// Reads the hotbar id and item index, then the extra arguments of the kinds preset in extra; the
// macro at that address, or null (nothing read, or another action).
QMUserActionMacro* ReadMacroAddress(lua_State* state, LuaNativeFunction function,
                                    std::span<LuaData> extra = {})
{
    std::vector<LuaData> values = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    values.insert(values.end(), extra.begin(), extra.end());
    if (!qm_interface::ReadTopScriptArguments(state, function, static_cast<int>(values.size()),
                                              values.data()))
        return nullptr;
    std::copy(values.begin() + 2, values.end(), extra.begin());
    const UserActionPtr& action = FindUserAction(TruncateScriptNumber(values[0].GetNumber()),
                                                 TruncateScriptNumber(values[1].GetNumber()), 0);
    if (action == nullptr || action->GetType() != kTypeMacro)
        return nullptr;
    return static_cast<QMUserActionMacro*>(action.get());
}

int MacroPushNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

int MacroPushText(lua_State* state, std::u16string_view text)
{
    LuaData value;
    value.SetWString(text);
    value.Push(state);
    return 1;
}

int UserActionMacroAddNewActionFunction(lua_State* state)
{
    LuaData extra[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroAddNewActionFunction, extra);
    if (macro == nullptr)
        return 0;
    // Kept by copy: setting the target type may reach scripts that edit the macro.
    const UserActionPtr step = macro->AddNewAction(TruncateScriptNumber(extra[0].GetNumber()));
    if (step == nullptr)
        return 0;
    const size_t count = macro->GetNumActions();
    step->SetId(static_cast<uint32_t>(TruncateScriptNumber(extra[1].GetNumber())));
    step->SetTargetType(TruncateScriptNumber(extra[2].GetNumber()));
    return MacroPushNumber(state, static_cast<double>(count));
}

int UserActionMacroRemoveActionFunction(lua_State* state)
{
    LuaData extra[1] = {LuaData(LuaData::kNumber)};
    if (QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroRemoveActionFunction, extra))
        macro->RemoveAction(TruncateScriptNumber(extra[0].GetNumber()));
    return 0;
}

int UserActionMacroGetNumActionsFunction(lua_State* state)
{
    const QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroGetNumActionsFunction);
    return macro != nullptr ? MacroPushNumber(state, static_cast<double>(macro->GetNumActions())) : 0;
}

int UserActionMacroGetNameFunction(lua_State* state)
{
    const QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroGetNameFunction);
    return macro != nullptr ? MacroPushText(state, macro->GetName()) : 0;
}

int UserActionMacroSetNameFunction(lua_State* state)
{
    LuaData extra[1] = {LuaData(LuaData::kWString)};
    if (QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroSetNameFunction, extra))
        macro->SetName(std::u16string(extra[0].GetWString()));
    return 0;
}

int UserActionMacroGetBindingFunction(lua_State* state)
{
    const QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroGetBindingFunction);
    return macro != nullptr ? MacroPushText(state, macro->GetBindingText()) : 0;
}

int UserActionMacroUpdateBindingFunction(lua_State* state)
{
    LuaData extra[1] = {LuaData(LuaData::kWString)};
    if (QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroUpdateBindingFunction, extra))
        macro->SetBindingText(extra[0].GetWString());
    return 0;
}

int UserActionMacroGetRepeatEnabledFunction(lua_State* state)
{
    const QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroGetRepeatEnabledFunction);
    if (macro == nullptr)
        return 0;
    lua_pushboolean(state, macro->GetRepeatEnabled() ? 1 : 0);
    return 1;
}

int UserActionMacroSetRepeatEnabledFunction(lua_State* state)
{
    LuaData extra[1] = {LuaData(LuaData::kBoolean)};
    if (QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroSetRepeatEnabledFunction, extra))
        macro->SetRepeatEnabled(extra[0].GetBoolean());
    return 0;
}

int UserActionMacroGetRepeatCountFunction(lua_State* state)
{
    const QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroGetRepeatCountFunction);
    return macro != nullptr ? MacroPushNumber(state, macro->GetRepeatCount()) : 0;
}

int UserActionMacroSetRepeatCountFunction(lua_State* state)
{
    LuaData extra[1] = {LuaData(LuaData::kNumber)};
    if (QMUserActionMacro* macro = ReadMacroAddress(state, &UserActionMacroSetRepeatCountFunction, extra))
        macro->SetRepeatCount(TruncateScriptNumber(extra[0].GetNumber()));
    return 0;
}

struct MacroFunctionEntry
{
    const char* name;
    LuaNativeFunction function;
};

// In registration order.
constexpr MacroFunctionEntry kMacroFunctions[] = {
    {"UserActionMacroAddNewAction", &UserActionMacroAddNewActionFunction},
    {"UserActionMacroRemoveAction", &UserActionMacroRemoveActionFunction},
    {"UserActionMacroGetNumActions", &UserActionMacroGetNumActionsFunction},
    {"UserActionMacroGetName", &UserActionMacroGetNameFunction},
    {"UserActionMacroSetName", &UserActionMacroSetNameFunction},
    {"UserActionMacroGetBinding", &UserActionMacroGetBindingFunction},
    {"UserActionMacroUpdateBinding", &UserActionMacroUpdateBindingFunction},
    {"UserActionMacroGetRepeatEnabled", &UserActionMacroGetRepeatEnabledFunction},
    {"UserActionMacroSetRepeatEnabled", &UserActionMacroSetRepeatEnabledFunction},
    {"UserActionMacroGetRepeatCount", &UserActionMacroGetRepeatCountFunction},
    {"UserActionMacroSetRepeatCount", &UserActionMacroSetRepeatCountFunction},
};
} // namespace

std::vector<UserActionFactoryRow> MacroActionFamily::MakeFactories() const
{
    return {
        {kTypeMacroReference, std::make_shared<QMUserActionMacroReferenceFactory>()},
        {kTypeMacro, std::make_shared<QMUserActionMacroFactory>()},
    };
}

void MacroActionFamily::RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const
{
    if (group != UserActionScriptGroup::kMacro)
        return;
    for (const MacroFunctionEntry& entry : kMacroFunctions)
        host.RegisterFunction(entry.name, entry.function);
}

const UserActionFamily& GetMacroActionFamily()
{
    static const MacroActionFamily family;
    return family;
}
} // namespace qm_actions
