// The client's start-up state.
#include "app/shell/ClientStartUpState.h"

#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"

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
    // Asset manager (create if absent), package archives mounted, string dictionary loaded,
    // RegisterResourceTypes, per-type flag on for resource types 1, 3, 6, 8, 9, 11, 12, 13,
    // 19, 20, 21, 22, 23, 26 and 27, "AssetLoaderConfig.xml" read, then the per-type pass over
    // resource types 1 to 27.
}
