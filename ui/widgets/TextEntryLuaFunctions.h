// The script families of the text widgets: `TextEditBox` and `LogDisplay` (ui/README.md 2.7 and
// 2.8).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterTextEntryLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
