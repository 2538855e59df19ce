// The `Label` family of script functions (ui/README.md 2.5), for labels and fixed-font labels.
#pragma once

class LuaScriptHost;

namespace CorvUi
{
void RegisterLabelLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
