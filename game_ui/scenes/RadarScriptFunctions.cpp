// The radar's nineteen script functions over the radar texture and the facet definitions.
// Arguments that do not match give no answer, raise no error and log nothing: the calling script
// goes on.
#include "game_ui/scenes/RadarScriptFunctions.h"

#include "core/events/TeleportRequest.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "game_ui/maps/FacetMapImages.h"
#include "game_ui/scenes/RadarTexture.h"
#include "script/LuaScriptHost.h"
#include "ui/core/InterfaceServices.h"
#include "world/data/QMFacetDefinition.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>

namespace qm_scenes
{
namespace
{
using qm_interface::TruncateScriptNumber;

LuaData Number()
{
    return LuaData(LuaData::kNumber);
}

LuaData Boolean()
{
    return LuaData(LuaData::kBoolean);
}

int32_t Int(const LuaData& value)
{
    return TruncateScriptNumber(value.GetNumber());
}

// A window side from a script: below 0 counts as 0.
uint32_t Side(const LuaData& value)
{
    return static_cast<uint32_t>(std::max(Int(value), 0));
}

std::shared_ptr<QMFacetDefinition> ScriptFacet(const LuaData& value)
{
    const int32_t facet = Int(value);
    return facet >= 0 ? qm_maps::FindFacetDefinition(static_cast<uint32_t>(facet)) : nullptr;
}

// The definition of a function's single facet argument; null when the argument does not match,
// or without the definition.
std::shared_ptr<QMFacetDefinition> SingleScriptFacet(lua_State* state)
{
    LuaData facet = Number();
    return qm_interface::ReadSingleScriptArgumentQuietly(state, facet) ? ScriptFacet(facet) : nullptr;
}

int SetRadarZoomFunction(lua_State* state)
{
    LuaData zoom = Number();
    if (!qm_interface::ReadSingleScriptArgumentQuietly(state, zoom))
        return 0;
    if (RadarTexture* radar = FindRadarTexture())
        radar->SetZoom(static_cast<float>(zoom.GetNumber()));
    return 0;
}

int SetRadarRotationFunction(lua_State* state)
{
    LuaData degrees = Number();
    if (!qm_interface::ReadSingleScriptArgumentQuietly(state, degrees))
        return 0;
    if (RadarTexture* radar = FindRadarTexture())
        radar->SetRotation(static_cast<float>(degrees.GetNumber()));
    return 0;
}

int GetRadarPosToWorldFunction(lua_State* state)
{
    LuaData values[3] = {Number(), Number(), Boolean()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 3, values))
        return 0;
    const RadarTexture* radar = FindRadarTexture();
    if (radar == nullptr)
        return 0;
    int32_t x = 0;
    int32_t y = 0;
    radar->RadarToWorld(static_cast<float>(values[0].GetNumber()), static_cast<float>(values[1].GetNumber()),
                        values[2].GetBoolean(), x, y);
    lua_pushnumber(state, x);
    lua_pushnumber(state, y);
    return 2;
}

int CenterRadarOnLocationFunction(lua_State* state)
{
    LuaData values[5] = {Number(), Number(), Number(), Number(), Boolean()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 5, values))
        return 0;
    const int32_t x = Int(values[0]);
    const int32_t y = Int(values[1]);
    const int32_t facet = Int(values[2]);
    if (RadarTexture* radar = FindRadarTexture())
        radar->SetCenter(x, y, 0, Int(values[3]), facet);
    if (values[4].GetBoolean())
    {
        if (CorvUi::IUiEventBus* events = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
        {
            Core::TeleportRequest request(x, y, facet);
            events->Dispatch(static_cast<Event&>(request));
        }
    }
    return 0;
}

int RadarSetCenterOnPlayerFunction(lua_State* state)
{
    LuaData on = Boolean();
    if (!qm_interface::ReadSingleScriptArgumentQuietly(state, on))
        return 0;
    if (RadarTexture* radar = FindRadarTexture())
    {
        radar->SetCenterOnPlayerFlag(on.GetBoolean());
        if (on.GetBoolean())
            radar->CenterOnPlayer();
    }
    return 0;
}

// One number of the radar; nothing without a radar.
int PushRadarNumber(lua_State* state, int32_t (RadarTexture::*getter)() const)
{
    const RadarTexture* radar = FindRadarTexture();
    if (radar == nullptr)
        return 0;
    lua_pushnumber(state, (radar->*getter)());
    return 1;
}

int GetRadarFacetFunction(lua_State* state)
{
    return PushRadarNumber(state, &RadarTexture::GetBuiltFacet);
}

int GetPhysicalRadarFacetFunction(lua_State* state)
{
    return PushRadarNumber(state, &RadarTexture::GetPhysicalFacet);
}

int GetRadarAreaFunction(lua_State* state)
{
    return PushRadarNumber(state, &RadarTexture::GetBuiltArea);
}

int GetRadarCenterFunction(lua_State* state)
{
    const RadarTexture* radar = FindRadarTexture();
    if (radar == nullptr)
        return 0;
    lua_pushnumber(state, radar->GetCentreX());
    lua_pushnumber(state, radar->GetCentreY());
    return 2;
}

int GetWorldPosToRadarFunction(lua_State* state)
{
    LuaData values[2] = {Number(), Number()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 2, values))
        return 0;
    const RadarTexture* radar = FindRadarTexture();
    if (radar == nullptr)
        return 0;
    int32_t x = 0;
    int32_t y = 0;
    radar->WorldToRadar(Int(values[0]), Int(values[1]), x, y);
    lua_pushnumber(state, x);
    lua_pushnumber(state, y);
    return 2;
}

