// Targeting's services for the message handlers, the input routing and the mini-models, its life
// cycle and its script functions.
#include "game_ui/actions/TargetingServices.h"

#include "game_ui/actions/Abilities.h"
#include "game_ui/actions/ActingActions.h"
#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/TargetingWindows.h"
#include "game_ui/actions/TargetingWorld.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"

#include <lua.hpp>

namespace qm_actions
{
namespace
{
TargetingHandlerService g_targetingHandlerService;
TargetingInputNeighbours g_targetingInputNeighbours;
TargetingMiniModelServices g_targetingMiniModelServices;
TargetingObjectServices g_targetingObjectServices;
TargetingHousingServices g_targetingHousingServices;
TargetingDragSlotServices g_targetingDragSlotServices;

uint64_t ScriptId(double value)
{
    return ScriptNumberBits(value).value_or(0);
}

int ClearCurrentTargetFunction(lua_State* state)
{
    if (LuaScriptHost::GetNumberParameters(state, &ClearCurrentTargetFunction, 0, nullptr))
        GetTargeting().ClearCurrentTarget();
    return 0;
}

int StartIgnoreListAddFunction(lua_State* state)
{
    double list = 0.0;
    if (LuaScriptHost::GetNumberParameters(state, &StartIgnoreListAddFunction, 1, &list))
        GetTargeting().StartIgnoreListAdd(qm_interface::TruncateScriptNumber(list));
    return 0;
}

int IsHealthBarEnabledFunction(lua_State* state)
{
    double id = 0.0;
    if (!LuaScriptHost::GetNumberParameters(state, &IsHealthBarEnabledFunction, 1, &id))
        return 0;
    TargetingObject object;
    lua_pushboolean(state, GetService<ITargetingWorld>().FindObject(ScriptId(id), object) ? 1 : 0);
    return 1;
}

int RequestTargetInfoFunction(lua_State* state)
{
    if (LuaScriptHost::GetNumberParameters(state, &RequestTargetInfoFunction, 0, nullptr))
        GetTargeting().BeginClientTargetRequest();
    return 0;
}

int AcceptCriminalNotificationFunction(lua_State* state)
{
    if (LuaScriptHost::GetNumberParameters(state, &AcceptCriminalNotificationFunction, 0, nullptr))
        GetTargeting().AcceptCriminalNotification();
    return 0;
}

int GetDistanceFromPlayerFunction(lua_State* state)
{
    double id = 0.0;
    if (!LuaScriptHost::GetNumberParameters(state, &GetDistanceFromPlayerFunction, 1, &id))
        return 0;
    lua_pushnumber(state, GetTargeting().GetDistanceToPlayer(ScriptId(id)));
    return 1;
}

int GetAllMobileTargetsFunction(lua_State* state)
{
    if (!LuaScriptHost::GetNumberParameters(state, &GetAllMobileTargetsFunction, 0, nullptr))
        return 0;
    lua_newtable(state);
    int index = 1;
    for (const uint64_t id : GetService<ITargetingWorld>().CollectMobiles())
    {
        lua_pushnumber(state, static_cast<uint32_t>(id));
        lua_rawseti(state, -2, index++);
    }
    return 1;
}
} // namespace

// ---- The message handlers ----------------------------------------------------------------------

void TargetingHandlerService::BeginServerTargetCursor(uint32_t cursorId, uint8_t targetKind,
                                                      uint8_t cursorFlag)
{
    GetTargeting().BeginServerTarget(targetKind, cursorFlag, cursorId);
}

void TargetingHandlerService::CancelTargetCursor()
{
    GetTargeting().CancelTargetCursor();
}

uint32_t TargetingHandlerService::GetServerCursorId()
{
    return GetTargeting().GetCursorId();
}

bool TargetingHandlerService::IsObjectInRange(int32_t range, uint64_t id)
{
    return GetTargeting().IsWithinRange(id, range);
}

void TargetingHandlerService::MarkAttackedMobile(uint64_t id)
{
    GetTargeting().SetAttackHighlight(id);
}

void TargetingHandlerService::SetCurrentTarget(uint64_t id, int32_t targetKind)
{
    GetTargeting().SetCurrentTarget(id, static_cast<uint8_t>(targetKind));
}

uint64_t TargetingHandlerService::GetCurrentTarget()
{
    return GetTargeting().GetCurrentTarget();
}

void TargetingHandlerService::ClearCurrentTarget()
{
    GetTargeting().ClearCurrentTarget();
}

void TargetingHandlerService::ResetActiveAbility(bool flag)
{
    ClearActiveAbility(flag);
}

// ---- The input routing -------------------------------------------------------------------------

void TargetingInputNeighbours::TargetClickAt(int32_t x, int32_t y)
{
    GetTargeting().ProcessWorldClick(x, y);
}

void TargetingInputNeighbours::UseObjectUnderCursor()
{
    GetTargeting().UseObjectUnderCursor();
}

void TargetingInputNeighbours::CycleTarget(int32_t kind, bool next)
{
    if (next)
        GetTargeting().CycleTargetNext(kind);
    else
        GetTargeting().CycleTargetPrevious(kind);
}

void TargetingInputNeighbours::SetCurrentTarget(uint64_t objectId)
{
    GetTargeting().SetCurrentTarget(objectId, kCurrentTargetMobile);
}

// ---- The mini-models ---------------------------------------------------------------------------

void TargetingMiniModelServices::GetCurrentTarget(uint64_t& id, uint8_t& kind)
{
    id = GetTargeting().GetCurrentTarget();
    kind = GetTargeting().GetCurrentTargetKind();
}

void TargetingMiniModelServices::UpdateHealthBarOverlays(uint64_t mobileId, uint32_t current,
                                                         uint32_t maximum, int32_t visualState)
{
    GetTargeting().UpdateHighlightHealth(maximum, mobileId, current, visualState);
}

// ---- The object model --------------------------------------------------------------------------

void TargetingObjectServices::OnObjectAppeared(uint64_t id)
{
    GetTargeting().UpdateTargetListEntry(id);
}

void TargetingObjectServices::OnObjectMoved(uint64_t id, int32_t x, int32_t y)
{
    GetTargeting().OnObjectMoved(id, x, y);
}

void TargetingObjectServices::OnObjectsDropped(const std::vector<uint64_t>& ids)
{
    for (const uint64_t id : ids)
        GetTargeting().RemoveFromTargetList(id);
}

void TargetingObjectServices::OnTargetGone(uint64_t id)
{
    GetTargeting().RemoveFromTargetList(id);
}

void TargetingObjectServices::CloseHealthBars(uint64_t id)
{
    CloseHealthBar(id);
}

void TargetingObjectServices::AddToTypeIndex(uint64_t containerId, uint64_t itemId)
{
    GetObjectTypeIndex().OnItemAdded(containerId, itemId);
}

void TargetingObjectServices::RemoveFromTypeIndex(uint64_t containerId, uint64_t itemId)
{
    GetObjectTypeIndex().OnItemRemoved(containerId, itemId);
}

void TargetingObjectServices::RefreshHealthBar(uint64_t id)
{
    GetTargeting().UpdateTargetListEntry(id);
}

// ---- The house designer ----------------------------------------------------------------------

int32_t TargetingHousingServices::GetCursorKind()
{
    return GetService<ITargetingWindows>().GetCursorKind();
}

void TargetingHousingServices::SetCursorKind(int32_t kind)
{
    GetService<ITargetingWindows>().SetCursorKind(kind);
}

void TargetingHousingServices::CancelTargetCursor()
{
    GetTargeting().CancelTargetCursor();
}

void TargetingHousingServices::ClearCurrentTarget()
{
    GetTargeting().ClearCurrentTarget();
}

// ---- The freeform container views ------------------------------------------------------------

void TargetingDragSlotServices::TargetObject(uint64_t objectId)
{
    GetTargeting().RespondToTargetWithObject(objectId);
}

void TargetingDragSlotServices::UseObject(uint64_t objectId)
{
    RequestUseItem(static_cast<uint32_t>(objectId), false);
}

bool TargetingDragSlotServices::IsCursorInTargetMode()
{
    return GetService<ITargetingWindows>().GetCursorKind() == kTargetCursorKind;
}

// ---- Life cycle --------------------------------------------------------------------------------

void RegisterTargetingLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("ClearCurrentTarget", &ClearCurrentTargetFunction);
    host.RegisterFunction("StartIgnoreListAdd", &StartIgnoreListAddFunction);
    host.RegisterFunction("IsHealthBarEnabled", &IsHealthBarEnabledFunction);
    host.RegisterFunction("RequestTargetInfo", &RequestTargetInfoFunction);
    host.RegisterFunction("AcceptCriminalNotification", &AcceptCriminalNotificationFunction);
    host.RegisterFunction("GetDistanceFromPlayer", &GetDistanceFromPlayerFunction);
    host.RegisterFunction("GetAllMobileTargets", &GetAllMobileTargetsFunction);
}

