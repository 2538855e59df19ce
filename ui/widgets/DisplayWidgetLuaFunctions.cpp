#include "ui/widgets/DisplayWidgetLuaFunctions.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/script/LuaScriptHost.h"
#include "ui/widgets/ColorPicker.h"
#include "ui/widgets/CooldownDisplay.h"
#include "ui/widgets/MapDisplay.h"
#include "ui/widgets/WidgetLuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace CorvUi
{
namespace SpecialLua
{
CooldownDisplay* AsCooldownDisplay(Window* window)
{
    return window && window->GetTypeId() == WindowType::kCooldownDisplay
               ? static_cast<CooldownDisplay*>(window)
               : nullptr;
}

ColorPicker* AsColorPicker(Window* window)
{
    return window && window->GetTypeId() == WindowType::kColorPicker ? static_cast<ColorPicker*>(window)
                                                                     : nullptr;
}

MapDisplay* AsMapDisplay(Window* window)
{
    return window && window->GetTypeId() == WindowType::kMapDisplay ? static_cast<MapDisplay*>(window)
                                                                    : nullptr;
}

// Ids and channels are cut toward zero to 32-bit integers.
int32_t Whole(const LuaData& value)
{
    const double number = std::trunc(value.GetNumber());
    if (!(number == number))
        return 0;
    return static_cast<int32_t>(std::clamp(number, -2147483648.0, 2147483647.0));
}

float Real(const LuaData& value)
{
    return static_cast<float>(value.GetNumber());
}

#define QM_SPECIAL_FUNCTION(W, KIND, NAME, CHANGES, ...)                                                     \
    int NAME(lua_State* state);                                                                              \
    int NAME##Body(lua_State* state, W& widget, const LuaData* a);                                           \
    int NAME(lua_State* state)                                                                               \
    {                                                                                                        \
        LuaData a[5];                                                                                        \
        if (!ReadArguments(state, &NAME, {LuaData::kString __VA_OPT__(, ) __VA_ARGS__}, a))                  \
            return 0;                                                                                        \
        W* widget = FindScriptWidget<W>(state, #NAME, a[0], &As##W, KIND, CHANGES);                          \
        return widget ? NAME##Body(state, *widget, a) : 0;                                                   \
    }                                                                                                        \
    int NAME##Body([[maybe_unused]] lua_State* state, [[maybe_unused]] W& widget,                            \
                   [[maybe_unused]] const LuaData* a)

QM_SPECIAL_FUNCTION(CooldownDisplay, "CooldownDisplay", CooldownDisplaySetCooldown, true, LuaData::kNumber,
                    LuaData::kNumber)
{
    widget.SetCooldown(Real(a[1]), Real(a[2]));
    return 0;
}
QM_SPECIAL_FUNCTION(ColorPicker, "ColorPicker", ColorPickerAddColor, true, LuaData::kNumber, LuaData::kNumber,
                    LuaData::kNumber, LuaData::kNumber)
{
    widget.AddColor(Whole(a[1]), Whole(a[2]), Whole(a[3]), Whole(a[4]));
    return 0;
}
QM_SPECIAL_FUNCTION(ColorPicker, "ColorPicker", ColorPickerClear, true)
{
    widget.Clear();
    return 0;
}
QM_SPECIAL_FUNCTION(ColorPicker, "ColorPicker", ColorPickerGetColor, false)
{
    const ColorPicker::Entry* const selected = widget.GetSelectedColor();
    if (selected == nullptr)
    {
        for (int i = 0; i < 4; ++i)
            lua_pushnil(state);
        return 4;
    }
    lua_pushnumber(state, selected->r);
    lua_pushnumber(state, selected->g);
    lua_pushnumber(state, selected->b);
    lua_pushnumber(state, selected->id);
    return 4;
}
QM_SPECIAL_FUNCTION(MapDisplay, "MapDisplay", MapDisplaySetTexture, true, LuaData::kString)
{
    widget.SetTexture(a[1].GetString());
    return 0;
}
QM_SPECIAL_FUNCTION(MapDisplay, "MapDisplay", MapDisplayAddIcon, true, LuaData::kNumber, LuaData::kNumber,
                    LuaData::kNumber)
{
    widget.AddIcon(Whole(a[1]), Real(a[2]), Real(a[3]));
    return 0;
}
QM_SPECIAL_FUNCTION(MapDisplay, "MapDisplay", MapDisplayClearIcons, true)
{
    widget.ClearIcons();
    return 0;
}
QM_SPECIAL_FUNCTION(MapDisplay, "MapDisplay", MapDisplayAddPin, true, LuaData::kNumber, LuaData::kNumber)
{
    widget.AddPin(Real(a[1]), Real(a[2]));
    return 0;
}
QM_SPECIAL_FUNCTION(MapDisplay, "MapDisplay", MapDisplayClearPins, true)
{
    widget.ClearPins();
    return 0;
}
#undef QM_SPECIAL_FUNCTION

struct SpecialRegistration
{
    const char* name;
    LuaNativeFunction function;
};

const SpecialRegistration kSpecialFunctions[] = {
    {"CooldownDisplaySetCooldown", &CooldownDisplaySetCooldown},
    {"ColorPickerAddColor", &ColorPickerAddColor},
    {"ColorPickerClear", &ColorPickerClear},
    {"ColorPickerGetColor", &ColorPickerGetColor},
    {"MapDisplaySetTexture", &MapDisplaySetTexture},
    {"MapDisplayAddIcon", &MapDisplayAddIcon},
    {"MapDisplayClearIcons", &MapDisplayClearIcons},
    {"MapDisplayAddPin", &MapDisplayAddPin},
    {"MapDisplayClearPins", &MapDisplayClearPins},
};
} // namespace SpecialLua

void RegisterDisplayWidgetLuaFunctions(LuaScriptHost& host)
{
    for (const SpecialLua::SpecialRegistration& entry : SpecialLua::kSpecialFunctions)
        host.RegisterFunction(entry.name, entry.function);
}
} // namespace CorvUi
