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

// The key input's offer to the macros: a pressed key or mouse binding starts the macro it names.
// The hotbar's offer goes on to the bindings given (none by default), so that the hotbar can
// install its own beside it.
class MacroInputBindings final : public qm_interface::IInterfaceInputHotbar
{
public:
    explicit MacroInputBindings(qm_interface::IInterfaceInputHotbar* next = nullptr) : m_next(next) {}
    void SetNext(qm_interface::IInterfaceInputHotbar* next) { m_next = next; }

    bool OfferKeyToHotbar(const qm_interface::KeyRecord& record, bool pressed) override;
    // True when a macro holds the binding; a release runs nothing.
    bool OfferKeyToMacros(const qm_interface::KeyRecord& record, bool pressed) override;

private:
    qm_interface::IInterfaceInputHotbar* m_next;
};

// The drag slot's steps of the macro list (hotbar 1001): the item index is the macro's position,
// the sub index its step's. The hotbars' slots go on to the services given (none by default), so
// that the hotbar can install its own beside it.
class MacroDragSlotSteps final : public qm_items::IDragSlotHotbar
{
public:
    explicit MacroDragSlotSteps(qm_items::IDragSlotHotbar* next = nullptr) : m_next(next) {}
    void SetNext(qm_items::IDragSlotHotbar* next) { m_next = next; }

    UserActionPtr GetHotbarItem(int32_t hotbarId, int32_t itemIndex) override;
    void SetHotbarItem(int32_t hotbarId, int32_t itemIndex, const UserActionPtr& action) override;
    void RemoveHotbarItem(int32_t hotbarId, int32_t itemIndex) override;
    bool IsMacro(int32_t itemIndex) override;
    UserActionPtr GetMacroStep(int32_t itemIndex, int32_t subIndex) override;
    bool InsertMacroStep(int32_t itemIndex, int32_t subIndex, const UserActionPtr& action) override;
    void RemoveMacroStep(int32_t itemIndex, int32_t subIndex) override;

private:
    qm_items::IDragSlotHotbar& Next();
    qm_items::IDragSlotHotbar* m_next;
};

// The drag slot's new actions and the server's request for the next hotbar action, which the
// hotbar answers through its neighbours.
class UserActionDragSlotServices final : public qm_items::IDragSlotUserActions
{
public:
    UserActionPtr CreateAction(int32_t actionType) override;
    bool IsUiActionRequestPending() override;
    // The value is the item id's low half, as the reply carries 32 bits.
    void SendUiActionRequest(int32_t actionType, uint64_t itemId) override;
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
MacroInputBindings& GetMacroInputBindings();
MacroDragSlotSteps& GetMacroDragSlotSteps();
// The input routing's (with the macros' key bindings) and the drag slot's services and the
// carried-kinds quantity source, installed in their slots and removed.
void InstallUserActionServices();
void RemoveUserActionServices();
} // namespace qm_actions
