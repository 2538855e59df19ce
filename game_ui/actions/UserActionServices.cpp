// The user actions' services for the interface, the input routing, the drag slot and the keys.
#include "game_ui/actions/UserActionServices.h"

#include "game_ui/actions/Abilities.h"
#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarNeighbours.h"
#include "game_ui/hotbar/HotbarSystem.h"

#include <algorithm>
#include <iterator>
#include <memory>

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
    if (qm_hotbar::HotbarSystem* system = qm_hotbar::GetHotbarSystem())
        system->PublishPendingHotbarIds();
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

bool MacroInputBindings::OfferKeyToHotbar(const qm_interface::KeyRecord& record, bool pressed)
{
    // Without a hotbar no binding takes the key.
    return m_next != nullptr && m_next->OfferKeyToHotbar(record, pressed);
}

bool MacroInputBindings::OfferKeyToMacros(const qm_interface::KeyRecord& record, bool pressed)
{
    const MacroSystem* macros = GetMacroSystem();
    if (!pressed || macros == nullptr || record.count == 0)
        return false;
    MacroKeyBinding binding;
    binding.device = static_cast<uint32_t>(record.device);
    binding.keyCount = std::min<uint8_t>(record.count, static_cast<uint8_t>(std::size(record.codes)));
    std::copy(std::begin(record.codes), std::end(record.codes), std::begin(binding.keys));
    if (macros->FindMacroByBinding(binding) == nullptr)
        return false;
    macros->ExecuteBinding(binding);
    return true;
}

namespace
{
// The macro at that position of the list; null when there is none or no list.
std::shared_ptr<QMUserActionMacro> MacroAtPosition(int32_t position)
{
    const MacroSystem* macros = GetMacroSystem();
    if (macros == nullptr || position < 1)
        return nullptr;
    return std::dynamic_pointer_cast<QMUserActionMacro>(
        macros->GetMacroByIndex(static_cast<uint32_t>(position)));
}

qm_items::IDragSlotHotbar g_noHotbarSlots;
} // namespace

UserActionPtr MacroDragSlotSteps::GetHotbarItem(int32_t hotbarId, int32_t itemIndex)
{
    return Next().GetHotbarItem(hotbarId, itemIndex);
}

void MacroDragSlotSteps::SetHotbarItem(int32_t hotbarId, int32_t itemIndex, const UserActionPtr& action)
{
    Next().SetHotbarItem(hotbarId, itemIndex, action);
}

void MacroDragSlotSteps::RemoveHotbarItem(int32_t hotbarId, int32_t itemIndex)
{
    Next().RemoveHotbarItem(hotbarId, itemIndex);
}

bool MacroDragSlotSteps::IsMacro(int32_t itemIndex)
{
    return MacroAtPosition(itemIndex) != nullptr;
}

UserActionPtr MacroDragSlotSteps::GetMacroStep(int32_t itemIndex, int32_t subIndex)
{
    const std::shared_ptr<QMUserActionMacro> macro = MacroAtPosition(itemIndex);
    return macro != nullptr ? macro->GetSubAction(subIndex) : nullptr;
}

bool MacroDragSlotSteps::InsertMacroStep(int32_t itemIndex, int32_t subIndex, const UserActionPtr& action)
{
    const std::shared_ptr<QMUserActionMacro> macro = MacroAtPosition(itemIndex);
    return macro != nullptr && macro->InsertAction(subIndex, action);
}

void MacroDragSlotSteps::RemoveMacroStep(int32_t itemIndex, int32_t subIndex)
{
    if (const std::shared_ptr<QMUserActionMacro> macro = MacroAtPosition(itemIndex))
        macro->RemoveAction(subIndex);
}

qm_items::IDragSlotHotbar& MacroDragSlotSteps::Next()
{
    return m_next != nullptr ? *m_next : g_noHotbarSlots;
}

UserActionPtr UserActionDragSlotServices::CreateAction(int32_t actionType)
{
    return CreateActionOfType(actionType);
}

bool UserActionDragSlotServices::IsUiActionRequestPending()
{
    return qm_hotbar::GetHotbarNeighbours().IsActionRequestPending();
}

void UserActionDragSlotServices::SendUiActionRequest(int32_t actionType, uint64_t itemId)
{
    qm_hotbar::GetHotbarNeighbours().SendActionRequest(static_cast<uint32_t>(actionType),
                                                       static_cast<uint32_t>(itemId & 0xFFFFFFFFu));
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

MacroInputBindings& GetMacroInputBindings()
{
    static MacroInputBindings bindings;
    return bindings;
}

MacroDragSlotSteps& GetMacroDragSlotSteps()
{
    static MacroDragSlotSteps steps;
    return steps;
}

void InstallUserActionServices()
{
    ServiceSlot<qm_interface::IInterfaceInputUserActions>::Install(&g_inputNeighbours);
    ServiceSlot<qm_items::IDragSlotUserActions>::Install(&g_dragSlotServices);
    ServiceSlot<qm_interface::IInterfaceInputHotbar>::Install(&GetMacroInputBindings());
    ServiceSlot<qm_items::IDragSlotHotbar>::Install(&GetMacroDragSlotSteps());
    InstallObjectTypeModelSource();
}

void RemoveUserActionServices()
{
    RemoveObjectTypeModelSource();
    ServiceSlot<qm_items::IDragSlotHotbar>::Remove(&GetMacroDragSlotSteps());
    ServiceSlot<qm_interface::IInterfaceInputHotbar>::Remove(&GetMacroInputBindings());
    ServiceSlot<qm_items::IDragSlotUserActions>::Remove(&g_dragSlotServices);
    ServiceSlot<qm_interface::IInterfaceInputUserActions>::Remove(&g_inputNeighbours);
}
} // namespace qm_actions
