// The global and in-game key actions and their registration.
#include "render/world/QMKeyActions.h"

#include "render/world/KeyActionServices.h"
#include "render/world/QMWorldScreenshot.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"

#include <iterator>
#include <memory>

namespace
{
// Directions of the movement keys LEFT, RIGHT, FORWARD, BACKWARD and of the four turns.
constexpr int32_t kKeyDirections[4] = {5, 1, 7, 3};
// Target kinds of the group, enemy, friendly, follower, object and any-target cycles.
constexpr int32_t kCycleKinds[6] = {3, 2, 1, 4, 5, 6};

constexpr uint16_t kInGameActions[] = {3,  4,  5,  6,  7,  8,  9,  18, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                       29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                       46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,
                                       66, 70, 82, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96};

// Window toggles queued on the UI host's pending events.
struct QueuedToggle
{
    uint16_t actionId;
    uint32_t eventId;
};
constexpr QueuedToggle kQueuedToggles[] = {
    {20, 0x1000F}, // TOGGLE_BACKPACK_WINDOW
    {21, 0x10010}, // TOGGLE_PAPERDOLL_CHARACTER_WINDOW
    {22, 0x10029}, // TOGGLE_WORLD_MAP_WINDOW
    {23, 0x10013}, // TOGGLE_QUEST_LOG_WINDOW
    {24, 0x10014}, // TOGGLE_HELP_WINDOW
    {25, 0x10015}, // TOGGLE_VIRTUES_WINDOW
    {26, 0x10016}, // TOGGLE_GUILD_WINDOW
    {82, 0x10011}, // TOGGLE_SKILLS_WINDOW
    {84, 0x1002A}, // TOGGLE_USER_PREFERENCE
};

// User actions that an action builds and makes active.
struct StartedUserAction
{
    uint16_t actionId;
    int32_t type;
};
constexpr StartedUserAction kStartedUserActions[] = {
    {27, 99}, // TOGGLE_ALWAYS_RUN
    {57, 30}, // CURSOR_TARGET_CURRENT
    {58, 31}, // CURSOR_TARGET_LAST
    {59, 29}, // CURSOR_TARGET_SELF
    {60, 32}, // CYCLE_LAST_CURSOR_TARGET
    {61, 33}, // CLEAR_TARGET_QUEUE
    {62, 10}, // MELEE_ATTACK
};

IKeyActionServices& KeyServices()
{
    return GetService<IKeyActionServices>();
}

void DispatchApplicationEventId(uint32_t eventId)
{
    Event event(eventId);
    GetService<IWorldViewerShell>().DispatchEvent(event);
}

// Left and right Ctrl + Shift, each for one action with one trigger mode.
void AddObjectHandleChords(IKeyActionInput& input, uint16_t actionId, int32_t mode)
{
    input.AddBinding(key_actions::kLeftControlKey, key_actions::kLeftShiftKey, actionId, mode, 0);
    input.AddBinding(key_actions::kRightControlKey, key_actions::kRightShiftKey, actionId, mode, 0);
}
} // namespace

namespace key_actions
{
const uint16_t* GetInGameActionIds(size_t& count)
{
    count = std::size(kInGameActions);
    return kInGameActions;
}
} // namespace key_actions

void OnGlobalAction::HandleEvent(Event& event)
{
    if (const auto* action = dynamic_cast<const KeyActionEvent*>(&event))
    {
        ProcessAction(action->GetActionId());
    }
}

void OnGlobalAction::ProcessAction(uint16_t actionId)
{
    IKeyActionServices& services = KeyServices();
    switch (actionId)
    {
    case key_actions::kToggleFullScreen:
        services.SetFullScreenSetting(!services.GetFullScreenSetting());
        services.ApplyDisplayMode(true);
        break;
    case key_actions::kScreenshot:
        services.EnsureUserFolder(kScreenshotFolder);
        SaveWorldScreenshotTiles(key_actions::kScreenshotBaseName, 1);
        break;
    case key_actions::kReloadInterface:
        services.QueueInterfaceEvent(key_actions::kEventReloadInterface);
        break;
    default:
        break;
    }
}

void OnInGameAction::HandleEvent(Event& event)
{
    if (const auto* action = dynamic_cast<const KeyActionEvent*>(&event))
    {
        ProcessAction(action->GetActionId(), action->IsPressed());
    }
}

