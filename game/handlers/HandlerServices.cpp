// The handlers' neighbouring services.
#include "game/handlers/HandlerServices.h"

HandlerServices& GetHandlerServices()
{
    static HandlerServices services;
    return services;
}

bool HandlerIsInPlayState()
{
    IHandlerShell* shell = GetHandlerServices().shell;
    return shell != nullptr && shell->IsInPlayState();
}

bool HandlerIsTargeting()
{
    IHandlerShell* shell = GetHandlerServices().shell;
    return shell != nullptr && shell->GetCursorKind() == kTargetingCursorKind;
}
