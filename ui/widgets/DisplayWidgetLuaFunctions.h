// The script families of the display widgets: `CooldownDisplay`, `ColorPicker` and `MapDisplay`
// (ui/README.md 2.13d).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterDisplayWidgetLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
