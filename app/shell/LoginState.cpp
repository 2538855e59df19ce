// The login state. Most of its steps belong to systems that are not part of the program yet;
// they stand here as comments in their order.
#include "app/shell/LoginState.h"

#include "app/settings/UserSettings.h"
#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/assets/AssetPrecacheRequest.h"
#include "net/login/LoginScriptData.h"

void LoginState::Enter(AppState* /*previous*/)
{
    // Mobile-animation texture cache (create if absent).
    // Cache budgets from "cacheSize": the asset cache gets 0.9 of it, the texture cache 0.1.
    ApplyCacheSize();
    // World-object manager with its message handlers.
    // World viewer, initialised.
    // World manager: "WorldManager Init:", its chunk manager initialised.
    // Script function "LuaGetTerrainType".
    // Targeting script functions.
    // Item-properties manager with its handlers.
    // UI window set 1.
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
