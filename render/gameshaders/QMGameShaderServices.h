// What the game's terrain, water and night-map shaders read of the application and the world:
// the running time that scrolls water, the player's position and the world viewer's zoom that
// place the night map. The shell (or a test) installs its sources in the slot; until then the
// defaults below answer.
#pragma once

class NiPoint3;

class IGameShaderSources
{
public:
    virtual ~IGameShaderSources() = default;
    // The application's running time in seconds; by default 0, so nothing scrolls.
    virtual float RunningTime() { return 0.0f; }
    // The player's world position; false without a player. By default the object manager's player.
    virtual bool PlayerPosition(NiPoint3& position);
    // The world viewer's current zoom; false without a viewer. By default the world viewer's.
    virtual bool ViewerZoom(float& zoom);
};

float GetGameShaderRunningTime();
bool GetGameShaderPlayerPosition(NiPoint3& position);
bool GetGameShaderViewerZoom(float& zoom);
