// What the game's terrain, water and night-map shaders read of the application and the world:
// the running time that scrolls water, the player's position and the world viewer's zoom that
// place the night map. Each source can be replaced (tests, the shell); a source left unset
// takes the default given with it.
#pragma once

class NiPoint3;

struct QMGameShaderServices
{
    // The application's running time in seconds; unset: 0, so nothing scrolls.
    float (*runningTime)() = nullptr;
    // The player's world position; false without a player. Unset: the object manager's player.
    bool (*playerPosition)(NiPoint3& position) = nullptr;
    // The world viewer's current zoom; false without a viewer. Unset: the world viewer's.
    bool (*viewerZoom)(float& zoom) = nullptr;
};

void SetGameShaderServices(const QMGameShaderServices& services);
const QMGameShaderServices& GetGameShaderServices();

float GetGameShaderRunningTime();
bool GetGameShaderPlayerPosition(NiPoint3& position);
bool GetGameShaderViewerZoom(float& zoom);
