// The title state.
#include "app/shell/TitleState.h"

#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"

void TitleState::Enter(AppState* /*previous*/)
{
    if (QMApplication* app = QMApplication::GetInstance();
        app != nullptr && app->GetStateManager() != nullptr)
    {
        app->GetStateManager()->Change(kLoginStateId);
    }
}
