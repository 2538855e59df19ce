// The login state. Most of its steps belong to systems that are not part of the program yet;
// they stand here as comments in their order.
#include "app/shell/LoginState.h"

#include "app/settings/UserSettings.h"
#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/assets/AssetPrecacheRequest.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game_ui/actions/TargetingServices.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "net/login/LoginScriptData.h"
#include "render/components/MobAnimTexture.h"
#include "render/world/QMWorldViewer.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/QMObjectManager.h"

void LoginState::Enter(AppState* previous)
{
    // Mobile-animation texture cache (create if absent) with its shared properties. Mobile
    // shadows follow the world's shadow switch, which the world viewer takes from the user's
    // setting and the settings keep up.
    MobAnimTextureCache::Create();
    // Cache budgets from "cacheSize": the asset cache gets 0.9 of it, the texture cache 0.1.
    ApplyCacheSize();
    CreateObjectManager()->RegisterHandlers();
    CreateWorldViewer();  // created when absent, then Init
    CreateWorldManager(); // "WorldManager Init:", its chunk manager initialised
    // Script function "LuaGetTerrainType".
    qm_actions::InitializeTargeting(GetScriptVarHost());
    qm_items::CreateItemPropertiesManager()->RegisterHandlers();
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
    {
        ui->LoadWindowSet(CorvUi::kWindowSetLogin);
    }
    // Back from play: the next character starts with no conference channel, no recent speakers
    // and no global chat.
    ChatPacketHandler* const chat = HandlerInstance<ChatPacketHandler>::Get();
    if (chat != nullptr && previous != nullptr && previous->GetId() == kPlayStateId)
    {
        chat->ResetChannels();
        chat->ClearRecentChatPlayers();
        chat->ResetGlobalChat();
    }
    if (AssetManagerExists() && thread_monitor::ThreadManager::GetScheduler() != nullptr)
    {
        // The request owns its deleter, which hands it back to the thread manager when done.
        auto* const precache = new AssetPrecacheRequest();
        precache->SetCompletionCallback(new JobRequest::CompletionDeleter());
        precache->Submit();
    }
}

void LoginState::Exit(AppState* /*next*/)
{
    ResetCharListScriptData();
    ResetShardListScriptData();
}
