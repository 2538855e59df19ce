// The script families of the bar-shaped widgets: `StatusBar`, `SliderBar` and `ScrollWindow`
// (ui/README.md 2.9 to 2.11).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterBarLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
