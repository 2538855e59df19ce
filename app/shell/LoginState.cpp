// The login state. Its steps belong to systems that are not part of the program yet; they
// stand here as comments in their order.
#include "app/shell/LoginState.h"

#include "app/settings/UserSettings.h"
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
    // Asset precache request (job type 14, priority 0x7FFF).
}

void LoginState::Exit(AppState* /*next*/)
{
    ResetCharListScriptData();
    ResetShardListScriptData();
}