void OnInGameAction::ProcessAction(uint16_t actionId, bool pressed)
{
    const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer();
    const std::shared_ptr<QMObjectComponentMovementPlayer> movement =
        player != nullptr ? std::dynamic_pointer_cast<QMObjectComponentMovementPlayer>(
                                player->GetComponent(kComponentMovement))
                          : nullptr;
    IKeyActionServices& services = KeyServices();
    QMWorldViewer* const viewer = QMWorldViewer::GetInstance();

    if (actionId >= key_actions::kLeft && actionId <= key_actions::kBackward)
    {
        if (movement != nullptr)
        {
            const int32_t direction = kKeyDirections[actionId - key_actions::kLeft];
            if (pressed)
            {
                movement->PressDirectionKey(direction);
            }
            else
            {
                movement->ReleaseDirectionKey(direction);
            }
        }
        return;
    }
    if (actionId >= key_actions::kLeftTurn && actionId <= key_actions::kBackwardTurn)
    {
        if (pressed && movement != nullptr)
        {
            movement->TapDirectionKey(kKeyDirections[actionId - key_actions::kLeftTurn]);
        }
        return;
    }
    if (actionId >= key_actions::kFirstGroupMember && actionId <= key_actions::kLastGroupMember)
    {
        services.TargetPartyMember(actionId - key_actions::kFirstGroupMember);
        return;
    }
    if (actionId >= key_actions::kFirstNextTarget && actionId < key_actions::kFirstNearestTarget + 6)
    {
        const int32_t offset = actionId - key_actions::kFirstNextTarget;
        const int32_t kind = kCycleKinds[offset % 6];
        if (actionId < key_actions::kFirstPreviousTarget)
        {
            services.CycleTargetNext(kind);
        }
        else if (actionId < key_actions::kFirstNearestTarget)
        {
            services.CycleTargetPrevious(kind);
        }
        else
        {
            services.SelectNearestTarget(kind);
        }
        return;
    }
    for (const QueuedToggle& toggle : kQueuedToggles)
    {
        if (toggle.actionId == actionId)
        {
            services.QueueInterfaceEvent(toggle.eventId);
            return;
        }
    }
    for (const StartedUserAction& started : kStartedUserActions)
    {
        if (started.actionId == actionId)
        {
            services.StartUserActionType(started.type);
            return;
        }
    }

    switch (actionId)
    {
    case key_actions::kZoomIn:
    case key_actions::kZoomOut:
        if (viewer != nullptr)
        {
            const float rate = actionId == key_actions::kZoomIn ? 1.0f : -1.0f;
            viewer->SetZoomRate(pressed ? rate : 0.0f);
        }
        break;
    case key_actions::kZoomReset:
        if (viewer != nullptr)
        {
            viewer->SetZoom(kDefaultZoom);
        }
        break;
    case key_actions::kToggleCircleOfTransparency:
    {
        const bool enabled = !services.GetCircleOfTransparencySetting();
        services.SetCircleOfTransparencySetting(enabled);
        if (viewer != nullptr)
        {
            viewer->SetCircleOfTransparency(enabled);
        }
        services.PushSettingsToScript();
        break;
    }
    case key_actions::kCancel:
        Cancel();
        break;
    case key_actions::kTargetSelf:
        if (player != nullptr)
        {
            services.SetCurrentTarget(player->GetId(), 2);
        }
        break;
    case key_actions::kToggleUi:
        services.ToggleUI();
        break;
    case key_actions::kBugReport:
        DispatchApplicationEventId(key_actions::kEventBugReportScreen);
        break;
    case key_actions::kPrimaryAttack:
        services.UseWeaponAbility(1);
        break;
    case key_actions::kSecondaryAttack:
        services.UseWeaponAbility(2);
        break;
    case key_actions::kShowObjectHandles:
        services.ShowObjectHandles();
        break;
    case key_actions::kHideObjectHandles:
        services.HideObjectHandles();
        break;
    case key_actions::kCycleChatForward:
        services.CycleChatChannel(0);
        break;
    case key_actions::kCycleChatBackward:
        services.CycleChatChannel(1);
        break;
    case key_actions::kQuitGame:
        DispatchApplicationEventId(key_actions::kEventQueryExitGame);
        break;
    case key_actions::kLogOut:
        DispatchApplicationEventId(key_actions::kEventLogOut);
        break;
    default:
        break;
    }
}

void OnInGameAction::Cancel()
{
    IKeyActionServices& services = KeyServices();
    if (services.GetActiveUserActionType() == key_actions::kInterruptibleActionType)
    {
        services.InterruptActiveUserAction();
        return;
    }
    if (services.GetCursorMode() == key_actions::kTargetCursorMode)
    {
        services.CancelTargetCursor();
        return;
    }
    if (services.GetCurrentTargetId() != 0)
    {
        services.SetCurrentTarget(0, 0);
        if (services.GetLegacyTargeting())
        {
            services.ToggleWindowShowing(key_actions::kMainMenuWindow);
        }
        return;
    }
    services.ToggleWindowShowing(key_actions::kMainMenuWindow);
}

OnGlobalAction& GetGlobalActionHandler()
{
    static OnGlobalAction handler;
    return handler;
}

OnInGameAction& GetInGameActionHandler()
{
    static OnInGameAction handler;
    return handler;
}

void RegisterGlobalActions(IKeyActionInput& input)
{
    OnGlobalAction& handler = GetGlobalActionHandler();
    input.RegisterAction(key_actions::kScreenshot, handler);
    input.RegisterAction(key_actions::kReloadInterface, handler);
    input.AddBinding(key_actions::kLeftAltKey, key_actions::kEnterKey, key_actions::kToggleFullScreen, 0, 1);
    input.RegisterAction(key_actions::kToggleFullScreen, handler);
}

void RegisterInGameActions(IKeyActionInput& input)
{
    OnInGameAction& handler = GetInGameActionHandler();
    for (const uint16_t actionId : kInGameActions)
    {
        input.RegisterAction(actionId, handler);
    }
    AddObjectHandleChords(input, key_actions::kShowObjectHandles, 0);
    AddObjectHandleChords(input, key_actions::kHideObjectHandles, 1);
}

void UnregisterInGameActions(IKeyActionInput& input)
{
    for (const uint16_t actionId : kInGameActions)
    {
        if (actionId != key_actions::kCycleChatForward && actionId != key_actions::kCycleChatBackward)
        {
            input.UnregisterAction(actionId);
        }
    }
}
