// The script functions of the status bar, the slider bar and the scroll window.
#include "ui/widgets/BarLuaFunctions.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/SliderBar.h"
#include "ui/widgets/StatusBar.h"
#include "ui/widgets/WidgetLuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace CorvUi
{
namespace BarLua
{
using Kind = LuaData::Type;

int32_t Channel(const LuaData& value)
{
    return ScriptNumberClamped<uint8_t>(value.GetNumber());
}

float Number(const LuaData& value)
{
    return static_cast<float>(value.GetNumber());
}

QM_WIDGET_FUNCTION(StatusBar, "StatusBar", StatusBarSetMaximumValue, true, LuaData::kNumber)
{
    widget.SetMaximumValue(Number(a[1]));
    return 0;
}
QM_WIDGET_FUNCTION(StatusBar, "StatusBar", StatusBarGetMaximumValue, false)
{
    lua_pushnumber(state, widget.GetMaximumValue());
    return 1;
}
QM_WIDGET_FUNCTION(StatusBar, "StatusBar", StatusBarSetCurrentValue, true, LuaData::kNumber)
{
    widget.SetCurrentValue(Number(a[1]));
    return 0;
}
QM_WIDGET_FUNCTION(StatusBar, "StatusBar", StatusBarGetCurrentValue, false)
{
    lua_pushnumber(state, widget.GetCurrentValue());
    return 1;
}
QM_WIDGET_FUNCTION(StatusBar, "StatusBar", StatusBarSetForegroundTint, true, LuaData::kNumber,
                   LuaData::kNumber, LuaData::kNumber)
{
    widget.SetForegroundTint(Channel(a[1]), Channel(a[2]), Channel(a[3]));
    return 0;
}
QM_WIDGET_FUNCTION(SliderBar, "SliderBar", SliderBarSetCurrentPosition, true, LuaData::kNumber)
{
    widget.SetPosition(Number(a[1]));
    return 0;
}
QM_WIDGET_FUNCTION(SliderBar, "SliderBar", SliderBarGetCurrentPosition, false)
{
    lua_pushnumber(state, widget.GetPosition());
    return 1;
}
QM_WIDGET_FUNCTION(ScrollWindow, "ScrollWindow", ScrollWindowSetOffset, true, LuaData::kNumber)
{
    widget.SetOffset(Number(a[1]));
    return 0;
}
QM_WIDGET_FUNCTION(ScrollWindow, "ScrollWindow", ScrollWindowGetOffset, false)
{
    lua_pushnumber(state, widget.GetOffset());
    return 1;
}
QM_WIDGET_FUNCTION(ScrollWindow, "ScrollWindow", ScrollWindowGetMaxOffset, false)
{
    lua_pushnumber(state, widget.GetMaxOffset());
    return 1;
}
QM_WIDGET_FUNCTION(ScrollWindow, "ScrollWindow", ScrollWindowUpdateScrollRect, true)
{
    widget.UpdateScrollRect();
    return 0;
}

const WidgetLuaFunction kBarFunctions[] = {
    {"StatusBarSetMaximumValue", &StatusBarSetMaximumValue},
    {"StatusBarGetMaximumValue", &StatusBarGetMaximumValue},
    {"StatusBarSetCurrentValue", &StatusBarSetCurrentValue},
    {"StatusBarGetCurrentValue", &StatusBarGetCurrentValue},
    {"StatusBarSetForegroundTint", &StatusBarSetForegroundTint},
    {"SliderBarSetCurrentPosition", &SliderBarSetCurrentPosition},
    {"SliderBarGetCurrentPosition", &SliderBarGetCurrentPosition},
    {"ScrollWindowSetOffset", &ScrollWindowSetOffset},
    {"ScrollWindowGetOffset", &ScrollWindowGetOffset},
    {"ScrollWindowGetMaxOffset", &ScrollWindowGetMaxOffset},
    {"ScrollWindowUpdateScrollRect", &ScrollWindowUpdateScrollRect},
};
} // namespace BarLua

void RegisterBarLuaFunctions(LuaScriptHost& host)
{
    RegisterWidgetLuaFunctions(host, BarLua::kBarFunctions);
}
} // namespace CorvUi
