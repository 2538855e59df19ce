// Targeting's side of the subsystems that call it: the message handlers' targeting service
// (target requests, attack reports, the ability reset), the input routing's clicks and cycling,
// the mini-models' current target and overlays, and its life cycle with the seven script
// functions. The shell installs the services and runs the life cycle.
#pragma once

#include "game/handlers/HandlerServices.h"
#include "game/systems/HousingServices.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/items/DragSlotServices.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

#include <cstdint>

class LuaScriptHost;

namespace qm_actions
{
class TargetingHandlerService final : public ITargetingService
{
public:
    void BeginServerTargetCursor(uint32_t cursorId, uint8_t targetKind, uint8_t cursorFlag) override;
    void CancelTargetCursor() override;
    uint32_t GetServerCursorId() override;
    bool IsObjectInRange(int32_t range, uint64_t id) override;
    void MarkAttackedMobile(uint64_t id) override;
    void SetCurrentTarget(uint64_t id, int32_t targetKind) override;
    uint64_t GetCurrentTarget() override;
    void ClearCurrentTarget() override;
    void ResetActiveAbility(bool flag) override;
};

class TargetingInputNeighbours final : public qm_interface::IInterfaceInputTargeting
{
public:
    void TargetClickAt(int32_t x, int32_t y) override;
    void UseObjectUnderCursor() override;
    void CycleTarget(int32_t kind, bool next) override;
    void SetCurrentTarget(uint64_t objectId) override;
};

class TargetingMiniModelServices final : public qm_minimodels::IMiniModelTargeting
{
public:
    void GetCurrentTarget(uint64_t& id, uint8_t& kind) override;
    void UpdateHealthBarOverlays(uint64_t mobileId, uint32_t current, uint32_t maximum,
                                 int32_t visualState) override;
};

// The object model's reports: objects that appear or change, leave or vanish, and whose
// notoriety changed; the health bars of deleted mobiles.
class TargetingObjectServices final : public IObjectManagerUserActions, public IUserActionsAccess
{
public:
    void OnObjectAppeared(uint64_t id) override;
    void OnObjectMoved(uint64_t id, int32_t x, int32_t y) override;
    void OnObjectsDropped(const std::vector<uint64_t>& ids) override;
    void OnTargetGone(uint64_t id) override;
    void CloseHealthBars(uint64_t id) override;
    // The index of the kinds of items the player carries.
    void AddToTypeIndex(uint64_t containerId, uint64_t itemId) override;
    void RemoveFromTypeIndex(uint64_t containerId, uint64_t itemId) override;
    void RefreshHealthBar(uint64_t id) override;
};

// The house designer's cursor and current target.
class TargetingHousingServices final : public IHousingTargeting
{
public:
    int32_t GetCursorKind() override;
    void SetCursorKind(int32_t kind) override;
    void CancelTargetCursor() override;
    void ClearCurrentTarget() override;
};

// The freeform container views' targeting of an item.
class TargetingDragSlotServices final : public qm_items::IDragSlotTargeting
{
public:
    void TargetObject(uint64_t objectId) override;
    // A use-item action for the object, as given.
    void UseObject(uint64_t objectId) override;
    bool IsCursorInTargetMode() override;
};

// When the player enters the world: the indicator dropped, the overlays made, the script
// functions registered on the host (when given).
void InitializeTargeting(LuaScriptHost* host);
// When play ends and at shutdown: the indicator, highlights and overlays released, the cursor's
// script variables removed.
void ShutdownTargeting();
void RegisterTargetingLuaFunctions(LuaScriptHost& host);

void InstallTargetingServices();
void RemoveTargetingServices();
} // namespace qm_actions