void InitializeTargeting(LuaScriptHost* host)
{
    GetTargeting().Initialize();
    if (host != nullptr)
        RegisterTargetingLuaFunctions(*host);
}

void ShutdownTargeting()
{
    GetTargeting().Shutdown();
}

void InstallTargetingServices()
{
    ServiceSlot<ITargetingService>::Install(&g_targetingHandlerService);
    ServiceSlot<qm_interface::IInterfaceInputTargeting>::Install(&g_targetingInputNeighbours);
    ServiceSlot<qm_minimodels::IMiniModelTargeting>::Install(&g_targetingMiniModelServices);
    ServiceSlot<IObjectManagerUserActions>::Install(&g_targetingObjectServices);
    ServiceSlot<IUserActionsAccess>::Install(&g_targetingObjectServices);
    ServiceSlot<IHousingTargeting>::Install(&g_targetingHousingServices);
    ServiceSlot<qm_items::IDragSlotTargeting>::Install(&g_targetingDragSlotServices);
}

void RemoveTargetingServices()
{
    ServiceSlot<ITargetingService>::Remove(&g_targetingHandlerService);
    ServiceSlot<qm_interface::IInterfaceInputTargeting>::Remove(&g_targetingInputNeighbours);
    ServiceSlot<qm_minimodels::IMiniModelTargeting>::Remove(&g_targetingMiniModelServices);
    ServiceSlot<IObjectManagerUserActions>::Remove(&g_targetingObjectServices);
    ServiceSlot<IUserActionsAccess>::Remove(&g_targetingObjectServices);
    ServiceSlot<IHousingTargeting>::Remove(&g_targetingHousingServices);
    ServiceSlot<qm_items::IDragSlotTargeting>::Remove(&g_targetingDragSlotServices);
}
} // namespace qm_actions
