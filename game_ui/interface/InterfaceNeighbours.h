// The objects the interface's life cycle creates, drives and deletes but does not own: the user
// actions and hotbar, the gumps and UI scenes, the game systems, the world, and the interface's
// own parts built by other work (drag slot, Lua functions, freeform container views). Each is
// installed on its own (ServiceSlot) by the shell; before that, each call does nothing. What the
// input routing calls is in InterfaceInputNeighbours.h.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

class LuaScriptHost;

namespace qm_interface
{
// The hotbar, the macro list, the user-action registry, the ability functions and the name
// requests.
class IInterfaceUserActions
{
public:
    virtual ~IInterfaceUserActions() = default;
    virtual void CreateHotbarSystem() = 0;
    virtual void RegisterHotbarHandlers() = 0;
    virtual void PublishHotbarIds() = 0;
    virtual void UnregisterHotbarHandlers() = 0;
    virtual void DestroyHotbarSystem() = 0;
    // The macro list, then SystemData.MacroSystem.
    virtual void CreateMacroList() = 0;
    virtual void ClearMacroList() = 0;
    virtual void DestroyMacroList() = 0;
    // The registry with every factory and the SystemData.UserAction type table.
    virtual void CreateUserActionRegistry() = 0;
    virtual void DestroyUserActionRegistry() = 0;
    // Runs the active action for dt; a finished one gives way to the waiting one. Then publishes
    // the ids of hotbars the scripts registered since the last frame.
    virtual void UpdateActiveAction(float elapsedSeconds) = 0;
    virtual void RegisterAbilityFunctions(LuaScriptHost& host) = 0;
    virtual void RequestAllNames() = 0;
};

// The radar texture and its functions, the managed and portrait textures, the paperdoll
// textures and the generic gumps.
class IInterfaceGumps
{
public:
    virtual ~IInterfaceGumps() = default;
    virtual void RegisterRadarFunctions(LuaScriptHost& host) = 0;
    // Created, its caches cleared, subscribed to 0x20020.
    virtual void CreateRadarTexture() = 0;
    virtual void DestroyRadarTexture() = 0;
    // Rebuilds the radar when it is marked dirty and clears the mark.
    virtual void RebuildRadarIfDirty() = 0;
    // "Data/Interface/InterfaceCore/Textures/ManagedTextures.xml" and the portrait textures.
    virtual void LoadManagedTextures() = 0;
    virtual void ClearPaperdollTextures() = 0;
    virtual void ResendGenericGumps() = 0;
};

// The game systems' data objects and functions.
class IInterfaceGameSystems
{
public:
    virtual ~IInterfaceGameSystems() = default;
    // With its WindowData.GG_Core variables.
    virtual void CreateGenericGumpData() = 0;
    // With ReturnWindowData.SkillSystem.SkillId, TargetType and SkillButtonState.
    virtual void CreateSkillSystemData() = 0;
    virtual void CreateBuffList() = 0;
    // WindowData.BuffDebuffSystem with its CurrentBuffId.
    virtual void BindBuffVariables() = 0;
    virtual void RegisterHasEntitlement(LuaScriptHost& host) = 0;
    virtual void BindDamageNumberData() = 0;
    // Everything above that keeps the interface's script host lets go of it; run before the
    // host is destroyed.
    virtual void ReleaseHostData() = 0;
};

// The world objects and the world viewer.
class IInterfaceWorld
{
public:
    virtual ~IInterfaceWorld() = default;
    // Nothing while the container manager does not exist.
    virtual void UpdateContainerManager(float elapsedSeconds) = 0;
    // Empties the list of objects under the cursor and, when the mouse is not over the
    // interface, refills it with a pick ray.
    virtual void PickUnderCursor(bool overInterface) = 0;
    // The id of the first clickable object of that list; 0 when there is none.
    virtual uint64_t GetFirstClickableObjectUnderCursor() = 0;
    // The computed current target, or any object under the cursor.
    virtual bool HasTargetUnderCursor() { return GetFirstClickableObjectUnderCursor() != 0; }
    // Zooms the world viewer by one step at that rate; nothing without a world viewer.
    virtual void ZoomStep(float /*rate*/) {}
};

// The raw input the interface's raw-device handler receives.
struct InterfaceRawInput
{
    int32_t deviceId = 0;
    int32_t values[4] = {0, 0, 0, 0};
    bool pressed = false;
    bool isButton = false;
    uint16_t code = 0;
};

// The interface's own parts that other work builds.
class IInterfaceParts
{
public:
    virtual ~IInterfaceParts() = default;
    // The drag slot with its message handlers and Lua functions.
    virtual void CreateDragSlot() = 0;
    virtual void DestroyDragSlot() = 0;
    virtual void UpdateDragSlot() = 0;
    // The game's Lua functions.
    virtual void RegisterLuaFunctions(LuaScriptHost& host) = 0;
    virtual void RedrawDirtyFreeformViews() = 0;
    virtual void CloseFreeformViews() = 0;
    // The shared engine source texture the interface holds, if any.
    virtual void ReleaseSharedSourceTexture() = 0;
};
} // namespace qm_interface

// Each neighbour is `GetService<I>()`: a quiet default until its owner installs it.
template <> qm_interface::IInterfaceUserActions& DefaultService<qm_interface::IInterfaceUserActions>();
template <> qm_interface::IInterfaceGumps& DefaultService<qm_interface::IInterfaceGumps>();
template <> qm_interface::IInterfaceGameSystems& DefaultService<qm_interface::IInterfaceGameSystems>();
template <> qm_interface::IInterfaceWorld& DefaultService<qm_interface::IInterfaceWorld>();
template <> qm_interface::IInterfaceParts& DefaultService<qm_interface::IInterfaceParts>();
