// The UI art textures' script functions over the texture caches and the portrait.
#include "game_ui/scenes/UITextureScriptFunctions.h"

#include "game_ui/interface/ScriptArguments.h"
#include "game_ui/scenes/ManagedTextures.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>

namespace qm_scenes
{
namespace
{
using LoadArt = bool (*)(uint32_t, int32_t, int32_t, UITextureArt&);

uint16_t ScriptNumber16(const LuaData& value)
{
    return static_cast<uint16_t>(qm_interface::ScriptObjectSerial(value));
}

void PushString(lua_State* state, const std::string& text)
{
    LuaData value;
    value.SetString(text);
    value.Push(state);
}

void PushNumber(lua_State* state, double number)
{
    LuaData value;
    value.SetNumber(number);
    value.Push(state);
}

// The three box requests share their arguments and their six results.
int RequestBoxedArt(lua_State* state, LuaNativeFunction function, LoadArt load)
{
    LuaData values[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!qm_interface::ReadTopScriptArguments(state, function, 3, values))
        return 0;
    UITextureArt art;
    if (!load(ScriptNumber16(values[0]), ScriptNumber16(values[1]), ScriptNumber16(values[2]), art))
        art = UITextureArt{std::string(), 0, 0, 0.0f, 0, 0};
    PushString(state, art.name);
    PushNumber(state, art.x);
    PushNumber(state, art.y);
    PushNumber(state, art.scale);
    PushNumber(state, art.width);
    PushNumber(state, art.height);
    return 6;
}

int RequestTileArtFunction(lua_State* state)
{
    return RequestBoxedArt(state, &RequestTileArtFunction, &LoadTileArtTexture);
}

int RequestLegacyTileArtFunction(lua_State* state)
{
    return RequestBoxedArt(state, &RequestLegacyTileArtFunction, &LoadLegacyTileArtTexture);
}

int RequestTextureFunction(lua_State* state)
{
    return RequestBoxedArt(state, &RequestTextureFunction, &LoadManagedTexture);
}

int RequestGumpArtFunction(lua_State* state)
{
    LuaData id(LuaData::kNumber);
    if (!qm_interface::ReadSingleScriptArgument(state, &RequestGumpArtFunction, id))
        return 0;
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    float scale = 0.0f;
    if (!LoadGumpArtTexture(ScriptNumber16(id), name, width, height, scale))
    {
        name.clear();
        width = 0;
        height = 0;
        scale = 0.0f;
    }
    PushString(state, name);
    PushNumber(state, width);
    PushNumber(state, height);
    PushNumber(state, scale);
    return 4;
}

int ReleaseArt(lua_State* state, LuaNativeFunction function, void (*release)(uint32_t))
{
    LuaData id(LuaData::kNumber);
    if (qm_interface::ReadSingleScriptArgument(state, function, id))
        release(ScriptNumber16(id));
    return 0;
}

int ReleaseTileArtFunction(lua_State* state)
{
    return ReleaseArt(state, &ReleaseTileArtFunction, &ReleaseTileArtTexture);
}

int ReleaseLegacyTileArtFunction(lua_State* state)
{
    return ReleaseArt(state, &ReleaseLegacyTileArtFunction, &ReleaseTileArtTexture);
}

int ReleaseTextureFunction(lua_State* state)
{
    return ReleaseArt(state, &ReleaseTextureFunction, &ReleaseTileArtTexture);
}

int ReleaseGumpArtFunction(lua_State* state)
{
    return ReleaseArt(state, &ReleaseGumpArtFunction, &ReleaseGumpArtTexture);
}

int UpdatePortraitFunction(lua_State* state)
{
    LuaData values[3] = {LuaData(LuaData::kString), LuaData(LuaData::kBoolean), LuaData(LuaData::kNumber)};
    if (!qm_interface::ReadTopScriptArguments(state, &UpdatePortraitFunction, 3, values))
        return 0;
    UpdatePortrait(std::string(values[0].GetString()), values[1].GetBoolean(),
                   qm_interface::ScriptObjectSerial(values[2]));
    return 0;
}
} // namespace

void RegisterUITextureScriptFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("UpdatePortrait", &UpdatePortraitFunction);
    host.RegisterFunction("RequestTileArt", &RequestTileArtFunction);
    host.RegisterFunction("ReleaseTileArt", &ReleaseTileArtFunction);
    host.RegisterFunction("RequestLegacyTileArt", &RequestLegacyTileArtFunction);
    host.RegisterFunction("ReleaseLegacyTileArt", &ReleaseLegacyTileArtFunction);
    host.RegisterFunction("RequestTexture", &RequestTextureFunction);
    host.RegisterFunction("ReleaseTexture", &ReleaseTextureFunction);
    host.RegisterFunction("RequestGumpArt", &RequestGumpArtFunction);
    host.RegisterFunction("ReleaseGumpArt", &ReleaseGumpArtFunction);
}
} // namespace qm_scenes