int RadarSetWindowSizeFunction(lua_State* state)
{
    LuaData values[4] = {Number(), Number(), Boolean(), Boolean()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 4, values))
        return 0;
    if (RadarTexture* radar = FindRadarTexture())
        radar->SetWindowSize(Side(values[0]), Side(values[1]), values[2].GetBoolean(),
                             values[3].GetBoolean());
    return 0;
}

int RadarSetWindowOffsetFunction(lua_State* state)
{
    LuaData values[2] = {Number(), Number()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 2, values))
        return 0;
    if (RadarTexture* radar = FindRadarTexture())
        radar->SetWindowOffset(Int(values[0]), Int(values[1]));
    return 0;
}

int RadarGetFacetLabelFunction(lua_State* state)
{
    const std::shared_ptr<QMFacetDefinition> definition = SingleScriptFacet(state);
    if (definition == nullptr)
        return 0;
    lua_pushnumber(state, definition->GetLabel());
    return 1;
}

int RadarGetAreaLabelFunction(lua_State* state)
{
    LuaData values[2] = {Number(), Number()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 2, values))
        return 0;
    const std::shared_ptr<QMFacetDefinition> definition = ScriptFacet(values[0]);
    if (definition == nullptr)
        return 0;
    lua_pushnumber(state, definition->GetAreaLabel(static_cast<uint32_t>(Int(values[1]))));
    return 1;
}

int RadarGetFacetDimensionsFunction(lua_State* state)
{
    const std::shared_ptr<QMFacetDefinition> definition = SingleScriptFacet(state);
    if (definition == nullptr)
        return 0;
    lua_pushnumber(state, definition->GetWidth());
    lua_pushnumber(state, definition->GetHeight());
    return 2;
}

int RadarGetAreaDimensionsFunction(lua_State* state)
{
    LuaData values[2] = {Number(), Number()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 2, values))
        return 0;
    const std::shared_ptr<QMFacetDefinition> definition = ScriptFacet(values[0]);
    if (definition == nullptr)
        return 0;
    bool ok = false;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    definition->GetAreaBounds(ok, static_cast<uint32_t>(Int(values[1])), left, top, right, bottom);
    lua_pushnumber(state, left);
    lua_pushnumber(state, top);
    lua_pushnumber(state, right);
    lua_pushnumber(state, bottom);
    return 4;
}

int RadarGetAreaCountFunction(lua_State* state)
{
    const std::shared_ptr<QMFacetDefinition> definition = SingleScriptFacet(state);
    if (definition == nullptr)
        return 0;
    lua_pushnumber(state, definition->GetAreaCount());
    return 1;
}

int RadarIsLocationInAreaFunction(lua_State* state)
{
    LuaData values[4] = {Number(), Number(), Number(), Number()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 4, values))
        return 0;
    // Area -1 and a missing definition hold no location.
    const int32_t facet = Int(values[2]);
    const bool inside = facet >= 0 && qm_maps::IsPointInArea(static_cast<uint32_t>(facet), Int(values[3]),
                                                             Int(values[0]), Int(values[1]));
    lua_pushboolean(state, inside ? 1 : 0);
    return 1;
}

int RadarGetMaxZoomForMapFunction(lua_State* state)
{
    LuaData values[2] = {Number(), Number()};
    if (!qm_interface::ReadTopScriptArgumentsQuietly(state, 2, values))
        return 0;
    lua_pushnumber(state, RadarTexture::MaxZoomForArea(Int(values[0]), Int(values[1])));
    return 1;
}
} // namespace

void RegisterRadarLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("QMSetRadarZoom", &SetRadarZoomFunction);
    host.RegisterFunction("QMSetRadarRotation", &SetRadarRotationFunction);
    host.RegisterFunction("QMGetRadarPosToWorld", &GetRadarPosToWorldFunction);
    host.RegisterFunction("QMCenterRadarOnLocation", &CenterRadarOnLocationFunction);
    host.RegisterFunction("QMRadarSetCenterOnPlayer", &RadarSetCenterOnPlayerFunction);
    host.RegisterFunction("QMGetRadarFacet", &GetRadarFacetFunction);
    host.RegisterFunction("QMGetPhysicalRadarFacet", &GetPhysicalRadarFacetFunction);
    host.RegisterFunction("QMGetRadarArea", &GetRadarAreaFunction);
    host.RegisterFunction("QMGetRadarCenter", &GetRadarCenterFunction);
    host.RegisterFunction("QMGetWorldPosToRadar", &GetWorldPosToRadarFunction);
    host.RegisterFunction("QMRadarSetWindowSize", &RadarSetWindowSizeFunction);
    host.RegisterFunction("QMRadarSetWindowOffset", &RadarSetWindowOffsetFunction);
    host.RegisterFunction("QMRadarGetFacetLabel", &RadarGetFacetLabelFunction);
    host.RegisterFunction("QMRadarGetAreaLabel", &RadarGetAreaLabelFunction);
    host.RegisterFunction("QMRadarGetFacetDimensions", &RadarGetFacetDimensionsFunction);
    host.RegisterFunction("QMRadarGetAreaDimensions", &RadarGetAreaDimensionsFunction);
    host.RegisterFunction("QMRadarGetAreaCount", &RadarGetAreaCountFunction);
    host.RegisterFunction("QMRadarIsLocationInArea", &RadarIsLocationInAreaFunction);
    host.RegisterFunction("QMRadarGetMaxZoomForMap", &RadarGetMaxZoomForMapFunction);
}
} // namespace qm_scenes
