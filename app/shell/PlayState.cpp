// The play state. Steps of systems that are not part of the program yet stand here as comments
// in their order.
#include "app/shell/PlayState.h"

#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsMirror.h"
#include "net/handlers/HandlerInstance.h"
#include "net/handlers/QMChatSpamHandler.h"

void PlayState::Enter(AppState* /*previous*/)
{
    // "SystemData.PlayState.isConnected" = true.
    // In-game global key actions.
    // Housing system (create if absent), initialised.
    // Legacy paperdoll switch from the character setting "LegacyPaperdolls".
    // Script registration table sealed read-only.
    // UI mode 2 (in game), UI reloaded.
    // Camera zoom clamped to 9..26, applied to the world viewer's frustum.
}

void PlayState::Update(uint32_t elapsedMs)
{
    // With s = elapsed x 0.001 seconds: the game interface's play-time update (s); the world
    // manager's update.
    if (QMChatSpamHandler* spam = HandlerInstance<QMChatSpamHandler>::Get())
    {
        spam->Update(elapsedMs);
    }
    // Movement manager and moves in progress (s); world viewer (s); world-object manager (s).
}

void PlayState::Exit(AppState* /*next*/)
{
    // Housing system shut down and deleted; wait until no job is pending.
    CollectOpenWindows();
    // UI unloaded.
    ApplySettingsFromScript();
    // Waypoints saved; container-view textures released.
    ClearCharacterScriptVariables();
    // Hotbar saved and user-action lists cleared; world manager ("WorldManager Shutdown:\n"),
    // world-object manager, item properties, world viewer and texture cache deleted.
    if (QMChatSpamHandler* spam = HandlerInstance<QMChatSpamHandler>::Get())
    {
        spam->ClearQueue();
    }
    // World viewer's event handlers removed.
}
