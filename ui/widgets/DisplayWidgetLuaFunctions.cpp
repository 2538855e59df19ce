// The script functions of the cooldown display, the colour picker and the map display.
#include "ui/widgets/DisplayWidgetLuaFunctions.h"

#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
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
namespace DisplayLua
{
float Real(const LuaData& value)
{
    return static_cast<float>(value.GetNumber());
}

QM_WIDGET_FUNCTION(CooldownDisplay, "CooldownDisplay", CooldownDisplaySetCooldown, true, LuaData::kNumber,
                   LuaData::kNumber)
{
    widget.SetCooldown(Real(a[1]), Real(a[2]));
    return 0;
}
QM_WIDGET_FUNCTION(ColorPicker, "ColorPicker", ColorPickerAddColor, true, LuaData::kNumber, LuaData::kNumber,
                   LuaData::kNumber, LuaData::kNumber)
{
    widget.AddColor(ScriptWhole(a[1]), ScriptWhole(a[2]), ScriptWhole(a[3]), ScriptWhole(a[4]));
    return 0;
}
QM_WIDGET_FUNCTION(ColorPicker, "ColorPicker", ColorPickerClear, true)
{
    widget.Clear();
    return 0;
}
QM_WIDGET_FUNCTION(ColorPicker, "ColorPicker", ColorPickerGetColor, false)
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
QM_WIDGET_FUNCTION(MapDisplay, "MapDisplay", MapDisplaySetTexture, true, LuaData::kString)
{
    widget.SetTexture(a[1].GetString());
    return 0;
}
QM_WIDGET_FUNCTION(MapDisplay, "MapDisplay", MapDisplayAddIcon, true, LuaData::kNumber, LuaData::kNumber,
                   LuaData::kNumber)
{
    widget.AddIcon(ScriptWhole(a[1]), Real(a[2]), Real(a[3]));
    return 0;
}
QM_WIDGET_FUNCTION(MapDisplay, "MapDisplay", MapDisplayClearIcons, true)
{
    widget.ClearIcons();
    return 0;
}
QM_WIDGET_FUNCTION(MapDisplay, "MapDisplay", MapDisplayAddPin, true, LuaData::kNumber, LuaData::kNumber)
{
    widget.AddPin(Real(a[1]), Real(a[2]));
    return 0;
}
QM_WIDGET_FUNCTION(MapDisplay, "MapDisplay", MapDisplayClearPins, true)
{
    widget.ClearPins();
    return 0;
}

const WidgetLuaFunction kDisplayFunctions[] = {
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
} // namespace DisplayLua

void RegisterDisplayWidgetLuaFunctions(LuaScriptHost& host)
{
    RegisterWidgetLuaFunctions(host, DisplayLua::kDisplayFunctions);
}
} // namespace CorvUi
