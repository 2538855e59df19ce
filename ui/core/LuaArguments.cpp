// Reading a script function's arguments by kind, reporting a mismatch through the script host.
#include "ui/core/LuaArguments.h"

#include <lua.hpp>

#include <vector>

namespace CorvUi
{
bool ReadArguments(lua_State* state, LuaNativeFunction function, std::initializer_list<LuaData::Type> kinds,
                   LuaData* out)
{
    bool good = lua_gettop(state) >= static_cast<int>(kinds.size());
    int i = 0;
    for (LuaData::Type kind : kinds)
        out[i++].Preset(kind);
    for (int k = 0; good && k < static_cast<int>(kinds.size()); ++k)
        good = LuaData::Read(state, k + 1, out[k].GetType(), out[k]);
    if (good)
        return true;
    std::vector<LuaData> expected;
    for (LuaData::Type kind : kinds)
        expected.emplace_back(kind);
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        host->ReportInvalidParameters(state, function, lua_gettop(state), expected.data(),
                                      static_cast<int>(expected.size()));
    return false;
}
} // namespace CorvUi
