// The script families of the special displays: `CooldownDisplay`, `ColorPicker` and `MapDisplay`
// (ui/README.md 2.13d).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterSpecialDisplayLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
