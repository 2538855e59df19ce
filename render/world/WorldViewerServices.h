// What the world viewer needs from the subsystems around it, one interface per owner: the
// application shell (events, settings, logs), the world data and objects, the audio and the
// visual effects. Each owner installs its implementation (ServiceSlot); until then every call
// answers its quiet default. The world side's default reads the world and object managers.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseProcessorObj;
class EffectsManager;
class Event;
class IQMEffect;
class IQMEffectDefinition;
class IQMObject;

// The viewport settings: fractions of the window (width, height, left, top).
struct WorldViewportSettings
{
    float width = 1.0f;
    float height = 1.0f;
    float left = 0.0f;
    float top = 0.0f;
};

class IWorldViewerShell
{
public:
    virtual ~IWorldViewerShell() = default;

    // The application's event processor; subscribing twice to one id does nothing.
    virtual void AddEventHandler(uint32_t /*eventId*/, BaseProcessorObj* /*handler*/) {}
    virtual void RemoveEventHandler(uint32_t /*eventId*/, BaseProcessorObj* /*handler*/) {}
    // Calls every subscriber of the event at once.
    virtual void DispatchEvent(Event& /*event*/) {}
    // The application's info log; dropped without a sink.
    virtual void DebugPrint(const char* /*text*/) {}

    virtual bool GetCircleOfTransparency() { return true; }
    // The user setting displayFoliage.
    virtual bool GetDisplayFoliage() { return true; }
    // The user setting showShadows.
    virtual bool GetShowShadows() { return true; }
    virtual WorldViewportSettings GetViewportSettings() { return {}; }
    virtual void SetViewportSettings(const WorldViewportSettings& /*settings*/) {}
    // The full-screen resolution when full screen is on, else the windowed one.
    virtual void GetResolution(uint32_t& width, uint32_t& height)
    {
        width = 800;
        height = 600;
    }
    // The user setting CameraZoom.
    virtual float GetCameraZoomSetting() { return 16.0f; }
    virtual void PushGraphicsSettingsToScript() {}
    // One of the user's folders (5 holds the screenshots); empty when unknown.
    virtual std::string GetUserFolder(int32_t /*index*/) { return {}; }
    // The clear-world event: the waypoints are cleared and initialised again.
    virtual void ResetWaypoints() {}
    // The interface's draw into the target in use; false when there is no interface.
    virtual bool RenderInterface() { return false; }
    // The mouse cursor in window pixels; false when it is not known.
    virtual bool GetMousePosition(int32_t& /*x*/, int32_t& /*y*/) { return false; }
    // The cursor's show counter is not negative.
    virtual bool IsCursorShown() { return true; }
    // The user setting ignoreMouseActionsOnSelf.
    virtual bool GetIgnoreMouseActionsOnSelf() { return false; }
    // The application's last frame time in seconds; without an application nothing moves.
    virtual float GetLastFrameSeconds() { return 0.0f; }
    // The interface's screen size in its own pixels; the resolution without an interface.
    virtual void GetUiScreenSize(float& width, float& height)
    {
        uint32_t w = 0;
        uint32_t h = 0;
        GetResolution(w, h);
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    }
};

// The world data and the player as the camera and the facet change see them.
class IWorldViewerWorld
{
public:
    virtual ~IWorldViewerWorld() = default;

    virtual std::shared_ptr<IQMObject> GetPlayer();
    // Whether the world has a centre chunk and the chunk of the cell on the current facet is
    // loaded.
    virtual bool IsPlayerChunkLoaded(int32_t x, int32_t y);
    // The average height of a cell's corners; -128 when it is not loaded.
    virtual int32_t GetTerrainAverageZ(int32_t x, int32_t y);
    // Unloads the loaded chunks of a facet.
    virtual void UnloadFacetChunks(int32_t facet);
    // Empties the multi placement preview.
    virtual void ClearMultiPreview();
    // Whether the object manager exists.
    virtual bool HasObjectManager();
    // The terrain height of a cell on the current facet; -128 when it is not loaded.
    virtual int32_t GetTerrainZ(int32_t x, int32_t y);
    // The height of the surface under a point: the terrain, or the top of a walkable object
    // within reach of the point's height; the point's own height without a world.
    virtual int32_t GetStandingHeight(int32_t x, int32_t y, int32_t z);
    // Everything at the cell (statics, dynamic objects, multi parts); false when not loaded.
    virtual bool GetTileContents(int32_t x, int32_t y, std::vector<std::shared_ptr<IQMObject>>& list);
    // A house is being customised: the placement preview stays where the design editor puts it.
    virtual bool IsHouseCustomising();
    // Moves the multi placement preview to the cell.
    virtual void MoveMultiPreview(int32_t x, int32_t y, int32_t z);
};

class IWorldViewerSound
{
public:
    virtual ~IWorldViewerSound() = default;
    // Kind 1 plays at the given cell.
    virtual void PlaySoundEffect(uint32_t /*soundId*/, int32_t /*kind*/, int32_t /*x*/, int32_t /*y*/,
                                 int32_t /*z*/)
    {
    }
};

// The visual effects: the effects framework set up and torn down with the viewer, the frame's
// update of the active effects and of the framework's managers, and effects made and entered in
// the active list.
class IWorldViewerEffects
{
public:
    virtual ~IWorldViewerEffects() = default;

    virtual void SetUpEffectsManager() {}
    virtual void TearDownEffectsManager() {}
    // The framework's managers, with the frame's elapsed milliseconds.
    virtual void UpdateEffectsManager(float /*elapsedSeconds*/) {}
    // Every active effect's update; finished effects are shut down and dropped.
    virtual void TickActiveEffects(float /*elapsedSeconds*/) {}
    // Shuts every active effect down and empties the list.
    virtual void ClearActiveEffects() {}
    // The effects manager, whose post-process chain the world is drawn through and takes the
    // lighting and shadow effects; null while there is none.
    virtual EffectsManager* GetEffectsManager() { return nullptr; }
    // An effect for the object made from the definition and entered in the active list; false
    // (and null) when it could not be made. Success may still give no effect.
    virtual bool CreateEffectFromDefinition(const std::shared_ptr<IQMObject>& /*object*/,
                                            const std::shared_ptr<IQMEffectDefinition>& /*definition*/,
                                            std::shared_ptr<IQMEffect>& effect)
    {
        effect = nullptr;
        return false;
    }
    // The cell lies in one of the world art modes' art-substitution regions while the client is
    // connected to a TQ server. Any thread.
    virtual bool IsSeasonRegionCell(int32_t /*x*/, int32_t /*y*/) { return false; }
};
