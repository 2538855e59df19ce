// The user actions' services for the interface, the input routing, the drag slot and the keys.
#include "game_ui/actions/UserActionServices.h"

#include "game_ui/actions/Abilities.h"
#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarSystem.h"

namespace qm_actions
{
namespace
{
UserActionInputNeighbours g_inputNeighbours;
UserActionDragSlotServices g_dragSlotServices;

UserActionPtr CreateActionOfType(int32_t actionType)
{
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionFactoryPtr factory = registry != nullptr ? registry->GetFactory(actionType) : nullptr;
    return factory != nullptr ? factory->Create() : nullptr;
}
} // namespace

void UserActionInterfaceParts::CreateUserActionRegistry()
{
    qm_actions::CreateUserActionRegistry();
}

void UserActionInterfaceParts::DestroyUserActionRegistry()
{
    qm_actions::DestroyUserActionRegistry();
}

void UserActionInterfaceParts::CreateHotbarSystem()
{
    qm_hotbar::CreateHotbarSystem();
}

void UserActionInterfaceParts::RegisterHotbarHandlers()
{
    if (qm_hotbar::HotbarSystem* system = qm_hotbar::GetHotbarSystem())
        system->RegisterHandlers();
}

void UserActionInterfaceParts::PublishHotbarIds()
{
    if (qm_hotbar::HotbarSystem* system = qm_hotbar::GetHotbarSystem())
        system->PublishHotbarIds();
}

void UserActionInterfaceParts::UnregisterHotbarHandlers()
{
    if (qm_hotbar::HotbarSystem* system = qm_hotbar::GetHotbarSystem())
        system->Clear();
}

void UserActionInterfaceParts::DestroyHotbarSystem()
{
    qm_hotbar::DestroyHotbarSystem();
}

void UserActionInterfaceParts::CreateMacroList()
{
    CreateMacroSystem().Initialize();
}

void UserActionInterfaceParts::ClearMacroList()
{
    if (MacroSystem* system = GetMacroSystem())
        system->Clear();
}

void UserActionInterfaceParts::DestroyMacroList()
{
    DestroyMacroSystem();
}

void UserActionInterfaceParts::UpdateActiveAction(float elapsedSeconds)
{
    if (QMUserActionRegistry* registry = GetUserActionRegistry())
        registry->Update(elapsedSeconds);
}

void UserActionInterfaceParts::RegisterAbilityFunctions(LuaScriptHost& host)
{
    RegisterAbilityLuaFunctions(host);
}

void UserActionInterfaceParts::RequestAllNames()
{
    qm_actions::RequestAllNames();
}

void UserActionInputNeighbours::StartUserAction(int32_t actionType)
{
    StartUserActionOfType(actionType);
}

UserActionPtr UserActionDragSlotServices::CreateAction(int32_t actionType)
{
    return CreateActionOfType(actionType);
}

void StartUserActionOfType(int32_t actionType)
{
    QMUserActionRegistry* registry = GetUserActionRegistry();
    if (UserActionPtr action = CreateActionOfType(actionType); action != nullptr && registry != nullptr)
        registry->SetActiveAction(std::move(action));
}

int32_t GetActiveUserActionType()
{
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionPtr* active = registry != nullptr ? &registry->GetActiveAction() : nullptr;
    return active != nullptr && *active != nullptr ? (*active)->GetType() : -1;
}

void InterruptActiveUserAction()
{
    if (QMUserActionRegistry* registry = GetUserActionRegistry())
        registry->RequestInterrupt();
}

UserActionInterfaceParts& GetUserActionInterfaceParts()
{
    static UserActionInterfaceParts parts;
    return parts;
}

void InstallUserActionServices()
{
    ServiceSlot<qm_interface::IInterfaceInputUserActions>::Install(&g_inputNeighbours);
    ServiceSlot<qm_items::IDragSlotUserActions>::Install(&g_dragSlotServices);
    InstallObjectTypeModelSource();
}

void RemoveUserActionServices()
{
    RemoveObjectTypeModelSource();
    if (ServiceSlot<qm_items::IDragSlotUserActions>::GetInstalled() == &g_dragSlotServices)
        ServiceSlot<qm_items::IDragSlotUserActions>::Install(nullptr);
    if (ServiceSlot<qm_interface::IInterfaceInputUserActions>::GetInstalled() == &g_inputNeighbours)
        ServiceSlot<qm_interface::IInterfaceInputUserActions>::Install(nullptr);
}
} // namespace qm_actions
