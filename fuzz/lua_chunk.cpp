// Fuzz target for the script host's chunk loading: the `continue` rewrite and the compile of the
// result, as for a UI mod's Lua file. The chunk is compiled, never run.
#include "script/LuaContinueRewriter.h"
#include "script/LuaScriptHost.h"

#include <lua.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LuaScriptHost* host = []
    {
        auto* created = new LuaScriptHost();
        created->SetMessageSink([](int, std::string_view) {});
        created->OpenState();
        return created;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string rewritten;
    int line = 0;
    std::string error;
    if (LuaContinueRewriter::Rewrite(text, rewritten, &line, &error))
    {
        // The rewrite keeps every line.
        size_t before = 0;
        size_t after = 0;
        for (const char c : text)
        {
            before += c == '\n';
        }
        for (const char c : rewritten)
        {
            after += c == '\n';
        }
        if (before != after)
        {
            __builtin_trap();
        }
    }
    if (host->LoadChunk(text, "fuzz", &error))
    {
        lua_pop(host->GetState(), 1);
    }
    lua_gc(host->GetState(), LUA_GCSTEP, 0);
    return 0;
}
