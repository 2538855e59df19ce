// The handlers' neighbouring services.
#include "game/handlers/HandlerServices.h"

bool HandlerIsInPlayState()
{
    IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
    return shell != nullptr && shell->IsInPlayState();
}

bool HandlerIsTargeting()
{
    IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
    return shell != nullptr && shell->GetCursorKind() == kTargetingCursorKind;
}
