// The radar's script functions (QMSetRadarZoom, QMGetRadarPosToWorld, QMRadarGetAreaCount and the
// rest of the family): the radar's view and conversions, which answer nothing while no radar
// exists, and the facet and area tables.
#pragma once

class LuaScriptHost;

namespace qm_scenes
{
void RegisterRadarLuaFunctions(LuaScriptHost& host);
} // namespace qm_scenes
