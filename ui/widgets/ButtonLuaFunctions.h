// The `Button` family of script functions (ui/README.md 2.6).
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterButtonLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
