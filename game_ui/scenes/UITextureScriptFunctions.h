// The script functions of the UI art textures: "RequestTileArt", "RequestLegacyTileArt" and
// "RequestTexture" (id, maximum width, maximum height -> name, x, y, scale, width, height),
// "RequestGumpArt" (id -> name, width, height, scale at the natural size), the four releases
// ("ReleaseTileArt", "ReleaseLegacyTileArt" and "ReleaseTexture" all give back to the shared
// cache, "ReleaseGumpArt") and "UpdatePortrait" (texture name, show, object id). Numbers are
// truncated toward zero and taken by their low 16 bits; a request that finds no art answers an
// empty name and zeros.
#pragma once

class LuaScriptHost;

namespace qm_scenes
{
void RegisterUITextureScriptFunctions(LuaScriptHost& host);
} // namespace qm_scenes
