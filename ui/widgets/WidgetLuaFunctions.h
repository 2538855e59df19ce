// The script families of the widgets: `Button` (ui/README.md 2.6), `DynamicImage` (2.13), the
// image families (2.13a) and, through BarLuaFunctions.h, the bar families (2.9 to 2.11).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterWidgetLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
