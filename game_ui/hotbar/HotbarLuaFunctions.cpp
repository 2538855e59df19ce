// The hotbar's script functions ("HotbarHasItem" to "HotbarCreateNewAction", then
// "HotbarIsBandageItem") over the hotbar system and the user-action registry's factories.
#include "game_ui/hotbar/HotbarLuaFunctions.h"

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>

#include <string>

namespace qm_hotbar
{
namespace
{
constexpr size_t kHotbarKeyTextMax = 255;

// Script numbers as ids: truncated toward zero, the low 32 bits kept.
uint32_t ToId(double value)
{
    LuaData number;
    number.SetNumber(value);
    return qm_interface::ScriptObjectSerial(number);
}

// The topmost count numbers; false (the host's error raised) when they are not there.
bool ReadNumbers(lua_State* state, LuaNativeFunction function, int count, uint32_t* values)
{
    double numbers[6];
    if (!LuaScriptHost::GetNumberParameters(state, function, count, numbers))
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = ToId(numbers[i]);
    return true;
}

// Exactly one number.
bool ReadSingleNumber(lua_State* state, LuaNativeFunction function, uint32_t& value)
{
    LuaData argument;
    argument.SetNumber(0.0);
    if (!qm_interface::ReadSingleScriptArgument(state, function, argument))
        return false;
    value = ToId(argument.GetNumber());
    return true;
}

// A new action of the type; empty when the type has no factory.
qm_actions::UserActionPtr CreateAction(uint32_t actionType)
{
    const qm_actions::QMUserActionRegistry* registry = qm_actions::GetUserActionRegistry();
    if (registry == nullptr)
        return nullptr;
    const qm_actions::UserActionFactoryPtr factory = registry->GetFactory(static_cast<int32_t>(actionType));
    return factory != nullptr ? factory->Create() : nullptr;
}

int HotbarHasItemFunction(lua_State* state)
{
    uint32_t arguments[2];
    if (!ReadNumbers(state, &HotbarHasItemFunction, 2, arguments))
        return 0;
    const HotbarSystem* hotbars = GetHotbarSystem();
    lua_pushboolean(state, hotbars != nullptr && hotbars->GetItem(arguments[0], arguments[1]) != nullptr);
    return 1;
}

int HotbarCreateNewItemFunction(lua_State* state)
{
    uint32_t arguments[6];
    if (!ReadNumbers(state, &HotbarCreateNewItemFunction, 6, arguments))
        return 0;
    const auto [hotbarId, slot, actionType, actionId, targetType, actionValue] = arguments;
    qm_actions::UserActionPtr action = CreateAction(actionType);
    HotbarSystem* hotbars = GetHotbarSystem();
    if (action == nullptr || hotbars == nullptr)
        return 0;
    action->SetId(actionId);
    if (action->HasTargetType())
        action->SetTargetType(static_cast<int32_t>(targetType));
    IHotbarNeighbours& neighbours = GetHotbarNeighbours();
    if (neighbours.IsActionRequestPending())
        neighbours.SendActionRequest(actionType, actionValue);
    hotbars->SetItem(hotbarId, slot, std::move(action));
    return 0;
}

int HotbarClearItemFunction(lua_State* state)
{
    uint32_t arguments[2];
    if (!ReadNumbers(state, &HotbarClearItemFunction, 2, arguments))
        return 0;
    if (HotbarSystem* hotbars = GetHotbarSystem())
        hotbars->ClearItem(arguments[0], arguments[1]);
    return 0;
}

int HotbarExecuteItemFunction(lua_State* state)
{
    // Only the player's own click runs a slot from a script.
    if (!GetHotbarNeighbours().IsInClickHandler())
        return 0;
    uint32_t arguments[2];
    if (!ReadNumbers(state, &HotbarExecuteItemFunction, 2, arguments))
        return 0;
    if (HotbarSystem* hotbars = GetHotbarSystem())
        hotbars->ExecuteItem(arguments[0], arguments[1]);
    return 0;
}

int HotbarUpdateBindingFunction(lua_State* state)
{
    LuaData arguments[3];
    arguments[0].SetNumber(0.0);
    arguments[1].SetNumber(0.0);
    arguments[2].SetWString(u"");
    if (!qm_interface::ReadTopScriptArguments(state, &HotbarUpdateBindingFunction, 3, arguments))
        return 0;
    HotbarSystem* hotbars = GetHotbarSystem();
    if (hotbars == nullptr)
        return 0;
    const uint32_t hotbarId = ToId(arguments[0].GetNumber());
    const uint32_t slot = ToId(arguments[1].GetNumber());
    const std::u16string_view text = arguments[2].GetWString();
    if (text.empty())
    {
        hotbars->RemoveBinding(hotbarId, slot);
        return 0;
    }
    std::string narrow;
    for (size_t i = 0; i < text.size() && i < kHotbarKeyTextMax; ++i)
        narrow.push_back(static_cast<char>(text[i] & 0xFF));
    hotbars->SetBinding(GetHotbarNeighbours().ParseBindingText(narrow), hotbarId, slot);
    return 0;
}

// The functions of one number that act on the hotbar system.
template <void (*kApply)(HotbarSystem&, uint32_t)> int OneNumberFunction(lua_State* state)
{
    uint32_t value = 0;
    if (!ReadSingleNumber(state, &OneNumberFunction<kApply>, value))
        return 0;
    if (HotbarSystem* hotbars = GetHotbarSystem())
        kApply(*hotbars, value);
    return 0;
}

void RegisterNew(HotbarSystem& hotbars, uint32_t hotbarId)
{
    hotbars.CreateHotbar(hotbarId);
}

void Unregister(HotbarSystem& hotbars, uint32_t hotbarId)
{
    hotbars.DeleteHotbar(hotbarId);
}

void SetStaticPage(HotbarSystem& hotbars, uint32_t page)
{
    hotbars.SetStaticPage(static_cast<int32_t>(page));
}

int HotbarIsBandageItemFunction(lua_State* state)
{
    uint32_t arguments[2];
    if (!ReadNumbers(state, &HotbarIsBandageItemFunction, 2, arguments))
        return 0;
    const HotbarSystem* hotbars = GetHotbarSystem();
    lua_pushboolean(state, hotbars != nullptr && hotbars->IsBandageItem(arguments[0], arguments[1]));
    return 1;
}

int HotbarCreateNewActionFunction(lua_State* state)
{
    uint32_t arguments[5];
    if (!ReadNumbers(state, &HotbarCreateNewActionFunction, 5, arguments))
        return 0;
    const auto [actionType, actionId, iconId, hotbarId, slot] = arguments;
    qm_actions::UserActionPtr action = CreateAction(actionType);
    HotbarSystem* hotbars = GetHotbarSystem();
    if (action == nullptr || hotbars == nullptr)
        return 0;
    action->SetId(actionId);
    action->SetIconId(iconId);
    action->SetTargetType(GetHotbarNeighbours().TargetTypeForAction(actionType, actionId));
    hotbars->ClearItem(hotbarId, slot);
    hotbars->SetItem(hotbarId, slot, std::move(action));
    return 0;
}
} // namespace

void RegisterHotbarLuaFunctions(LuaScriptHost& host)
{
    static constexpr std::pair<const char*, LuaNativeFunction> kFunctions[] = {
        {"HotbarHasItem", &HotbarHasItemFunction},
        {"HotbarCreateNewItem", &HotbarCreateNewItemFunction},
        {"HotbarClearItem", &HotbarClearItemFunction},
        {"HotbarExecuteItem", &HotbarExecuteItemFunction},
        {"HotbarUpdateBinding", &HotbarUpdateBindingFunction},
        {"HotbarRegisterNew", &OneNumberFunction<&RegisterNew>},
        {"HotbarUnregister", &OneNumberFunction<&Unregister>},
        {"SetStaticHotbarPage", &OneNumberFunction<&SetStaticPage>},
        {"HotbarCreateNewAction", &HotbarCreateNewActionFunction},
        // Which slots start their cooldown display on a bandage's delay (OBJECT_DELAY_TIME).
        {"HotbarIsBandageItem", &HotbarIsBandageItemFunction},
    };
    for (const auto& [name, function] : kFunctions)
        host.RegisterFunction(name, function);
}
} // namespace qm_hotbar
