// The client's start-up state.
#include "app/shell/ClientStartUpState.h"

#include "app/memory/MemoryRouting.h"
#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"
#include "files/assets/AllocationCounterHooks.h"
#include "files/assets/AssetManager.h"

void ClientStartUpState::Enter(AppState* previous)
{
    CreateAssetManager();
    m_hueOption = 0;
    StartUpState::Enter(previous);
    // The title state is passed over on this path.
    if (QMApplication* app = QMApplication::GetInstance();
        app != nullptr && app->GetStateManager() != nullptr)
    {
        app->GetStateManager()->Change(kLoginStateId);
    }
}

void ClientStartUpState::CreateAssetManager()
{
    // Asset loads measure their memory with the thread's allocation counter of the allocators.
    SetAllocationCounterHooks({&SetThreadAllocationCounter, &GetThreadAllocationCounter});
    if (!::CreateAssetManager())
    {
        return;
    }
    AssetManager* const assets = GetAssetManager();
    assets->MountPackages();
    assets->LoadStringDictionary();
    RegisterResourceTypes();
    assets->SetDefaultLoaderConfig();
    assets->LoadLoaderConfig();
    assets->ApplyLoaderConfig();
}
