// The handlers' neighbouring services.
#include "net/handlers/HandlerServices.h"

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
