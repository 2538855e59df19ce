// The user actions' side of the subsystems around them: the interface's life cycle (the registry
// made at start, stepped first in every update and destroyed at shutdown), the input routing's
// start of an action by type, and the drag slot's new actions. The key actions reach the registry
// through the three functions below. The shell installs all of them.
#pragma once

#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/items/DragSlotServices.h"

#include <cstdint>

namespace qm_actions
{
// The registry's part of the interface's life cycle, with the hotbar system, the macro list, the
// ability functions and the name requests.
class UserActionInterfaceParts final : public qm_interface::IInterfaceUserActions
{
public:
    void CreateUserActionRegistry() override;
    void DestroyUserActionRegistry() override;
    void UpdateActiveAction(float elapsedSeconds) override;

    // The hotbar system singleton: made with its handlers, its ids published on a reload, emptied
    // and destroyed at the shutdown.
    void CreateHotbarSystem() override;
    void RegisterHotbarHandlers() override;
    void PublishHotbarIds() override;
    void UnregisterHotbarHandlers() override;
    void DestroyHotbarSystem() override;
    // The macro system singleton: made and initialised, emptied, destroyed.
    void CreateMacroList() override;
    void ClearMacroList() override;
    void DestroyMacroList() override;
    // The four functions of the weapon and racial abilities.
    void RegisterAbilityFunctions(LuaScriptHost& host) override;
    // The overhead names of every mobile and corpse.
    void RequestAllNames() override;
};

// The input routing's start of an action by its SystemData.UserAction type.
class UserActionInputNeighbours final : public qm_interface::IInterfaceInputUserActions
{
public:
    void StartUserAction(int32_t actionType) override;
};

// The drag slot's new actions; the UI action requests stay with their owner (still absent).
class UserActionDragSlotServices final : public qm_items::IDragSlotUserActions
{
public:
    UserActionPtr CreateAction(int32_t actionType) override;
};

// A new action of the type, made the registry's active one (or the waiting one); nothing without
// a registry or a factory of the type.
void StartUserActionOfType(int32_t actionType);
// The running action's type; -1 while nothing runs or there is no registry.
int32_t GetActiveUserActionType();
// The running action is told it is interrupted at the next update.
void InterruptActiveUserAction();

// The process-wide parts that the shell installs.
UserActionInterfaceParts& GetUserActionInterfaceParts();
// The input routing's and the drag slot's services and the carried-kinds quantity source,
// installed in their slots and removed.
void InstallUserActionServices();
void RemoveUserActionServices();
} // namespace qm_actions
