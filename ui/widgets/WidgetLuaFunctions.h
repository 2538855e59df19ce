// The script families of the widgets: `Button` (ui/README.md 2.6) and `DynamicImage` (2.13).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterWidgetLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
