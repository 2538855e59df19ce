// The script families of the list-shaped widgets: `ListBox`, `ComboBox`, `PageWindow` and
// `ActionButtonGroup` (ui/README.md 2.12, 2.13, 2.13b, 2.13c).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterListLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
