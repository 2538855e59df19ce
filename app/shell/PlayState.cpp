// The play state. Steps of systems that are not part of the program yet stand here as comments
// in their order.
#include "app/shell/PlayState.h"

#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppHousing.h"
#include "app/shell/AppKeyActions.h"
#include "app/threads/QMThreadManager.h"
#include "engine/core/NiRenderer.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/QMChatSpamHandler.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/TargetingServices.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "render/components/MobAnimTexture.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMProgramWarmUp.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "ui/core/CorvelInterface.h"
#include "world/data/QMWorldManager.h"
#include "world/movement/MultiMover.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/QMObjectManager.h"

PlayState::PlayState() : AppState(kPlayStateId), m_warmedShaders(std::make_unique<WarmedWorldShaders>()) {}

PlayState::~PlayState() = default;

void PlayState::Enter(AppState* /*previous*/)
{
    // The world's first sprites sample the hue texture: it is read and converted on a job thread
    // while the steps below and the first frames run, instead of in the frame that first draws it.
    PrepareHueTextureAhead();
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    LuaScriptHost* const script = ui != nullptr ? ui->GetLuaHost() : nullptr;
    LuaVariablePath connected;
    if (script != nullptr && script->MakeVariablePath(0, connected, "SystemData.PlayState.isConnected"))
    {
        script->SetBoolean(connected, true);
    }
    RegisterAppInGameActions();
    EnterHousingSystem(script);
    // Legacy paperdoll switch from the character setting "LegacyPaperdolls".
    PaperdollTextures::SetArtStyleFlag(GetUserSettings().interface.LegacyPaperdolls ? 1 : 0);
    if (script != nullptr)
    {
        script->SealRegistrationTable(); // read-only from here; sealing again changes nothing
    }
    if (ui != nullptr)
    {
        ui->SetMode(CorvUi::kWindowSetInGame); // the mode the reloaded scripts find
        ui->ReloadInterface();
        ui->LoadWindowSet(CorvUi::kWindowSetInGame);
    }
    if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
    {
        viewer->ApplyZoomSetting(); // CameraZoom clamped to 9..26, applied to the frustum
    }
    // The world's shapes arrive from the jobs over the next frames: their device programs are
    // built while the world loads, a step each frame, rather than by the first frames that show
    // it, and no frame builds them all.
    if (NiRenderer* const renderer = NiRenderer::GetRenderer())
    {
        m_warmUp = std::make_unique<WorldProgramWarmUp>(renderer);
    }
}

void PlayState::Update(uint32_t elapsedMs)
{
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    if (m_warmUp != nullptr)
    {
        m_warmUp->Step(m_warmedShaders.get());
        if (m_warmUp->IsDone())
        {
            m_warmUp.reset(); // the kept shaders stay; its shapes go
        }
    }
    qm_interface::UpdatePlayInterface(seconds);
    if (QMWorldManager* const world = GetWorldManager())
    {
        world->Update();
    }
    if (QMChatSpamHandler* spam = HandlerInstance<QMChatSpamHandler>::Get())
    {
        spam->Update(elapsedMs);
    }
    if (QMMovementManager* const movement = GetMovementManager())
    {
        movement->Update(seconds);
    }
    if (MultiMoverRegistry* const boats = GetMultiMoverRegistry())
    {
        boats->Update(seconds);
    }
    // Moves in progress (s).
    if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
    {
        viewer->Update(seconds);
    }
    if (QMObjectManager* const objects = GetObjectManager())
    {
        objects->Update(seconds);
    }
}

void PlayState::Exit(AppState* /*next*/)
{
    m_warmUp.reset();
    UnregisterAppInGameActions();
    ExitHousingSystem();
    qm_thread_monitor::WaitForQMThreadManagerIdle(); // no sprite job may outlive the objects
    CollectOpenWindows();
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
    {
        ui->UnloadInterface();
    }
    ApplySettingsFromScript();
    if (const std::shared_ptr<qm_waypoints::QMWaypointManager> waypoints = qm_waypoints::GetWaypointManager())
    {
        waypoints->SaveUserWaypoints();
    }
    // Container-view textures released.
    ClearCharacterScriptVariables();
    // The hotbars and macros went into the settings saved above; the next character starts from
    // hotbar 1 and loads its own macros.
    if (qm_hotbar::HotbarSystem* hotbars = qm_hotbar::GetHotbarSystem())
    {
        hotbars->Reset();
    }
    if (qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem())
    {
        macros->Clear();
    }
    // User-action lists cleared.
    qm_actions::ShutdownTargeting();
    ShutDownWorldManager();
    DestroyObjectManager();
    qm_actions::GetObjectTypeIndex().Clear();
    qm_items::DestroyItemPropertiesManager();
    DestroyWorldViewer(); // Shutdown, then deleted
    m_warmedShaders->Clear();
    // Its pictures are keyed by the palettes of this world's mobiles, which no later session
    // asks for again; the next login state makes it anew.
    MobAnimTextureCache::Destroy();
    if (QMChatSpamHandler* spam = HandlerInstance<QMChatSpamHandler>::Get())
    {
        spam->ClearQueue();
    }
    if (SkillsMessageHandler* skills = HandlerInstance<SkillsMessageHandler>::Get())
    {
        skills->ClearTrackedIds(); // the arrows went with the unloaded interface
    }
}
